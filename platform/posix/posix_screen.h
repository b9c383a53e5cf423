// The screen parts: the PC's text screen (platform/text_screen.h) kept by
// the BIOS display services (posix_display.cpp) and brought onto an ANSI
// terminal by the drawing (posix_draw.cpp). This is all they know of the
// terminal and all they ask of the console around them: where the bytes
// go, its size, whether its line feed returns the carriage, a busy section
// against the signals, the cursor's place as the terminal reports it. No
// terminal or signal header is needed for it: another console (a Windows
// one, say) takes the screen parts as they are, fills in `terminal` and
// gives the calls below.
//
// Like the rest of the terminal's state, the screen's lives in fixed
// storage, all zero at start (in .bss, not in .data), so that the handlers
// of the signals that end the program can give the terminal back at any
// moment.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "platform/platform.h"
#include "platform/text_screen.h"

namespace posix_host {

using pcscreen::Cell;
using pcscreen::MAX_COLUMNS;
using pcscreen::MAX_ROWS;

constexpr uint8_t NORMAL = pcscreen::NORMAL;  // light grey on black: the terminal's own colours
constexpr uint16_t START_SHAPE = plat::CURSOR_UNDERLINE;

// ---- what the console tells the screen ----------------------------------------

// The terminal, found by the console at start (posix_tty.cpp); the drawing
// follows its size.
struct ScreenTerminal {
    bool screen = false;  // a terminal is the screen
    int fd = 0;           // where the screen's bytes go
    int rows = 0, columns = 0;
    bool newline_returns = false;  // its output turns LF into CR LF
};
extern constinit ScreenTerminal terminal;

// Writes all of it unless a signal that ends the program cuts it short or
// nothing more can be written.
void write_all(int fd, const char* p, size_t n);
// The terminal's size in rows and columns; false when it tells none.
bool terminal_size(int* rows, int* columns);
// While the drawing or its output buffer are being changed, a signal that
// ends the program waits until they are whole again: it is acted on in
// leave_busy.
void enter_busy();
void leave_busy();
// The cursor's place as the terminal reports it, 0-based; false when it
// cannot be asked or gives no answer.
bool ask_cursor(int* row, int* column);
// Standard output, when it is not the screen, may show on the terminal
// all the same (a pipe or a socket: zovez | tee log).
bool stream_may_show();

// ---- the PC's screen (posix_display.cpp) ----------------------------------------

// The few values first, the cells last: a run that touches only some of
// the cells touches as few pages of memory as it may.
struct Display {
    uint16_t shape = 0;
    // The BIOS cursor is where the terminal's cursor stands; until then it
    // is a guess (forget_cursor), and nothing moves the terminal's cursor
    // there.
    bool cursor_known = false;
    pcscreen::TextScreen memory{.rows = 0, .columns = 0};  // display memory, BIOS cursor
};
extern constinit Display display;

// At start: the display memory of the terminal's size (within what it
// holds), in the text mode of its width, the cursor in its start shape.
void start_display(int rows, int columns);
// The BIOS cursor is not known (at start, after another program had the
// terminal): a guess until it is needed, and while the terminal cannot tell.
void forget_cursor();
// A service needs the cursor's place: the terminal is asked for it once
// when it is not known; without an answer the guess stays.
void cursor_needed();

// ---- the drawing (posix_draw.cpp) -------------------------------------------------

void send();           // the output buffer to the terminal
void forget_shown();   // nothing the terminal shows is taken as known
void start_drawing();  // the same at start, when nothing was drawn yet
// Brings the terminal in line with the display memory; with place_cursor
// also its cursor with the BIOS cursor and its shape.
void draw(bool place_cursor);
void flush();              // draw(true), then send()
void show_cursor_shape();  // the shape while a key is awaited
// Asks the terminal to mark what is pasted (bracketed paste mode), once
// until it is given back.
void mark_pastes();
// Everything the drawing changed on the terminal is put back, the cells it
// drew excepted: pen, autowrap, cursor visibility and shape, the marks of
// a paste. Sent with the next send().
void restore_terminal_defaults();
// After a write that a signal cut short, or a signal inside the drawing:
// the output buffer dropped, a sequence the terminal may be in the middle
// of cancelled, and everything drawn anew.
void cancel_cut_output();
// Another program has had the terminal: the drawing's own settings go
// back on it, and nothing it shows is known, its cursor included.
void after_other_program();
// Around each write of standard output when it is not the screen (with
// the caller busy): before it the terminal is brought up to date, or the
// echo drawn beside the output is taken away; after it the echo's anchor
// is where the output ended.
void before_stream();
void after_stream();
// What the terminal does besides the display memory: the bell, and the
// scrolls it can do itself.
extern const pcscreen::ScreenEvents SCREEN_EVENTS;

}  // namespace posix_host
