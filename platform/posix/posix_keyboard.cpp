// The keyboard: what the terminal sends goes through `keys` (where the
// cursor query also leaves what was typed ahead of its answer) into the
// decoder, a byte at a time and only while the decoder has no whole key, so
// that what is not yet needed stays undecoded, and a half sequence is never
// lost. The BIOS keyboard services, the timer's pause, and the cursor query.
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/posix/posix.h"
#include "platform/posix/posix_console.h"
#include "platform/posix/posix_keyboard.h"
#include "platform/posix/posix_keys.h"
#include "platform/posix/posix_screen.h"
#include "platform/posix/posix_signals.h"
#include "platform/posix/posix_tty.h"

namespace posix_host {

namespace {

struct Keyboard {
    ByteQueue keys;  // bytes read from the terminal before they were asked for
    KeyDecoder decoder;
    timespec last_fed{};  // when the decoder took its last byte
    // The scan code that wait_key answers next, after the 0 of a key
    // without a character.
    bool second_waiting = false;
    uint8_t second_code = 0;
};

POSIX_LARGE_DATA constinit Keyboard keyboard;

constexpr int CURSOR_REPLY_MS = 250;

long ms_since(const timespec& then) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - then.tv_sec) * 1000 + (now.tv_nsec - then.tv_nsec) / 1000000;
}

bool from_terminal() { return tty.in_fd >= 0 && tty.have_saved; }

// Asks the terminal to mark what is pasted (bracketed paste mode), once
// after each time it was taken: a paste then stays text, its Ctrl-Z
// included. Given back, the terminal marks pastes no more.
void ask_for_paste_marks() {
    if (terminal.screen && from_terminal()) mark_pastes();
}

// Waits up to wait_ms (-1: as long as it takes) for the keyboard, in raw
// mode, and puts what came into `keys`. A resize meanwhile is drawn at once
// and the wait goes on; a Ctrl-C that came as a signal ends it, with nothing
// read, for the break to be taken at once. A redirected standard input is
// read one byte at a time, so that no byte is taken that the file service
// reads later. False at the end of a redirected input, or when it cannot be
// read; the end of the terminal's own input is a hang-up, which ends the
// program (hang_up).
bool read_keyboard(int wait_ms) {
    bool keys_from_tty = from_terminal();
    int fd = keys_from_tty ? tty.in_fd : 0;
    pollfd pf{fd, POLLIN, 0};
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    // A resize is looked for with its signal held back, which only the wait
    // lets through: none comes between the look and the wait unseen.
    sigset_t resize, old;
    sigemptyset(&resize);
    sigaddset(&resize, SIGWINCH);
    sigprocmask(SIG_BLOCK, &resize, &old);
    uint8_t buf[64];
    ssize_t n = 0;
    bool nothing = false;  // no byte came in time, or a break ended the wait
    for (;;) {
        if (keys_from_tty) ask_for_paste_marks();
        if (signals.resized) {
            signals.resized = 0;
            if (terminal.screen) flush();
        }
        if (signals.typed_breaks > 0) {
            nothing = true;
            break;
        }
        int left = -1;
        if (wait_ms >= 0) {
            long spent = ms_since(start);
            left = spent >= wait_ms ? 0 : static_cast<int>(wait_ms - spent);
        }
        timespec limit{left / 1000, (left % 1000) * 1000000L};
        int ready = ppoll(&pf, 1, left >= 0 ? &limit : nullptr, &old);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            nothing = true;
            break;
        }
        n = read(fd, buf, keys_from_tty ? sizeof buf : 1);
        // EAGAIN: another program left the descriptor non-blocking, and
        // nothing is there yet after all
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        break;
    }
    int read_errno = errno;
    sigprocmask(SIG_SETMASK, &old, nullptr);
    if (nothing) return true;
    if (n > 0) {
        keyboard.keys.append(buf, static_cast<size_t>(n));
        return true;
    }
    // read in raw mode, a byte at least awaited: the terminal has hung up
    if (keys_from_tty && (n == 0 || read_errno == EIO)) hang_up();
    return false;
}

