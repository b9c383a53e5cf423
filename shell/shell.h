// Running a command through the command interpreter.
#pragma once
#include "runtime/runtime.h"

namespace shell {

// Runs COMSPEC (or \COMMAND.COM) with "/C command" and returns when it has
// ended. Raises 5 "Illegal function call" for a command of more than 124
// characters or an interpreter that cannot be started, and 7 "Out of
// memory" when there is no memory for it.
void shell_command(rt::Text command);

}  // namespace shell
