// The console handles: which of the handles 0, 1 and 2 are the console,
// asked of the system once at start; the console device on them (the
// teletype at the BIOS cursor, a line typed with echo); the bytes of a
// redirected standard output, gathered and written; the device words.
#include <errno.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "platform/host_console.h"
#include "platform/platform.h"
#include "platform/posix/posix.h"
#include "platform/posix/posix_console.h"
#include "platform/posix/posix_keyboard.h"
#include "platform/posix/posix_screen.h"
#include "platform/posix/posix_tty.h"
#include "platform/posix/posix_text.h"

namespace posix_host {

namespace {

// The values first, then the buffers, the one a run fills first leading.
struct Console {
    uint16_t break_check = 0;
    bool console_in = false;                 // handle 0 is the console input
    bool console_out[3] = {};                // handle 0, 1 or 2 is the console output
    size_t stream_len = 0;                   // bytes in stream_buf
    uint16_t line_length = 0, line_pos = 0;  // of `line`
    // A plain terminal (TERM=dumb) that is standard input and standard
    // output and echoes the lines it gives: the line last read from it is
    // on its screen already, so the copy of it that the program writes to
    // its output (for a log, as with any redirected input) is left out once
    // (note_read notes the line, put_stream leaves its copy out).
    bool lines_echoed = false;
    uint16_t echoed_length = 0;    // bytes of the line noted
    bool echoed_too_long = false;  // more than `echoed` holds: never left out
    bool echoed_ended = false;     // the line has ended: its copy is awaited
    uint16_t echoed_met = 0;       // bytes of the copy met so far, its CR LF included
    char stream_buf[4096] = {};    // the bytes of handle 1 when it is not the screen
    uint8_t line[130] = {};        // a line typed at the console device
    uint8_t echoed[256] = {};
};

POSIX_LARGE_DATA constinit Console console;

// The display memory and the BIOS cursor.
pcscreen::TextScreen& memory = display.memory;

// A byte at the BIOS cursor, which must be known then.
void teletype(uint8_t b) {
    cursor_needed();
    pcscreen::teletype(memory, b, SCREEN_EVENTS);
}

}  // namespace

// Which of the handles 0, 1 and 2 are the console is asked of the system
// once at start rather than at every byte. Handle 0 is the console input
// when it is the terminal the program draws on, or, with standard output
// redirected, any terminal; handles 0, 1 and 2 are the console output when
// they are the terminal the program draws on (handle 1 only when that is
// standard output's own). tty0 and tty1 tell whether handles 0 and 1 are
// terminals the program can draw on: a plain one (TERM=dumb) is not, and
// its handles are not the console.
void find_console_handles(bool tty0, bool tty1, bool lines_echoed) {
    bool screen_is_stdout = terminal.screen && tty1;
    console.console_in = tty0 && (!screen_is_stdout || same_terminal(0, 1));
    console.console_out[1] = screen_is_stdout;
    console.console_out[0] = terminal.screen && tty0 && (!screen_is_stdout || same_terminal(0, 1));
    console.console_out[2] = terminal.screen && isatty(2) && same_terminal(2, terminal.fd);
    console.lines_echoed = lines_echoed;
}

// The bytes of handle 1 when it is not the screen (a file, a pipe), gathered
// and written to standard output. A pipe may bring them onto the terminal
// (zovez | tee log): the echo drawn there is taken away first, and the next
// one is drawn behind them.
void send_stream() {
    if (!console.stream_len) return;
    before_stream();
    write_all(1, console.stream_buf, console.stream_len);
    console.stream_len = 0;
    after_stream();
}

// Only a pipe or a socket may bring the output onto the terminal; beside a
// file or a device the drawing goes on as on the PC.
bool stream_may_show() {
    struct stat st = {};
    return fstat(1, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

namespace {

// Bytes of standard output in stream mode, as the locale wants them.
void encode_stream(const uint8_t* bytes, size_t count) {
    static StreamEncoder encoder(utf8_locale());
    constexpr size_t WIDEST = 3;  // the bytes one byte may become
    while (count > 0) {
        size_t room = (sizeof console.stream_buf - console.stream_len) / WIDEST;
        if (room == 0) {
            send_stream();
            continue;
        }
        size_t n = count < room ? count : room;
        console.stream_len += encoder.encode(bytes, n, console.stream_buf + console.stream_len);
        bytes += n;
        count -= n;
    }
}

void encode_stream(uint8_t byte) { encode_stream(&byte, 1); }

// A byte of standard output in stream mode. The copy of a line that a
// plain terminal has echoed already (its bytes, then CR LF) is left out;
// anything else gives back what was held and ends the wait for the copy.
void put_stream(uint8_t byte) {
    if (console.echoed_ended) {
        uint16_t met = console.echoed_met, length = console.echoed_length;
        bool next = met < length ? byte == console.echoed[met] : byte == (met == length ? 13 : 10);
        if (next) {
            console.echoed_met = ++met;
            if (met == length + 2) {
                console.echoed_ended = false;
                console.echoed_length = 0;
            }
            return;
        }
        console.echoed_ended = false;
        console.echoed_length = 0;
        // what was held of the line's text goes out after all
        for (uint16_t i = 0; i < met && met < length; ++i) encode_stream(console.echoed[i]);
    }
    encode_stream(byte);
}

}  // namespace

namespace {

// A byte read from a plain terminal that echoes its lines.
void note_echoed(uint8_t byte) {
    if (byte == 10) return;                   // the rest of the CR LF that ended the line
    if (console.echoed_ended || byte == 3) {  // a new line, or a break: none to leave out
        console.echoed_ended = false;
        console.echoed_length = 0;
        console.echoed_too_long = false;
        if (byte == 3) return;
    }
    if (byte == 13) {
        console.echoed_ended = !console.echoed_too_long;
        console.echoed_met = 0;
    } else if (console.echoed_length < sizeof console.echoed) {
        console.echoed[console.echoed_length++] = byte;
    } else {
        console.echoed_too_long = true;
    }
}

}  // namespace

void note_read(const uint8_t* bytes, uint16_t count) {
    if (console.lines_echoed)
        for (uint16_t i = 0; i < count; ++i) note_echoed(bytes[i]);
}

// The screen brought up to date and the bytes of standard output written.
void flush_all() {
    flush();
    enter_busy();
    send_stream();
    leave_busy();
}

namespace {

bool console_input() { return console.console_in; }

bool console_output(uint16_t handle) { return handle <= 2 && console.console_out[handle]; }

constexpr uint16_t CONSOLE_INFO = 0x80D3;
constexpr uint16_t FILE_INFO = 0x0002;  // a file on drive C:

// Linux's /dev/null, character device 1:3, as st_rdev holds it.
constexpr dev_t NULL_DEVICE = (1 << 8) | 3;

uint16_t host_device_info(int fd, uint16_t* info) {
    struct stat st = {};
    if (fstat(fd, &st) != 0) return plat::ERR_INVALID_HANDLE;
    if (!S_ISCHR(st.st_mode)) {
        *info = FILE_INFO;
    } else if (st.st_rdev == NULL_DEVICE) {
        *info = 0x8084;  // the NUL device
    } else {
        *info = 0x80C0;  // a character device, not the console
    }
    return plat::ERR_NONE;
}

uint16_t host_error(int e) {
    return e == EBADF ? plat::ERR_INVALID_HANDLE : plat::ERR_ACCESS_DENIED;
}

// A line typed at the console, as the console device gives it: echoed at
// the BIOS cursor, ended by Enter, handed out with CR LF.
void read_console_line() {
    console.line_length = console.line_pos = 0;
    for (;;) {
        flush_all();
        int b = keyboard_byte();
        if (b < 0 || b == 13 || b == 10) break;
        if (b == 8 || b == 0x7F) {
            if (console.line_length > 0) {
                --console.line_length;
                teletype(8);
                teletype(' ');
                teletype(8);
            }
        } else if (console.line_length < 127 && b >= 0x20) {
            console.line[console.line_length++] = static_cast<uint8_t>(b);
            teletype(static_cast<uint8_t>(b));
        }
    }
    console.line[console.line_length++] = 13;
    console.line[console.line_length++] = 10;
    teletype(13);
    teletype(10);
    flush_all();
}

// The console device: the teletype, with tabs to the next multiple of 8.
void console_write(const uint8_t* p, uint16_t n) {
    for (uint16_t i = 0; i < n; ++i) {
        if (p[i] == 9) {
            do teletype(' ');
            while (memory.cursor_column % 8 != 0);
        } else {
            teletype(p[i]);
        }
    }
}

}  // namespace

}  // namespace posix_host

namespace plat {

using namespace posix_host;

bool console_io(uint16_t handle, bool write, void* buffer, uint16_t count, uint16_t* done,
                uint16_t* error) {
    if (handle > 4) return false;
    *done = 0;
    *error = plat::ERR_NONE;
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    if (handle >= 3) {  // AUX and PRN: nothing attached
        if (write) *done = count;
        return true;
    }
    if (write) {
        if (console_output(handle)) {
            console_write(bytes, count);
            *done = count;
        } else if (handle == 1) {
            enter_busy();
            // Byte by byte only while a copy of an echoed line may be due.
            uint16_t i = 0;
            while (i < count && console.echoed_ended) put_stream(bytes[i++]);
            encode_stream(bytes + i, count - i);
            leave_busy();
            *done = count;
        } else {
            flush_all();
            ssize_t n;
            do n = ::write(handle, bytes, count);
            while (n < 0 && errno == EINTR);
            if (n < 0) {
                *error = errno == ENOSPC ? uint16_t{plat::ERR_NONE} : host_error(errno);
            } else {
                *done = static_cast<uint16_t>(n);
            }
        }
        return true;
    }
    if (console_output(handle) || (handle == 0 && console_input() && terminal.screen)) {
        if (console.line_pos >= console.line_length) read_console_line();
        while (*done < count && console.line_pos < console.line_length)
            bytes[(*done)++] = console.line[console.line_pos++];
        return true;
    }
    read_redirected(handle, bytes, count, done, error);
    return true;
}

uint16_t device_info(uint16_t handle, uint16_t* info) {
    switch (handle) {
    case 0:
        if (console_input()) {
            *info = CONSOLE_INFO;
            return ERR_NONE;
        }
        return host_device_info(0, info);
    case 1:
    case 2:
        if (console_output(handle)) {
            *info = CONSOLE_INFO;
            return ERR_NONE;
        }
        return host_device_info(handle, info);
    case 3:
        *info = 0x80C0;  // AUX
        return ERR_NONE;
    case 4:
        *info = 0xA0C0;  // PRN
        return ERR_NONE;
    }
    if (posix_host::is_open_file(handle)) {
        *info = FILE_INFO;
        return ERR_NONE;
    }
    return ERR_INVALID_HANDLE;
}

uint8_t get_break_check() { return static_cast<uint8_t>(console.break_check); }
void set_break_check(uint8_t on) { console.break_check = on ? 1 : 0; }

void direct_out(uint8_t byte) {
    if (console_output(1)) {
        teletype(byte);
    } else {
        enter_busy();
        put_stream(byte);
        leave_busy();
    }
}

}  // namespace plat
