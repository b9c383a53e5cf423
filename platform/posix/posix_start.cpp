// The platform's start and end: at start the screen and the terminal are
// found (standard output's terminal, or standard input's), the handles
// that are the console and the handlers; the cursor's place on the
// terminal is asked only when something needs it. At the end everything
// is given back.
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/posix/posix.h"
#include "platform/posix/posix_console.h"
#include "platform/posix/posix_screen.h"
#include "platform/posix/posix_signals.h"
#include "platform/posix/posix_tty.h"

namespace posix_host {

namespace {

// A terminal that takes no escape sequence at all (TERM=dumb: an editor's
// shell buffer, a plain serial console) is no screen: the program writes
// to it and reads from it as to and from a redirected handle, in lines.
bool plain_terminal() {
    const char* name = getenv("TERM");
    return name && name[0] == 'd' && name[1] == 'u' && name[2] == 'm' && name[3] == 'b' && !name[4];
}

}  // namespace

void start() {
    struct sigaction ignore = {};  // a closed pipe is a failed write, ignored
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, nullptr);
    bool tty0 = isatty(0), tty1 = isatty(1);
    // On a plain terminal neither handle is the console: the text goes
    // out as lines, and the answers come in the terminal's own line mode,
    // with its echo and its erase key, its settings left as they are.
    bool plain = plain_terminal();
    bool screen0 = tty0 && !plain, screen1 = tty1 && !plain;
    find_terminal(screen0, screen1, tty0);
    start_display(terminal.rows, terminal.columns);
    start_drawing();  // nothing the terminal shows is known yet
    find_console_handles(screen0, screen1,
                         plain && tty0 && tty1 && same_terminal(0, 1) && echoes_lines());
    // The terminal's handlers are there from the start, so that no end
    // leaves it changed.
    install_handlers();
    set_tty_mode(running_mode(), 1);
    // Where the terminal's cursor stands is asked only when a service needs
    // it before a clear or a cursor move has made it known (cursor_needed).
    forget_cursor();
}

}  // namespace posix_host

namespace plat {

[[noreturn]] void exit_program(uint8_t code) {
    posix_host::give_back_terminal();
    posix_host::explain_refused_date(code);
    _exit(code);
}

}  // namespace plat