// What is there to be read, without waiting; the settings are those of
// before after it, or those between the reads.
void poll_keyboard() {
    if (!from_terminal()) return;
    bool reading = tty.mode == READING_KEYS;
    enter_raw(0);
    uint8_t buf[64];
    ssize_t n;
    // what does not fit waits in the terminal
    while (keyboard.keys.room() >= sizeof buf && (n = read(tty.in_fd, buf, sizeof buf)) > 0)
        keyboard.keys.append(buf, static_cast<size_t>(n));
    if (reading) {
        enter_raw(1);
    } else {
        leave_raw();
    }
}

// The Ctrl-C keys that came as signals go among what the terminal holds.
void take_typed_breaks() {
    if (signals.typed_breaks == 0) return;
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGINT);
    sigprocmask(SIG_BLOCK, &block, &old);
    size_t before = keyboard.keys.size();
    poll_keyboard();
    for (int i = signals.typed_breaks - 1; i >= 0; --i) {
        size_t read_since = keyboard.keys.size() - before;
        size_t at = static_cast<size_t>(signals.typed_before_break[i]);
        keyboard.keys.insert(before + (at < read_since ? at : read_since), 3);
    }
    signals.typed_breaks = 0;
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

// Feeds the decoder until it has a whole key. With `wait` the keyboard is
// read until one comes, the rest of a sequence being waited for no longer
// than the short wait after its last byte; without, only what is there is
// taken. False when no key came: none is there yet, or the input has ended.
bool decode(bool wait) {
    keyboard.decoder.set_stop_key(terminal.screen && from_terminal());
    for (;;) {
        take_typed_breaks();
        if (keyboard.decoder.has_key()) break;
        if (!keyboard.keys.empty()) {
            keyboard.decoder.feed(keyboard.keys.front());
            keyboard.keys.pop_front();
            clock_gettime(CLOCK_MONOTONIC, &keyboard.last_fed);
            if (keyboard.decoder.take_stop()) stop_as_typed();  // the Ctrl-Z is no key
            continue;
        }
        if (keyboard.decoder.in_sequence()) {
            long left = posix_host::KEY_SEQUENCE_WAIT_MS - ms_since(keyboard.last_fed);
            if (left > 0) {
                if (wait) {
                    if (read_keyboard(static_cast<int>(left)) && !keyboard.keys.empty()) continue;
                } else {
                    poll_keyboard();
                    if (!keyboard.keys.empty()) continue;
                    return false;  // the rest may still come
                }
            }
            keyboard.decoder.time_out();  // nothing more came in time, or the input ended
            continue;
        }
        if (wait) {
            if (!read_keyboard(-1)) return false;
        } else {
            poll_keyboard();
            if (keyboard.keys.empty()) return false;
        }
    }
    return true;
}

// The oldest key as the service asked for gives it, left in the decoder's
// queue; keys that the plain service does not know are passed over. False
// when there is none (as for decode).
bool next_key(bool enhanced, bool wait, uint16_t* key) {
    for (;;) {
        if (!decode(wait)) return false;
        uint16_t k = keyboard.decoder.peek_key();
        if (enhanced) {
            *key = k;
            return true;
        }
        if (posix_host::plain_form(k, key)) return true;
        keyboard.decoder.take_key();
    }
}

// A key waited for in raw mode and taken; false at the end of the input.
bool take_key(bool enhanced, uint16_t* key) {
    enter_raw(1);
    bool got = next_key(enhanced, true, key);
    if (got) keyboard.decoder.take_key();
    leave_raw();
    return got;
}

}  // namespace

