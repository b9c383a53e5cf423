// The Linux terminal itself: writing to it, its size, its settings (what
// is typed is neither echoed nor held back while the program draws), and
// everything the program changed on it given back, at the end, at a stop
// and around another program.
#include <errno.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/posix.h"
#include "platform/posix/posix_terminal.h"

namespace posix_host {

namespace {

// The display memory and the BIOS cursor.
pcscreen::TextScreen& memory = term.display;

}  // namespace

void write_all(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w > 0) {
            p += w;
            n -= static_cast<size_t>(w);
            continue;
        }
        if (w < 0 && errno == EINTR) {
            if (term.pending_signal) {
                term.output_cut = 1;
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
    if (term.in_fd < 0 || !term.have_saved) return;
    if (mode == AS_SAVED) {
        if (term.tty_mode != AS_SAVED) tcsetattr(term.in_fd, TCSANOW, &term.saved);
        term.tty_mode = AS_SAVED;
        return;
    }
    termios raw = term.saved;
    raw.c_lflag &= ~(ICANON | ECHO);
    raw.c_lflag |= NOFLSH;  // a signal key keeps what was typed before it
    raw.c_iflag &= ~(IXON | ICRNL);
    raw.c_lflag &= ~IEXTEN;
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    if (mode == READING_KEYS) raw.c_lflag &= ~ISIG;
    raw.c_cc[VMIN] = static_cast<cc_t>(vmin);
    raw.c_cc[VTIME] = 0;
    term.tty_mode = mode;
    tcsetattr(term.in_fd, TCSANOW, &raw);
}

// The settings between keyboard reads.
sig_atomic_t running_mode() { return term.screen ? QUIET : AS_SAVED; }

void enter_raw(int vmin) { set_tty_mode(READING_KEYS, vmin); }

void leave_raw() { set_tty_mode(running_mode(), 1); }
// Everything the program changed on the terminal goes back, the cells it
// drew excepted: pen, autowrap, cursor visibility and shape, the marks of a
// paste, settings; the cursor stays where the BIOS cursor is.
void give_back_terminal() {
    if (term.screen) {
        draw(true);
        enter_busy();
        if (term.pen >= 0 && term.pen != NORMAL) set_pen(NORMAL);
        if (term.autowrap_off) {
            put("\x1b[?7h");
            term.autowrap_off = false;
        }
        if (term.cursor_hidden) {
            put("\x1b[?25h");
            term.cursor_hidden = false;
        }
        if (term.cursor_style != 0) {
            put("\x1b[0 q");  // the terminal's own cursor shape
            term.cursor_style = 0;
        }
        if (term.paste_marks) {
            put("\x1b[?2004l");  // pastes unmarked again, as the shell may want them
            term.paste_marks = 0;
        }
        send();
        send_stream();
        term.busy = 0;
    } else {
        send();
        send_stream();
    }
    set_tty_mode(AS_SAVED, 1);
}

// After a write that a signal cut short, or a signal inside the drawing:
// cancel a sequence the terminal may be in the middle of and draw anew.
void recover_from_cut() {
    term.out_len = 0;
    term.output_cut = 0;
    if (!term.screen) return;
    put('\x18');
    forget_shown();
    term.autowrap_off = true;  // not known: send the give-back in any case
    term.cursor_hidden = true;
}

// ---- another program on the terminal -------------------------------------------

void hand_over_terminal() {
    give_back_terminal();  // everything drawn so far, then the settings of the start
    // Ctrl-Z stops this program along with the other one, as a shell's job.
    term.handed_over = 1;
}

void take_back_terminal() {
    term.handed_over = 0;
    set_tty_mode(running_mode(), 1);
    if (!term.screen) return;
    enter_busy();
    put("\x1b[?7l");
    term.autowrap_off = true;
    send();
    leave_busy();
    // The other program has written on the terminal: none of its cells is
    // known any more, so nothing that was there before is drawn again.
    for (int i = 0; i < memory.rows * memory.columns; ++i) memory.cells[i].known = false;
    forget_shown();
    term.cursor_hidden = false;
    term.cursor_style = 0;  // given back before, and the other program's own since
    // Its cursor stands where the other program left it: asked only when
    // something needs the place, and not moved before.
    forget_cursor();
}

}  // namespace posix_host
