// What the parts of the run-time tell each other; not for program bodies.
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

// Raise a run-time error of a given class (0 is taken as 16).
void raise(uint8_t number, uint8_t error_class);

bool stdin_redirected();
bool stdout_redirected();
uint16_t dos_version();   // as plat::dos_version() answered at start

// ---- console (console.cpp) --------------------------------------------------

void console_start(bool stdout_redirected);  // start-up: find and ready the screen
void console_end();                          // final steps: give the display back
// The frame wrote CR LF through the direct console output: the cursor moves
// down one row, without scrolling.
void console_report_line_end();

// ---- channels (channels.cpp) ------------------------------------------------

void close_all_channels();

}  // namespace rt::detail
