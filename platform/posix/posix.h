// What the files of the Linux platform tell each other.
//
// The platform runs in one of two modes, fixed at start: screen mode when
// standard output is a terminal (the platform then keeps the display memory
// and the BIOS cursor and draws them on the terminal), stream mode otherwise
// (handle 1 is a file or a pipe and its bytes go there unchanged).
#pragma once
#include <cstdint>

namespace posix {

// Called once by main() before the program runs: finds the mode, the size
// of the terminal and the cursor on it, and installs the handlers that give
// the terminal back when a signal ends the program.
void start();

// The handles 0 to 4 (standard input, output and error, AUX, PRN) as
// read_file / write_file see them. Answers false for any other handle;
// otherwise true, with *done the bytes moved and *error a DOS error code
// (0 on success). A console handle in screen mode writes at the BIOS cursor
// as the console device does.
bool console_io(uint16_t handle, bool write, void* buffer, uint16_t count, uint16_t* done,
                uint16_t* error);

// Sends everything that is pending to the terminal or to standard output:
// the changed cells, the cursor, the bytes of stream mode. Needed before
// anything else writes to the terminal or another program takes it over.
void flush_output();

// Whether a handle is one of the files this platform opened.
bool is_open_file(uint16_t handle);

}  // namespace posix
