// The signals: the end signals and the crashes give the terminal back
// before the program dies of them, Ctrl-Z gives it back for the stop and
// takes it again after (as SIGTSTP, or typed and read as a byte), Ctrl-C and
// the divide error do what the frame's handlers do while it has them, and a
// resize is noted for the key wait to draw. A signal that comes while the
// drawing or the output buffer are being changed waits until they are whole
// again. A terminal that has gone ends the program as SIGHUP does.
#include <errno.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/posix/posix_screen.h"
#include "platform/posix/posix_signals.h"
#include "platform/posix/posix_tty.h"

namespace posix_host {

constinit Signals signals;

namespace {

// Every handler is set once, at start; what the frame takes over and gives
// back (the break key, the divide error) is a flag the handlers look at.
volatile sig_atomic_t handlers_taken = 0;
plat::TrapHandler trap_handler = nullptr;  // the frame's, set as it takes them over

const int END_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
const int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGILL, SIGABRT};

// The signal again, with its default action and unblocked.
void raise_by_default(int sig) {
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
}

[[noreturn]] void die_of(int sig) {
    raise_by_default(sig);
    _exit(128 + sig);
}

void on_stop_signal(int sig);
void install(int sig, void (*handler)(int), int flags);

// Stopped here until continued, then Ctrl-Z handled as before.
void stop_now() {
    raise_by_default(SIGTSTP);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    sigprocmask(SIG_BLOCK, &set, nullptr);
    install(SIGTSTP, on_stop_signal, 0);
}

void stop_and_resume() {
    if (signals.handed_over) {
        stop_now();  // the terminal is the other program's meanwhile
        return;
    }
    sig_atomic_t was = tty.mode;
    give_back_terminal();
    stop_now();
    set_tty_mode(was, 1);
    if (terminal.screen) {
        forget_shown();  // the shell has written on the terminal meanwhile
        if (was == READING_KEYS) show_cursor_shape();
        flush();
    }
}

void act_on_signal(int sig) {
    int saved_errno = errno;
    if (signals.output_cut) recover_from_cut();
    if (sig == SIGTSTP) {
        stop_and_resume();
        errno = saved_errno;
        return;
    }
    give_back_terminal();
    die_of(sig);
}

void on_end_signal(int sig) {
    if (signals.busy) {
        signals.pending_signal = sig;  // acted on as soon as the drawing is whole
        return;
    }
    act_on_signal(sig);
}

void on_stop_signal(int sig) { on_end_signal(sig); }

// The terminal's size changed: drawn at once while a key is awaited (the
// wait wakes, the handler having no SA_RESTART), else at the next drawing.
void on_resize(int) { signals.resized = 1; }

void on_crash_signal(int sig) {
    if (signals.busy) {
        signals.busy = 0;
        signals.output_cut = 1;
    }
    act_on_signal(sig);
}

// Ctrl-C typed while no key is being read: the terminal made it a signal.
// It does nothing then; the key is kept for the keyboard reads (or for the
// wait for a redirected standard input), in its place behind the bytes that
// were typed before it. SIGINT from another program (kill -INT) is the same
// Ctrl-C, behind what is typed so far.
void on_break_key() {
    if (signals.typed_breaks >= MAX_TYPED_BREAKS) return;
    int waiting = 0;
    if (tty.in_fd >= 0 && ioctl(tty.in_fd, FIONREAD, &waiting) != 0) waiting = 0;
    signals.typed_before_break[signals.typed_breaks] = waiting;
    signals.typed_breaks = signals.typed_breaks + 1;
}

// Ctrl-C does nothing while the frame has the handlers, as with the PC's
// break handler replaced (the key prompt and the line input read it as a
// key); otherwise it ends the program as the other end signals do.
void on_interrupt(int sig, siginfo_t*, void*) {
    if (handlers_taken) {
        on_break_key();
        return;
    }
    on_end_signal(sig);
}

// A division by zero is the processor's divide error: while the frame has
// the handlers the run-time reports it at the failing instruction and ends
// the program from there.
void on_divide_error(int, siginfo_t* info, void*) {
    if (handlers_taken) trap_handler(plat::TRAP_DIVIDE, plat::code_location(info->si_addr), true);
    give_back_terminal();
    die_of(SIGFPE);
}

// One call sets the handler; a signal that the program was started with
// ignored (nohup, a job started in the background) is put back to ignored.
void install_action(int sig, const struct sigaction& sa) {
    struct sigaction before = {};
    sigaction(sig, &sa, &before);
    if (before.sa_handler == SIG_IGN && !(before.sa_flags & SA_SIGINFO))
        sigaction(sig, &before, nullptr);
}

// The end signals and Ctrl-Z, which every handler holds back. Made as
// sigaddset makes a set on Linux (signal n is bit n - 1), once, without a
// call for each signal at start.
sigset_t held_back() {
    sigset_t set = {};
    auto* words = reinterpret_cast<unsigned long*>(&set);
    constexpr int BITS = 8 * sizeof(unsigned long);
    for (int s : END_SIGNALS) words[(s - 1) / BITS] |= 1UL << ((s - 1) % BITS);
    words[(SIGTSTP - 1) / BITS] |= 1UL << ((SIGTSTP - 1) % BITS);
    return set;
}

// A handler that runs with the end signals and Ctrl-Z held back.
void install(int sig, void (*handler)(int), int flags) {
    struct sigaction sa = {};
    sa.sa_handler = handler;
    sa.sa_mask = held_back();
    sa.sa_flags = flags;
    install_action(sig, sa);
}

}  // namespace

void install_handlers() {
    for (int i = 1; i < 4; ++i) install(END_SIGNALS[i], on_end_signal, 0);
    for (int s : CRASH_SIGNALS) install(s, on_crash_signal, SA_RESETHAND | SA_NODEFER);
    install(SIGTSTP, on_stop_signal, 0);
    install(SIGWINCH, on_resize, 0);
    struct sigaction sa = {};
    sa.sa_mask = held_back();
    sa.sa_sigaction = on_interrupt;
    sa.sa_flags = SA_SIGINFO;
    install_action(SIGINT, sa);
    struct sigaction fpe = {};  // an empty mask: all zero
    fpe.sa_sigaction = on_divide_error;
    fpe.sa_flags = SA_SIGINFO | SA_NODEFER;  // the report runs inside it and never returns
    install_action(SIGFPE, fpe);
}

void stop_as_typed() {
    struct sigaction now = {};
    if (sigaction(SIGTSTP, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) return;
    // held back as while the handler runs; the stop lets SIGTSTP itself through
    sigset_t block, old;
    sigemptyset(&block);
    for (int s : END_SIGNALS) sigaddset(&block, s);
    sigaddset(&block, SIGTSTP);
    sigprocmask(SIG_BLOCK, &block, &old);
    if (signals.output_cut) recover_from_cut();
    stop_and_resume();
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

void hang_up() {
    give_back_terminal();
    die_of(SIGHUP);
}

void enter_busy() { signals.busy = 1; }

void leave_busy() {
    signals.busy = 0;
    if (signals.pending_signal) {
        int sig = signals.pending_signal;
        signals.pending_signal = 0;
        act_on_signal(sig);
    }
}

}  // namespace posix_host

namespace plat {

// The handlers were set at start (install_handlers); taking them over and
// giving them back only changes what the break key and the divide error do.
// A program run meanwhile starts with the defaults, as exec gives them.
void take_over_handlers(TrapHandler on_trap) {
    posix_host::trap_handler = on_trap;
    posix_host::handlers_taken = 1;
}

void give_back_handlers() { posix_host::handlers_taken = 0; }

}  // namespace plat
