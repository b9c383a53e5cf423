// The entry point on Linux: ready the terminal, then run the program that
// the program's entry.cpp names.
#include "platform/posix/posix.h"
#include "runtime/entry.h"

int main() {
    posix::start();
    rt::run_program(*rt_entry_program);
}
