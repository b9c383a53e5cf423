// The console handles (posix_console.cpp) and the reads of those that are
// not the console (posix_input.cpp).
#pragma once
#include <stdint.h>

namespace posix_host {

// Which of handles 0 to 2 are the console, at start. tty0 and tty1 tell
// whether handles 0 and 1 are terminals the program can draw on;
// lines_echoed that they are one plain terminal (TERM=dumb) that echoes the
// lines it gives.
void find_console_handles(bool tty0, bool tty1, bool lines_echoed);
void send_stream();  // the bytes of redirected standard output
// Bytes read from a redirected standard input: those of a plain terminal
// that echoes its lines are noted, so that the copy the program writes of
// the line is left out.
void note_read(const uint8_t* bytes, uint16_t count);
void flush_all();  // the screen brought up to date, then send_stream()
// A read of handle 0, 1 or 2 when it is not the console (posix_input.cpp):
// it waits for the bytes, whatever O_NONBLOCK another program left on the
// handle. Standard input gives its Linux line ends as DOS ones, its UTF-8 as
// code page 437 under a UTF-8 locale, and the break key (3) when Ctrl-C
// came while it was awaited.
void read_redirected(uint16_t handle, uint8_t* bytes, uint16_t count, uint16_t* done,
                     uint16_t* error);

}  // namespace posix_host
