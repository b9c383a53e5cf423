// The start line in AUTOEXEC.BAT: finding, adding and removing it.
#include "install/autoexec.h"

namespace install {

namespace {

constexpr uint8_t CR = 0x0D;
constexpr uint8_t LF = 0x0A;
constexpr uint8_t CTRL_Z = 0x1A;  // the end of a batch file's text

bool is_blank(uint8_t b) { return b == ' ' || b == '\t'; }
bool ends_line(uint8_t b) { return b == CR || b == LF || b == CTRL_Z; }
bool is_letter(uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }
uint8_t upper(uint8_t b) { return b >= 'a' && b <= 'z' ? static_cast<uint8_t>(b - 0x20) : b; }

// What ends a command's name besides a blank: a switch, a redirection, a pipe
// and the separators COMMAND.COM takes for blanks.
bool ends_word(uint8_t b) {
    if (is_blank(b) || ends_line(b)) return true;
    switch (b) {
    case '/':
    case '<':
    case '>':
    case '|':
    case ',':
    case ';':
    case '=':
        return true;
    default:
        return false;
    }
}

// Whether the `length` bytes at `p` are `word` (in capitals), in any case.
template <size_t N>
bool is_word(const uint8_t* p, uint16_t length, const char (&word)[N]) {
    if (length != N - 1) return false;
    for (uint16_t i = 0; i < length; ++i) {
        if (upper(p[i]) != static_cast<uint8_t>(word[i])) return false;
    }
    return true;
}

// A line of the text: its bytes are [start, end), its line end [end, next).
struct Line {
    uint16_t start = 0;
    uint16_t end = 0;
    uint16_t next = 0;

    rt::Text text(const uint8_t* bytes) const {
        return rt::text_of(bytes + start, static_cast<uint16_t>(end - start));
    }
    bool has_line_end() const { return next != end; }
};

// The lines of a file's text, one after the other. The text ends at the first
// Ctrl-Z; a final line end starts no empty line after it.
class Lines {
public:
    explicit Lines(rt::Text file) : bytes_(file.bytes), length_(file.length) {
        while (text_end_ < length_ && bytes_[text_end_] != CTRL_Z) ++text_end_;
    }

    bool next(Line& line) {
        if (at_ >= text_end_) return false;
        line.start = at_;
        while (at_ < text_end_ && bytes_[at_] != CR && bytes_[at_] != LF) ++at_;
        line.end = at_;
        if (at_ < text_end_) {
            bool cr = bytes_[at_++] == CR;
            if (cr && at_ < text_end_ && bytes_[at_] == LF) ++at_;  // CR LF
        }
        line.next = at_;
        return true;
    }

private:
    const uint8_t* bytes_;
    uint16_t length_;
    uint16_t text_end_ = 0;
    uint16_t at_ = 0;
};

// The bytes given out, after their room was checked.
class Writer {
public:
    explicit Writer(uint8_t* out) : out_(out) {}

