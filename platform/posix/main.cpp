// The entry point on Linux: the command line first (--help, --version),
// then ready the terminal and run the program that the program's entry.cpp
// names.
#include "platform/posix/posix.h"
#include "platform/posix/posix_options.h"
#include "runtime/entry.h"

int main(int argc, char** argv) {
    posix_host::take_options(argc, argv, rt_entry_name, rt_entry_help);
    posix_host::start();
    rt::run_program(*rt_entry_program);
}
