// KEYS text: puts the characters of its command tail into the BIOS keyboard
// buffer (INT 16h AH=05h), where the next program finds them. "~" stands for
// Enter. Exit code 1 when the buffer is full.
#include "tests/dos/helpers/helper.h"

using namespace helper;

extern "C" void dos_start() {
    for (const char* p = tail(); *p; ++p) {
        uint32_t key = *p == '~' ? 0x1C0D : static_cast<uint8_t>(*p);
        uint32_t ax = 0x0500;
        asm volatile("int $0x16" : "+a"(ax) : "c"(key) : "memory", "cc");
        if (ax & 0xFF) exit(1);
    }
    exit(0);
}
