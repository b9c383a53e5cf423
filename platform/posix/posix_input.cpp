// The reads of the handles 0 to 2 that are not the console: a redirected
// standard input above all (a file, a pipe, a FIFO). A read waits until
// there is something to read, even on a handle that another program left
// non-blocking; Ctrl-C meanwhile is the break key, as DOS checks the
// keyboard for it whatever standard input is, and Ctrl-Z stops the
// program as at the shell. Standard input's Linux line ends become DOS
// ones, and under a UTF-8 locale its characters the code page 437 bytes
// of their glyphs. No byte is read before it is needed, beyond the rest of
// a character begun: the program may hand standard input to another one.
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/posix/posix_console.h"
#include "platform/posix/posix_signals.h"
#include "platform/posix/posix_text.h"
#include "platform/posix/posix_tty.h"

namespace posix_host {

namespace {

constexpr uint8_t BREAK_KEY = 3;

bool input_after_cr = false;        // the last byte was a CR
constinit InputDecoder input_utf8;  // under a UTF-8 locale

// Files written on Linux end their lines with LF alone: a redirected
// standard input gives such an LF as the CR that ends a line on DOS. An LF
// just behind a CR is the rest of a CR LF and stays an LF.
uint8_t linux_line_end(uint8_t b) {
    bool after_cr = input_after_cr;
    input_after_cr = b == 13;
    return b == 10 && !after_cr ? 13 : b;
}

// A Ctrl-C that came as a signal, taken as the key read: the oldest. The
// signal is held back meanwhile, so that a new one is not lost.
bool take_break() {
    if (signals.typed_breaks == 0) return false;
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGINT);
    sigprocmask(SIG_BLOCK, &block, &old);
    int left = signals.typed_breaks - 1;
    for (int i = 0; i < left; ++i)
        signals.typed_before_break[i] = signals.typed_before_break[i + 1];
    signals.typed_breaks = left;
    sigprocmask(SIG_SETMASK, &old, nullptr);
    return true;
}

enum class Got { BYTES, BREAK };

// Waits until the handle can be read or a signal comes. Ctrl-C and Ctrl-Z
// are held back but in the wait itself, so that none comes unseen between
// the look at the breaks and the wait.
void wait_for(int fd) {
    sigset_t held, before;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    sigaddset(&held, SIGTSTP);
    sigprocmask(SIG_BLOCK, &held, &before);
    sigset_t open = before;  // the handlers run in the wait whatever the caller held
    sigdelset(&open, SIGINT);
    sigdelset(&open, SIGTSTP);
    if (fd != 0 || signals.typed_breaks == 0) {
        if (fd == 0) allow_suspend_key();  // again after a stop: the resume took it back
        pollfd pf{fd, POLLIN, 0};
        ppoll(&pf, 1, nullptr, &open);
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

// Reads up to n bytes of the handle as read does (-1 with errno on a
// failure, 0 at the end), waiting while there are none; for standard input
// a break that came before or meanwhile answers instead. What is there is
// read at once: the break key waits only while the input does.
Got wait_and_read(int fd, uint8_t* bytes, size_t n, ssize_t* got) {
    Got result = Got::BYTES;
    for (;;) {
        if (fd == 0 && take_break()) {
            result = Got::BREAK;
            break;
        }
        pollfd pf{fd, POLLIN, 0};
        int ready = poll(&pf, 1, 0);
        if (ready == 0) {
            wait_for(fd);
            continue;
        }
        if (ready < 0 && errno == EINTR) continue;
        // ready, or the handle cannot be waited for: the read tells
        *got = read(fd, bytes, n);
        if (*got >= 0 || (errno != EINTR && errno != EAGAIN)) break;
    }
    return result;
}

uint16_t read_error(int e) {
    return e == EBADF ? plat::ERR_INVALID_HANDLE : plat::ERR_ACCESS_DENIED;
}

}  // namespace

namespace {

void read_bytes(uint16_t handle, uint8_t* bytes, uint16_t count, uint16_t* done, uint16_t* error) {
    *done = 0;
    *error = plat::ERR_NONE;
    if (count == 0) return;
    flush_all();
    ssize_t n = 0;
    if (handle != 0 || !utf8_locale()) {
        if (wait_and_read(handle, bytes, count, &n) == Got::BREAK) {
            bytes[(*done)++] = BREAK_KEY;
        } else if (n < 0) {
            *error = read_error(errno);
        } else {
            *done = static_cast<uint16_t>(n);
            if (handle == 0)
                for (uint16_t i = 0; i < *done; ++i) bytes[i] = linux_line_end(bytes[i]);
        }
        return;
    }
    // Under a UTF-8 locale: what is decoded and not yet taken goes first;
    // a read waits only while nothing is decoded, and takes no more bytes
    // than were asked for, or the rest of the character begun.
    InputDecoder& decoder = input_utf8;
    uint8_t raw[512];
    for (;;) {
        uint8_t b = 0;
        while (*done < count && decoder.take(&b)) bytes[(*done)++] = linux_line_end(b);
        if (*done > 0) return;
        size_t want = decoder.missing();
        if (want == 0) want = count < sizeof raw ? count : sizeof raw;
        if (wait_and_read(0, raw, want, &n) == Got::BREAK) {
            bytes[(*done)++] = BREAK_KEY;
            return;
        }
        if (n < 0) {
            *error = read_error(errno);
            return;
        }
        if (n == 0) {
            decoder.end();  // a character cut short by the end goes as its bytes
            while (*done < count && decoder.take(&b)) bytes[(*done)++] = linux_line_end(b);
            return;
        }
        for (ssize_t i = 0; i < n; ++i) {
            decoder.feed(raw[i]);
            while (*done < count && decoder.take(&b)) bytes[(*done)++] = linux_line_end(b);
        }
    }
}

}  // namespace

void read_redirected(uint16_t handle, uint8_t* bytes, uint16_t count, uint16_t* done,
                     uint16_t* error) {
    read_bytes(handle, bytes, count, done, error);
    if (handle == 0) note_read(bytes, *done);
}

}  // namespace posix_host
