// What the files of the Linux platform tell each other.
//
// The platform runs in one of two modes, fixed at start: screen mode when
// standard output or standard input is a terminal (the platform then keeps
// the display memory and the BIOS cursor and draws them on that terminal),
// stream mode when neither is. Handle 1, when it is a file or a pipe, gets
// its bytes unchanged in either mode.
#pragma once
#include <cstdint>
#include <string>

namespace posix_host {

// Large zeroed arrays of which a run touches little or nothing (buffers,
// tables of every possible entry) are placed after the rest of the zeroed
// data, in GCC's large-data section on x86-64, so that the small state that
// every run touches shares one or two pages and each start faults in fewer.
// Elsewhere they stay where the compiler puts them.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define POSIX_LARGE_DATA __attribute__((section(".lbss")))
#else
#define POSIX_LARGE_DATA
#endif

// Called once by main() before the program runs: finds the mode, the size
// of the terminal and the cursor on it, and installs the handlers that give
// the terminal back when a signal ends the program.
void start();

// Whether a handle is one of the files this platform opened.
bool is_open_file(uint16_t handle);

// Around another program that runs on the terminal: before it, everything
// drawn so far is sent and the terminal gets back the settings, autowrap
// and visible cursor it had at start; after it, the program's own settings
// come back, the cursor is asked from the terminal and becomes the BIOS
// cursor, and the cells are no longer taken as known, so that nothing the
// other program covered is drawn again.
void hand_over_terminal();
void take_back_terminal();

// At the end, with the exit code: when the program ends after a run-time
// error because the system refused to set the date for want of privilege
// (EPERM), one line on standard error says what setting it needs.
void explain_refused_date(uint8_t exit_code);

// A DOS file name on the host, found as the file services find it: the
// host path of an existing file, or the DOS error code (2 no such file,
// 3 no such directory) when there is none.
uint16_t host_file(const char* dos_name, std::string* host_path);

}  // namespace posix_host
