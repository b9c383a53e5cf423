// The program an executable runs: each program's entry.cpp defines it, and
// the platform's entry point (platform/dos/dos_main.cpp from the DOS
// start-up, platform/posix/main.cpp as main()) runs it, linked into the
// same executable.
#pragma once
#include "runtime/runtime.h"

extern const rt::Program* const rt_entry_program;
