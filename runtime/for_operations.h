// For the code of run-time operations only: the run-time itself (runtime/),
// the libraries of operations built on it (lineinput/, shell/) and the few
// operations a program defines for itself (quorvel's date operations). A
// program body calls operations through runtime/runtime.h and includes
// nothing of this.
//
// What the parts of the run-time tell each other, and what an operation
// needs of them: the note of the body's call, raising an error, the
// console's screen and cursor, the give-back around another program.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "runtime/runtime.h"

namespace rt::detail {

// ---- frame (frame.cpp) ------------------------------------------------------

// Every public operation starts with RT_ENTER(): it notes where the body goes
// on after the call, the location a report shows. Public operations are
// never inlined and call only internal functions, so the note stays the
// body's own call.
void enter(const void* return_address);
#define RT_ENTER() ::rt::detail::enter(__builtin_return_address(0))
#define RT_PUBLIC __attribute__((noinline))

// Raises the error of a row of the message table (messages.h), of any class.
void raise(Message error);

bool stdin_redirected();
bool stdout_redirected();
uint16_t dos_version();    // as plat::dos_version() answered at start
bool enhanced_keyboard();  // as the machine step found it at start

// Around another program that the body has the platform run: before it,
// break checking and the handlers go back to what the start-up found, the
// memory block shrinks to what the program uses and the displayed cursor
// shows where output would go; after it, the display is examined and all
// of that is taken over again. A memory failure ends the program.
void before_child();
void after_child();

// ---- console (console.cpp) --------------------------------------------------

// Start-up: find and ready the screen, with the output route known so far.
// The frame calls it before it has asked about standard output and fixes the
// route afterwards with console_route.
void console_start(bool stdout_redirected);
void console_route(bool stdout_redirected);
// Final steps: give the display back. Without place_cursor the displayed
// cursor is left where the platform has it (after a start-up failure, whose
// text the platform has just written there), as it is when nothing has
// needed its place.
void console_end(bool place_cursor = true);
// The frame is writing CR LF through the direct console output, the line
// feed next: the cursor moves down one row, without scrolling.
void console_report_line_end();
// A row filled up to its last column: the cursor goes to the start of the
// next row (scrolling at the bottom of the window) and the platform's cursor
// with it, so that what the platform writes next starts there.
void console_settle_wrap();

// For the line input: the screen, its cursor (1-based; the column can be
// columns + 1, the pending wrap) and the function-key line on the bottom row.
bool console_stream_mode();
uint8_t console_rows();
uint8_t console_columns();
void console_get_cursor(uint8_t* row, uint8_t* column);
// Moves the cursor, and the platform's cursor with it, inside the text window.
void console_set_cursor(uint8_t row, uint8_t column);
// Writes through the screen's character writer whatever the output route.
void console_write_screen(Text text);
bool function_key_line_shown();
void show_function_key_line(bool shown);  // draws it, or blanks the bottom row

// Another program is about to run: in a text mode the displayed cursor is
// shown, as an underline, where the next output would go.
void console_before_child();
// It has ended: when the display is no longer the one the console set up
// (equipment bits, mode, rows, columns) the console sets it up again and
// starts at row 1, column 1; otherwise it takes the cursor over from the
// platform, ending a line when that stands on the bottom row.
void console_after_child();

// ---- channels (channels.cpp) ------------------------------------------------

// Closes every open channel without raising: a refused close still frees
// its channel. The ends of the program call it.
void close_all_channels();
// A new run starts with every channel free.
void reset_channels();

// ---- platform errors (doserror.cpp) -----------------------------------------

// What the channel code was asking the platform when it got an error code.
enum class FileOp : uint8_t {
    FreeSpace,  // the drive's free space, while the full name is built
    Directory,  // the drive's current directory, likewise
    Open,       // the first open of the existing file
    Create,     // the create of a missing file
    Reopen,     // the open that follows the create
    Access,     // the end of the access fall-back; a refused read, write or close
    Seek,       // setting the file position of a transfer
};

// The run-time error for a platform error code (not 0) that an operation
// met: disk faults and sharing violations the same everywhere, the rest by
// the operation. May ask the platform for its extended error.
Message file_error(uint16_t code, FileOp op);

// True for the error codes that abandon an operation at once: the critical
// errors (19..31) and sharing or lock violations.
bool is_disk_fault(uint16_t code);

}  // namespace rt::detail
