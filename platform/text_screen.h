// The PC's text screen as the BIOS keeps it: the display memory (a cell:
// character and attribute), the BIOS cursor, the teletype and the scrolling
// of a window. The platforms that keep the screen themselves rather than
// in a real display adapter (the Linux terminal, the simulated PC) keep it
// here; what each does besides the cells (a bell that sounds, a scroll that
// a terminal shows) it tells through ScreenEvents.
//
// Rows and columns are 0-based, as the BIOS counts them.
#pragma once
#include <stdint.h>

namespace pcscreen {

constexpr int MAX_ROWS = 100;  // the display memory never grows past this
constexpr int MAX_COLUMNS = 250;
constexpr uint8_t NORMAL = 0x07;  // light grey on black

struct Cell {
    uint8_t ch;
    uint8_t attr;
    bool known;  // false: never written (a terminal shows what it showed before)
};

struct TextScreen {
    int rows = 25;
    int columns = 80;
    int cursor_row = 0;  // the BIOS cursor
    int cursor_column = 0;
    Cell cells[MAX_ROWS * MAX_COLUMNS] = {};  // rows * columns of them, row by row

    Cell& at(int row, int column) { return cells[row * columns + column]; }
    const Cell& at(int row, int column) const { return cells[row * columns + column]; }
};

// What the platform does besides changing the cells; either may be null.
struct ScreenEvents {
    void (*bell)();
    // The window (already clipped to the screen) is about to move up by
    // `lines`; `lines` equal to its height is a clear.
    void (*before_scroll)(int lines, uint8_t attr, int top, int left, int bottom, int right);
};

// Every cell a blank in `attr`.
void clear(TextScreen& s, uint8_t attr);

// The BIOS teletype at the BIOS cursor: bell, backspace, line feed and
// carriage return act; any other byte is a glyph that keeps its cell's
// attribute (NORMAL in a cell never written). The cursor wraps at the end
// of a row, and a line feed on the last row scrolls the whole screen up.
void teletype(TextScreen& s, uint8_t byte, const ScreenEvents& events);

// INT 10h AH=06h: the window moves up by `lines` (0, or more than it holds:
// it is cleared), the rows that come in blank in `attr`. The window is
// clipped to the screen first.
void scroll_up(TextScreen& s, int lines, uint8_t attr, int top, int left, int bottom, int right,
               const ScreenEvents& events);

// A run of glyphs in `attr` from (row, column) on, cut at the end of the row.
void put_cells(TextScreen& s, int row, int column, const uint8_t* chars, uint16_t count,
               uint8_t attr);

}  // namespace pcscreen
