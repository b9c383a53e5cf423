// The program an executable runs: each program's entry.cpp defines it, and
// the platform's entry point (platform/dos/dos_main.cpp from the DOS
// start-up, platform/posix/main.cpp as main()) runs it, linked into the
// same executable.
#pragma once
#include "runtime/runtime.h"

extern const rt::Program* const rt_entry_program;
// Its name and its usage text, in code page 437, for the platforms whose
// programs take options (the Linux --help and --version); the DOS link
// leaves them out. Such a platform's entry point has both, the name of the
// executable and a usage text of the options alone; an entry.cpp that
// defines one replaces it.
extern const char rt_entry_name[];
extern const char rt_entry_help[];
