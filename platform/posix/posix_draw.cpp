// The Linux terminal as the PC's display, keyboard and console device.
//
// In screen mode the platform keeps the display memory (a cell: character
// and attribute) and the BIOS cursor itself, and brings the terminal in line
// with them at a flush: before a key is awaited, before a pause, at the end
// and when a signal ends the program. Plain termios and ANSI sequences only:
// no alternate screen, so the program's rows stay visible after it ends, as
// they do on the PC. Only cells that differ from what the terminal is known
// to show are sent, with one cursor move per run of them, gathered in one
// buffer and written with one write(); cells the program never wrote keep
// whatever the terminal showed.
//
// Everything a signal handler touches lives in fixed storage, so the
// handlers can give the terminal back at any moment.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <deque>

#include "platform/platform.h"
#include "platform/posix/posix.h"
#include "platform/posix/posix_cp437.h"
#include "platform/posix/posix_keys.h"

namespace {

constexpr int MAX_ROWS = 100;      // the display memory never grows past this
constexpr int MAX_COLUMNS = 250;
constexpr uint8_t NORMAL = 0x07;   // light grey on black: the terminal's own colours
constexpr uint16_t START_SHAPE = 0x0607;
constexpr int CURSOR_REPLY_MS = 250;

// Code page 437 as Unicode, the PC's glyphs of the control codes included.
const uint16_t* const GLYPHS = posix::CP437_GLYPHS;

struct Cell {
    uint8_t ch;
    uint8_t attr;
    bool known;  // false: whatever the terminal showed before the program
};

bool blank(uint8_t ch) { return ch == 0x20 || ch == 0x00; }

// Two cells look the same when they hold the same glyph in the same colours;
// blanks only need the same background.
bool looks_same(const Cell& a, const Cell& b) {
    if (!a.known || !b.known) return false;
    if (blank(a.ch) && blank(b.ch)) return (a.attr & 0x70) == (b.attr & 0x70);
    return a.ch == b.ch && a.attr == b.attr;
}

struct Terminal {
    bool screen;             // a terminal is the screen: standard output's, or standard input's
    int term_fd;             // where the screen's bytes go (1 when standard output is the screen)
    int rows, columns;       // the display memory
    int term_rows, term_columns;
    int in_fd;               // the terminal's input side: keys and replies (-1: none)
    termios saved;           // the terminal's settings at start
    bool have_saved;
    uint16_t break_check;
    // BIOS state
    int row, column;
    uint16_t shape;
    uint8_t mode;
    // What the terminal is known to show
    int at_row, at_column;   // its cursor (-1: not known)
    int pen;                 // attribute of its pen (-1: not known)
    bool cursor_hidden;
    int cursor_style;        // the DECSCUSR style last sent; 0: the terminal's own
    bool autowrap_off;
    bool newline_returns;    // the terminal's output turns LF into CR LF
};

Terminal t;
Cell memory[MAX_ROWS * MAX_COLUMNS];
Cell shown[MAX_ROWS * MAX_COLUMNS];

char out_buf[1 << 16];
size_t out_len;

// Set while the drawing or the output buffer are being changed; a signal
// that ends the program waits until they are whole again.
volatile sig_atomic_t busy;
volatile sig_atomic_t pending_signal;
volatile sig_atomic_t output_cut;  // a write was abandoned part way
// The terminal's settings now: as they were, quiet, or reading keys.
enum : sig_atomic_t { AS_SAVED, QUIET, READING_KEYS };
volatile sig_atomic_t tty_mode;

std::deque<uint8_t> keys;  // bytes read from the terminal before they were asked for

// ---- output buffer ---------------------------------------------------------

void write_all(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w > 0) {
            p += w;
            n -= static_cast<size_t>(w);
            continue;
        }
        if (w < 0 && errno == EINTR) {
            if (pending_signal) {
                output_cut = 1;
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

void send() {
    if (out_len) write_all(t.term_fd, out_buf, out_len);
    out_len = 0;
}

void put(char c) {
    if (out_len == sizeof out_buf) send();
    out_buf[out_len++] = c;
}

void put(const char* s) {
    while (*s) put(*s++);
}

void put_number(int n) {
    char digits[12];
    int i = 0;
    do {
        digits[i++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (i > 0) put(digits[--i]);
}

int digits(int n) {
    int d = 1;
    for (; n >= 10; n /= 10) ++d;
    return d;
}

// ESC [ n final, the n left out where it is 1 (the default of every final
// used with it).
void put_csi(int n, char final) {
    put("\x1b[");
    if (n != 1) put_number(n);
    put(final);
}

int csi_cost(int n) { return n == 1 ? 3 : 3 + digits(n); }

int glyph_cost(uint8_t ch) {
    uint16_t u = GLYPHS[ch];
    return u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
}

void put_glyph(uint8_t ch) {
    uint16_t u = GLYPHS[ch];
    if (u < 0x80) {
        put(static_cast<char>(u));
    } else if (u < 0x800) {
        put(static_cast<char>(0xC0 | (u >> 6)));
        put(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
        put(static_cast<char>(0xE0 | (u >> 12)));
        put(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
        put(static_cast<char>(0x80 | (u & 0x3F)));
    }
}

// ---- drawing -----------------------------------------------------------------

void enter_busy() { busy = 1; }
void act_on_signal(int sig);
void leave_busy() {
    busy = 0;
    if (pending_signal) {
        int sig = pending_signal;
        pending_signal = 0;
        act_on_signal(sig);
    }
}

void forget_shown() {
    for (int i = 0; i < t.rows * t.columns; ++i) shown[i].known = false;
    t.at_row = t.at_column = -1;
    t.pen = -1;
}

// A terminal that its size was not told of (a window made larger or
// smaller) shows rows and columns other than those drawn: its size is asked
// again before each drawing, and after a change everything is drawn anew.
void follow_terminal_size() {
    winsize ws{};
    if (ioctl(1, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return;
    if (ws.ws_row == t.term_rows && ws.ws_col == t.term_columns) return;
    t.term_rows = ws.ws_row;
    t.term_columns = ws.ws_col;
    forget_shown();
}

// Autowrap goes off before the last cell of a row is written, so that the
// cursor stays there; nothing else drawn depends on it.
void before_cell(int c) {
    if (c == t.term_columns - 1 && !t.autowrap_off) {
        put("\x1b[?7l");
        t.autowrap_off = true;
    }
}

// The bytes that write the cells c0 .. c1 - 1 of row r again as the terminal
// shows them, with the pen as it is: a way to move the cursor right over
// them. -1 when that would change one of them (or the cell is not known).
int rewrite_cost(int r, int c0, int c1) {
    if (t.pen < 0 || r >= t.term_rows || c1 >= t.term_columns || c1 > t.columns) return -1;
    const Cell* s = &shown[r * t.columns];
    int cost = 0;
    for (int c = c0; c < c1; ++c) {
        if (!s[c].known) return -1;
        if (blank(s[c].ch) ? (s[c].attr & 0x70) != (t.pen & 0x70) : s[c].attr != t.pen) return -1;
        cost += blank(s[c].ch) ? 1 : glyph_cost(s[c].ch);
    }
    return cost;
}

// The cheaper way right from column c0 to c1 of row r: the cells written
// again, or ESC [ n C. Answers its cost; with `emit` also sends it.
int forward(int r, int c0, int c1, bool emit) {
    if (c1 == c0) return 0;
    int rewrite = rewrite_cost(r, c0, c1);
    int move = csi_cost(c1 - c0);
    if (rewrite >= 0 && rewrite <= move) {
        if (emit) {
            const Cell* s = &shown[r * t.columns];
            for (int c = c0; c < c1; ++c) blank(s[c].ch) ? put(' ') : put_glyph(s[c].ch);
        }
        return rewrite;
    }
    if (emit) put_csi(c1 - c0, 'C');
    return move;
}

// The cursor moves the shortest way it knows: not at all, back spaces,
// ESC [ n D, a carriage return, a line feed (never from the last row, where
// it would scroll), then cells written again or ESC [ n C; or to an absolute
// place. Relative moves only from a known place: after the last column of a
// row the place is never taken as known (a terminal may hold a wrap there).
void move_to(int r, int c) {
    if (t.at_row == r && t.at_column == c) return;
    enum { ABSOLUTE, BACK_SPACES, BACK, RETURN, FORWARD, LINE_FEED } way = ABSOLUTE;
    int best = 3 + ((r || c) ? digits(r + 1) : 0) + (c ? 1 + digits(c + 1) : 0);
    auto consider = [&](int cost, decltype(way) w) {
        if (cost >= 0 && cost < best) best = cost, way = w;
    };
    int newline_cost = 2;  // CR LF on the wire, whether the terminal's output adds the CR or not
    if (t.at_row == r && t.at_column >= 0) {
        if (c < t.at_column) {
            consider(t.at_column - c, BACK_SPACES);
            consider(csi_cost(t.at_column - c), BACK);
        } else {
            consider(forward(r, t.at_column, c, false), FORWARD);
        }
        consider(1 + forward(r, 0, c, false), RETURN);
    } else if (t.at_row >= 0 && r == t.at_row + 1 && t.at_column >= 0 && r < t.term_rows) {
        consider(newline_cost + forward(r, 0, c, false), LINE_FEED);
    }
    switch (way) {
    case BACK_SPACES:
        for (int i = c; i < t.at_column; ++i) put('\b');
        break;
    case BACK:
        put_csi(t.at_column - c, 'D');
        break;
    case FORWARD:
        forward(r, t.at_column, c, true);
        break;
    case RETURN:
        put('\r');
        forward(r, 0, c, true);
        break;
    case LINE_FEED:
        put(t.newline_returns ? "\n" : "\r\n");
        forward(r, 0, c, true);
        break;
    case ABSOLUTE:
        put("\x1b[");
        if (r || c) put_number(r + 1);
        if (c) {
            put(';');
            put_number(c + 1);
        }
        put('H');
        break;
    }
    t.at_row = r;
    t.at_column = c;
}

// PC colours (blue, green, cyan, red, ...) in ANSI order.
const uint8_t ANSI_COLOUR[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void set_pen(uint8_t attr) {
    if (t.pen == attr) return;
    put("\x1b[");
    if (attr != NORMAL) {
        int fg = attr & 7, bg = (attr >> 4) & 7;
        bool bright = (attr & 8) != 0;
        put('0');
        if (fg != 7 || bright) {
            put(';');
            put_number((bright ? 90 : 30) + ANSI_COLOUR[fg]);
        }
        if (bg != 0) {
            put(';');
            put_number(40 + ANSI_COLOUR[bg]);
        }
        if (attr & 0x80) put(";5");
    }
    put('m');
    t.pen = attr;
}

// A pen that erases to the background of `attr`.
void set_background(uint8_t attr) {
    if (t.pen >= 0 && (t.pen & 0x70) == (attr & 0x70)) return;
    set_pen(attr);
}

void after_glyph(int c) {
    if (c + 1 >= t.term_columns) {
        t.at_row = t.at_column = -1;  // it stays on the last column
    } else {
        t.at_column = c + 1;
    }
}

// Sends the cells c0 .. c1 of row r; runs of blanks go as an erase.
void draw_run(int r, int c0, int c1) {
    move_to(r, c0);
    Cell* m = &memory[r * t.columns];
    Cell* s = &shown[r * t.columns];
    int c = c0;
    while (c <= c1) {
        if (blank(m[c].ch)) {
            int e = c;
            while (e < c1 && blank(m[e + 1].ch) && (m[e + 1].attr & 0x70) == (m[c].attr & 0x70)) ++e;
            int n = e - c + 1;
            bool last = e == c1;
            if ((last && n >= 4) || n >= 10) {
                set_background(m[c].attr);
                if (last && e == t.columns - 1 && t.columns == t.term_columns) {
                    put("\x1b[K");
                } else {
                    put_csi(n, 'X');
                }
                for (int i = c; i <= e; ++i) s[i] = Cell{0x20, static_cast<uint8_t>(t.pen), true};
                if (!last) {
                    put_csi(n, 'C');
                    t.at_column = e + 1;
                }
                c = e + 1;
                continue;
            }
            set_background(m[c].attr);
            for (int i = c; i <= e; ++i) {
                before_cell(i);
                put(' ');
                s[i] = Cell{0x20, static_cast<uint8_t>(t.pen), true};
                after_glyph(i);
            }
            c = e + 1;
            continue;
        }
        set_pen(m[c].attr);
        before_cell(c);
        put_glyph(m[c].ch);
        s[c] = m[c];
        after_glyph(c);
        ++c;
    }
}

constexpr int GAP_SENT = 4;

bool needs_drawing(int i) { return memory[i].known && !looks_same(memory[i], shown[i]); }

constexpr int MAX_SHIFT = 16;

// The cells of row r from column c on that would need drawing if the
// terminal showed `row`.
int cells_to_draw(int r, int c, const Cell* row) {
    const Cell* m = &memory[r * t.columns];
    int n = 0;
    for (int i = c; i < t.columns; ++i)
        if (!looks_same(m[i], row[i])) ++n;
    return n;
}

// Row r as the terminal shows it after `n` cells inserted (n > 0) or
// deleted (n < 0) at column c: the rest of the row moves right or left,
// and the cells made free are blanks in the pen's background.
void shifted(int r, int c, int n, Cell* row) {
    const Cell* s = &shown[r * t.columns];
    Cell free_cell{0x20, static_cast<uint8_t>(t.pen < 0 ? 0 : t.pen), t.pen >= 0};
    for (int i = 0; i < t.columns; ++i) {
        int from = i < c ? i : i - n;
        row[i] = i < c ? s[i] : from >= c && from < t.columns ? s[from] : free_cell;
    }
}

// Where the rest of row r from column c, the first that needs drawing, has
// moved right or left in the display memory (a character inserted or
// deleted in a line), the terminal moves it too (ESC [ n @, ESC [ n P)
// when that and the cells still to draw cost less than drawing them all.
// Only where the display memory is the whole row of the terminal, and knows
// every cell that would move.
void shift_row(int r, int c) {
    if (t.columns != t.term_columns || r >= t.term_rows) return;
    for (int i = c; i < t.columns; ++i)
        if (!memory[r * t.columns + i].known) return;
    Cell row[MAX_COLUMNS];
    int best = cells_to_draw(r, c, &shown[r * t.columns]);
    int best_n = 0;
    for (int n = -MAX_SHIFT; n <= MAX_SHIFT; ++n) {
        if (n == 0 || c + (n < 0 ? -n : n) > t.columns) continue;
        int cost = csi_cost(n < 0 ? -n : n);
        if (cost >= best) continue;
        shifted(r, c, n, row);
        cost += cells_to_draw(r, c, row);
        if (cost < best) best = cost, best_n = n;
    }
    if (best_n == 0) return;
    move_to(r, c);
    put_csi(best_n < 0 ? -best_n : best_n, best_n < 0 ? 'P' : '@');
    shifted(r, c, best_n, row);
    memcpy(&shown[r * t.columns], row, sizeof(Cell) * t.columns);
}

// Brings the terminal in line with the display memory; with place_cursor
// also its cursor with the BIOS cursor and its shape.
void draw(bool place_cursor) {
    if (!t.screen) return;
    enter_busy();
    follow_terminal_size();
    for (int r = 0; r < t.rows && r < t.term_rows; ++r) {
        int base = r * t.columns;
        int width = t.columns < t.term_columns ? t.columns : t.term_columns;
        bool shift_tried = false;
        for (int c = 0; c < width; ++c) {
            if (!needs_drawing(base + c)) continue;
            if (!shift_tried) {
                shift_tried = true;
                shift_row(r, c);
                if (!needs_drawing(base + c)) continue;
            }
            // A gap of a few cells that need nothing is sent along: that is
            // shorter than a cursor move over it.
            int e = c;
            for (int next = c + 1; next < width && next <= e + GAP_SENT; ++next)
                if (needs_drawing(base + next)) e = next;
            draw_run(r, c, e);
            c = e;
        }
    }
    if (place_cursor) {
        move_to(t.row, t.column);
        bool hidden = (t.shape & plat::CURSOR_HIDDEN) != 0;
        if (hidden != t.cursor_hidden) {
            put(hidden ? "\x1b[?25l" : "\x1b[?25h");
            t.cursor_hidden = hidden;
        }
    }
    leave_busy();
}

void flush() {
    draw(true);
    enter_busy();
    send();
    leave_busy();
}

// The rows top .. bottom, all columns, move up by `lines` on the terminal
// itself: a scroll region, line feeds at its bottom, and the region reset
// (which homes the cursor).
void terminal_scroll(int top, int bottom, int lines, uint8_t attr) {
    draw(false);  // the terminal shows the memory before its rows move
    enter_busy();
    set_background(attr);
    bool region = !(top == 0 && bottom == t.term_rows - 1);
    if (region) {
        put("\x1b[");
        put_number(top + 1);
        put(';');
        put_number(bottom + 1);
        put('r');
        t.at_row = t.at_column = 0;
    }
    move_to(bottom, 0);
    for (int i = 0; i < lines; ++i) put('\n');
    if (region) {
        put("\x1b[r");
        t.at_row = t.at_column = 0;
    }
    for (int r = top; r <= bottom; ++r) {
        Cell* dst = &shown[r * t.columns];
        if (r + lines <= bottom) {
            memcpy(dst, &shown[(r + lines) * t.columns], sizeof(Cell) * t.columns);
        } else {
            for (int c = 0; c < t.columns; ++c) dst[c] = Cell{0x20, static_cast<uint8_t>(t.pen), true};
        }
    }
    leave_busy();
}

void scroll_memory(int lines, uint8_t attr, int top, int left, int bottom, int right) {
    for (int r = top; r <= bottom; ++r) {
        Cell* dst = &memory[r * t.columns + left];
        if (r + lines <= bottom) {
            memcpy(dst, &memory[(r + lines) * t.columns + left], sizeof(Cell) * (right - left + 1));
        } else {
            for (int c = 0; c <= right - left; ++c) dst[c] = Cell{0x20, attr, true};
        }
    }
}

// Whether the terminal shows something the program never drew from row
// `top` down.
bool any_unknown(int top) {
    for (int i = top * t.columns; i < t.rows * t.columns; ++i)
        if (!shown[i].known) return true;
    return false;
}

// A clear of whole rows down to the bottom of the terminal, over what the
// terminal showed before the program, is one erase there, so the cells it
// blanks need no drawing of their own. Over the program's own drawing the
// clear stays in the display memory, so that drawing the same rows again
// sends only what changed.
void terminal_erase_below(int top, uint8_t attr) {
    enter_busy();
    set_background(attr);
    if (top == 0) {
        put("\x1b[H\x1b[J");  // home, then erase to the end of the screen
        t.at_row = t.at_column = 0;
    } else {
        move_to(top, 0);
        put("\x1b[J");
    }
    for (int i = top * t.columns; i < t.rows * t.columns; ++i)
        shown[i] = Cell{0x20, static_cast<uint8_t>(t.pen), true};
    leave_busy();
}

void scroll(int lines, uint8_t attr, int top, int left, int bottom, int right) {
    if (bottom >= t.rows) bottom = t.rows - 1;
    if (right >= t.columns) right = t.columns - 1;
    if (top > bottom || left > right) return;
    if (lines == 0 || lines > bottom - top) {
        lines = bottom - top + 1;  // a clear
        if (t.screen && left == 0 && right == t.columns - 1 && bottom == t.rows - 1 &&
            t.rows == t.term_rows && t.columns == t.term_columns && any_unknown(top)) {
            draw(false);  // what lies above the cleared rows
            terminal_erase_below(top, attr);
        }
    } else if (t.screen && left == 0 && right == t.columns - 1) terminal_scroll(top, bottom, lines, attr);
    scroll_memory(lines, attr, top, left, bottom, right);
}

// ---- the BIOS teletype ----------------------------------------------------

void bios_line_feed() {
    if (t.row >= t.rows - 1) {
        scroll(1, NORMAL, 0, 0, t.rows - 1, t.columns - 1);
    } else {
        ++t.row;
    }
}

void teletype(uint8_t b) {
    switch (b) {
    case 7:
        if (t.screen) {
            draw(false);  // the bell sounds after what came before it
            enter_busy();
            put('\a');
            leave_busy();
        }
        return;
    case 8:
        if (t.column > 0) --t.column;
        return;
    case 10:
        bios_line_feed();
        return;
    case 13:
        t.column = 0;
        return;
    }
    Cell& cell = memory[t.row * t.columns + t.column];
    cell = Cell{b, cell.known ? cell.attr : NORMAL, true};
    if (++t.column >= t.columns) {
        t.column = 0;
        bios_line_feed();
    }
}

// The console device: the teletype, with tabs to the next multiple of 8.
void console_write(const uint8_t* p, uint16_t n) {
    for (uint16_t i = 0; i < n; ++i) {
        if (p[i] == 9) {
            do teletype(' ');
            while (t.column % 8 != 0);
        } else {
            teletype(p[i]);
        }
    }
}

// ---- the terminal's settings -------------------------------------------------

// While the program draws on the terminal, what is typed is neither echoed
// nor held back for a whole line: it waits unseen for the program's reads,
// as keys wait in the PC's keyboard buffer. The terminal makes its signals
// of the bytes as they arrive, not as they are read, so between the reads
// Ctrl-\\ and Ctrl-Z are no signal keys either: pasted or typed ahead they
// stay keys. Only Ctrl-C stays one, whose signal keeps the key in its place
// among those typed (on_break_key); a keyboard read takes every byte as a key.
void set_tty_mode(sig_atomic_t mode, int vmin) {
    if (t.in_fd < 0 || !t.have_saved) return;
    if (mode == AS_SAVED) {
        if (tty_mode != AS_SAVED) tcsetattr(t.in_fd, TCSANOW, &t.saved);
        tty_mode = AS_SAVED;
        return;
    }
    termios raw = t.saved;
    raw.c_lflag &= ~(ICANON | ECHO);
    raw.c_lflag |= NOFLSH;  // a signal key keeps what was typed before it
    raw.c_iflag &= ~(IXON | ICRNL);
    raw.c_lflag &= ~IEXTEN;
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    if (mode == READING_KEYS) raw.c_lflag &= ~ISIG;
    raw.c_cc[VMIN] = static_cast<cc_t>(vmin);
    raw.c_cc[VTIME] = 0;
    tty_mode = mode;
    tcsetattr(t.in_fd, TCSANOW, &raw);
}

// The settings between keyboard reads.
sig_atomic_t running_mode() { return t.screen ? QUIET : AS_SAVED; }

void enter_raw(int vmin) { set_tty_mode(READING_KEYS, vmin); }

void leave_raw() { set_tty_mode(running_mode(), 1); }

void send_stream();

// Everything the program changed on the terminal goes back, the cells it
// drew excepted: pen, autowrap, cursor visibility, settings; the cursor stays
// where the BIOS cursor is.
void give_back_terminal() {
    if (t.screen) {
        draw(true);
        enter_busy();
        if (t.pen >= 0 && t.pen != NORMAL) set_pen(NORMAL);
        if (t.autowrap_off) {
            put("\x1b[?7h");
            t.autowrap_off = false;
        }
        if (t.cursor_hidden) {
            put("\x1b[?25h");
            t.cursor_hidden = false;
        }
        if (t.cursor_style != 0) {
            put("\x1b[0 q");  // the terminal's own cursor shape
            t.cursor_style = 0;
        }
        send();
        send_stream();
        busy = 0;
    } else {
        send();
        send_stream();
    }
    set_tty_mode(AS_SAVED, 1);
}

// After a write that a signal cut short, or a signal inside the drawing:
// cancel a sequence the terminal may be in the middle of and draw anew.
void recover_from_cut() {
    out_len = 0;
    output_cut = 0;
    if (!t.screen) return;
    put('\x18');
    forget_shown();
    t.autowrap_off = true;   // not known: send the give-back in any case
    t.cursor_hidden = true;
}

// ---- signals -------------------------------------------------------------------

const int END_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
const int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGILL, SIGABRT};

// Every handler is set once, at start; what the frame takes over and gives
// back (the break key, the divide error) is a flag the handlers look at.
volatile sig_atomic_t handlers_taken;
// Another program has the terminal: Ctrl-Z stops this one along with it.
volatile sig_atomic_t handed_over;

// The signal again, with its default action and unblocked.
void raise_by_default(int sig) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
}

void die_of(int sig) {
    raise_by_default(sig);
    _exit(128 + sig);
}

void on_stop_signal(int sig);
void install(int sig, void (*handler)(int), int flags);
void show_cursor_shape();

// Stopped here until continued, then Ctrl-Z handled as before.
void stop_now() {
    raise_by_default(SIGTSTP);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_BLOCK, &set, nullptr);
    install(SIGTSTP, on_stop_signal, 0);
}

void stop_and_resume() {
    if (handed_over) {
        stop_now();  // the terminal is the other program's meanwhile
        return;
    }
    sig_atomic_t was = tty_mode;
    give_back_terminal();
    stop_now();
    set_tty_mode(was, 1);
    if (t.screen) {
        forget_shown();  // the shell has written on the terminal meanwhile
        if (was == READING_KEYS) show_cursor_shape();
        flush();
    }
}

void act_on_signal(int sig) {
    int saved_errno = errno;
    if (output_cut) recover_from_cut();
    if (sig == SIGTSTP) {
        stop_and_resume();
        errno = saved_errno;
        return;
    }
    give_back_terminal();
    die_of(sig);
}

void on_end_signal(int sig) {
    if (busy) {
        pending_signal = sig;  // acted on as soon as the drawing is whole
        return;
    }
    act_on_signal(sig);
}

void on_stop_signal(int sig) { on_end_signal(sig); }

void on_crash_signal(int sig) {
    if (busy) {
        busy = 0;
        output_cut = 1;
    }
    act_on_signal(sig);
}

// Ctrl-C typed while no key is being read: the terminal made it a signal.
// It does nothing then; the key is kept for the keyboard reads, in its place
// behind the bytes that were typed before it.
constexpr int MAX_TYPED_BREAKS = 8;
volatile sig_atomic_t typed_breaks;
volatile int typed_before_break[MAX_TYPED_BREAKS];  // bytes waiting in the terminal then

void on_break_key(const siginfo_t* info) {
    if (!info || info->si_code != SI_KERNEL || typed_breaks >= MAX_TYPED_BREAKS) return;
    int waiting = 0;
    if (t.in_fd >= 0 && ioctl(t.in_fd, FIONREAD, &waiting) != 0) waiting = 0;
    typed_before_break[typed_breaks] = waiting;
    typed_breaks = typed_breaks + 1;
}

// Ctrl-C does nothing while the frame has the handlers, as with the PC's
// break handler replaced (the key prompt and the line input read it as a
// key); otherwise it ends the program as the other end signals do.
void on_interrupt(int sig, siginfo_t* info, void*) {
    if (handlers_taken) {
        on_break_key(info);
        return;
    }
    on_end_signal(sig);
}

// A division by zero is the processor's divide error: while the frame has
// the handlers the run-time reports it at the failing instruction and ends
// the program from there.
void on_divide_error(int, siginfo_t* info, void*) {
    if (handlers_taken) rt_trap(TRAP_DIVIDE, plat::code_location(info->si_addr), true);
    give_back_terminal();
    die_of(SIGFPE);
}

// One call sets the handler; a signal that the program was started with
// ignored (nohup, a job started in the background) is put back to ignored.
void install_action(int sig, const struct sigaction& sa) {
    struct sigaction before {};
    sigaction(sig, &sa, &before);
    if (before.sa_handler == SIG_IGN && !(before.sa_flags & SA_SIGINFO)) sigaction(sig, &before, nullptr);
}

// A handler that runs with the end signals and Ctrl-Z held back.
void install(int sig, void (*handler)(int), int flags) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    for (int s : END_SIGNALS) sigaddset(&sa.sa_mask, s);
    sigaddset(&sa.sa_mask, SIGTSTP);
    sa.sa_flags = flags;
    install_action(sig, sa);
}

void install_handlers() {
    for (int i = 1; i < 4; ++i) install(END_SIGNALS[i], on_end_signal, 0);
    for (int s : CRASH_SIGNALS) install(s, on_crash_signal, SA_RESETHAND | SA_NODEFER);
    install(SIGTSTP, on_stop_signal, 0);
    struct sigaction sa {};
    sigemptyset(&sa.sa_mask);
    for (int s : END_SIGNALS) sigaddset(&sa.sa_mask, s);
    sigaddset(&sa.sa_mask, SIGTSTP);
    sa.sa_sigaction = on_interrupt;
    sa.sa_flags = SA_SIGINFO;
    install_action(SIGINT, sa);
    struct sigaction fpe {};
    sigemptyset(&fpe.sa_mask);
    fpe.sa_sigaction = on_divide_error;
    fpe.sa_flags = SA_SIGINFO | SA_NODEFER;  // the report runs inside it and never returns
    install_action(SIGFPE, fpe);
}

// ---- keyboard ------------------------------------------------------------------

// What the keyboard sends goes through `keys` (where the cursor query also
// leaves what was typed ahead of its answer) into the decoder, a byte at a
// time and only while the decoder has no whole key, so that what is not yet
// needed stays undecoded, and a half sequence is never lost.
posix::KeyDecoder decoder;
timespec last_fed;     // when the decoder took its last byte
int second_code = -1;  // the scan code that wait_key answers next (-1: none)

long ms_since(const timespec& then) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - then.tv_sec) * 1000 + (now.tv_nsec - then.tv_nsec) / 1000000;
}

bool from_terminal() { return t.in_fd >= 0 && t.have_saved; }

// Waits up to wait_ms (-1: as long as it takes) for the keyboard, in raw
// mode, and puts what came into `keys`. A redirected standard input is read
// one byte at a time, so that no byte is taken that the file service reads
// later. False at the end of the input, or when it cannot be read.
bool read_keyboard(int wait_ms) {
    int fd = from_terminal() ? t.in_fd : 0;
    pollfd pf{fd, POLLIN, 0};
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        int left = -1;
        if (wait_ms >= 0) {
            long spent = ms_since(start);
            left = spent >= wait_ms ? 0 : static_cast<int>(wait_ms - spent);
        }
        int ready = poll(&pf, 1, left);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) return true;  // nothing in time
        break;
    }
    uint8_t buf[64];
    ssize_t n;
    do n = read(fd, buf, from_terminal() ? sizeof buf : 1);
    while (n < 0 && errno == EINTR);
    if (n <= 0) return false;
    keys.insert(keys.end(), buf, buf + n);
    return true;
}

// What is there to be read, without waiting.
void poll_keyboard() {
    if (!from_terminal()) return;
    enter_raw(0);
    uint8_t buf[64];
    ssize_t n;
    while ((n = read(t.in_fd, buf, sizeof buf)) > 0) keys.insert(keys.end(), buf, buf + n);
    leave_raw();
}

// Feeds the decoder until it has a whole key. With `wait` the keyboard is
// read until one comes, the rest of a sequence being waited for no longer
// than the short wait after its last byte; without, only what is there is
// taken. False when no key came: none is there yet, or the input has ended.
void poll_keyboard();

// The Ctrl-C keys that came as signals go among what the terminal holds.
void take_typed_breaks() {
    if (typed_breaks == 0) return;
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGINT);
    sigprocmask(SIG_BLOCK, &block, &old);
    size_t before = keys.size();
    poll_keyboard();
    for (int i = typed_breaks - 1; i >= 0; --i) {
        size_t read_since = keys.size() - before;
        size_t at = static_cast<size_t>(typed_before_break[i]);
        keys.insert(keys.begin() + static_cast<long>(before + (at < read_since ? at : read_since)), 3);
    }
    typed_breaks = 0;
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

bool decode(bool wait) {
    take_typed_breaks();
    while (!decoder.has_key()) {
        if (!keys.empty()) {
            decoder.feed(keys.front());
            keys.pop_front();
            clock_gettime(CLOCK_MONOTONIC, &last_fed);
            continue;
        }
        if (decoder.in_sequence()) {
            long left = posix::KEY_SEQUENCE_WAIT_MS - ms_since(last_fed);
            if (left > 0) {
                if (wait) {
                    if (read_keyboard(static_cast<int>(left)) && !keys.empty()) continue;
                } else {
                    poll_keyboard();
                    if (!keys.empty()) continue;
                    return false;  // the rest may still come
                }
            }
            decoder.time_out();  // nothing more came in time, or the input ended
            continue;
        }
        if (wait) {
            if (!read_keyboard(-1)) return false;
        } else {
            poll_keyboard();
            if (keys.empty()) return false;
        }
    }
    return true;
}

// The oldest key as the service asked for gives it, left in the decoder's
// queue; keys that the plain service does not know are passed over. False
// when there is none (as for decode).
bool next_key(bool enhanced, bool wait, uint16_t* key) {
    for (;;) {
        if (!decode(wait)) return false;
        uint16_t k = decoder.peek_key();
        if (enhanced) {
            *key = k;
            return true;
        }
        if (posix::plain_form(k, key)) return true;
        decoder.take_key();
    }
}

// A key waited for in raw mode and taken; false at the end of the input.
bool take_key(bool enhanced, uint16_t* key) {
    enter_raw(1);
    bool got = next_key(enhanced, true, key);
    if (got) decoder.take_key();
    leave_raw();
    return got;
}

// The character of the next key with one, for the console device's line:
// keys without a character are passed over; -1 at the end of the input.
int keyboard_byte() {
    uint16_t key = 0;
    while (take_key(true, &key))
        if (!posix::is_extended(key)) return key & 0xFF;
    return -1;
}

// The cursor's shape while a key is awaited, as the BIOS shape asks for it:
// a thin one (two scan lines at most: 0607h) as a steady underline, a taller
// one (the half block of insert mode, 0407h) as a steady block, the nearest
// a terminal has. Sent along with the next flush; a hidden cursor keeps its
// shape.
void show_cursor_shape() {
    if (!t.screen || (t.shape & plat::CURSOR_HIDDEN)) return;
    int start = (t.shape >> 8) & 0x1F, end = t.shape & 0x1F;
    int style = start <= end && end - start <= 1 ? 4 : 2;
    if (style == t.cursor_style) return;
    enter_busy();
    put("\x1b[");
    put_number(style);
    put(" q");
    t.cursor_style = style;
    leave_busy();
}

// The cursor's place as the terminal reports it (CSI 6n), 0-based.
bool ask_cursor(int* row, int* column) {
    if (t.in_fd < 0 || !t.have_saved) return false;
    enter_raw(0);
    write_all(t.term_fd, "\x1b[6n", 4);
    uint8_t buf[64];
    size_t len = 0;
    bool replied = false, found = false;
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        long spent = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (spent >= CURSOR_REPLY_MS) break;
        pollfd pf{t.in_fd, POLLIN, 0};
        int ready = poll(&pf, 1, static_cast<int>(CURSOR_REPLY_MS - spent));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        ssize_t n = read(t.in_fd, buf + len, sizeof buf - len);
        if (n <= 0) break;
        len += static_cast<size_t>(n);
        // The answer, anywhere in what came; one that names no cell of the
        // terminal is no use and is dropped.
        size_t from = 0, to = 0;
        uint16_t r = 0, c = 0;
        if (posix::find_cursor_reply(buf, len, &from, &to, &r, &c)) {
            keys.insert(keys.end(), buf, buf + from);  // typed ahead
            keys.insert(keys.end(), buf + to, buf + len);
            replied = true;
            found = r >= 1 && r <= t.term_rows && c >= 1 && c <= t.term_columns;
            *row = r - 1;
            *column = c - 1;
            break;
        }
        if (len == sizeof buf) {
            keys.insert(keys.end(), buf, buf + len);
            len = 0;
        }
    }
    if (!replied) keys.insert(keys.end(), buf, buf + len);
    leave_raw();
    return found;
}

// ---- handles -------------------------------------------------------------------

bool same_terminal(int a, int b) {
    struct stat sa {}, sb {};
    if (fstat(a, &sa) != 0 || fstat(b, &sb) != 0) return false;
    return S_ISCHR(sa.st_mode) && S_ISCHR(sb.st_mode) && sa.st_rdev == sb.st_rdev;
}

// Which of the handles 0, 1 and 2 are the console, asked of the system once
// at start (find_console_handles) rather than at every byte.
bool console_in;          // handle 0 is the console input
bool console_out[3];      // handle 0, 1 or 2 is the console output

// Handle 0 is the console input when it is the terminal the program draws
// on, or, with standard output redirected, any terminal; handles 0, 1 and
// 2 are the console output when they are the terminal the program draws on
// (handle 1 only when that is standard output's own).
void find_console_handles(bool tty0, bool tty1) {
    bool screen_is_stdout = t.screen && tty1;
    console_in = tty0 && (!screen_is_stdout || same_terminal(0, 1));
    console_out[1] = screen_is_stdout;
    console_out[0] = t.screen && tty0 && (!screen_is_stdout || same_terminal(0, 1));
    console_out[2] = t.screen && isatty(2) && same_terminal(2, t.term_fd);
}

// The bytes of handle 1 when it is not the screen (a file, a pipe), gathered
// and written to standard output.
char stream_buf[4096];
size_t stream_len;

void send_stream() {
    if (stream_len) write_all(1, stream_buf, stream_len);
    stream_len = 0;
}

void put_stream(uint8_t b) {
    if (stream_len == sizeof stream_buf) send_stream();
    stream_buf[stream_len++] = static_cast<char>(b);
}

// The screen brought up to date and the bytes of standard output written.
void flush_all() {
    flush();
    enter_busy();
    send_stream();
    leave_busy();
}

bool console_input() { return console_in; }

bool console_output(uint16_t handle) { return handle <= 2 && console_out[handle]; }

constexpr uint16_t CONSOLE_INFO = 0x80D3;
constexpr uint16_t FILE_INFO = 0x0002;  // a file on drive C:

uint16_t host_device_info(int fd, uint16_t* info) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return plat::ERR_INVALID_HANDLE;
    if (!S_ISCHR(st.st_mode)) {
        *info = FILE_INFO;
    } else if (major(st.st_rdev) == 1 && minor(st.st_rdev) == 3) {
        *info = 0x8084;  // the NUL device
    } else {
        *info = 0x80C0;  // a character device, not the console
    }
    return plat::ERR_NONE;
}

