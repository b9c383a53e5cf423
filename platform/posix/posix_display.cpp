// The BIOS display services (INT 10h) and the display memory, on the PC's
// text screen that the drawing brings onto the terminal. Where the
// terminal's cursor stands is asked of it only when a service needs the
// place before a clear or a cursor move has made it known: most programs
// clear the screen first, and the answer costs a round trip.
#include "platform/platform.h"
#include "platform/posix/posix.h"
#include "platform/posix/posix_screen.h"

namespace posix_host {

POSIX_LARGE_DATA constinit Display display;

namespace {

// The display memory and the BIOS cursor.
pcscreen::TextScreen& memory = display.memory;

uint8_t video_mode = 0;
bool forgotten_before = false;  // at the start: another program has had the terminal since
bool asked = false;             // the terminal was asked since the cursor was forgotten

}  // namespace

void start_display(int rows, int columns) {
    memory.rows = rows < 2 ? 2 : rows > MAX_ROWS ? MAX_ROWS : rows;
    memory.columns = columns > MAX_COLUMNS ? MAX_COLUMNS : columns;
    video_mode = memory.columns <= 40 ? 1 : 3;
    display.shape = START_SHAPE;
}

// Until the terminal tells, the cursor is taken at the start as at the
// start of the bottom row, as after a command typed there; after another
// program, as at the start of the text window's last row, so that the
// run-time, which ends a line from the bottom row, scrolls none of that
// program's rows away. A place taken so is a guess: the drawing never moves
// the terminal's cursor there.
void forget_cursor() {
    display.cursor_known = false;
    asked = false;
    memory.cursor_row = forgotten_before ? memory.rows - 2 : memory.rows - 1;  // never fewer than 2
    memory.cursor_column = 0;
    forgotten_before = true;
}

// Asked once: when no answer comes, the place taken stays a guess.
void cursor_needed() {
    if (display.cursor_known || asked) return;
    asked = true;
    int r = 0, c = 0;
    if (!ask_cursor(&r, &c)) return;
    display.cursor_known = true;
    memory.cursor_row = r < 0 ? 0 : r >= memory.rows ? memory.rows - 1 : r;
    memory.cursor_column = c < 0 ? 0 : c >= memory.columns ? memory.columns - 1 : c;
}

}  // namespace posix_host

namespace plat {

namespace {

using posix_host::display;
// The display memory and the BIOS cursor.
pcscreen::TextScreen& memory = display.memory;

}  // namespace

void get_video_state(uint8_t* mode, uint8_t* columns, uint8_t* page) {
    *mode = posix_host::video_mode;
    *columns = static_cast<uint8_t>(memory.columns);
    *page = 0;
}

uint8_t get_rows() { return static_cast<uint8_t>(memory.rows); }

void set_video_mode(uint8_t mode) {
    posix_host::video_mode = mode;
    if (mode <= 3 || mode == 7) {  // a text mode: the screen is cleared
        pcscreen::clear(memory, posix_host::NORMAL);
        memory.cursor_row = memory.cursor_column = 0;
        display.cursor_known = true;
        display.shape = posix_host::START_SHAPE;
    }
}

void get_cursor(uint8_t, uint8_t* row, uint8_t* column, uint16_t* shape) {
    if (row) {  // else only the shape: the terminal is not asked
        posix_host::cursor_needed();
        *row = static_cast<uint8_t>(memory.cursor_row);
        *column = static_cast<uint8_t>(memory.cursor_column);
    }
    *shape = display.shape;
}

// The cursor put back where it was taken to be stays a guess.
void set_cursor(uint8_t, uint8_t row, uint8_t column) {
    int r = row < memory.rows ? row : memory.rows - 1;
    int c = column < memory.columns ? column : memory.columns - 1;
    if (r != memory.cursor_row || c != memory.cursor_column) display.cursor_known = true;
    memory.cursor_row = r;
    memory.cursor_column = c;
}

void set_cursor_shape(uint16_t shape) { display.shape = shape; }

void scroll_up(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
               uint8_t right) {
    pcscreen::scroll_up(memory, lines, attr, top, left, bottom, right, posix_host::SCREEN_EVENTS);
}

void put_cells(uint8_t row, uint8_t column, const uint8_t* chars, uint16_t count, uint8_t attr) {
    pcscreen::put_cells(memory, row, column, chars, count, attr);
}

}  // namespace plat
