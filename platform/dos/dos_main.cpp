// The program's entry from the start-up (start.S): the frame runs the body
// that the program's entry.cpp names.
#include "platform/dos/dos.h"
#include "runtime/entry.h"

extern "C" void dos_start() { rt::run_program(*rt_entry_program); }
