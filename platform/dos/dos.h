// What the files of the real-mode DOS platform share: software interrupts
// with a register block, reads and writes of memory outside the program's
// segment (display memory, BIOS data area, ROM) through FS and GS, and the
// variables of the start-up and of the interrupt entry points.
//
// The compiled code runs with CS = DS = ES = SS = the PSP segment and never
// touches FS or GS itself, so they are free for far accesses.
#pragma once
#include <stddef.h>
#include <stdint.h>

namespace dos {

// Registers in and out of a software interrupt (only the low 16 bits count).
struct Regs {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
};

// INT 21h; answers the carry flag. DS, ES and EBP are kept.
bool int21(Regs& r);
// INT 21h for a service that can meet a critical error: 0 on success, the
// DOS error code (AX) on carry, 19 + the device error code when the
// critical-error handler was called meanwhile.
uint16_t int21_checked(Regs& r);
// INT 10h (EBP kept: some BIOSes lose it while scrolling).
void int10(Regs& r);

inline uint32_t offset_of(const void* p) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

// Far memory through GS (BIOS data area, ROM) and FS (display memory).
inline uint8_t peek8(uint16_t segment, uint16_t offset) {
    uint8_t v;
    asm volatile("mov %w1, %%gs\n\tmovb %%gs:(%2), %0"
                 : "=q"(v)
                 : "r"(segment), "r"(static_cast<uint32_t>(offset))
                 : "memory");
    return v;
}
inline uint16_t peek16(uint16_t segment, uint16_t offset) {
    uint16_t v;
    asm volatile("mov %w1, %%gs\n\tmovw %%gs:(%2), %0"
                 : "=r"(v)
                 : "r"(segment), "r"(static_cast<uint32_t>(offset))
                 : "memory");
    return v;
}
inline void poke8(uint16_t segment, uint16_t offset, uint8_t v) {
    asm volatile("mov %w0, %%gs\n\tmovb %2, %%gs:(%1)"
                 :
                 : "r"(segment), "r"(static_cast<uint32_t>(offset)), "q"(v)
                 : "memory");
}

inline uint8_t in8(uint16_t port) {
    uint8_t v;
    asm volatile("inb %w1, %b0" : "=a"(v) : "d"(port));
    return v;
}
inline void out8(uint16_t port, uint8_t v) { asm volatile("outb %b0, %w1" : : "a"(v), "d"(port)); }

inline uint16_t code_segment() {
    uint16_t cs;
    asm("mov %%cs, %0" : "=r"(cs));
    return cs;
}

// The BIOS data area.
constexpr uint16_t BIOS_DATA = 0x0040;

// The command tail of the PSP (offset 0x80: length, then the characters).
const char* command_tail(uint8_t* length);

}  // namespace dos

// Shared with the assembly start-up and interrupt entry points.
extern "C" {
extern uint8_t dos_stack_placed;             // start.S: the stack got what it needs
extern uint16_t dos_stack_top;               // start.S: SP as it set it up (0xFFFC at most)
extern volatile uint8_t dos_critical_hit;    // set by the critical-error handler
extern volatile uint16_t dos_critical_code;  // DI as the handler got it
extern uint8_t dos_major;                    // DOS major version, 0 until asked
extern uint32_t dos_saved_int00;             // handlers found at start (offset, segment)
extern uint32_t dos_saved_int04;
void dos_int00_entry();
void dos_int04_entry();
void dos_int23_entry();
void dos_int24_entry();
void dos_int22_entry();
void dos_on_trap(uint32_t kind, uint32_t offset);
[[noreturn]] void dos_start();
}
