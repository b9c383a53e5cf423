// What the DOSBox test helpers share: they run on the DOS start-up alone
// (no run-time, no platform library) and call DOS and the BIOS directly.
#pragma once
#include <stddef.h>
#include <stdint.h>

namespace helper {

struct Regs {
    uint32_t ax = 0, bx = 0, cx = 0, dx = 0;
};

inline bool int21(Regs& r) {
    bool carry;
    asm volatile("int $0x21"
                 : "=@ccc"(carry), "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx)
                 :
                 : "memory");
    return carry;
}

inline uint32_t near(const void* p) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

[[noreturn]] inline void exit(uint8_t code) {
    Regs r;
    r.ax = 0x4C00u | code;
    int21(r);
    __builtin_unreachable();
}

inline void write(uint16_t handle, const void* bytes, uint16_t count) {
    Regs r;
    r.ax = 0x4000;
    r.bx = handle;
    r.cx = count;
    r.dx = near(bytes);
    int21(r);
}

// Creates the file, writes the bytes to it and ends the helper (exit code 1
// when the file cannot be created).
[[noreturn]] inline void save_and_exit(const char* name, const void* bytes, uint16_t count) {
    Regs r;
    r.ax = 0x3C00;
    r.dx = near(name);
    if (int21(r)) exit(1);
    uint16_t handle = static_cast<uint16_t>(r.ax);
    write(handle, bytes, count);
    r = Regs{};
    r.ax = 0x3E00;
    r.bx = handle;
    int21(r);
    exit(0);
}

// A copy of `count` bytes from segment:offset into near memory.
inline void copy_far(uint16_t segment, uint16_t offset, uint8_t* to, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) {
        uint8_t v;
        asm volatile("mov %w1, %%fs\n\tmovb %%fs:(%2), %0"
                     : "=q"(v)
                     : "r"(segment), "r"(static_cast<uint32_t>(offset + i))
                     : "memory");
        to[i] = v;
    }
}

// The command tail, ended by 0, leading blanks skipped.
inline const char* tail() {
    static char text[128];
    uint8_t raw[128];
    uint16_t psp;
    asm("mov %%cs, %0" : "=r"(psp));
    copy_far(psp, 0x80, raw, 128);
    uint8_t n = raw[0] < 127 ? raw[0] : 127, i = 0, k = 0;
    while (i < n && raw[1 + i] == ' ') ++i;
    while (i < n && raw[1 + i] != '\r') text[k++] = static_cast<char>(raw[1 + i++]);
    text[k] = 0;
    return text;
}

extern "C" const char __bss_end[];  // the linker's: the end of the image

// A resident helper's start: `*old` gets the handler of interrupt `vector`,
// `handler` (assembly in the program's segment, which chains to *old) takes
// its place, and the program stays resident, its PSP and its image up to
// the end of the BSS (where what the handler needs lives).
[[noreturn]] inline void hook_and_stay(uint8_t vector, void (*handler)(), uint32_t* old) {
    uint32_t es, bx;
    asm volatile("pushw %%es\n\tint $0x21\n\tmov %%es, %%ax\n\tpopw %%es"
                 : "=a"(es), "=b"(bx)
                 : "a"(0x3500u | vector)
                 : "memory");
    *old = (es & 0xFFFF) << 16 | (bx & 0xFFFF);
    Regs r;
    r.ax = 0x2500u | vector;
    r.dx = near(reinterpret_cast<const void*>(handler));
    int21(r);
    r = Regs{};
    r.ax = 0x3100;
    r.dx = (near(__bss_end) + 15) / 16;
    int21(r);
    exit(1);
}

inline unsigned number(const char*& p) {
    unsigned v = 0;
    while (*p >= '0' && *p <= '9') v = v * 10 + static_cast<unsigned>(*p++ - '0');
    return v;
}

}  // namespace helper
