// A small program body for the DOSBox tests of the DOS platform (module
// "DOSTEST "). Its command tail picks what it does; see dostest.cpp.
#pragma once
#include "runtime/runtime.h"

namespace dostest {
extern const rt::Program program;
}
