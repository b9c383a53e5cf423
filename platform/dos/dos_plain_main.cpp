// The entry from the start-up (start.S) of a program of the plain frame
// (the installer): no console and no run-time reports are linked.
#include "platform/dos/dos.h"
#include "runtime/entry.h"

extern "C" void dos_start() { rt::run_plain_program(*rt_entry_program); }
