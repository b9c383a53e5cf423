// The year entry program: it asks which year it is until the answer begins
// with four digits, writes them to zovez.txt in the current directory and
// has the command interpreter run the date correction program.
#pragma once
#include "runtime/runtime.h"

namespace zovez {

// The program as the frame runs it (module "VUVO    ").
extern const rt::Program program;

}  // namespace zovez
