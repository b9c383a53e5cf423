// Running a command through the command interpreter: the tail "/C command",
// the interpreter that COMSPEC names, and the program frame's give-back and
// take-over around the time the interpreter runs.
#include "shell/shell.h"

#include "platform/platform.h"
#include "runtime/environment.h"
#include "runtime/for_operations.h"
#include "runtime/messages.h"

namespace shell {

using namespace rt;

namespace {

constexpr uint16_t LONGEST_COMMAND = 124;  // "/C " and the command fill the tail's 127

// The program's command tail: a count, "/C " and the command when there is
// one, then a carriage return.
struct Tail {
    uint8_t bytes[1 + 3 + LONGEST_COMMAND + 1];
};

void make_tail(Text command, Tail* tail) {
    uint8_t n = 0;
    if (command.length > 0) {
        tail->bytes[1] = '/';
        tail->bytes[2] = 'C';
        tail->bytes[3] = ' ';
        n = 3;
        for (uint16_t i = 0; i < command.length; ++i) tail->bytes[1 + n++] = command.bytes[i];
    }
    tail->bytes[0] = n;
    tail->bytes[1 + n] = 0x0D;
}

// The interpreter's path: the rest of the first environment string that
// begins with "COMSPEC=", in capitals, else \COMMAND.COM on the current
// drive.
void interpreter_path(char* path, uint16_t size) {
    static const char fallback[] = "\\COMMAND.COM";
    const char* found = detail::environment_value("COMSPEC=");
    if (!found) found = fallback;
    uint16_t n = 0;
    while (found[n] && n + 1 < size) {
        path[n] = found[n];
        ++n;
    }
    path[n] = 0;
}

}  // namespace

RT_PUBLIC void shell_command(Text command) {
    RT_ENTER();
    if (command.length > LONGEST_COMMAND) {
        detail::raise(detail::RTE_ILLEGAL_FUNCTION_CALL);
        return;
    }
    Tail tail;
    make_tail(command, &tail);
    char path[256];
    interpreter_path(path, sizeof path);

    detail::before_child();
    uint16_t error = plat::exec_program(path, tail.bytes);
    detail::after_child();

    if (error == plat::ERR_NOT_ENOUGH_MEMORY) {
        detail::raise(detail::RTE_OUT_OF_MEMORY);
    } else if (error != plat::ERR_NONE) {
        detail::raise(detail::RTE_ILLEGAL_FUNCTION_CALL);
    }
}

}  // namespace shell
