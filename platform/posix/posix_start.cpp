// The platform's start and end: at start the screen and the terminal are
// found (standard output's terminal, or standard input's), the handles
// that are the console and the handlers; the cursor's place on the
// terminal is asked only when something needs it. At the end everything
// is given back.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/posix/posix.h"
#include "platform/posix/posix_terminal.h"

namespace posix_host {

namespace {

// The display memory and the BIOS cursor.
pcscreen::TextScreen& memory = term.display;

// The state's start where it is not zero (the state is all zero in the
// program's file: posix_terminal.h); the terminal's own fields are found
// in start() itself.
void set_start_values() {
    term.in_fd = -1;
    term.shape = START_SHAPE;
    term.at_row = term.at_column = -1;
    term.pen = -1;
    term.second_code = -1;
}

// A terminal that takes no escape sequence at all (TERM=dumb: an editor's
// shell buffer, a plain serial console) is no screen: the program writes
// to it and reads from it as to and from a redirected handle, in lines.
bool plain_terminal() {
    const char* name = getenv("TERM");
    return name && strcmp(name, "dumb") == 0;
}

}  // namespace

void start() {
    set_start_values();
    signal(SIGPIPE, SIG_IGN);  // a closed pipe is a failed write, ignored
    bool tty0 = isatty(0), tty1 = isatty(1);
    // On a plain terminal neither handle is the console: the text goes
    // out as lines, and the answers come in the terminal's own line mode,
    // with its echo and its erase key, its settings left as they are.
    bool plain = plain_terminal();
    bool screen0 = tty0 && !plain, screen1 = tty1 && !plain;
    // The screen is standard output's terminal; with standard output
    // redirected at a terminal (zovez > out.txt) it is the terminal on
    // standard input, written through that handle when it was opened for
    // writing too, as a shell opens it, else opened again by its name.
    term.term_fd = 1;
    term.screen = screen1;
    if (!screen1 && screen0) {
        int flags = fcntl(0, F_GETFL);
        if (flags >= 0 && (flags & O_ACCMODE) == O_RDWR) {
            term.term_fd = 0;
        } else if (const char* name = ttyname(0)) {
            int fd = open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (fd >= 0) term.term_fd = fd;
        }
        term.screen = term.term_fd != 1;
    }
    memory.rows = 25;
    memory.columns = 80;
    if (term.screen) {
        winsize ws{};
        if (ioctl(term.term_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
            memory.rows = ws.ws_row;
            memory.columns = ws.ws_col;
        }
        term.term_rows = memory.rows;
        term.term_columns = memory.columns;
        if (memory.rows < 2) memory.rows = 2;
        if (memory.rows > MAX_ROWS) memory.rows = MAX_ROWS;
        if (memory.columns > MAX_COLUMNS) memory.columns = MAX_COLUMNS;
        if (screen0 && (!screen1 || same_terminal(0, 1))) {
            term.in_fd = 0;
        } else if (const char* name = ttyname(1)) {
            term.in_fd = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        }
    } else {
        term.term_rows = memory.rows;
        term.term_columns = memory.columns;
        if (tty0) term.in_fd = 0;
    }
    find_console_handles(screen0, screen1);
    if (term.in_fd >= 0) term.have_saved = tcgetattr(term.in_fd, &term.saved) == 0;
    term.lines_echoed = plain && tty0 && tty1 && same_terminal(0, 1) && term.have_saved &&
                        (term.saved.c_lflag & ICANON) && (term.saved.c_lflag & ECHO);
    term.newline_returns =
        term.have_saved && (term.saved.c_oflag & OPOST) && (term.saved.c_oflag & ONLCR);
    term.mode = memory.columns <= 40 ? 1 : 3;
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
