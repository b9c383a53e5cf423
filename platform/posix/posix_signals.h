// The signals (posix_signals.cpp): what the handlers note for the rest of
// the terminal, and the stops and ends that the keyboard brings about.
#pragma once
#include <signal.h>

namespace posix_host {

constexpr int MAX_TYPED_BREAKS = 8;

struct Signals {
    // Set while the drawing or the output buffer are being changed; a signal
    // that ends the program waits until they are whole again.
    volatile sig_atomic_t busy = 0;
    volatile sig_atomic_t pending_signal = 0;
    volatile sig_atomic_t output_cut = 0;  // a write was abandoned part way
    // Another program has the terminal: Ctrl-Z stops this one along with it.
    volatile sig_atomic_t handed_over = 0;
    // Ctrl-C keys that came as signals, each with the bytes that were
    // waiting in the terminal then.
    volatile sig_atomic_t typed_breaks = 0;
    volatile int typed_before_break[MAX_TYPED_BREAKS] = {};
    // The terminal's size changed (SIGWINCH) and was not drawn at yet.
    volatile sig_atomic_t resized = 0;
};
extern constinit Signals signals;

void install_handlers();
// Ctrl-Z read as a byte: the program stops as on SIGTSTP, the terminal
// given back meanwhile and taken again after; nothing when the program was
// started with SIGTSTP ignored.
void stop_as_typed();
// The terminal is gone (its input ended): it is given back as far as it
// can be, and the program dies of SIGHUP, even one it was started with
// ignored.
[[noreturn]] void hang_up();

}  // namespace posix_host