    void put(const uint8_t* bytes, uint16_t count) {
        for (uint16_t i = 0; i < count; ++i) out_[length_++] = bytes[i];
    }
    void put_line_end() {
        out_[length_++] = CR;
        out_[length_++] = LF;
    }
    uint16_t length() const { return length_; }

private:
    uint8_t* out_;
    uint16_t length_ = 0;
};

// Whether the line is ECHO OFF, with or without '@', blanks around and between.
bool is_echo_off(rt::Text line) {
    const uint8_t* b = line.bytes;
    uint16_t n = line.length, i = 0;
    while (i < n && is_blank(b[i])) ++i;
    if (i < n && b[i] == '@') ++i;
    while (i < n && is_blank(b[i])) ++i;
    uint16_t echo = i;
    while (i < n && !is_blank(b[i])) ++i;
    if (!is_word(b + echo, static_cast<uint16_t>(i - echo), "ECHO")) return false;
    while (i < n && is_blank(b[i])) ++i;
    uint16_t off = i;
    while (i < n && !is_blank(b[i])) ++i;
    if (!is_word(b + off, static_cast<uint16_t>(i - off), "OFF")) return false;
    while (i < n && is_blank(b[i])) ++i;
    return i == n;
}

Result too_small(Place place, uint16_t removed) {
    return Result{Outcome::TooSmall, 0, place, removed};
}

}  // namespace

bool runs_quorvel(rt::Text line) {
    const uint8_t* b = line.bytes;
    uint16_t n = 0;
    while (n < line.length && !ends_line(b[n])) ++n;
    uint16_t i = 0;
    while (i < n && is_blank(b[i])) ++i;
    if (i < n && b[i] == '@') ++i;
    while (i < n && is_blank(b[i])) ++i;
    uint16_t word = i;
    while (i < n && !ends_word(b[i])) ++i;
    // The name is what follows the drive and the last backslash (a label
    // ":QUORVEL" keeps its colon).
    uint16_t name = word;
    if (i - word >= 2 && is_letter(b[word]) && b[word + 1] == ':')
        name = static_cast<uint16_t>(word + 2);
    for (uint16_t j = name; j < i; ++j) {
        if (b[j] == '\\') name = static_cast<uint16_t>(j + 1);
    }
    uint16_t length = static_cast<uint16_t>(i - name);
    return is_word(b + name, length, "QUORVEL") || is_word(b + name, length, "QUORVEL.EXE");
}

Result add_start_line(rt::Text old, uint8_t* out, uint16_t capacity) {
    if (!old.bytes) old.length = 0;  // no file
    Lines lines(old);
    Line line, first, last;
    bool has_first = false;
    while (lines.next(line)) {
        if (runs_quorvel(line.text(old.bytes))) return Result{Outcome::Unchanged, old.length};
        if (!has_first) first = line;
        has_first = true;
        last = line;
    }

    Place place = Place::First;
    uint16_t at = 0;  // where the line goes in
    if (has_first && is_echo_off(first.text(old.bytes))) {
        place = Place::AfterEchoOff;
        at = first.next;
    }
    // A last line without a line end gets CR LF, so that nothing put after
    // it later (by hand, or by a COPY that adds lines) is glued to it; when
    // it is the ECHO OFF line the start line goes after that line end.
    bool line_end_last = has_first && !last.has_line_end();
    uint16_t last_end = has_first ? last.next : 0;

    const rt::Text command = rt::T(START_COMMAND);
    uint32_t size = uint32_t{old.length} + command.length + 2u + (line_end_last ? 2u : 0u);
    if (size > capacity) return too_small(place, 0);

    Writer w(out);
    w.put(old.bytes, at);
    if (line_end_last && at == last_end) w.put_line_end();  // the ECHO OFF line is the last
    w.put(command.bytes, command.length);
    w.put_line_end();
    if (at < last_end) {
        w.put(old.bytes + at, static_cast<uint16_t>(last_end - at));
        if (line_end_last) w.put_line_end();
    }
    w.put(old.bytes + last_end, static_cast<uint16_t>(old.length - last_end));
    return Result{Outcome::Changed, w.length(), place};
}

Result remove_start_lines(rt::Text old, uint8_t* out, uint16_t capacity) {
    if (!old.bytes) old.length = 0;  // no file
    uint16_t removed = 0, removed_bytes = 0;
    {
        Lines lines(old);
        Line line;
        while (lines.next(line)) {
            if (!runs_quorvel(line.text(old.bytes))) continue;
            ++removed;
            removed_bytes = static_cast<uint16_t>(removed_bytes + (line.next - line.start));
        }
    }
    if (!removed) return Result{Outcome::Unchanged, old.length};
    if (old.length - removed_bytes > capacity) return too_small(Place::None, removed);

    Writer w(out);
    Lines lines(old);
    Line line;
    uint16_t kept = 0;  // the bytes from here on are kept, up to the next line removed
    while (lines.next(line)) {
        if (!runs_quorvel(line.text(old.bytes))) continue;
        w.put(old.bytes + kept, static_cast<uint16_t>(line.start - kept));
        kept = line.next;
    }
    w.put(old.bytes + kept, static_cast<uint16_t>(old.length - kept));
    return Result{Outcome::Changed, w.length(), Place::None, removed};
}

}  // namespace install
