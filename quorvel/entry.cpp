// The program that the platform's entry point runs.
#include "quorvel/quorvel.h"
#include "runtime/entry.h"

extern const rt::Program* const rt_entry_program = &quorvel::program;
