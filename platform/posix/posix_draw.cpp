// The drawing: the Linux terminal brought in line with the display memory
// at a flush (before a key is awaited, before a pause, at the end and when
// a signal ends the program). Plain ANSI sequences only: no alternate
// screen, so the program's rows stay visible after it ends, as they do on
// the PC. Only cells that differ from what the terminal is known to show
// are sent, with one cursor move per run of them, gathered in one buffer
// and written with one write(); cells the program never wrote keep
// whatever the terminal showed.
#include <string.h>
#include <sys/stat.h>

#include "platform/platform.h"
#include "platform/posix/posix_cp437.h"
#include "platform/posix/posix_terminal.h"
#include "platform/posix/posix_text.h"

namespace posix_host {

constinit Terminal term;

namespace {

// The display memory and the BIOS cursor.
pcscreen::TextScreen& memory = term.display;

// Code page 437 as Unicode, the PC's glyphs of the control codes included.
const uint16_t* const GLYPHS = posix_host::CP437_GLYPHS;

bool blank(uint8_t ch) { return ch == 0x20 || ch == 0x00; }

// Two cells look the same when they hold the same glyph in the same colours;
// blanks only need the same background.
bool looks_same(const Cell& a, const Cell& b) {
    if (!a.known || !b.known) return false;
    if (blank(a.ch) && blank(b.ch)) return (a.attr & 0x70) == (b.attr & 0x70);
    return a.ch == b.ch && a.attr == b.attr;
}

}  // namespace

// ---- output buffer ---------------------------------------------------------

void send() {
    if (term.out_len) write_all(term.term_fd, term.out_buf, term.out_len);
    term.out_len = 0;
}

void put(char c) {
    if (term.out_len == sizeof term.out_buf) send();
    term.out_buf[term.out_len++] = c;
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

namespace {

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

// A cell's character as its glyph: the control bytes too have one.
void put_glyph(uint8_t ch) {
    char bytes[3];
    for (size_t i = 0, n = utf8_of_code(GLYPHS[ch], bytes); i < n; ++i) put(bytes[i]);
}

}  // namespace

// ---- drawing -----------------------------------------------------------------

void forget_shown() {
    for (int i = 0; i < memory.rows * memory.columns; ++i) term.shown[i].known = false;
    term.at_row = term.at_column = -1;
    term.pen = -1;
    // Beside the output the terminal's cursor is taken where it is now.
    if (term.beside_stream) term.echo_unanchored = true;
}

namespace {

// A terminal that its size was not told of (a window made larger or
// smaller) shows rows and columns other than those drawn: its size is asked
// again before each drawing, and after a change everything is drawn anew.
void follow_terminal_size() {
    int rows = 0, columns = 0;
    if (!terminal_size(&rows, &columns)) return;
    if (rows == term.term_rows && columns == term.term_columns) return;
    term.term_rows = rows;
    term.term_columns = columns;
    // Beside the output only the row of the echo is drawn, where it stands.
    if (term.beside_stream) {
        if (term.echo_column >= columns) term.echo_column = columns - 1;
        return;
    }
    forget_shown();
}

// Autowrap goes off before the last cell of a row is written, so that the
// cursor stays there; nothing else drawn depends on it.
void before_cell(int c) {
    if (c == term.term_columns - 1 && !term.autowrap_off) {
        put("\x1b[?7l");
        term.autowrap_off = true;
    }
}

// The bytes that write the cells c0 .. c1 - 1 of row r again as the terminal
// shows them, with the pen as it is: a way to move the cursor right over
// them. -1 when that would change one of them (or the cell is not known).
int rewrite_cost(int r, int c0, int c1) {
    if (term.pen < 0 || r >= term.term_rows || c1 >= term.term_columns || c1 > memory.columns)
        return -1;
    const Cell* s = &term.shown[r * memory.columns];
    int cost = 0;
    for (int c = c0; c < c1; ++c) {
        if (!s[c].known) return -1;
        if (blank(s[c].ch) ? (s[c].attr & 0x70) != (term.pen & 0x70) : s[c].attr != term.pen)
            return -1;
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
            const Cell* s = &term.shown[r * memory.columns];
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
    if (term.at_row == r && term.at_column == c) return;
    enum { ABSOLUTE, BACK_SPACES, BACK, RETURN, FORWARD, LINE_FEED } way = ABSOLUTE;
    int best = 3 + ((r || c) ? digits(r + 1) : 0) + (c ? 1 + digits(c + 1) : 0);
    auto consider = [&](int cost, decltype(way) w) {
        if (cost >= 0 && cost < best) best = cost, way = w;
    };
    int newline_cost = 2;  // CR LF on the wire, whether the terminal's output adds the CR or not
    if (term.at_row == r && term.at_column >= 0) {
        if (c < term.at_column) {
            consider(term.at_column - c, BACK_SPACES);
            consider(csi_cost(term.at_column - c), BACK);
        } else {
            consider(forward(r, term.at_column, c, false), FORWARD);
        }
        consider(1 + forward(r, 0, c, false), RETURN);
    } else if (term.at_row >= 0 && r == term.at_row + 1 && term.at_column >= 0 &&
               r < term.term_rows) {
        consider(newline_cost + forward(r, 0, c, false), LINE_FEED);
    }
    switch (way) {
    case BACK_SPACES:
        for (int i = c; i < term.at_column; ++i) put('\b');
        break;
    case BACK:
        put_csi(term.at_column - c, 'D');
        break;
    case FORWARD:
        forward(r, term.at_column, c, true);
        break;
    case RETURN:
        put('\r');
        forward(r, 0, c, true);
        break;
    case LINE_FEED:
        put(term.newline_returns ? "\n" : "\r\n");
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
    term.at_row = r;
    term.at_column = c;
}

}  // namespace

// PC colours (blue, green, cyan, red, ...) in ANSI order.
const uint8_t ANSI_COLOUR[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void set_pen(uint8_t attr) {
    if (term.pen == attr) return;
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
    term.pen = attr;
}

namespace {

// A pen that erases to the background of `attr`.
void set_background(uint8_t attr) {
    if (term.pen >= 0 && (term.pen & 0x70) == (attr & 0x70)) return;
    set_pen(attr);
}

void after_glyph(int c) {
    if (c + 1 >= term.term_columns) {
        term.at_row = term.at_column = -1;  // it stays on the last column
    } else {
        term.at_column = c + 1;
    }
}

// Sends the cells c0 .. c1 of row r; runs of blanks go as an erase.
void draw_run(int r, int c0, int c1) {
    move_to(r, c0);
    Cell* m = &memory.cells[r * memory.columns];
    Cell* s = &term.shown[r * memory.columns];
    int c = c0;
    while (c <= c1) {
        if (blank(m[c].ch)) {
            int e = c;
            while (e < c1 && blank(m[e + 1].ch) && (m[e + 1].attr & 0x70) == (m[c].attr & 0x70))
                ++e;
            int n = e - c + 1;
            bool last = e == c1;
            if ((last && n >= 4) || n >= 10) {
                set_background(m[c].attr);
                if (last && e == memory.columns - 1 && memory.columns == term.term_columns) {
                    put("\x1b[K");
                } else {
                    put_csi(n, 'X');
                }
                for (int i = c; i <= e; ++i)
                    s[i] = Cell{0x20, static_cast<uint8_t>(term.pen), true};
                if (!last) {
                    put_csi(n, 'C');
                    term.at_column = e + 1;
                }
                c = e + 1;
                continue;
            }
            set_background(m[c].attr);
            for (int i = c; i <= e; ++i) {
                before_cell(i);
                put(' ');
                s[i] = Cell{0x20, static_cast<uint8_t>(term.pen), true};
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

bool needs_drawing(int i) {
    return memory.cells[i].known && !looks_same(memory.cells[i], term.shown[i]);
}

constexpr int MAX_SHIFT = 16;

// The cells of row r from column c on that would need drawing if the
// terminal showed `row`.
int cells_to_draw(int r, int c, const Cell* row) {
    const Cell* m = &memory.cells[r * memory.columns];
    int n = 0;
    for (int i = c; i < memory.columns; ++i)
        if (!looks_same(m[i], row[i])) ++n;
    return n;
}

// Row r as the terminal shows it after `n` cells inserted (n > 0) or
// deleted (n < 0) at column c: the rest of the row moves right or left,
// and the cells made free are blanks in the pen's background.
void shifted(int r, int c, int n, Cell* row) {
    const Cell* s = &term.shown[r * memory.columns];
    Cell free_cell{0x20, static_cast<uint8_t>(term.pen < 0 ? 0 : term.pen), term.pen >= 0};
    for (int i = 0; i < memory.columns; ++i) {
        int from = i < c ? i : i - n;
        row[i] = i < c ? s[i] : from >= c && from < memory.columns ? s[from] : free_cell;
    }
}

// Where the rest of row r from column c, the first that needs drawing, has
// moved right or left in the display memory (a character inserted or
// deleted in a line), the terminal moves it too (ESC [ n @, ESC [ n P)
// when that and the cells still to draw cost less than drawing them all.
// Only where the display memory is the whole row of the terminal, and knows
// every cell that would move.
void shift_row(int r, int c) {
    if (memory.columns != term.term_columns || r >= term.term_rows) return;
    for (int i = c; i < memory.columns; ++i)
        if (!memory.cells[r * memory.columns + i].known) return;
    Cell row[MAX_COLUMNS];
    int best = cells_to_draw(r, c, &term.shown[r * memory.columns]);
    int best_n = 0;
    for (int n = -MAX_SHIFT; n <= MAX_SHIFT; ++n) {
        if (n == 0 || c + (n < 0 ? -n : n) > memory.columns) continue;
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
    memcpy(&term.shown[r * memory.columns], row, sizeof(Cell) * memory.columns);
}

}  // namespace

namespace {

// ---- beside the output ---------------------------------------------------------
// Nothing of the terminal is known but the cells drawn behind the anchor,
// on its row: they are drawn with back spaces, ESC [ n D and ESC [ n C from
// the terminal's cursor, never with an absolute move, a scroll or an erase
// of the screen, as the output around them is not the drawing's. What does
// not fit on the row is not shown: the cursor stays on its last column.

// The anchor is the BIOS cursor now; the terminal's cursor stands for it,
// and the display memory from there on is taken as shown.
void anchor_echo() {
    int cells = memory.rows * memory.columns;
    term.echo_from = memory.cursor_row * memory.columns + memory.cursor_column;
    for (int i = term.echo_from; i < cells; ++i) term.shown[i] = memory.cells[i];
    term.echo_column = -1;
    term.echo_at = term.echo_end = 0;
    term.echo_unanchored = false;
}

// The cells behind the anchor that the terminal's row has room for.
int echo_room() {
    int room = term.term_columns - term.echo_column;
    int left = memory.rows * memory.columns - term.echo_from;
    return room < left ? room : left;
}

// Where the BIOS cursor is shown, in cells behind the anchor: within the
// echo drawn, or anywhere on the anchor's row of the display memory; -1
// elsewhere (the line end that the echo's Enter moved to), where the
// terminal's cursor stays.
int echo_cursor(int room) {
    if (!term.cursor_known || term.echo_from < 0) return -1;
    int at = memory.cursor_row * memory.columns + memory.cursor_column - term.echo_from;
    bool on_row = memory.cursor_row == term.echo_from / memory.columns;
    if (at < 0 || (at > term.echo_end && !on_row)) return -1;
    return at < room ? at : room - 1;
}

// A cell behind the anchor that changed; the cells of rows that scrolled
// away above the display memory have none.
bool echo_changed(int k) {
    int i = term.echo_from + k;
    return i >= 0 && needs_drawing(i);
}

bool echo_needs_drawing(int room) {
    for (int k = 0; k < room; ++k)
        if (echo_changed(k)) return true;
    return false;
}

void echo_move(int k) {
    int n = term.echo_at - k;
    if (n > 0 && n < csi_cost(n)) {
        for (int i = 0; i < n; ++i) put('\b');
    } else if (n > 0) {
        put_csi(n, 'D');
    } else if (n < 0) {
        put_csi(-n, 'C');
    }
    term.echo_at = k;
}

// The terminal's column of the anchor is asked of it the first time the
// echo needs drawing (the output before it has reached the terminal by
// then, as a key was typed since); without an answer it is the BIOS
// cursor's, as when the output went elsewhere.
void find_echo_column(bool place_cursor) {
    if (term.echo_unanchored) {
        enter_busy();
        anchor_echo();
        leave_busy();
    }
    if (term.echo_column >= 0) return;
    term.echo_column = term.echo_from % memory.columns;  // for the room looked at below
    if (term.echo_column >= term.term_columns) term.echo_column = term.term_columns - 1;
    int room = echo_room();
    int at = place_cursor ? echo_cursor(room) : -1;
    if (!echo_needs_drawing(room) && (at < 0 || at == term.echo_at)) {
        term.echo_column = -1;
        return;
    }
    int r = 0, c = 0;
    if (ask_cursor(&r, &c)) term.echo_column = c;
    if (term.echo_column >= term.term_columns) term.echo_column = term.term_columns - 1;
}

void draw_echo(bool place_cursor) {
    if (term.echo_column < 0) return;  // nothing to draw yet
    int room = echo_room();
    for (int k = 0; k < room; ++k) {
        if (!echo_changed(k)) continue;
        int i = term.echo_from + k;
        echo_move(k);
        const Cell& m = memory.cells[i];
        set_pen(m.attr);
        if (k == room - 1 && term.echo_column + k == term.term_columns - 1 && !term.autowrap_off) {
            put("\x1b[?7l");  // the cursor stays on the last column
            term.autowrap_off = true;
        }
        blank(m.ch) ? put(' ') : put_glyph(m.ch);
        term.shown[i] = m;
        term.echo_at = term.echo_column + k == term.term_columns - 1 ? k : k + 1;
        if (k + 1 > term.echo_end) term.echo_end = k + 1;
    }
    int at = place_cursor ? echo_cursor(room) : -1;
    if (at >= 0) echo_move(at);
}

void draw_memory(bool place_cursor);
void draw_cells(bool place_cursor);

}  // namespace

// Before the output: the terminal up to date, or the echo taken away (the
// cursor back at the anchor, the rest of the row erased) and the terminal's
// own pen and autowrap back for the output.
void before_stream() {
    if (!term.screen) return;
    if (!term.beside_stream) {
        draw_cells(true);
        send();
        return;
    }
    if (term.pen >= 0 && term.pen != NORMAL) set_pen(NORMAL);
    if (!term.echo_unanchored && term.echo_column >= 0) {
        echo_move(0);
        if (term.echo_end > 0) put("\x1b[K");
    }
    if (term.autowrap_off) {
        put("\x1b[?7h");
        term.autowrap_off = false;
    }
    send();
}

// The terminal's cursor now stands behind the output, if the output shows
// there; else where it stood: the anchor is the BIOS cursor either way. Only
// a pipe or a socket may bring the output onto the terminal; beside a file
// or a device the drawing goes on as on the PC, where the echo stays.
void after_stream() {
    if (!term.screen) return;
    if (!term.beside_stream) {
        struct stat st = {};
        if (fstat(1, &st) != 0 || !(S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) return;
        term.beside_stream = true;
    }
    anchor_echo();
}

// Brings the terminal in line with the display memory; with place_cursor
// also its cursor with the BIOS cursor and its shape.
void draw(bool place_cursor) {
    if (!term.screen) return;
    if (term.beside_stream) {
        follow_terminal_size();
        find_echo_column(place_cursor);  // before the busy section: it waits for the answer
    }
    enter_busy();
    draw_cells(place_cursor);
    leave_busy();
}

namespace {

void draw_cells(bool place_cursor) {
    follow_terminal_size();
    if (term.beside_stream) {
        draw_echo(place_cursor);
    } else {
        draw_memory(place_cursor);
    }
    if (place_cursor) {
        bool hidden = (term.shape & plat::CURSOR_HIDDEN) != 0;
        if (hidden != term.cursor_hidden) {
            put(hidden ? "\x1b[?25l" : "\x1b[?25h");
            term.cursor_hidden = hidden;
        }
    }
}

}  // namespace

namespace {

void draw_memory(bool place_cursor) {
    for (int r = 0; r < memory.rows && r < term.term_rows; ++r) {
        int base = r * memory.columns;
        int width = memory.columns < term.term_columns ? memory.columns : term.term_columns;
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
    // a cursor not known stays where the terminal has it
    if (place_cursor && term.cursor_known) move_to(memory.cursor_row, memory.cursor_column);
}

}  // namespace

void flush() {
    draw(true);
    enter_busy();
    send();
    leave_busy();
}

namespace {

// The rows top .. bottom, all columns, move up by `lines` on the terminal
// itself: a scroll region, line feeds at its bottom, and the region reset
// (which homes the cursor).
void terminal_scroll(int top, int bottom, int lines, uint8_t attr) {
    draw(false);  // the terminal shows the memory before its rows move
    enter_busy();
    set_background(attr);
    bool region = !(top == 0 && bottom == term.term_rows - 1);
    if (region) {
        put("\x1b[");
        put_number(top + 1);
        put(';');
        put_number(bottom + 1);
        put('r');
        term.at_row = term.at_column = 0;
    }
    move_to(bottom, 0);
    for (int i = 0; i < lines; ++i) put('\n');
    if (region) {
        put("\x1b[r");
        term.at_row = term.at_column = 0;
    }
    for (int r = top; r <= bottom; ++r) {
        Cell* dst = &term.shown[r * memory.columns];
        if (r + lines <= bottom) {
            memcpy(dst, &term.shown[(r + lines) * memory.columns], sizeof(Cell) * memory.columns);
        } else {
            for (int c = 0; c < memory.columns; ++c)
                dst[c] = Cell{0x20, static_cast<uint8_t>(term.pen), true};
        }
    }
    leave_busy();
}

// Whether the terminal shows something the program never drew from row
// `top` down.
bool any_unknown(int top) {
    for (int i = top * memory.columns; i < memory.rows * memory.columns; ++i)
        if (!term.shown[i].known) return true;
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
        term.at_row = term.at_column = 0;
    } else {
        move_to(top, 0);
        put("\x1b[J");
    }
    for (int i = top * memory.columns; i < memory.rows * memory.columns; ++i)
        term.shown[i] = Cell{0x20, static_cast<uint8_t>(term.pen), true};
    leave_busy();
}

// Beside the output the terminal moves nothing: the echo stays where it was
// drawn, and the anchor moves up with the rows of the display memory, so
// that the echo's cells are still compared with the cells drawn for them.
void echo_scroll(int lines, uint8_t attr, int top, int left, int bottom, int right) {
    if (lines == bottom - top + 1 || left != 0 || right != memory.columns - 1) return;
    for (int r = top; r <= bottom; ++r) {
        Cell* dst = &term.shown[r * memory.columns];
        if (r + lines <= bottom) {
            memcpy(dst, &term.shown[(r + lines) * memory.columns], sizeof(Cell) * memory.columns);
        } else {
            for (int c = 0; c < memory.columns; ++c) dst[c] = Cell{0x20, attr, true};
        }
    }
    int row = term.echo_from / memory.columns;
    if (row >= top && row <= bottom) term.echo_from -= lines * memory.columns;
}

// The terminal does what it can of a scroll or a clear itself, before the
// display memory changes.
void before_scroll(int lines, uint8_t attr, int top, int left, int bottom, int right) {
    if (!term.screen) return;
    if (term.beside_stream) {
        echo_scroll(lines, attr, top, left, bottom, right);
        return;
    }
    if (lines == bottom - top + 1) {  // a clear
        if (left == 0 && right == memory.columns - 1 && bottom == memory.rows - 1 &&
            memory.rows == term.term_rows && memory.columns == term.term_columns &&
            any_unknown(top)) {
            draw(false);  // what lies above the cleared rows
            terminal_erase_below(top, attr);
        }
    } else if (left == 0 && right == memory.columns - 1) {
        terminal_scroll(top, bottom, lines, attr);
    }
}

// The bell sounds after what came before it.
void ring_bell() {
    if (!term.screen) return;
    draw(false);
    enter_busy();
    put('\a');
    leave_busy();
}

}  // namespace

const pcscreen::ScreenEvents SCREEN_EVENTS = {ring_bell, before_scroll};

// The cursor's shape while a key is awaited, as the BIOS shape asks for it:
// a thin one (two scan lines at most: 0607h) as a steady underline, a taller
// one (the half block of insert mode, 0407h) as a steady block, the nearest
// a terminal has. Sent along with the next flush; a hidden cursor keeps its
// shape.
void show_cursor_shape() {
    if (!term.screen || (term.shape & plat::CURSOR_HIDDEN)) return;
    int start = (term.shape >> 8) & 0x1F, end = term.shape & 0x1F;
    int style = start <= end && end - start <= 1 ? 4 : 2;
    if (style == term.cursor_style) return;
    enter_busy();
    put("\x1b[");
    put_number(style);
    put(" q");
    term.cursor_style = style;
    leave_busy();
}

}  // namespace posix_host