// Files written on Linux end their lines with LF alone: a redirected
// standard input gives such an LF as the CR that ends a line on DOS. An LF
// just behind a CR is the rest of a CR LF and stays an LF.
bool input_after_cr;

void linux_line_ends(uint8_t* bytes, uint16_t n) {
    for (uint16_t i = 0; i < n; ++i) {
        uint8_t b = bytes[i];
        if (b == 10 && !input_after_cr) bytes[i] = 13;
        input_after_cr = b == 13;
    }
}

uint16_t host_error(int e) { return e == EBADF ? plat::ERR_INVALID_HANDLE : plat::ERR_ACCESS_DENIED; }

// A line typed at the console, as the console device gives it: echoed at
// the BIOS cursor, ended by Enter, handed out with CR LF.
uint8_t line[130];
uint16_t line_length, line_pos;

void read_console_line() {
    line_length = line_pos = 0;
    for (;;) {
        flush_all();
        int b = keyboard_byte();
        if (b < 0 || b == 13 || b == 10) break;
        if (b == 8 || b == 0x7F) {
            if (line_length > 0) {
                --line_length;
                teletype(8);
                teletype(' ');
                teletype(8);
            }
        } else if (line_length < 127 && b >= 0x20) {
            line[line_length++] = static_cast<uint8_t>(b);
            teletype(static_cast<uint8_t>(b));
        }
    }
    line[line_length++] = 13;
    line[line_length++] = 10;
    teletype(13);
    teletype(10);
    flush_all();
}

}  // namespace

