// The drawing: the Linux terminal brought in line with the display memory
// at a flush (before a key is awaited, before a pause, at the end and when
// a signal ends the program). Plain ANSI sequences only: no alternate
// screen, so the program's rows stay visible after it ends, as they do on
// the PC. Only cells that differ from what the terminal is known to show
// are sent, with one cursor move per run of them, gathered in one buffer
// and written with one write(); cells the program never wrote keep
// whatever the terminal showed.
#include <string.h>

#include "platform/platform.h"
#include "platform/posix/posix.h"
#include "platform/posix/posix_cp437.h"
#include "platform/posix/posix_screen.h"
#include "platform/posix/posix_text.h"

namespace posix_host {

namespace {

// What the terminal is known to show, and what the drawing has changed on
// it. All zero at start but for the cursor and the pen, which are not
// known (forget_shown, at start). Its two large arrays stand apart.
struct Drawing {
    int at_row = 0, at_column = 0;  // its cursor (-1: not known)
    int pen = 0;                    // attribute of its pen (-1: not known)
    bool cursor_hidden = false;
    int cursor_style = 0;  // the DECSCUSR style last sent; 0: the terminal's own
    bool autowrap_off = false;
    // The terminal was asked to mark pastes (bracketed paste mode), from the
    // first key wait after it was taken until it is given back.
    bool paste_marks = false;
    size_t out_len = 0;
    // Standard output is a pipe or a socket (or some of it went out to
    // one): the terminal may show it (zovez | tee log) wherever its cursor
    // stood, so
    // nothing it shows is known any more. What the display memory gets from
    // the BIOS cursor of that moment on (the echo of a line typed) is drawn
    // at the terminal's cursor, with relative moves on its row alone, and
    // taken away before more of the output goes.
    bool beside_stream = false;
    bool stream_looked_at = false;  // whether standard output may show was asked
    bool echo_unanchored = false;   // the anchor is taken again at the next drawing
    int echo_from = 0;              // the memory's cell (row * columns + column) at the anchor
    int echo_column = 0;            // the terminal's column there (-1: not asked yet)
    int echo_at = 0;                // the terminal's cursor, in cells behind the anchor
    int echo_end = 0;               // the cells behind the anchor that were drawn
};

constinit Drawing drawing;
// What the terminal shows of each cell of the display memory, and the bytes
// not sent to it yet (drawing.out_len of them).
POSIX_LARGE_DATA constinit Cell shown[MAX_ROWS * MAX_COLUMNS] = {};
POSIX_LARGE_DATA constinit char out_buf[1 << 16] = {};

// The display memory and the BIOS cursor.
pcscreen::TextScreen& memory = display.memory;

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
    if (drawing.out_len) write_all(terminal.fd, out_buf, drawing.out_len);
    drawing.out_len = 0;
}

namespace {

void put(char c) {
    if (drawing.out_len == sizeof out_buf) send();
    out_buf[drawing.out_len++] = c;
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

// A cell's character as its glyph: the control bytes too have one.
void put_glyph(uint8_t ch) {
    char bytes[3];
    for (size_t i = 0, n = utf8_of_code(GLYPHS[ch], bytes); i < n; ++i) put(bytes[i]);
}

}  // namespace

// ---- drawing -----------------------------------------------------------------

void forget_shown() {
    // an unknown cell's character and attribute are never looked at
    memset(shown, 0, sizeof(Cell) * static_cast<size_t>(memory.rows * memory.columns));
    start_drawing();
}

// The terminal's cursor and pen are not known. At start (and from
// forget_shown) no cell is known either.
void start_drawing() {
    drawing.at_row = drawing.at_column = -1;
    drawing.pen = -1;
    // Beside the output the terminal's cursor is taken where it is now.
    if (drawing.beside_stream) drawing.echo_unanchored = true;
}

namespace {

// A terminal that its size was not told of (a window made larger or
// smaller) shows rows and columns other than those drawn: its size is asked
// again before each drawing, and after a change everything is drawn anew.
void follow_terminal_size() {
    int rows = 0, columns = 0;
    if (!terminal_size(&rows, &columns)) return;
    if (rows == terminal.rows && columns == terminal.columns) return;
    terminal.rows = rows;
    terminal.columns = columns;
    // Beside the output only the row of the echo is drawn, where it stands.
    if (drawing.beside_stream) {
        if (drawing.echo_column >= columns) drawing.echo_column = columns - 1;
        return;
    }
    forget_shown();
}

// Autowrap goes off before the last cell of a row is written, so that the
// cursor stays there; nothing else drawn depends on it.
void before_cell(int c) {
    if (c == terminal.columns - 1 && !drawing.autowrap_off) {
        put("\x1b[?7l");
        drawing.autowrap_off = true;
    }
}

// The bytes that write the cells c0 .. c1 - 1 of row r again as the terminal
// shows them, with the pen as it is: a way to move the cursor right over
// them. -1 when that would change one of them (or the cell is not known).
int rewrite_cost(int r, int c0, int c1) {
    if (drawing.pen < 0 || r >= terminal.rows || c1 >= terminal.columns || c1 > memory.columns)
        return -1;
    const Cell* s = &shown[r * memory.columns];
    int cost = 0;
    for (int c = c0; c < c1; ++c) {
        if (!s[c].known) return -1;
        if (blank(s[c].ch) ? (s[c].attr & 0x70) != (drawing.pen & 0x70) : s[c].attr != drawing.pen)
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
            const Cell* s = &shown[r * memory.columns];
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
    if (drawing.at_row == r && drawing.at_column == c) return;
    enum { ABSOLUTE, BACK_SPACES, BACK, RETURN, FORWARD, LINE_FEED } way = ABSOLUTE;
    int best = 3 + ((r || c) ? digits(r + 1) : 0) + (c ? 1 + digits(c + 1) : 0);
    auto consider = [&](int cost, decltype(way) w) {
        if (cost >= 0 && cost < best) best = cost, way = w;
    };
    int newline_cost = 2;  // CR LF on the wire, whether the terminal's output adds the CR or not
    if (drawing.at_row == r && drawing.at_column >= 0) {
        if (c < drawing.at_column) {
            consider(drawing.at_column - c, BACK_SPACES);
            consider(csi_cost(drawing.at_column - c), BACK);
        } else {
            consider(forward(r, drawing.at_column, c, false), FORWARD);
        }
        consider(1 + forward(r, 0, c, false), RETURN);
    } else if (drawing.at_row >= 0 && r == drawing.at_row + 1 && drawing.at_column >= 0 &&
               r < terminal.rows) {
        consider(newline_cost + forward(r, 0, c, false), LINE_FEED);
    }
    switch (way) {
    case BACK_SPACES:
        for (int i = c; i < drawing.at_column; ++i) put('\b');
        break;
    case BACK:
        put_csi(drawing.at_column - c, 'D');
        break;
    case FORWARD:
        forward(r, drawing.at_column, c, true);
        break;
    case RETURN:
        put('\r');
        forward(r, 0, c, true);
        break;
    case LINE_FEED:
        put(terminal.newline_returns ? "\n" : "\r\n");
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
    drawing.at_row = r;
    drawing.at_column = c;
}

// PC colours (blue, green, cyan, red, ...) in ANSI order.
const uint8_t ANSI_COLOUR[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void set_pen(uint8_t attr) {
    if (drawing.pen == attr) return;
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
    drawing.pen = attr;
}

// A pen that erases to the background of `attr`.
void set_background(uint8_t attr) {
    if (drawing.pen >= 0 && (drawing.pen & 0x70) == (attr & 0x70)) return;
    set_pen(attr);
}

void after_glyph(int c) {
    if (c + 1 >= terminal.columns) {
        drawing.at_row = drawing.at_column = -1;  // it stays on the last column
    } else {
        drawing.at_column = c + 1;
    }
}

// Sends the cells c0 .. c1 of row r; runs of blanks go as an erase.
void draw_run(int r, int c0, int c1) {
    move_to(r, c0);
    Cell* m = &memory.cells[r * memory.columns];
    Cell* s = &shown[r * memory.columns];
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
                if (last && e == memory.columns - 1 && memory.columns == terminal.columns) {
                    put("\x1b[K");
                } else {
                    put_csi(n, 'X');
                }
                for (int i = c; i <= e; ++i)
                    s[i] = Cell{0x20, static_cast<uint8_t>(drawing.pen), true};
                if (!last) {
                    put_csi(n, 'C');
                    drawing.at_column = e + 1;
                }
                c = e + 1;
                continue;
            }
            set_background(m[c].attr);
            for (int i = c; i <= e; ++i) {
                before_cell(i);
                put(' ');
                s[i] = Cell{0x20, static_cast<uint8_t>(drawing.pen), true};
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
    return memory.cells[i].known && !looks_same(memory.cells[i], shown[i]);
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
    const Cell* s = &shown[r * memory.columns];
    Cell free_cell{0x20, static_cast<uint8_t>(drawing.pen < 0 ? 0 : drawing.pen), drawing.pen >= 0};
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
    if (memory.columns != terminal.columns || r >= terminal.rows) return;
    for (int i = c; i < memory.columns; ++i)
        if (!memory.cells[r * memory.columns + i].known) return;
    Cell row[MAX_COLUMNS];
    int best = cells_to_draw(r, c, &shown[r * memory.columns]);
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
    memcpy(&shown[r * memory.columns], row, sizeof(Cell) * memory.columns);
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
    drawing.echo_from = memory.cursor_row * memory.columns + memory.cursor_column;
    for (int i = drawing.echo_from; i < cells; ++i) shown[i] = memory.cells[i];
    drawing.echo_column = -1;
    drawing.echo_at = drawing.echo_end = 0;
    drawing.echo_unanchored = false;
}

// The cells behind the anchor that the terminal's row has room for.
int echo_room() {
    int room = terminal.columns - drawing.echo_column;
    int left = memory.rows * memory.columns - drawing.echo_from;
    return room < left ? room : left;
}

// Where the BIOS cursor is shown, in cells behind the anchor: within the
// echo drawn, or anywhere on the anchor's row of the display memory; -1
// elsewhere (the line end that the echo's Enter moved to), where the
// terminal's cursor stays.
int echo_cursor(int room) {
    if (!display.cursor_known || drawing.echo_from < 0) return -1;
    int at = memory.cursor_row * memory.columns + memory.cursor_column - drawing.echo_from;
    bool on_row = memory.cursor_row == drawing.echo_from / memory.columns;
    if (at < 0 || (at > drawing.echo_end && !on_row)) return -1;
    return at < room ? at : room - 1;
}

// A cell behind the anchor that changed; the cells of rows that scrolled
// away above the display memory have none.
bool echo_changed(int k) {
    int i = drawing.echo_from + k;
    return i >= 0 && needs_drawing(i);
}

bool echo_needs_drawing(int room) {
    for (int k = 0; k < room; ++k)
        if (echo_changed(k)) return true;
    return false;
}

void echo_move(int k) {
    int n = drawing.echo_at - k;
    if (n > 0 && n < csi_cost(n)) {
        for (int i = 0; i < n; ++i) put('\b');
    } else if (n > 0) {
        put_csi(n, 'D');
    } else if (n < 0) {
        put_csi(-n, 'C');
    }
    drawing.echo_at = k;
}

// The terminal's column of the anchor is asked of it the first time the
// echo needs drawing (the output before it has reached the terminal by
// then, as a key was typed since); without an answer it is the BIOS
// cursor's, as when the output went elsewhere.
void find_echo_column(bool place_cursor) {
    if (drawing.echo_unanchored) {
        enter_busy();
        anchor_echo();
        leave_busy();
    }
    if (drawing.echo_column >= 0) return;
    drawing.echo_column = drawing.echo_from % memory.columns;  // for the room looked at below
    if (drawing.echo_column >= terminal.columns) drawing.echo_column = terminal.columns - 1;
    int room = echo_room();
    int at = place_cursor ? echo_cursor(room) : -1;
    if (!echo_needs_drawing(room) && (at < 0 || at == drawing.echo_at)) {
        drawing.echo_column = -1;
        return;
    }
    int r = 0, c = 0;
    if (ask_cursor(&r, &c)) drawing.echo_column = c;
    if (drawing.echo_column >= terminal.columns) drawing.echo_column = terminal.columns - 1;
}

void draw_echo(bool place_cursor) {
    if (drawing.echo_column < 0) return;  // nothing to draw yet
    int room = echo_room();
    for (int k = 0; k < room; ++k) {
        if (!echo_changed(k)) continue;
        int i = drawing.echo_from + k;
        echo_move(k);
        const Cell& m = memory.cells[i];
        set_pen(m.attr);
        if (k == room - 1 && drawing.echo_column + k == terminal.columns - 1 &&
            !drawing.autowrap_off) {
            put("\x1b[?7l");  // the cursor stays on the last column
            drawing.autowrap_off = true;
        }
        blank(m.ch) ? put(' ') : put_glyph(m.ch);
        shown[i] = m;
        drawing.echo_at = drawing.echo_column + k == terminal.columns - 1 ? k : k + 1;
        if (k + 1 > drawing.echo_end) drawing.echo_end = k + 1;
    }
    int at = place_cursor ? echo_cursor(room) : -1;
    if (at >= 0) echo_move(at);
}

void draw_memory(bool place_cursor);
void draw_cells(bool place_cursor);

}  // namespace

// Standard output into a pipe or a socket may show on the terminal from
// the start (zovez | tee log): then nothing but the echo is ever drawn
// there, not even the clear of a program's start, so that the terminal
// reads like the output, whose lines may reach it later than the drawing.
namespace {

void look_at_stream() {
    if (drawing.stream_looked_at) return;
    drawing.stream_looked_at = true;
    if (!drawing.beside_stream && stream_may_show()) {
        drawing.beside_stream = true;
        drawing.echo_unanchored = true;
    }
}

}  // namespace

// Before the output: the terminal up to date, or the echo taken away (the
// cursor back at the anchor, the rest of the row erased) and the terminal's
// own pen and autowrap back for the output.
void before_stream() {
    if (!terminal.screen) return;
    look_at_stream();
    if (!drawing.beside_stream) {
        draw_cells(true);
        send();
        return;
    }
    if (drawing.pen >= 0 && drawing.pen != NORMAL) set_pen(NORMAL);
    if (!drawing.echo_unanchored && drawing.echo_column >= 0) {
        echo_move(0);
        if (drawing.echo_end > 0) put("\x1b[K");
    }
    if (drawing.autowrap_off) {
        put("\x1b[?7h");
        drawing.autowrap_off = false;
    }
    send();
}

// The terminal's cursor now stands behind the output, if the output shows
// there; else where it stood: the anchor is the BIOS cursor either way. Only
// a pipe or a socket may bring the output onto the terminal; beside a file
// or a device the drawing goes on as on the PC, where the echo stays.
void after_stream() {
    if (!terminal.screen) return;
    look_at_stream();
    if (!drawing.beside_stream) {
        if (!stream_may_show()) return;
        drawing.beside_stream = true;
    }
    anchor_echo();
}

// Brings the terminal in line with the display memory; with place_cursor
// also its cursor with the BIOS cursor and its shape.
void draw(bool place_cursor) {
    if (!terminal.screen) return;
    look_at_stream();
    if (drawing.beside_stream) {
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
    if (drawing.beside_stream) {
        draw_echo(place_cursor);
    } else {
        draw_memory(place_cursor);
    }
    if (place_cursor) {
        bool hidden = (display.shape & plat::CURSOR_HIDDEN) != 0;
        if (hidden != drawing.cursor_hidden) {
            put(hidden ? "\x1b[?25l" : "\x1b[?25h");
            drawing.cursor_hidden = hidden;
        }
    }
}

}  // namespace

namespace {

void draw_memory(bool place_cursor) {
    for (int r = 0; r < memory.rows && r < terminal.rows; ++r) {
        int base = r * memory.columns;
        int width = memory.columns < terminal.columns ? memory.columns : terminal.columns;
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
    if (place_cursor && display.cursor_known) move_to(memory.cursor_row, memory.cursor_column);
}

}  // namespace

void flush() {
    draw(true);
    enter_busy();
    send();
    leave_busy();
}

namespace {

// What the terminal is known to show after its rows top .. bottom moved up
// by `lines`: the rows that came in are blanks in `attr`.
void scroll_shown(int lines, int top, int bottom, uint8_t attr) {
    for (int r = top; r <= bottom; ++r) {
        Cell* dst = &shown[r * memory.columns];
        if (r + lines <= bottom) {
            memcpy(dst, &shown[(r + lines) * memory.columns], sizeof(Cell) * memory.columns);
        } else {
            for (int c = 0; c < memory.columns; ++c) dst[c] = Cell{0x20, attr, true};
        }
    }
}

// The rows top .. bottom, all columns, move up by `lines` on the terminal
// itself: a scroll region, line feeds at its bottom, and the region reset
// (which homes the cursor).
void terminal_scroll(int top, int bottom, int lines, uint8_t attr) {
    draw(false);  // the terminal shows the memory before its rows move
    enter_busy();
    set_background(attr);
    bool region = !(top == 0 && bottom == terminal.rows - 1);
    if (region) {
        put("\x1b[");
        put_number(top + 1);
        put(';');
        put_number(bottom + 1);
        put('r');
        drawing.at_row = drawing.at_column = 0;
    }
    move_to(bottom, 0);
    for (int i = 0; i < lines; ++i) put('\n');
    if (region) {
        put("\x1b[r");
        drawing.at_row = drawing.at_column = 0;
    }
    scroll_shown(lines, top, bottom, static_cast<uint8_t>(drawing.pen));
    leave_busy();
}

// Whether the terminal shows something the program never drew from row
// `top` down.
bool any_unknown(int top) {
    for (int i = top * memory.columns; i < memory.rows * memory.columns; ++i)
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
        drawing.at_row = drawing.at_column = 0;
    } else {
        move_to(top, 0);
        put("\x1b[J");
    }
    for (int i = top * memory.columns; i < memory.rows * memory.columns; ++i)
        shown[i] = Cell{0x20, static_cast<uint8_t>(drawing.pen), true};
    leave_busy();
}

// Beside the output the terminal moves nothing: the echo stays where it was
// drawn, and the anchor moves up with the rows of the display memory, so
// that the echo's cells are still compared with the cells drawn for them.
void echo_scroll(int lines, uint8_t attr, int top, int left, int bottom, int right) {
    if (lines == bottom - top + 1 || left != 0 || right != memory.columns - 1) return;
    scroll_shown(lines, top, bottom, attr);
    int row = drawing.echo_from / memory.columns;
    if (row >= top && row <= bottom) drawing.echo_from -= lines * memory.columns;
}

// The terminal does what it can of a scroll or a clear itself, before the
// display memory changes.
void before_scroll(int lines, uint8_t attr, int top, int left, int bottom, int right) {
    if (!terminal.screen) return;
    look_at_stream();
    if (drawing.beside_stream) {
        echo_scroll(lines, attr, top, left, bottom, right);
        return;
    }
    if (lines == bottom - top + 1) {  // a clear
        if (left == 0 && right == memory.columns - 1 && bottom == memory.rows - 1 &&
            memory.rows == terminal.rows && memory.columns == terminal.columns &&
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
    if (!terminal.screen) return;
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
    if (!terminal.screen || (display.shape & plat::CURSOR_HIDDEN)) return;
    int start = (display.shape >> 8) & 0x1F, end = display.shape & 0x1F;
    int style = start <= end && end - start <= 1 ? 4 : 2;
    if (style == drawing.cursor_style) return;
    enter_busy();
    put("\x1b[");
    put_number(style);
    put(" q");
    drawing.cursor_style = style;
    leave_busy();
}

// ---- the terminal's own settings ------------------------------------------------

// Once after each time the terminal was taken: a paste then stays text,
// its Ctrl-Z included.
void mark_pastes() {
    if (drawing.paste_marks) return;
    enter_busy();
    drawing.paste_marks = true;
    put("\x1b[?2004h");
    send();
    leave_busy();
}

// The cursor stays where it was drawn.
void restore_terminal_defaults() {
    if (drawing.pen >= 0 && drawing.pen != NORMAL) set_pen(NORMAL);
    if (drawing.autowrap_off) {
        put("\x1b[?7h");
        drawing.autowrap_off = false;
    }
    if (drawing.cursor_hidden) {
        put("\x1b[?25h");
        drawing.cursor_hidden = false;
    }
    if (drawing.cursor_style != 0) {
        put("\x1b[0 q");  // the terminal's own cursor shape
        drawing.cursor_style = 0;
    }
    if (drawing.paste_marks) {
        put("\x1b[?2004l");  // pastes unmarked again, as the shell may want them
        drawing.paste_marks = false;
    }
}

void cancel_cut_output() {
    drawing.out_len = 0;
    if (!terminal.screen) return;
    put('\x18');
    forget_shown();
    drawing.autowrap_off = true;  // not known: send the give-back in any case
    drawing.cursor_hidden = true;
}

void after_other_program() {
    // Beside the output nothing is sent: the other program's output may
    // still be on its way to the terminal (through tee), and would lose its
    // wrap. Autowrap is as that program left it, and goes off again only
    // before the echo's last column.
    look_at_stream();
    if (drawing.beside_stream) {
        drawing.autowrap_off = false;
    } else {
        enter_busy();
        put("\x1b[?7l");
        drawing.autowrap_off = true;
        send();
        leave_busy();
    }
    // The other program has written on the terminal: none of its cells is
    // known any more, so nothing that was there before is drawn again.
    for (int i = 0; i < memory.rows * memory.columns; ++i) memory.cells[i].known = false;
    forget_shown();
    drawing.cursor_hidden = false;
    drawing.cursor_style = 0;  // given back before, and the other program's own since
    // Its cursor stands where the other program left it: asked only when
    // something needs the place, and not moved before.
    forget_cursor();
}

}  // namespace posix_host
