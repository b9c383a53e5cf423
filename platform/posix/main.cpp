// The entry point on Linux: the command line first (--help, --version),
// then ready the terminal and run the program that the program's entry.cpp
// names.
#include "platform/posix/posix.h"
#include "platform/posix/posix_options.h"
#include "runtime/entry.h"

// The program's name and usage text, unless its entry.cpp gives its own:
// the name the build gives (RT_ENTRY_NAME, the executable's), and a usage
// text of the two options alone.
[[gnu::weak]] extern const char rt_entry_name[] = RT_ENTRY_NAME;
[[gnu::weak]] extern const char rt_entry_help[] = "Usage : " RT_ENTRY_NAME
                                                  " [--help | --version]\n"
                                                  "\n"
                                                  "  --help     affiche cette aide et se termine\n"
                                                  "  --version  affiche la version et se termine\n";

int main(int argc, char** argv) {
    posix_host::take_options(argc, argv, rt_entry_name, rt_entry_help);
    posix_host::start();
    rt::run_program(*rt_entry_program);
}
