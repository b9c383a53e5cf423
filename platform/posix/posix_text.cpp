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
    return n == 4 && set[0] == 'u' && set[1] == 't' && set[2] == 'f' && set[3] == '8';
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
    const char* dot = name;
    while (*dot && *dot != '.') ++dot;
    return *dot && names_utf8(dot + 1);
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

size_t StreamEncoder::encode(const uint8_t* bytes, size_t count, char* out) {
    if (!utf8_) {
        memcpy(out, bytes, count);
        return count;
    }
    char* o = out;
    for (size_t i = 0; i < count; ++i) {
        uint8_t byte = bytes[i];
        if (byte >= 0x20 && byte < 0x7F) {  // most of the text: ASCII as it is
            *o++ = static_cast<char>(byte);
            after_cr_ = false;
        } else {
            o += encode(byte, o);
        }
    }
    return static_cast<size_t>(o - out);
}

namespace {

// The code page 437 byte whose glyph is the character `code` (from 0x80
// up, as UTF-8 of two bytes or more gives it); false when none is.
bool cp437_of(uint32_t code, uint8_t* byte) {
    for (int i = 0; i < 0x100; ++i) {
        if (CP437_GLYPHS[i] == code) {
            *byte = static_cast<uint8_t>(i);
            return true;
        }
    }
    return false;
}

}  // namespace

void InputDecoder::put(uint8_t byte) {
    if (ready_length_ < sizeof ready_) ready_[ready_length_++] = byte;
    past_start_ = true;
}

void InputDecoder::put_begun() {
    for (uint8_t i = 0; i < begun_length_; ++i) put(begun_[i]);
    begun_length_ = missing_ = 0;
}

// The glyphs of the control codes are no characters here, as at the
// keyboard: a pasted heart must not break the program off.
void InputDecoder::character(uint32_t code) {
    begun_length_ = 0;
    bool first = !past_start_;
    past_start_ = true;
    if (first && code == 0xFEFF) return;  // the byte-order mark
    uint8_t byte = 0;
    if (cp437_of(code, &byte) && byte >= 0x20) put(byte);
}

void InputDecoder::feed(uint8_t byte) {
    if (missing_ > 0) {
        if (byte >= lowest_ && byte <= highest_) {
            begun_[begun_length_++] = byte;
            code_ = code_ << 6 | (byte & 0x3Fu);
            lowest_ = 0x80;
            highest_ = 0xBF;
            if (--missing_ == 0) character(code_);
            return;
        }
        put_begun();  // cut short: its bytes as they are, then this one as itself
    }
    // The lead byte: how many bytes follow, and the bounds of the first of
    // them that leave out overlong forms, surrogates and codes past 10FFFFh.
    uint8_t follow = 0, lowest = 0x80, highest = 0xBF;
    if (byte >= 0xC2 && byte <= 0xDF) {
        follow = 1;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        follow = 2;
        if (byte == 0xE0) lowest = 0xA0;
        if (byte == 0xED) highest = 0x9F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        follow = 3;
        if (byte == 0xF0) lowest = 0x90;
        if (byte == 0xF4) highest = 0x8F;
    }
    if (follow == 0) {
        put(byte);  // ASCII, or a byte that starts no character
        return;
    }
    begun_[0] = byte;
    begun_length_ = 1;
    missing_ = follow;
    lowest_ = lowest;
    highest_ = highest;
    code_ = byte & (0x7Fu >> (follow + 1));
}

void InputDecoder::end() { put_begun(); }

bool InputDecoder::take(uint8_t* byte) {
    if (ready_length_ == 0) return false;
    *byte = ready_[0];
    --ready_length_;
    for (uint8_t i = 0; i < ready_length_; ++i) ready_[i] = ready_[i + 1];
    return true;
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