// ---- the platform's own entry points -------------------------------------------

namespace posix {

void start() {
    t = Terminal{};
    t.in_fd = -1;
    t.shape = START_SHAPE;
    t.at_row = t.at_column = -1;
    t.pen = -1;
    signal(SIGPIPE, SIG_IGN);  // a closed pipe is a failed write, ignored
    bool tty0 = isatty(0), tty1 = isatty(1);
    // The screen is standard output's terminal; with standard output
    // redirected at a terminal (zovez > out.txt) it is the terminal on
    // standard input, written through that handle when it was opened for
    // writing too, as a shell opens it, else opened again by its name.
    t.term_fd = 1;
    t.screen = tty1;
    if (!tty1 && tty0) {
        int flags = fcntl(0, F_GETFL);
        if (flags >= 0 && (flags & O_ACCMODE) == O_RDWR) {
            t.term_fd = 0;
        } else if (const char* name = ttyname(0)) {
            int fd = open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (fd >= 0) t.term_fd = fd;
        }
        t.screen = t.term_fd != 1;
    }
    t.rows = 25;
    t.columns = 80;
    if (t.screen) {
        winsize ws{};
        if (ioctl(t.term_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
            t.rows = ws.ws_row;
            t.columns = ws.ws_col;
        }
        t.term_rows = t.rows;
        t.term_columns = t.columns;
        if (t.rows < 2) t.rows = 2;
        if (t.rows > MAX_ROWS) t.rows = MAX_ROWS;
        if (t.columns > MAX_COLUMNS) t.columns = MAX_COLUMNS;
        if (tty0 && (!tty1 || same_terminal(0, 1))) {
            t.in_fd = 0;
        } else if (const char* name = ttyname(1)) {
            t.in_fd = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        }
    } else {
        t.term_rows = t.rows;
        t.term_columns = t.columns;
        if (tty0) t.in_fd = 0;
    }
    find_console_handles(tty0, tty1);
    if (t.in_fd >= 0) t.have_saved = tcgetattr(t.in_fd, &t.saved) == 0;
    t.newline_returns = t.have_saved && (t.saved.c_oflag & OPOST) && (t.saved.c_oflag & ONLCR);
    t.mode = t.columns <= 40 ? 1 : 3;
    // The terminal's handlers are there from the start, so that no end
    // leaves it changed.
    install_handlers();
    set_tty_mode(running_mode(), 1);
    if (t.screen) {
        int r = 0, c = 0;
        if (ask_cursor(&r, &c)) {
            t.row = r < 0 ? 0 : r >= t.rows ? t.rows - 1 : r;
            t.column = c < 0 ? 0 : c >= t.columns ? t.columns - 1 : c;
        } else {
            t.row = t.rows - 1;  // as after a command typed at the bottom
            t.column = 0;
        }
    }
}

void flush_output() { flush_all(); }

bool console_io(uint16_t handle, bool write, void* buffer, uint16_t count, uint16_t* done,
                uint16_t* error) {
    if (handle > 4) return false;
    *done = 0;
    *error = plat::ERR_NONE;
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    if (handle >= 3) {  // AUX and PRN: nothing attached
        if (write) *done = count;
        return true;
    }
    if (write) {
        if (console_output(handle)) {
            console_write(bytes, count);
            *done = count;
        } else if (handle == 1) {
            enter_busy();
            for (uint16_t i = 0; i < count; ++i) put_stream(bytes[i]);
            leave_busy();
            *done = count;
        } else {
            flush_all();
            ssize_t n;
            do n = ::write(handle, bytes, count);
            while (n < 0 && errno == EINTR);
            if (n < 0) {
                *error = errno == ENOSPC ? uint16_t{plat::ERR_NONE} : host_error(errno);
            } else {
                *done = static_cast<uint16_t>(n);
            }
        }
        return true;
    }
    if (console_output(handle) || (handle == 0 && console_input() && t.screen)) {
        if (line_pos >= line_length) read_console_line();
        while (*done < count && line_pos < line_length) bytes[(*done)++] = line[line_pos++];
        return true;
    }
    flush_all();
    ssize_t n;
    do n = read(handle, bytes, count);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        *error = host_error(errno);
    } else {
        *done = static_cast<uint16_t>(n);
        if (handle == 0) linux_line_ends(bytes, *done);
    }
    return true;
}

}  // namespace posix

