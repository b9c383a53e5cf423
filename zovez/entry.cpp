// The program that the platform's entry point runs.
#include "zovez/zovez.h"
#include "runtime/entry.h"

extern const rt::Program* const rt_entry_program = &zovez::program;
