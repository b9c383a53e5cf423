// The terminal itself (posix_tty.cpp): found at start, its settings, and
// everything the program changed on it given back and taken back. What the
// screen parts see of it is in posix_screen.h (`terminal`).
#pragma once
#include <signal.h>

namespace posix_host {

// The terminal's settings now: as they were, quiet, or reading keys.
enum : sig_atomic_t { AS_SAVED, QUIET, READING_KEYS };

struct Tty {
    int in_fd = 0;            // the terminal's input side: keys and replies (-1: none)
    bool have_saved = false;  // its settings at start are known
    volatile sig_atomic_t mode = AS_SAVED;
};
extern constinit Tty tty;

// At start: the screen and its size, the terminal's input side and its
// settings. screen0 and screen1 tell whether handles 0 and 1 are terminals
// the program can draw on, tty0 whether handle 0 is a terminal at all.
void find_terminal(bool screen0, bool screen1, bool tty0);
bool same_terminal(int a, int b);
// The terminal's settings at start are its line mode, with echo.
bool echoes_lines();
void set_tty_mode(sig_atomic_t mode, int vmin);
sig_atomic_t running_mode();  // the settings between keyboard reads
void enter_raw(int vmin);
void leave_raw();
// While standard input is awaited, the terminal's suspend key is a signal
// key again.
void allow_suspend_key();
// Everything the program changed on the terminal goes back, the cells it
// drew excepted.
void give_back_terminal();
// After a write that a signal cut short, or a signal inside the drawing.
void recover_from_cut();

}  // namespace posix_host
