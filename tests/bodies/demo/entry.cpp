// The program that the platform's entry point runs.
#include "tests/bodies/demo/demo.h"
#include "runtime/entry.h"

extern const rt::Program* const rt_entry_program = &demo::program;

extern const char rt_entry_name[] = "rtdemo";
extern const char rt_entry_help[] = "Usage : rtdemo (RTDEMO choisit ce qu'il fait)\n";
