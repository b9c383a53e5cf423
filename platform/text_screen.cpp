// The PC's text screen: display memory, BIOS cursor, teletype, scrolling.
#include "platform/text_screen.h"

#include <string.h>

namespace pcscreen {

namespace {

void line_feed(TextScreen& s, const ScreenEvents& events) {
    if (s.cursor_row >= s.rows - 1) {
        scroll_up(s, 1, NORMAL, 0, 0, s.rows - 1, s.columns - 1, events);
    } else {
        ++s.cursor_row;
    }
}

}  // namespace

void clear(TextScreen& s, uint8_t attr) {
    for (int i = 0; i < s.rows * s.columns; ++i) s.cells[i] = Cell{0x20, attr, true};
}

void teletype(TextScreen& s, uint8_t b, const ScreenEvents& events) {
    switch (b) {
    case 7:
        if (events.bell) events.bell();
        return;
    case 8:
        if (s.cursor_column > 0) --s.cursor_column;
        return;
    case 10:
        line_feed(s, events);
        return;
    case 13:
        s.cursor_column = 0;
        return;
    }
    // A cursor set past the last column goes to the next row first.
    if (s.cursor_column >= s.columns) {
        s.cursor_column = 0;
        line_feed(s, events);
    }
    Cell& cell = s.at(s.cursor_row, s.cursor_column);
    cell = Cell{b, cell.known ? cell.attr : NORMAL, true};
    if (++s.cursor_column >= s.columns) {
        s.cursor_column = 0;
        line_feed(s, events);
    }
}

void scroll_up(TextScreen& s, int lines, uint8_t attr, int top, int left, int bottom, int right,
               const ScreenEvents& events) {
    if (bottom >= s.rows) bottom = s.rows - 1;
    if (right >= s.columns) right = s.columns - 1;
    if (top > bottom || left > right) return;
    if (lines == 0 || lines > bottom - top) lines = bottom - top + 1;  // a clear
    if (events.before_scroll) events.before_scroll(lines, attr, top, left, bottom, right);
    for (int r = top; r <= bottom; ++r) {
        Cell* dst = &s.at(r, left);
        if (r + lines <= bottom) {
            memcpy(dst, &s.at(r + lines, left), sizeof(Cell) * (right - left + 1));
        } else {
            for (int c = 0; c <= right - left; ++c) dst[c] = Cell{0x20, attr, true};
        }
    }
}

void put_cells(TextScreen& s, int row, int column, const uint8_t* chars, uint16_t count,
               uint8_t attr) {
    if (row >= s.rows || column >= s.columns) return;
    Cell* cell = &s.at(row, column);
    for (int i = 0; i < count && column + i < s.columns; ++i) cell[i] = Cell{chars[i], attr, true};
}

}  // namespace pcscreen
