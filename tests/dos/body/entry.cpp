// The program that the DOS start-up runs: the DOSBox test body.
#include "tests/dos/body/dostest.h"
#include "runtime/entry.h"

extern const rt::Program* const rt_entry_program = &dostest::program;
