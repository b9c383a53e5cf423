// The full-name rules: which file a name given to open_binary means.
#include "runtime/fullname.h"

#include "platform/platform.h"
#include "runtime/for_operations.h"
#include "runtime/messages.h"

namespace rt::detail {

namespace {

bool is_separator(uint8_t b) { return b == '\\' || b == '/'; }

uint8_t upper(uint8_t b) { return b >= 'a' && b <= 'z' ? static_cast<uint8_t>(b - 0x20) : b; }

// Control bytes and the eleven characters that no name may hold.
bool refused(uint8_t b) {
    if (b < 0x20) return true;
    switch (b) {
    case '"':
    case '+':
    case ',':
    case ':':
    case ';':
    case '<':
    case '=':
    case '>':
    case '[':
    case ']':
    case '|':
        return true;
    default:
        return false;
    }
}

// The full name as it grows. The root's separator stands at index 2, right
// behind "X:"; every component starts behind a separator.
class Builder {
public:
    explicit Builder(char* out) : out_(out) {}

    bool put(uint8_t b) {
        if (length_ >= FULL_NAME_SIZE - 1) return false;
        out_[length_++] = static_cast<char>(b);
        return true;
    }
    uint16_t length() const { return length_; }
    void cut(uint16_t length) { length_ = length; }
    uint8_t at(uint16_t i) const { return static_cast<uint8_t>(out_[i]); }
    void finish() { out_[length_] = 0; }

    // Where the component that ends before `end` (just behind its separator)
    // starts: behind the separator before it.
    uint16_t component_before(uint16_t end) const {
        uint16_t i = static_cast<uint16_t>(end - 1);  // the separator in front of the component
        while (i > ROOT_END && !is_separator(at(static_cast<uint16_t>(i - 1)))) --i;
        return i;
    }

    static constexpr uint16_t ROOT_END = 3;  // "X:\" holds the root

private:
    char* out_;
    uint16_t length_ = 0;
};

// One component while its characters come in.
struct Component {
    uint16_t start = 0;      // index of its first character in the full name
    uint8_t name_chars = 0;  // characters before the dot
    uint8_t extension_chars = 0;
    bool has_dot = false;      // the dot, given or inserted
    uint8_t leading_dots = 0;  // "." or ".." so far
    bool wildcard = false;

    void begin(uint16_t at) {
        *this = Component{};
        start = at;
    }
};

// Adds one character (upper-cased, already checked) to the component.
bool add_character(Builder& out, Component& c, uint8_t b) {
    bool empty = out.length() == c.start;
    if (b == '.') {
        if (empty || c.leading_dots) {
            if (++c.leading_dots > 2) return false;
            return out.put(b);
        }
        if (c.has_dot) return false;
        c.has_dot = true;
        return out.put(b);
    }
    if (c.leading_dots) return false;  // ".x" and "..x" are no names
    if (b == '*' || b == '?') c.wildcard = true;
    if (!c.has_dot) {
        if (c.name_chars < 8) {
            ++c.name_chars;
            return out.put(b);
        }
        // The ninth character starts the extension.
        c.has_dot = true;
        if (!out.put('.')) return false;
    }
    if (c.extension_chars >= 3) return true;  // dropped
    ++c.extension_chars;
    return out.put(b);
}

// Ends a component, at a separator or at the end of the name: "." goes, ".."
// takes the component before it along. Answers false for ".." above the root.
// `separator` is what follows (0 at the end).
bool end_component(Builder& out, Component& c, uint8_t separator) {
    uint16_t length = static_cast<uint16_t>(out.length() - c.start);
    bool dots = c.leading_dots != 0 && length == c.leading_dots;
    if (!dots) {
        if (separator && !out.put(separator)) return false;
        c.begin(out.length());
        return true;
    }
    uint16_t keep = c.start;
    if (c.leading_dots == 2) {
        if (c.start <= Builder::ROOT_END) return false;
        keep = out.component_before(c.start);
    }
    // At the end of the name the separator in front goes too, unless it is
    // the root's.
    if (!separator && keep > Builder::ROOT_END) --keep;
    out.cut(keep);
    c.begin(keep);
    return true;
}

}  // namespace

Message full_name(Text name, char (&result)[FULL_NAME_SIZE]) {
    if (name.length == 0) return RTE_BAD_FILE_NAME_OR_NUMBER;

    uint16_t at = 0;
    uint8_t letter;
    if (name.length >= 2 && name.bytes[1] == ':') {
        letter = upper(name.bytes[0]);
        at = 2;
    } else {
        letter = static_cast<uint8_t>('A' + plat::current_drive());
    }
    if (letter < 'A' || letter > 'Z') return RTE_DEVICE_UNAVAILABLE;
    uint8_t drive = static_cast<uint8_t>(letter - 'A' + 1);
    if (uint16_t e = plat::free_space(drive)) return file_error(e, FileOp::FreeSpace);

    Builder out(result);
    out.put(letter);
    out.put(':');
    if (at < name.length && is_separator(name.bytes[at])) {
        out.put(name.bytes[at++]);
    } else {
        char directory[DIRECTORY_SIZE];
        directory[0] = 0;
        if (uint16_t e = plat::current_directory(drive, directory))
            return file_error(e, FileOp::Directory);
        directory[DIRECTORY_SIZE - 1] = 0;
        out.put('\\');
        if (directory[0]) {
            for (const char* p = directory; *p; ++p)
                if (!out.put(static_cast<uint8_t>(*p))) return RTE_BAD_FILE_NAME;
            if (!out.put('\\')) return RTE_BAD_FILE_NAME;
        }
    }

    Component c;
    c.begin(out.length());
    for (; at < name.length; ++at) {
        uint8_t b = name.bytes[at];
        if (is_separator(b)) {
            if (!end_component(out, c, b)) return RTE_BAD_FILE_NAME;
            continue;
        }
        if (refused(b) || !add_character(out, c, upper(b))) return RTE_BAD_FILE_NAME;
    }
    // A wildcard may stand in a directory, not in the file's own name.
    if (c.wildcard) return RTE_BAD_FILE_NAME;
    if (!end_component(out, c, 0)) return RTE_BAD_FILE_NAME;
    out.finish();
    return RTE_NONE;
}

}  // namespace rt::detail
