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

namespace {

// `count` blanks in `attr` from `dst` on.
void blank_cells(Cell* dst, int count, uint8_t attr) {
    for (int c = 0; c < count; ++c) dst[c] = Cell{0x20, attr, true};
}

}  // namespace

void clear(TextScreen& s, uint8_t attr) {
    scroll_up(s, 0, attr, 0, 0, s.rows - 1, s.columns - 1, ScreenEvents{nullptr, nullptr});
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
    int width = right - left + 1;
    int r = top;
    for (; r + lines <= bottom; ++r)
        memcpy(&s.at(r, left), &s.at(r + lines, left), sizeof(Cell) * width);
    // The rows that come in: the first one blanked cell by cell, the others
    // copied from it.
    const Cell* blank_row = &s.at(r, left);
    blank_cells(&s.at(r, left), width, attr);
    for (++r; r <= bottom; ++r) memcpy(&s.at(r, left), blank_row, sizeof(Cell) * width);
}

void put_cells(TextScreen& s, int row, int column, const uint8_t* chars, uint16_t count,
               uint8_t attr) {
    if (row >= s.rows || column >= s.columns) return;
    Cell* cell = &s.at(row, column);
    for (int i = 0; i < count && column + i < s.columns; ++i) cell[i] = Cell{chars[i], attr, true};
}

}  // namespace pcscreen
