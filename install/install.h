// The installer, INSTALL.EXE: puts QUORVEL and ZOVEZ in C:\QUORVEL, has
// ZOVEZ ask the year, and adds or takes out the start line of AUTOEXEC.BAT.
#pragma once
#include "runtime/runtime.h"

namespace install {

extern const rt::Program program;

// Exit codes, for a batch file's IF ERRORLEVEL.
enum : uint8_t { EXIT_DONE = 0, EXIT_WRONG_WORD = 1, EXIT_FAILED = 2 };

}  // namespace install
