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
    // The same for `count` bytes in a row, into `out` of room for three
    // times as many; answers how many bytes it holds.
    size_t encode(const uint8_t* bytes, size_t count, char* out);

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

// A redirected standard input under a UTF-8 locale, as the code page 437
// bytes the program reads: a character is the byte whose glyph it is, as
// when it is typed at the terminal; a character without a glyph there, or
// one whose glyph is that of a control code (the heart would be 03h, the
// break key), gives nothing. A byte-order mark at the very start of the
// input is skipped. Bytes that are no UTF-8 (a lone continuation byte, a
// sequence cut short by another byte or by the end of the input, overlong
// forms, surrogates) are code page 437 bytes as they are. Every field
// starts at zero: the decoder needs no construction.
class InputDecoder {
public:
    // How many bytes a character begun still needs; 0 when none is begun.
    size_t missing() const { return missing_; }
    // The next byte of the input.
    void feed(uint8_t byte);
    // The input has ended: a character begun goes as its bytes.
    void end();
    // The oldest code page 437 byte decoded and not taken; false when none.
    bool take(uint8_t* byte);

private:
    void put(uint8_t byte);
    void put_begun();
    void character(uint32_t code);

    uint8_t begun_[4] = {};  // the bytes of the character begun
    uint8_t begun_length_ = 0;
    uint8_t missing_ = 0;
    uint8_t lowest_ = 0, highest_ = 0;  // what the next byte of the character may be
    uint32_t code_ = 0;
    uint8_t ready_[8] = {};  // decoded, oldest first
    uint8_t ready_length_ = 0;
    bool past_start_ = false;  // a character or a byte has come: no mark is skipped now
};

// A message of the Linux build itself (its help, a refused option, why the
// clock was not set): code page 437 text with LF line ends, written to `fd`
// as UTF-8 when the locale is UTF-8 or `fd` is a terminal (which shows the
// program's screen in UTF-8 too), and as it is otherwise.
void write_message(int fd, const char* cp437);

}  // namespace posix_host
