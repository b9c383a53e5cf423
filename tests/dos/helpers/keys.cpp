// KEYS text: puts the characters of its command tail into the BIOS keyboard
// buffer (INT 16h AH=05h), where the next program finds them. "~" stands for
// Enter; "{HHHH}" (four hexadecimal digits) for the key whose scan code is
// HH.. and whose character is ..HH, as the BIOS hands it over: {4B00} is
// Left, {5300} Del, {0E08} Backspace, {4BE0} the separate cursor-block Left.
// Exit code 1 when the buffer is full, 2 for a malformed {...}.
#include "tests/dos/helpers/helper.h"

using namespace helper;

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

extern "C" void dos_start() {
    for (const char* p = tail(); *p; ++p) {
        uint32_t key = *p == '~' ? 0x1C0D : static_cast<uint8_t>(*p);
        if (*p == '{') {
            key = 0;
            for (int i = 1; i <= 4; ++i) {
                int d = hex_digit(p[i]);
                if (d < 0) exit(2);
                key = key << 4 | static_cast<uint32_t>(d);
            }
            if (p[5] != '}') exit(2);
            p += 5;
        }
        uint32_t ax = 0x0500;
        asm volatile("int $0x16" : "+a"(ax) : "c"(key) : "memory", "cc");
        if (ax & 0xFF) exit(1);
    }
    exit(0);
}
