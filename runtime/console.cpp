// Console output: the text screen with its cursor and text window, or
// standard output when that is redirected, and the writers built on them.
//
// The text window is rows 1 to R-1; the bottom row R lies outside it and
// only the function-key line is ever drawn there. Rows and columns are
// 1-based here and 0-based towards the platform.
#include "platform/platform.h"
#include "runtime/for_operations.h"
#include "runtime/messages.h"

namespace rt {
namespace detail {

namespace {

constexpr uint8_t NORMAL = 0x07;  // light grey on black

// The control characters that the screen's character writer acts on rather
// than shows; every other byte is a glyph.
enum : uint8_t {
    BELL = 7,
    TAB = 9,
    LINE_FEED = 10,
    HOME = 11,             // the cursor to the window's top left
    FORM_FEED = 12,        // clears the window
    CARRIAGE_RETURN = 13,  // a new line, as the line feed
    CURSOR_RIGHT = 28,
    CURSOR_LEFT = 29,
    CURSOR_UP = 30,
    CURSOR_DOWN = 31,
};

struct Console {
    bool started;
    uint8_t rows;     // R
    uint8_t columns;  // W
    uint8_t page;
    uint8_t row;     // 1 .. R-1; 0: not taken yet, the platform's cursor is the place
    uint8_t column;  // 1 .. W+1 (W+1: the row is full, the next glyph wraps)
    uint8_t attr;
    bool stream;             // standard output is not the console
    uint16_t stream_column;  // column counter of the stream, from 1
    bool mode_pending;       // not in a text mode: switch at the first screen operation
    uint8_t text_mode;       // ... to this one
    bool scroll_pending;     // taken on the bottom row: scroll at the first operation
    bool mode_changed;
    bool function_keys_shown;
    uint8_t start_mode;
    uint16_t start_shape;
    uint8_t mode;          // the video mode the console runs in (or is to switch from)
    uint8_t equipment;     // the display bits of the equipment word at start
    uint8_t platform_row;  // where the platform's cursor was last put, 1-based (0: not yet)
    uint8_t platform_column;
};

Console con;

bool is_text_mode(uint8_t mode) { return mode <= 3 || mode == 7; }

bool is_control(uint8_t b) {
    return b == BELL || (b >= TAB && b <= CARRIAGE_RETURN) ||
           (b >= CURSOR_RIGHT && b <= CURSOR_DOWN);
}

struct Display {
    uint8_t mode;
    uint8_t columns;
    uint8_t rows;
    uint8_t page;
};

// The display as the platform reports it; a size it does not know (no
// columns, fewer than two rows) is taken as 80 by 25. This helper and the
// next are always inlined: a call of their own would make the DOS programs
// larger.
__attribute__((always_inline)) inline Display query_display() {
    Display d{};
    plat::get_video_state(&d.mode, &d.columns, &d.page);
    uint8_t rows = plat::get_rows();
    if (d.columns == 0) d.columns = 80;
    d.rows = rows >= 2 ? rows : 25;
    return d;
}

// Answers the video mode.
uint8_t read_display_size() {
    Display d = query_display();
    con.columns = d.columns;
    con.rows = d.rows;
    con.page = d.page;
    return d.mode;
}

// The start leaves the cursor where the platform has it until something
// needs its place: then the console's cursor becomes the platform's (a
// column past the last is taken as the last), and one on the bottom row,
// outside the window, is moved into it with a scroll at the first screen
// operation.
void take_place() {
    if (con.row) return;
    uint8_t row, column;  // the platform stores both
    uint16_t shape;
    plat::get_cursor(con.page, &row, &column, &shape);
    con.row = static_cast<uint8_t>(row + 1);
    con.column = static_cast<uint8_t>(column < con.columns ? column + 1 : con.columns);
    if (con.row >= con.rows) {
        con.row = static_cast<uint8_t>(con.rows - 1);
        con.scroll_pending = true;
    }
}

void put_platform_cursor(uint8_t row, uint8_t column) {
    con.platform_row = row;
    con.platform_column = column;
    plat::set_cursor(con.page, static_cast<uint8_t>(row - 1), static_cast<uint8_t>(column - 1));
}

void set_platform_cursor() {
    put_platform_cursor(con.row, con.column > con.columns ? con.columns : con.column);
}

// The platform's cursor stays behind the last character it was put behind,
// so it moves up with the window's content.
void scroll_window() {
    plat::scroll_up(1, con.attr, 0, 0, static_cast<uint8_t>(con.rows - 2),
                    static_cast<uint8_t>(con.columns - 1));
    if (con.platform_row > 1 && con.platform_row < con.rows)
        put_platform_cursor(static_cast<uint8_t>(con.platform_row - 1), con.platform_column);
}

// Carries out what the start left pending; every screen operation calls it.
void ready_screen() {
    take_place();
    if (con.mode_pending) {
        con.mode_pending = false;
        plat::set_video_mode(con.text_mode);
        con.mode = con.text_mode;
        con.mode_changed = true;
        read_display_size();
        plat::set_cursor_shape(plat::CURSOR_HIDDEN);
    }
    if (con.scroll_pending) {
        con.scroll_pending = false;
        scroll_window();
    }
}

void new_line() {
    if (con.row >= con.rows - 1) {
        scroll_window();
        con.row = static_cast<uint8_t>(con.rows - 1);
    } else {
        ++con.row;
    }
    con.column = 1;
}

// Stores glyphs at the cursor, one display call per row they reach.
void store(const uint8_t* bytes, uint16_t count) {
    while (count > 0) {
        if (con.column > con.columns) new_line();
        uint16_t room = static_cast<uint16_t>(con.columns - con.column + 1);
        uint16_t n = count < room ? count : room;
        plat::put_cells(static_cast<uint8_t>(con.row - 1), static_cast<uint8_t>(con.column - 1),
                        bytes, n, con.attr);
        con.column = static_cast<uint8_t>(con.column + n);
        set_platform_cursor();
        bytes += n;
        count = static_cast<uint16_t>(count - n);
    }
}

const uint8_t blanks[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

// One blank, then blanks up to the next column 9, 17, 25, ...; the blanks
// wrap like other glyphs. Each row's share goes as one run.
void tab() {
    do {
        if (con.column > con.columns) new_line();
        uint16_t to_stop = static_cast<uint16_t>(8 - (con.column - 1) % 8);
        uint16_t room = static_cast<uint16_t>(con.columns - con.column + 1);
        store(blanks, to_stop < room ? to_stop : room);
    } while ((con.column - 1) % 8 != 0);
}

void draw_function_key_line() {
    uint8_t line[255];
    for (uint8_t i = 0; i < con.columns; ++i) line[i] = ' ';
    for (uint8_t key = 1; key * 8 <= con.columns; ++key) {
        uint8_t at = static_cast<uint8_t>((key - 1) * 8);
        if (key < 10) {
            line[at] = static_cast<uint8_t>('0' + key);
        } else {
            line[at] = static_cast<uint8_t>('0' + key / 10);
            line[at + 1] = static_cast<uint8_t>('0' + key % 10);
        }
    }
    // cppcheck-suppress uninitvar ; every one of the con.columns cells is set above
    plat::put_cells(static_cast<uint8_t>(con.rows - 1), 0, line, con.columns, con.attr);
}

void blank_bottom_row() {
    uint8_t bottom = static_cast<uint8_t>(con.rows - 1);
    plat::scroll_up(0, con.attr, bottom, 0, bottom, static_cast<uint8_t>(con.columns - 1));
}

// Mode -1, 0, 1 or 2, already checked.
void clear(int mode) {
    if (mode == 1) return;
    if (mode == 2 || con.function_keys_shown) {
        plat::scroll_up(0, con.attr, 0, 0, static_cast<uint8_t>(con.rows - 2),
                        static_cast<uint8_t>(con.columns - 1));
        if (mode != 2) draw_function_key_line();
    } else {
        plat::scroll_up(0, con.attr, 0, 0, static_cast<uint8_t>(con.rows - 1),
                        static_cast<uint8_t>(con.columns - 1));
    }
    con.row = 1;
    con.column = 1;
    put_platform_cursor(1, 1);
}

void control(uint8_t b) {
    switch (b) {
    case BELL:
        plat::direct_out(BELL);
        break;
    case TAB:
        tab();
        break;
    case LINE_FEED:
    case CARRIAGE_RETURN:
        new_line();
        break;
    case HOME:
        con.row = 1;
        con.column = 1;
        break;
    case FORM_FEED:
        clear(-1);
        break;
    case CURSOR_RIGHT:
        if (con.column < con.columns) {
            ++con.column;
        } else if (con.row < con.rows - 1) {
            ++con.row;
            con.column = 1;
        }
        break;
    case CURSOR_LEFT:
        if (con.column > 1) {
            --con.column;
        } else if (con.row > 1) {
            --con.row;
            con.column = con.columns;
        }
        break;
    case CURSOR_UP:
        if (con.row > 1) --con.row;
        break;
    case CURSOR_DOWN:
        if (con.row < con.rows - 1) ++con.row;
        break;
    }
}

void screen_write(Text text) {
    ready_screen();
    uint16_t i = 0;
    while (i < text.length) {
        if (is_control(text.bytes[i])) {
            control(text.bytes[i]);
            ++i;
            continue;
        }
        if (con.column > con.columns) new_line();
        // The run: as much of the text as fits on the row, up to the next
        // control character.
        uint16_t room = static_cast<uint16_t>(con.columns - con.column + 1);
        uint16_t end = i;
        while (end < text.length && end - i < room && !is_control(text.bytes[end])) ++end;
        store(text.bytes + i, static_cast<uint16_t>(end - i));
        i = end;
    }
}

void stream_out(const void* bytes, uint16_t count) {
    uint16_t done = 0;
    plat::write_file(1, bytes, count, &done);  // a failure is ignored
}

// The text goes out in runs, each line end as CR LF. A run is never empty:
// a write of no bytes would cut a file short where it stands.
void stream_write(Text text) {
    static const uint8_t crlf[2] = {CARRIAGE_RETURN, LINE_FEED};
    uint16_t run = 0;  // where the run not written yet begins
    for (uint16_t i = 0; i < text.length; ++i) {
        uint8_t b = text.bytes[i];
        if (b == LINE_FEED || b == CARRIAGE_RETURN) {
            if (i > run) stream_out(text.bytes + run, static_cast<uint16_t>(i - run));
            stream_out(crlf, 2);
            run = static_cast<uint16_t>(i + 1);
        }
        if (b >= LINE_FEED && b <= CARRIAGE_RETURN) {
            con.stream_column = 1;
        } else if (b == TAB) {
            con.stream_column = static_cast<uint16_t>(((con.stream_column - 1) / 8 + 1) * 8 + 1);
        } else if (con.stream_column < 0xFFF0) {
            ++con.stream_column;
        }
    }
    if (text.length > run) stream_out(text.bytes + run, static_cast<uint16_t>(text.length - run));
}

void write(Text text) {
    if (con.stream) {
        stream_write(text);
    } else {
        screen_write(text);
    }
}

void end_the_line() {
    static const uint8_t cr = CARRIAGE_RETURN;
    write(text_of(&cr, 1));
}

// A text that does not fit behind the cursor starts on a new row.
void fit(Text text) {
    int k = con.stream_column;
    if (!con.stream) {
        ready_screen();
        k = con.column;
    }
    int room = con.columns - k + 1;
    bool fits = text.length <= 255 && static_cast<int>(text.length) <= room;
    if (!fits && k > 1) end_the_line();
}

}  // namespace

void console_start(bool stdout_redirected) {
    con = Console{};
    uint8_t mode = read_display_size();
    uint16_t shape;  // the platform stores it; the place is taken when needed
    plat::get_cursor(con.page, nullptr, nullptr, &shape);
    con.started = true;
    con.attr = NORMAL;
    con.start_mode = mode;
    con.start_shape = shape;
    con.mode = mode;
    con.equipment = plat::display_equipment();
    con.stream = stdout_redirected;
    con.stream_column = 1;
    if (!is_text_mode(mode)) {
        con.row = 1;
        con.column = 1;
        con.mode_pending = true;
        con.text_mode = con.columns <= 40 ? 1 : 3;
    }
    plat::set_cursor_shape(plat::CURSOR_HIDDEN);
}

void console_route(bool stdout_redirected) {
    con.stream = stdout_redirected;
    con.stream_column = 1;
}

void console_end(bool place_cursor) {
    if (!con.started) return;
    con.started = false;
    if (con.mode_changed) {
        plat::set_video_mode(con.start_mode);
    } else if (con.function_keys_shown) {
        blank_bottom_row();
    }
    con.function_keys_shown = false;
    if (place_cursor && con.row) {
        // After a full row the cursor is shown at the start of the next one,
        // so that nothing written later lands on the row's last character.
        if (con.column > con.columns) {
            uint8_t row = con.row < con.rows ? static_cast<uint8_t>(con.row + 1) : con.row;
            put_platform_cursor(row, 1);
        } else {
            set_platform_cursor();
        }
    }
    plat::set_cursor_shape(con.start_shape);
}

void console_settle_wrap() {
    if (!con.started) return;
    take_place();  // before the platform writes there
    if (con.stream || con.column <= con.columns) return;
    ready_screen();
    new_line();
    set_platform_cursor();
}

void console_report_line_end() {
    if (!con.started) return;
    take_place();
    if (con.row < con.rows - 1) ++con.row;
    con.column = 1;
}

void console_before_child() {
    if (!con.started || con.mode_pending || !is_text_mode(con.mode))
        return;  // graphics: stays hidden
    if (con.column > con.columns) {
        // a full row: the next glyph goes to the start of the next one
        put_platform_cursor(static_cast<uint8_t>(con.row + 1), 1);
    } else if (!con.scroll_pending && con.row) {
        set_platform_cursor();
    }
    plat::set_cursor_shape(con.mode == 7 ? plat::CURSOR_UNDERLINE_MONO : plat::CURSOR_UNDERLINE);
}

void console_after_child() {
    // A display still waiting for its text mode gets it at the first
    // operation, whatever the other program did.
    if (!con.started || con.mode_pending) return;
    Display d = query_display();
    bool equipment_changed = plat::display_equipment() != con.equipment;
    if (equipment_changed || d.mode != con.mode || d.rows != con.rows || d.columns != con.columns) {
        // Not the display the console set up: set it up again.
        uint8_t own_page = con.page;
        if (equipment_changed) plat::set_display_equipment(con.equipment);
        plat::set_video_mode(con.mode);
        read_display_size();
        if (con.page != own_page) {
            plat::set_active_page(own_page);
            con.page = own_page;
        }
        if (con.function_keys_shown) draw_function_key_line();
        con.row = 1;
        con.column = 1;
        put_platform_cursor(1, 1);
    } else {
        con.row = 0;
        take_place();
        // where the platform's cursor is: the bottom row when taken there
        con.platform_row = static_cast<uint8_t>(con.row + con.scroll_pending);
        con.platform_column = con.column;
        if (con.scroll_pending) {
            // On the bottom row, outside the window: a line end scrolls the
            // window at once and starts its last row.
            new_line();
            set_platform_cursor();
        }
    }
    con.scroll_pending = false;
    plat::set_cursor_shape(plat::CURSOR_HIDDEN);
}

bool console_stream_mode() { return con.stream; }
uint8_t console_rows() { return con.rows; }
uint8_t console_columns() { return con.columns; }

void console_get_cursor(uint8_t* row, uint8_t* column) {
    take_place();
    *row = con.row;
    *column = con.column;
}

void console_set_cursor(uint8_t row, uint8_t column) {
    ready_screen();
    if (row < 1) row = 1;
    if (row > con.rows - 1) row = static_cast<uint8_t>(con.rows - 1);
    if (column < 1) column = 1;
    if (column > con.columns + 1) column = static_cast<uint8_t>(con.columns + 1);
    con.row = row;
    con.column = column;
    set_platform_cursor();
}

void console_write_screen(Text text) { screen_write(text); }

bool function_key_line_shown() { return con.function_keys_shown; }

void show_function_key_line(bool shown) {
    ready_screen();
    con.function_keys_shown = shown;
    if (shown) {
        draw_function_key_line();
    } else {
        blank_bottom_row();
    }
}

}  // namespace detail

RT_PUBLIC void clear_screen(int mode) {
    RT_ENTER();
    if (mode < -1 || mode > 2) {
        detail::raise(detail::RTE_ILLEGAL_FUNCTION_CALL);  // before anything changes
        return;
    }
    // Any clear but that of mode 1 (which does nothing on the text screen)
    // sets the place: the old one is not needed.
    if (mode != 1) detail::con.row = 1;
    detail::ready_screen();
    detail::clear(mode);
}

RT_PUBLIC void print_text(Text text) {
    RT_ENTER();
    detail::fit(text);
    detail::write(text);
}

RT_PUBLIC void print_line(Text text) {
    RT_ENTER();
    detail::fit(text);
    detail::write(text);
    detail::end_the_line();
}

RT_PUBLIC void write_text(Text text) {
    RT_ENTER();
    detail::write(text);
}

RT_PUBLIC void end_line() {
    RT_ENTER();
    detail::end_the_line();
}

RT_PUBLIC void write_message(Message message) {
    RT_ENTER();
    Text text{nullptr, 0};
    if (detail::find_message(message, &text)) detail::write(text);
}

}  // namespace rt
