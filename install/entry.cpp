// The program that the platform's entry point runs. The installer is a DOS
// program only: no Linux executable is made of it.
#include "install/install.h"
#include "runtime/entry.h"

extern const rt::Program* const rt_entry_program = &install::program;
