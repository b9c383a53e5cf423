// The Linux key decoder on arbitrary bytes and time-outs. Whatever came
// before, it must find its feet again: after a time-out a known key decodes
// right, and a key that begins with ESC decodes right even without one (at
// most an Esc for the ESC left hanging goes before it). Plain bytes read in
// the ground state give their own character.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/posix/posix_keys.h"

namespace {

struct Known {
    const char* bytes;
    uint16_t key;
    bool time_out;  // the key is whole only when nothing follows (a lone Esc)
};

const Known KNOWN[] = {
    {"\x1b[A", 0x48E0, false},    {"\x1b[D", 0x4BE0, false},   {"\x1bOH", 0x47E0, false},
    {"\x1b[1;5D", 0x73E0, false}, {"\x1b[3~", 0x53E0, false},  {"\x1b[2~", 0x52E0, false},
    {"\x1b[4~", 0x4FE0, false},   {"\x1b[15~", 0x3F00, false}, {"\x1b[24~", 0x8600, false},
    {"\x1b[[A", 0x3B00, false},   {"\x1bOd", 0x73E0, false},   {"\x1b[1;3A", 0x9800, false},
    {"\x1bx", 0x2D00, false},     {"\x1b", 0x011B, true},      {"a", 0x1E61, false},
    {"\r", 0x1C0D, false},        {"\x7f", 0x0E08, false},     {"\xc3\xa9", 0x0082, false},
    {"\x03", 0x2E03, false},      {"1", 0x0231, false},
};
constexpr size_t KNOWN_COUNT = sizeof KNOWN / sizeof KNOWN[0];

[[noreturn]] void fail(const char* what, unsigned got, unsigned want) {
    std::fprintf(stderr, "%s: got %04X, want %04X\n", what, got, want);
    std::abort();
}

std::vector<uint16_t> drain(posix_host::KeyDecoder& d) {
    std::vector<uint16_t> keys;
    while (d.has_key()) {
        uint16_t peeked = d.peek_key();
        uint16_t key = d.take_key();
        if (key != peeked) fail("take_key after peek_key", key, peeked);
        keys.push_back(key);
        if (keys.size() > 16) fail("more keys queued than the queue holds", keys.size(), 16);
    }
    if (d.take_key() != 0 || d.peek_key() != 0) fail("a key from an empty queue", d.take_key(), 0);
    return keys;
}

void feed(posix_host::KeyDecoder& d, const Known& k) {
    for (const char* p = k.bytes; *p; ++p) d.feed(static_cast<uint8_t>(*p));
    if (k.time_out) d.time_out();
}

// The ASCII bytes whose key is their own character in the ground state.
bool plain_byte(uint8_t b) { return b != 0x1B && b != 0 && b < 0x7F; }

}  // namespace

// The first byte picks the known key of the end. Then each byte is fed,
// except 0xFE, which makes the next byte a step of its own: even a time-out,
// odd the queue taken empty, and 0xFE itself fed as a byte.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const Known& known = KNOWN[data[0] % KNOWN_COUNT];
    posix_host::KeyDecoder d;
    for (size_t i = 1; i < size; ++i) {
        uint8_t b = data[i];
        if (b == 0xFE && i + 1 < size) {
            uint8_t step = data[++i];
            if (step == 0xFE) {
                d.feed(b);
            } else if (step % 2 == 0) {
                d.time_out();
                if (d.in_sequence()) fail("still in a sequence after a time-out", 1, 0);
            } else {
                drain(d);
            }
            continue;
        }
        bool ground = !d.in_sequence();
        bool room = !d.has_key();
        d.feed(b);
        if (ground && room && plain_byte(b)) {
            if (!d.has_key() || (d.peek_key() & 0xFF) != b)
                fail("a plain byte in the ground state", d.peek_key(), b);
            if (d.in_sequence()) fail("a plain byte left a sequence open", 1, 0);
            drain(d);
        }
    }

    // Without a time-out: a key that begins with ESC.
    if (known.bytes[0] == '\x1b' && !known.time_out) {
        bool held = d.in_sequence();
        drain(d);
        feed(d, known);
        std::vector<uint16_t> keys = drain(d);
        bool right = (keys.size() == 1 && keys[0] == known.key) ||
                     (held && keys.size() == 2 && keys[0] == 0x011B && keys[1] == known.key);
        if (!right)
            fail("an ESC key after the bytes, no time-out", keys.empty() ? 0 : keys.back(),
                 known.key);
    }
    // After a time-out: every known key, exactly.
    d.time_out();
    drain(d);
    feed(d, known);
    std::vector<uint16_t> keys = drain(d);
    if (keys.size() != 1 || keys[0] != known.key)
        fail("a known key after a time-out", keys.empty() ? 0 : keys[0], known.key);
    if (d.in_sequence()) fail("a known key left a sequence open", 1, 0);
    // clear() forgets everything held.
    d.feed(0x1B);
    d.feed('[');
    d.clear();
    if (d.in_sequence() || d.has_key()) fail("clear() kept something", 1, 0);
    return 0;
}