// The character of the next key with one, for the console device's line:
// keys without a character are passed over; -1 at the end of the input.
int keyboard_byte() {
    uint16_t key = 0;
    while (take_key(true, &key))
        if (!posix_host::is_extended(key)) return key & 0xFF;
    return -1;
}

// The cursor's place as the terminal reports it (CSI 6n), 0-based. Only
// when standard input is the terminal: with another program reading it
// (cat | zovez) the answer would be that program's input.
bool ask_cursor(int* row, int* column) {
    if (!terminal.screen || tty.in_fd != 0 || !tty.have_saved) return false;
    enter_raw(0);
    write_all(terminal.fd, "\x1b[6n", 4);
    uint8_t buf[64];
    size_t len = 0;
    bool replied = false, found = false;
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        long spent = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (spent >= CURSOR_REPLY_MS) break;
        pollfd pf{tty.in_fd, POLLIN, 0};
        int ready = poll(&pf, 1, static_cast<int>(CURSOR_REPLY_MS - spent));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        ssize_t n = read(tty.in_fd, buf + len, sizeof buf - len);
        if (n <= 0) break;
        len += static_cast<size_t>(n);
        // The answer, anywhere in what came; one that names no cell of the
        // terminal is no use and is dropped.
        size_t from = 0, to = 0;
        uint16_t r = 0, c = 0;
        if (posix_host::find_cursor_reply(buf, len, &from, &to, &r, &c)) {
            keyboard.keys.append(buf, from);  // typed ahead
            keyboard.keys.append(buf + to, len - to);
            replied = true;
            found = r >= 1 && r <= terminal.rows && c >= 1 && c <= terminal.columns;
            *row = r - 1;
            *column = c - 1;
            break;
        }
        if (len == sizeof buf) {
            keyboard.keys.append(buf, len);
            len = 0;
        }
    }
    if (!replied) keyboard.keys.append(buf, len);
    leave_raw();
    return found;
}

}  // namespace posix_host

namespace plat {

using namespace posix_host;

// Everything typed and not yet read goes: the bytes the terminal holds,
// those read ahead, the Ctrl-C keys that came as signals, the decoder's keys
// and half keys, and the second code of an extended key.
void flush_keyboard() {
    signals.typed_breaks = 0;  // a Ctrl-C that came as a signal goes too
    keyboard.keys.clear();
    keyboard.decoder.clear();
    keyboard.second_waiting = false;
    if (tty.in_fd >= 0) tcflush(tty.in_fd, TCIFLUSH);
}

// A key without a character gives 0, and its scan code on the next call.
// 0x1A (Ctrl-Z) at the end of a redirected input.
uint8_t wait_key() {
    if (keyboard.second_waiting) {
        keyboard.second_waiting = false;
        return keyboard.second_code;
    }
    show_cursor_shape();
    flush_all();
    uint16_t key = 0;
    if (!take_key(true, &key)) return 0x1A;
    if (posix_host::is_extended(key)) {
        keyboard.second_code = static_cast<uint8_t>(key >> 8);
        keyboard.second_waiting = true;
        return 0;
    }
    return static_cast<uint8_t>(key & 0xFF);
}

void pause_ticks(uint16_t ticks) {
    flush_all();
    long ns = static_cast<long>(ticks) * 54925494L;  // 1/18.2 s
    timespec left{ns / 1000000000L, ns % 1000000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {}
}

// True only when a whole key is there: the terminal is read without
// waiting, and a sequence whose rest has not come yet is kept for later.
bool key_ready(bool enhanced) {
    uint16_t key = 0;
    return next_key(enhanced, false, &key);
}

// The terminal's keys as the PC keyboard gives them (posix_keys.h); a lone
// Esc once the short wait has passed. 0x1A (Ctrl-Z) at the end of a
// redirected input.
uint16_t read_key(bool enhanced) {
    show_cursor_shape();
    flush_all();
    uint16_t key = 0;
    return take_key(enhanced, &key) ? key : 0x1A;
}

}  // namespace plat