namespace plat {

// ---- handles and devices ---------------------------------------------------------

uint16_t device_info(uint16_t handle, uint16_t* info) {
    switch (handle) {
    case 0:
        if (console_input()) {
            *info = CONSOLE_INFO;
            return ERR_NONE;
        }
        return host_device_info(0, info);
    case 1:
    case 2:
        if (console_output(handle)) {
            *info = CONSOLE_INFO;
            return ERR_NONE;
        }
        return host_device_info(handle, info);
    case 3:
        *info = 0x80C0;  // AUX
        return ERR_NONE;
    case 4:
        *info = 0xA0C0;  // PRN
        return ERR_NONE;
    }
    if (posix::is_open_file(handle)) {
        *info = FILE_INFO;
        return ERR_NONE;
    }
    return ERR_INVALID_HANDLE;
}

uint8_t get_break_check() { return static_cast<uint8_t>(t.break_check); }
void set_break_check(uint8_t on) { t.break_check = on ? 1 : 0; }

void direct_out(uint8_t byte) {
    if (console_output(1)) {
        teletype(byte);
    } else {
        enter_busy();
        put_stream(byte);
        leave_busy();
    }
}

// ---- keyboard --------------------------------------------------------------------

// Everything typed and not yet read goes: the bytes the terminal holds,
// those read ahead, the Ctrl-C keys that came as signals, the decoder's keys
// and half keys, and the second code of an extended key.
void flush_keyboard() {
    typed_breaks = 0;  // a Ctrl-C that came as a signal goes too
    keys.clear();
    decoder.clear();
    second_code = -1;
    if (t.in_fd >= 0) tcflush(t.in_fd, TCIFLUSH);
}

// A key without a character gives 0, and its scan code on the next call.
// 0x1A (Ctrl-Z) at the end of a redirected input.
uint8_t wait_key() {
    if (second_code >= 0) {
        uint8_t code = static_cast<uint8_t>(second_code);
        second_code = -1;
        return code;
    }
    show_cursor_shape();
    flush_all();
    uint16_t key = 0;
    if (!take_key(true, &key)) return 0x1A;
    if (posix::is_extended(key)) {
        second_code = key >> 8;
        return 0;
    }
    return static_cast<uint8_t>(key & 0xFF);
}

void pause_ticks(uint16_t ticks) {
    flush_all();
    long ns = static_cast<long>(ticks) * 54925494L;  // 1/18.2 s
    timespec left{ns / 1000000000L, ns % 1000000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

// True only when a whole key is there: the terminal is read without
// waiting, and a sequence whose rest has not come yet is kept for later.
bool key_ready(bool enhanced) {
    uint16_t key = 0;
    return next_key(enhanced, false, &key);
}

// The terminal's keys as the PC keyboard gives them (posix_keys.h); a lone
// Esc once the short wait has passed. 0x1A (Ctrl-Z) at the end of a
// redirected input.
uint16_t read_key(bool enhanced) {
    show_cursor_shape();
    flush_all();
    uint16_t key = 0;
    return take_key(enhanced, &key) ? key : 0x1A;
}

// ---- end ---------------------------------------------------------------------------

[[noreturn]] void exit_program(uint8_t code) {
    give_back_terminal();
    _exit(code);
}

// The handlers were set at start (install_handlers); taking them over and
// giving them back only changes what the break key and the divide error do.
// A program run meanwhile starts with the defaults, as exec gives them.
void take_over_handlers() { handlers_taken = 1; }

void give_back_handlers() { handlers_taken = 0; }

// ---- display -------------------------------------------------------------------------

void get_video_state(uint8_t* mode, uint8_t* columns, uint8_t* page) {
    *mode = t.mode;
    *columns = static_cast<uint8_t>(t.columns);
    *page = 0;
}

uint8_t get_rows() { return static_cast<uint8_t>(t.rows); }

void set_video_mode(uint8_t mode) {
    t.mode = mode;
    if (mode <= 3 || mode == 7) {  // a text mode: the screen is cleared
        for (int i = 0; i < t.rows * t.columns; ++i) memory[i] = Cell{0x20, NORMAL, true};
        t.row = t.column = 0;
        t.shape = START_SHAPE;
    }
}

void get_cursor(uint8_t, uint8_t* row, uint8_t* column, uint16_t* shape) {
    *row = static_cast<uint8_t>(t.row);
    *column = static_cast<uint8_t>(t.column);
    *shape = t.shape;
}

void set_cursor(uint8_t, uint8_t row, uint8_t column) {
    t.row = row < t.rows ? row : t.rows - 1;
    t.column = column < t.columns ? column : t.columns - 1;
}

void set_cursor_shape(uint16_t shape) { t.shape = shape; }

void scroll_up(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
               uint8_t right) {
    scroll(lines, attr, top, left, bottom, right);
}

void write_char_attr(uint8_t, uint8_t ch, uint8_t attr, uint16_t count) {
    int at = t.row * t.columns + t.column;
    for (int i = 0; i < count && at + i < t.rows * t.columns; ++i) memory[at + i] = Cell{ch, attr, true};
}

void put_cells(uint8_t row, uint8_t column, const uint8_t* chars, uint16_t count, uint8_t attr) {
    if (row >= t.rows || column >= t.columns) return;
    Cell* cell = &memory[row * t.columns + column];
    for (int i = 0; i < count && column + i < t.columns; ++i) cell[i] = Cell{chars[i], attr, true};
}

}  // namespace plat

// ---- another program on the terminal -------------------------------------------

namespace posix {

void hand_over_terminal() {
    give_back_terminal();  // everything drawn so far, then the settings of the start
    // Ctrl-Z stops this program along with the other one, as a shell's job.
    handed_over = 1;
}

void take_back_terminal() {
    handed_over = 0;
    set_tty_mode(running_mode(), 1);
    if (!t.screen) return;
    enter_busy();
    put("\x1b[?7l");
    t.autowrap_off = true;
    send();
    leave_busy();
    // The other program has written on the terminal: none of its cells is
    // known any more, so nothing that was there before is drawn again.
    for (int i = 0; i < t.rows * t.columns; ++i) memory[i].known = false;
    forget_shown();
    t.cursor_hidden = false;
    t.cursor_style = 0;  // given back before, and the other program's own since
    int r = 0, c = 0;
    if (ask_cursor(&r, &c)) {
        t.row = r < 0 ? 0 : r >= t.rows ? t.rows - 1 : r;
        t.column = c < 0 ? 0 : c >= t.columns ? t.columns - 1 : c;
    } else {
        t.row = t.rows - 1;  // as after output that ended with a line end
        t.column = 0;
    }
}

}  // namespace posix
