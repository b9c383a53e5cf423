// Text for Linux tools: the program's code page 437 bytes as a UTF-8 locale
// wants them.
//
// Under a UTF-8 locale, what goes to a redirected standard output (a file,
// a pipe) is UTF-8 with LF line ends: each byte from 0x80 up becomes the
// character of its glyph, bytes below 0x80 stay as they are, and every line
// end becomes one LF: CR LF, a lone LF and a lone CR alike (so CR CR LF
// gives two). In any other locale (C, POSIX, ISO-8859-1, unset...) the bytes
// go exactly as the DOS program writes them: code page 437 with CR LF.
//
// The locale is asked the usual way: the first of LC_ALL, LC_CTYPE and LANG
// that is set and not empty names it, and it is UTF-8 when its code set
// (after the '.', before any '@') is "UTF-8" or "utf8" in any case.
#pragma once
#include <stddef.h>
#include <stdint.h>

namespace posix_host {

// Whether the locale these three values name asks for UTF-8 (nullptr: unset).
bool utf8_locale(const char* lc_all, const char* lc_ctype, const char* lang);
// The same for this process's environment, found once.
bool utf8_locale();

// The bytes that stand for one code page 437 byte of the redirected
// standard output: none, one or up to three (UTF-8). Keeps what it needs
// to tell a CR LF pair: one encoder per stream, fed every byte in order.
class StreamEncoder {
public:
    explicit StreamEncoder(bool utf8) : utf8_(utf8) {}
    size_t encode(uint8_t byte, char out[3]);

private:
    bool utf8_;
    bool after_cr_ = false;  // a CR has just gone out as LF
};

// A character of the Basic Multilingual Plane as UTF-8: one to three bytes.
inline size_t utf8_of_code(uint16_t c, char out[3]) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | c >> 6);
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    out[0] = static_cast<char>(0xE0 | c >> 12);
    out[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
}

// One code page 437 byte as the UTF-8 of its glyph (bytes below 0x80 stay).
size_t utf8_of(uint8_t byte, char out[3]);

// A message of the Linux build itself (its help, a refused option, why the
// clock was not set): code page 437 text with LF line ends, written to `fd`
// as UTF-8 when the locale is UTF-8 or `fd` is a terminal (which shows the
// program's screen in UTF-8 too), and as it is otherwise.
void write_message(int fd, const char* cp437);

}  // namespace posix_host
