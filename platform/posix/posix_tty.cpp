// The Linux terminal itself: finding it, writing to it, its size, its
// settings (what is typed is neither echoed nor held back while the program
// draws), and everything the program changed on it given back, at the end,
// at a stop and around another program.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/posix/posix.h"
#include "platform/posix/posix_console.h"
#include "platform/posix/posix_screen.h"
#include "platform/posix/posix_signals.h"
#include "platform/posix/posix_tty.h"

namespace posix_host {

constinit ScreenTerminal terminal;
constinit Tty tty;

namespace {

termios saved{};  // the terminal's settings at start (tty.have_saved)

}  // namespace

// The screen is standard output's terminal; with standard output
// redirected at a terminal (zovez > out.txt) it is the terminal on standard
// input, written through that handle when it was opened for writing too, as
// a shell opens it, else opened again by its name. Without a screen the
// size is the PC's own, 25 rows of 80 columns.
void find_terminal(bool screen0, bool screen1, bool tty0) {
    tty.in_fd = -1;
    terminal.fd = 1;
    terminal.screen = screen1;
    if (!screen1 && screen0) {
        int flags = fcntl(0, F_GETFL);
        if (flags >= 0 && (flags & O_ACCMODE) == O_RDWR) {
            terminal.fd = 0;
        } else if (const char* name = ttyname(0)) {
            int fd = open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (fd >= 0) terminal.fd = fd;
        }
        terminal.screen = terminal.fd != 1;
    }
    terminal.rows = 25;
    terminal.columns = 80;
    if (terminal.screen) {
        winsize ws{};
        if (ioctl(terminal.fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
            terminal.rows = ws.ws_row;
            terminal.columns = ws.ws_col;
        }
        if (screen0 && (!screen1 || same_terminal(0, 1))) {
            tty.in_fd = 0;
        } else if (const char* name = ttyname(1)) {
            tty.in_fd = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        }
    } else if (tty0) {
        tty.in_fd = 0;
    }
    if (tty.in_fd >= 0) tty.have_saved = tcgetattr(tty.in_fd, &saved) == 0;
    terminal.newline_returns = tty.have_saved && (saved.c_oflag & OPOST) && (saved.c_oflag & ONLCR);
}

bool echoes_lines() { return tty.have_saved && (saved.c_lflag & ICANON) && (saved.c_lflag & ECHO); }

void write_all(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w > 0) {
            p += w;
            n -= static_cast<size_t>(w);
            continue;
        }
        if (w < 0 && errno == EINTR) {
            if (signals.pending_signal) {
                signals.output_cut = 1;
                return;
            }
            continue;
        }
        if (w < 0 && errno == EAGAIN) {
            pollfd pf{fd, POLLOUT, 0};
            poll(&pf, 1, 100);
            continue;
        }
        return;  // nothing more can be written; the bytes are lost
    }
}

bool terminal_size(int* rows, int* columns) {
    winsize ws{};
    if (ioctl(1, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return false;
    *rows = ws.ws_row;
    *columns = ws.ws_col;
    return true;
}

bool same_terminal(int a, int b) {
    struct stat sa = {}, sb = {};
    if (fstat(a, &sa) != 0 || fstat(b, &sb) != 0) return false;
    return S_ISCHR(sa.st_mode) && S_ISCHR(sb.st_mode) && sa.st_rdev == sb.st_rdev;
}

// ---- the terminal's settings -------------------------------------------------

// While the program draws on the terminal, what is typed is neither echoed
// nor held back for a whole line: it waits unseen for the program's reads,
// as keys wait in the PC's keyboard buffer. The terminal makes its signals
// of the bytes as they arrive, not as they are read, so between the reads
// Ctrl-\\ and Ctrl-Z are no signal keys either: pasted or typed ahead they
// stay bytes. Only Ctrl-C stays one, whose signal keeps the key in its place
// among those typed (on_break_key); a keyboard read takes every byte as a key,
// but for a Ctrl-Z typed outside a paste, which stops the program as the
// terminal's own would (stop_as_typed) once the keyboard reads it.
void set_tty_mode(sig_atomic_t mode, int vmin) {
    if (tty.in_fd < 0 || !tty.have_saved) return;
    if (mode == AS_SAVED) {
        if (tty.mode != AS_SAVED) tcsetattr(tty.in_fd, TCSANOW, &saved);
        tty.mode = AS_SAVED;
        return;
    }
    termios raw = saved;
    raw.c_lflag &= ~(ICANON | ECHO);
    raw.c_lflag |= NOFLSH;  // a signal key keeps what was typed before it
    raw.c_iflag &= ~(IXON | ICRNL);
    raw.c_lflag &= ~IEXTEN;
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    if (mode == READING_KEYS) raw.c_lflag &= ~ISIG;
    raw.c_cc[VMIN] = static_cast<cc_t>(vmin);
    raw.c_cc[VTIME] = 0;
    tty.mode = mode;
    tcsetattr(tty.in_fd, TCSANOW, &raw);
}

// The settings between keyboard reads.
sig_atomic_t running_mode() { return terminal.screen ? QUIET : AS_SAVED; }

void enter_raw(int vmin) { set_tty_mode(READING_KEYS, vmin); }

void leave_raw() { set_tty_mode(running_mode(), 1); }

// The terminal's own suspend key (Ctrl-Z) is a signal key again once the
// program waits for its standard input, as at the shell; it stays one
// until the program next sets the terminal's mode (a key read, another
// program, the end), which leaves it out again.
void allow_suspend_key() {
    if (tty.in_fd < 0 || !tty.have_saved || tty.mode != QUIET) return;
    cc_t key = saved.c_cc[VSUSP];
    if (key == _POSIX_VDISABLE || !(saved.c_lflag & ISIG)) return;
    termios now{};
    if (tcgetattr(tty.in_fd, &now) != 0 || now.c_cc[VSUSP] == key) return;
    now.c_cc[VSUSP] = key;
    tcsetattr(tty.in_fd, TCSANOW, &now);
}

// Everything the program changed on the terminal goes back, the cells it
// drew excepted (restore_terminal_defaults), and its settings; the cursor
// stays where the BIOS cursor is.
void give_back_terminal() {
    if (terminal.screen) {
        draw(true);
        enter_busy();
        restore_terminal_defaults();
        send();
        send_stream();
        signals.busy = 0;
    } else {
        send();
        send_stream();
    }
    set_tty_mode(AS_SAVED, 1);
}

void recover_from_cut() {
    signals.output_cut = 0;
    cancel_cut_output();
}

// ---- another program on the terminal -------------------------------------------

void hand_over_terminal() {
    give_back_terminal();  // everything drawn so far, then the settings of the start
    // Ctrl-Z stops this program along with the other one, as a shell's job.
    signals.handed_over = 1;
}

void take_back_terminal() {
    signals.handed_over = 0;
    set_tty_mode(running_mode(), 1);
    if (terminal.screen) after_other_program();
}

}  // namespace posix_host
