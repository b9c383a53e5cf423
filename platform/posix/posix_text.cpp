// Code page 437 text as a UTF-8 locale wants it.
#include "platform/posix/posix_text.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "platform/posix/posix_cp437.h"

namespace posix_host {

namespace {

bool set(const char* value) { return value && *value; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// "UTF-8" or "utf8", in any case, from `p` up to the end or an '@'.
bool names_utf8(const char* p) {
    char set[8];
    size_t n = 0;
    for (; *p && *p != '@'; ++p) {
        if (*p == '-') continue;
        if (n == sizeof set - 1) return false;
        set[n++] = lower(*p);
    }
    set[n] = '\0';
    return strcmp(set, "utf8") == 0;
}

void write_all(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        p += w;
        n -= static_cast<size_t>(w);
    }
}

}  // namespace

bool utf8_locale(const char* lc_all, const char* lc_ctype, const char* lang) {
    const char* name = set(lc_all) ? lc_all : set(lc_ctype) ? lc_ctype : set(lang) ? lang : nullptr;
    if (!name) return false;
    const char* dot = strchr(name, '.');
    return dot && names_utf8(dot + 1);
}

bool utf8_locale() {
    static const bool utf8 = utf8_locale(getenv("LC_ALL"), getenv("LC_CTYPE"), getenv("LANG"));
    return utf8;
}

size_t utf8_of(uint8_t byte, char out[3]) {
    if (byte < 0x80) {
        out[0] = static_cast<char>(byte);
        return 1;
    }
    // a byte indexes the table of 256 whole (cppcheck takes 0x80 for a bound)
    // cppcheck-suppress arrayIndexOutOfBoundsCond
    return utf8_of_code(CP437_GLYPHS[byte], out);
}

// A CR goes out as LF at once (nothing is held back, so a flush never waits
// for the next byte); the LF of a CR LF pair is then dropped.
size_t StreamEncoder::encode(uint8_t byte, char out[3]) {
    if (!utf8_) {
        out[0] = static_cast<char>(byte);
        return 1;
    }
    bool after_cr = after_cr_;
    after_cr_ = byte == 13;
    if (byte == 13) {
        out[0] = '\n';
        return 1;
    }
    if (byte == 10 && after_cr) return 0;
    return utf8_of(byte, out);
}

void write_message(int fd, const char* cp437) {
    bool utf8 = utf8_locale() || isatty(fd);
    char buffer[1024];
    size_t n = 0;
    for (const char* p = cp437; *p; ++p) {
        if (n + 3 > sizeof buffer) {
            write_all(fd, buffer, n);
            n = 0;
        }
        if (utf8) {
            n += utf8_of(static_cast<uint8_t>(*p), buffer + n);
        } else {
            buffer[n++] = *p;
        }
    }
    // cppcheck-suppress uninitvar ; the first n bytes of buffer are set above
    write_all(fd, buffer, n);
}

}  // namespace posix_host
