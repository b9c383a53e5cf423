// DOS names in the 11-byte form of its directory entries ("ZOVEZ   TXT"),
// and the searches of find_first and find_next over them, for the
// platforms whose directories are not DOS's own (Linux, the simulated PC).
// Hosted C++ only.
#pragma once
#include <stdint.h>

#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace dosname {

// Name (8) and extension (3), blank-padded, in capitals.
struct Entry {
    char form[11];
    bool operator<(const Entry& other) const { return std::memcmp(form, other.form, 11) < 0; }
    bool operator==(const Entry& other) const { return std::memcmp(form, other.form, 11) == 0; }
};

inline char capital(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; }

// Whether two names are the same to DOS, which knows no case in them.
inline bool same_name(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (capital(*a) != capital(*b)) return false;
    return *a == *b;
}

// A character a DOS name may hold.
inline bool name_character(char c) {
    auto u = static_cast<unsigned char>(c);
    return u > 0x20 && !std::strchr("\"*+,./:;<=>?[\\]|", c) && u != 0x7F;
}

// The entry form of a host's or the disk's name: "." and ".." as DOS keeps
// them, else 1 to 8 characters, then optionally a dot and 1 to 3. False
// for any other name, which no DOS program can name.
inline bool entry_of(const std::string& name, Entry* out) {
    std::memset(out->form, ' ', 11);
    if (name == "." || name == "..") {
        std::memcpy(out->form, name.data(), name.size());
        return true;
    }
    size_t dot = name.find('.');
    std::string base = name.substr(0, dot);
    std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
    if (dot != std::string::npos && extension.empty()) return false;
    for (char c : base + extension)
        if (!name_character(c)) return false;
    for (size_t i = 0; i < base.size(); ++i) out->form[i] = capital(base[i]);
    for (size_t i = 0; i < extension.size() && i < 3; ++i) out->form[8 + i] = capital(extension[i]);
    return true;
}

// The pattern form of the last part of a search's name, as DOS reads it: a
// part longer than its field is cut, '*' fills the rest of its field with
// '?'.
inline Entry pattern_of(const std::string& pattern) {
    Entry e;
    if (pattern == "." || pattern == "..") {
        entry_of(pattern, &e);
        return e;
    }
    std::memset(e.form, ' ', 11);
    size_t i = 0;
    auto field = [&](size_t start, size_t width) {
        for (size_t at = 0; i < pattern.size() && pattern[i] != '.'; ++i) {
            if (pattern[i] == '*') {
                while (at < width) e.form[start + at++] = '?';
            } else if (at < width) {
                e.form[start + at++] = capital(pattern[i]);
            }
        }
    };
    field(0, 8);
    if (i < pattern.size()) ++i;  // the dot
    field(8, 3);
    return e;
}

inline bool matches(const Entry& pattern, const Entry& entry) {
    for (int i = 0; i < 11; ++i)
        if (pattern.form[i] != '?' && pattern.form[i] != entry.form[i]) return false;
    return true;
}

// Whether a search for `search` attributes finds an entry with `attributes`:
// hidden, system and directory entries only when asked for. No disk here
// has a volume label: a search for the label alone finds nothing.
inline bool found(uint8_t search, uint8_t attributes) {
    if (search == plat::ATTR_VOLUME) return false;
    uint8_t special = plat::ATTR_HIDDEN | plat::ATTR_SYSTEM | plat::ATTR_DIRECTORY;
    return (attributes & special & ~search) == 0;
}

// "NAME.EXT" of an entry form.
inline std::string name_of(const Entry& e) {
    std::string base(e.form, 8), extension(e.form + 8, 3);
    base.erase(base.find_last_not_of(' ') + 1);
    extension.erase(extension.find_last_not_of(' ') + 1);
    return extension.empty() ? base : base + "." + extension;
}

// What a search keeps in FindResult::search: the pattern, the attributes
// asked for, the platform's number of the directory searched, and whether
// the search goes on. find_next continues after the entry that `name`
// holds.
struct Search {
    Entry pattern;
    uint8_t attributes;
    uint16_t directory;
    bool going;
};

inline void keep(const Search& s, plat::FindResult* r) {
    std::memset(r->search, 0, sizeof r->search);
    std::memcpy(r->search, s.pattern.form, 11);
    r->search[11] = s.attributes;
    r->search[12] = static_cast<uint8_t>(s.directory);
    r->search[13] = static_cast<uint8_t>(s.directory >> 8);
    r->search[14] = s.going ? 1 : 0;
}

inline Search kept(const plat::FindResult& r) {
    Search s;
    std::memcpy(s.pattern.form, r.search, 11);
    s.attributes = r.search[11];
    s.directory = static_cast<uint16_t>(r.search[12] | r.search[13] << 8);
    s.going = r.search[14] == 1;
    return s;
}

// An entry of the directory searched, as the search reports it.
struct Candidate {
    Entry entry;
    uint8_t attributes;
    uint32_t size;
    uint16_t time, date;
};

// The step of a search: the first entry in the order of the names, after
// `after` when given, that it finds. Answers 0 with the result filled, or
// ERR_NO_MORE_FILES, after which find_next finds nothing more.
inline uint16_t step(std::vector<Candidate> entries, Search s, const Entry* after,
                     plat::FindResult* r) {
    std::sort(entries.begin(), entries.end(),
              [](const Candidate& a, const Candidate& b) { return a.entry < b.entry; });
    for (const Candidate& c : entries) {
        if (after && !(*after < c.entry)) continue;
        if (!matches(s.pattern, c.entry) || !found(s.attributes, c.attributes)) continue;
        s.going = true;
        keep(s, r);
        r->attributes = c.attributes;
        r->time = c.time;
        r->date = c.date;
        r->size = c.size;
        std::string name = name_of(c.entry);
        std::memcpy(r->name, name.c_str(), name.size() + 1);
        return 0;
    }
    s.going = false;
    keep(s, r);
    return plat::ERR_NO_MORE_FILES;
}

// Where find_next goes on: false when the search has ended (or the result
// holds none).
inline bool resume(const plat::FindResult& r, Search* s, Entry* after) {
    *s = kept(r);
    char name[13];
    std::memcpy(name, r.name, sizeof name);
    name[12] = 0;
    return s->going && entry_of(name, after);
}

}  // namespace dosname
