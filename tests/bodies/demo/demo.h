// A small program body that shows what the frame and the console do on a
// real terminal; the environment variable RTDEMO picks what it does after its
// rows (see demo.cpp).
#pragma once
#include "runtime/runtime.h"

namespace demo {

extern const rt::Program program;  // module "DEMO    "

}  // namespace demo
