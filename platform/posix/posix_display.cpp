// The BIOS display services (INT 10h) and the display memory, on the PC's
// text screen that the drawing brings onto the terminal.
#include "platform/platform.h"
#include "platform/posix/posix_terminal.h"

namespace plat {

namespace {

using posix_host::term;
// The display memory and the BIOS cursor.
pcscreen::TextScreen& memory = term.display;

}  // namespace

void get_video_state(uint8_t* mode, uint8_t* columns, uint8_t* page) {
    *mode = term.mode;
    *columns = static_cast<uint8_t>(memory.columns);
    *page = 0;
}

uint8_t get_rows() { return static_cast<uint8_t>(memory.rows); }

void set_video_mode(uint8_t mode) {
    term.mode = mode;
    if (mode <= 3 || mode == 7) {  // a text mode: the screen is cleared
        pcscreen::clear(memory, posix_host::NORMAL);
        memory.cursor_row = memory.cursor_column = 0;
        term.shape = posix_host::START_SHAPE;
    }
}

void get_cursor(uint8_t, uint8_t* row, uint8_t* column, uint16_t* shape) {
    *row = static_cast<uint8_t>(memory.cursor_row);
    *column = static_cast<uint8_t>(memory.cursor_column);
    *shape = term.shape;
}

void set_cursor(uint8_t, uint8_t row, uint8_t column) {
    memory.cursor_row = row < memory.rows ? row : memory.rows - 1;
    memory.cursor_column = column < memory.columns ? column : memory.columns - 1;
}

void set_cursor_shape(uint16_t shape) { term.shape = shape; }

void scroll_up(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
               uint8_t right) {
    pcscreen::scroll_up(memory, lines, attr, top, left, bottom, right, posix_host::SCREEN_EVENTS);
}

void write_char_attr(uint8_t, uint8_t ch, uint8_t attr, uint16_t count) {
    pcscreen::write_char_attr(memory, ch, attr, count);
}

void put_cells(uint8_t row, uint8_t column, const uint8_t* chars, uint16_t count, uint8_t attr) {
    pcscreen::put_cells(memory, row, column, chars, count, attr);
}

}  // namespace plat
