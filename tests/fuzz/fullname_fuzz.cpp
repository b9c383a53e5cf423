// The full-name rules against a model: drive, current directory (up to 255
// characters, as a host with long folder names gives), "." and "..",
// wildcards, the 8.3 form with its inserted dot, refused bytes and names too
// long for a full name. The model takes the name apart into components and
// puts the result together at the end; the code under test builds it in one
// pass.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "runtime/fullname.h"
#include "runtime/for_operations.h"
#include "runtime/messages.h"

namespace {

// Drives C: and D: with their current directories; A: is a floppy drive
// that is not ready; no other drive exists.
struct Machine {
    char current = 'C';
    std::string directory_c, directory_d;
} machine;

}  // namespace

namespace rt::detail {
uint16_t dos_version() { return 0x0500; }
}  // namespace rt::detail

namespace plat {
uint16_t extended_error() { return 0; }
uint8_t current_drive() { return static_cast<uint8_t>(machine.current - 'A'); }
uint16_t free_space(uint8_t drive) {
    char letter = drive == 0 ? machine.current : static_cast<char>('A' + drive - 1);
    if (letter == 'A') return ERR_NOT_READY;
    return letter == 'C' || letter == 'D' ? ERR_NONE : ERR_INVALID_DRIVE;
}
uint16_t current_directory(uint8_t drive, char* buffer) {
    char letter = drive == 0 ? machine.current : static_cast<char>('A' + drive - 1);
    const std::string& d = letter == 'C' ? machine.directory_c : machine.directory_d;
    std::memcpy(buffer, d.c_str(), d.size() + 1);
    return ERR_NONE;
}
}  // namespace plat

namespace {

const std::string BAD_NAME = "#64";

bool is_separator(char c) { return c == '\\' || c == '/'; }
bool refused(unsigned char c) { return c < 0x20 || std::strchr("\"+,:;<=>[]|", c) != nullptr; }
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// A current directory of `length` characters: components of eight (or,
// with `extensions`, 8.3) characters joined by backslashes.
std::string directory(size_t length, bool extensions) {
    std::string d;
    for (int n = 0; d.size() < length; ++n) {
        if (!d.empty()) d += '\\';
        char component[16];
        std::snprintf(component, sizeof component, extensions ? "D%07d.X%02d" : "DIR%05d", n,
                      n % 100);
        d += component;
    }
    d.resize(length);
    while (!d.empty() && d.back() == '\\') d.pop_back();
    return d;
}

struct Component {
    std::string text;  // as it stands in the full name
    char separator;    // what follows it there (0: nothing)
};

// The 8.3 form of a component that is not "." or "..": empty for a refused one.
bool eight_dot_three(const std::string& raw, std::string* out) {
    size_t dot = raw.find('.');
    std::string base = raw.substr(0, dot), extension;
    bool has_dot = dot != std::string::npos;
    if (has_dot) {
        if (raw.find('.', dot + 1) != std::string::npos) return false;  // a second dot
        if (base.size() > 8) return false;  // the inserted dot and the given one
        extension = raw.substr(dot + 1);
    } else if (base.size() > 8) {
        extension = base.substr(8);
        base.resize(8);
        has_dot = true;
    }
    if (extension.size() > 3) extension.resize(3);
    *out = upper(base) + (has_dot ? "." + upper(extension) : "");
    return true;
}

std::string model(const std::string& name) {
    if (name.empty()) return "#52";
    size_t at = 0;
    char letter = machine.current;
    if (name.size() >= 2 && name[1] == ':') {
        letter = upper(name.substr(0, 1))[0];
        at = 2;
    }
    if (letter == 'A') return "#71";
    if (letter != 'C' && letter != 'D') return "#68";

    std::string root = std::string(1, letter) + ":";
    std::vector<Component> parts;
    if (at < name.size() && is_separator(name[at])) {
        root += name[at++];
    } else {
        root += '\\';
        const std::string& d = letter == 'C' ? machine.directory_c : machine.directory_d;
        if (root.size() + d.size() + (d.empty() ? 0 : 1) > 255) return BAD_NAME;
        size_t start = 0;
        while (!d.empty() && start <= d.size()) {
            size_t end = d.find('\\', start);
            if (end == std::string::npos) end = d.size();
            parts.push_back({d.substr(start, end - start), '\\'});
            start = end + 1;
        }
    }
    auto length = [&] {
        size_t n = root.size();
        for (const Component& c : parts) n += c.text.size() + (c.separator ? 1 : 0);
        return n;
    };

    bool ends_in_dots = false;
    std::string rest = name.substr(at);
    size_t start = 0;
    for (;;) {
        size_t end = start;
        while (end < rest.size() && !is_separator(rest[end])) ++end;
        std::string raw = rest.substr(start, end - start);
        char separator = end < rest.size() ? rest[end] : 0;
        bool last = end == rest.size();
        for (unsigned char c : raw)
            if (refused(c)) return BAD_NAME;
        if (!raw.empty() && raw.find_first_not_of('.') == std::string::npos) {
            // "." or ".."; its dots stand in the full name until it ends
            if (raw.size() > 2 || length() + raw.size() > 255) return BAD_NAME;
            if (raw.size() == 2) {
                if (parts.empty()) return BAD_NAME;  // above the root
                parts.pop_back();
            }
            ends_in_dots = last;
        } else {
            if (!raw.empty() && raw[0] == '.') return BAD_NAME;  // ".x", "..x"
            if (last && raw.find_first_of("*?") != std::string::npos) return BAD_NAME;
            std::string text;
            if (!eight_dot_three(raw, &text)) return BAD_NAME;
            parts.push_back({text, separator});
            if (length() > 255) return BAD_NAME;
            ends_in_dots = false;
        }
        if (last) break;
        start = end + 1;
    }
    // A name that ends in "." or ".." ends with the component before them.
    if (ends_in_dots && !parts.empty()) parts.back().separator = 0;
    std::string full = root;
    for (const Component& c : parts) {
        full += c.text;
        if (c.separator) full += c.separator;
    }
    return full;
}

}  // namespace

// Two bytes choose the machine: the current drive, whether the current
// directories' components have extensions, and the lengths of both (0 to
// 255). The rest is the name, at most 600 bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    machine.current = data[0] & 1 ? 'D' : 'C';
    bool extensions = data[0] & 2;
    machine.directory_c = directory(data[1], extensions);
    machine.directory_d = directory(data[2], !extensions);
    std::string name(reinterpret_cast<const char*>(data + 3), size - 3);
    if (name.size() > 600) name.resize(600);

    char out[rt::detail::FULL_NAME_SIZE];
    std::memset(out, 0x55, sizeof out);
    rt::Text text{reinterpret_cast<const uint8_t*>(name.data()),
                  static_cast<uint16_t>(name.size())};
    rt::Message error = rt::detail::full_name(text, out);
    bool refused = error != rt::detail::RTE_NONE;
    if (!refused && std::memchr(out, 0, sizeof out) == nullptr) {
        std::fprintf(stderr, "the full name has no terminating 0\n");
        std::abort();
    }
    std::string got =
        refused ? "#" + std::to_string(rt::detail::number_of(error)) : std::string(out);
    std::string want = model(name);
    if (got != want) {
        std::fprintf(stderr, "name \"%s\" in %c: (C: \\%s, D: \\%s)\n got  %s\n want %s\n",
                     name.c_str(), machine.current, machine.directory_c.c_str(),
                     machine.directory_d.c_str(), got.c_str(), want.c_str());
        std::abort();
    }
    return 0;
}
