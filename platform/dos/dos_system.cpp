// The DOS side of the platform: version, stack and memory, handlers and
// traps, break checking, direct console output and the keyboard buffer,
// the date, the environment and the end of the program.
#include "platform/dos/dos.h"
#include "platform/platform.h"

extern "C" {
volatile uint8_t dos_critical_hit;
volatile uint16_t dos_critical_code;
uint8_t dos_major;
uint32_t dos_saved_int00;
uint32_t dos_saved_int04;
uint32_t dos_saved_int22;  // the terminate address of our PSP (offset, segment)
// The program body's code (dos.ld): a trap in here is a trap in the program.
extern const char __body_text_start[], __body_text_end[];
}

namespace dos {

bool int21(Regs& r) {
    bool carry;
    asm volatile(
        "pushw %%ds\n\tpushw %%es\n\tpushl %%ebp\n\t"
        "int $0x21\n\t"
        "popl %%ebp\n\tpopw %%es\n\tpopw %%ds"
        : "=@ccc"(carry), "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di)
        :
        : "memory");
    return carry;
}

uint16_t int21_checked(Regs& r) {
    dos_critical_hit = 0;
    bool carry = int21(r);
    if (dos_critical_hit) {
        uint16_t code = dos_critical_code & 0xFF;
        // 0 write-protected ... 12 general failure, 13 sharing and 14 lock
        // violation (with SHARE loaded); later codes count as general failure
        return static_cast<uint16_t>(plat::ERR_WRITE_PROTECT + (code > 14 ? 12 : code));
    }
    return carry ? r.ax : 0;
}

const char* command_tail(uint8_t* length) {
    const char* psp;
    asm("xor %0, %0" : "=r"(psp));  // the PSP is at offset 0 of our segment
    *length = static_cast<uint8_t>(psp[0x80]);
    return psp + 0x81;
}

namespace {

uint16_t ah(uint8_t function) { return static_cast<uint16_t>(function << 8); }

uint32_t get_vector(uint8_t number) {
    uint32_t offset, segment;
    asm volatile("pushw %%es\n\tint $0x21\n\tmov %%es, %%ax\n\tpopw %%es"
                 : "=a"(segment), "=b"(offset)
                 : "a"(0x3500u | number)
                 : "memory");
    return (segment & 0xFFFF) << 16 | (offset & 0xFFFF);
}

void set_vector(uint8_t number, uint32_t far_address) {
    // DS:DX is the handler: DS is switched for the call only.
    asm volatile("pushw %%ds\n\tmov %w2, %%ds\n\tint $0x21\n\tpopw %%ds"
                 :
                 : "a"(0x2500u | number), "d"(far_address & 0xFFFF), "r"(far_address >> 16)
                 : "memory");
}

uint32_t ours(void (*entry)()) {
    return static_cast<uint32_t>(code_segment()) << 16 |
           (offset_of(reinterpret_cast<const void*>(entry)) & 0xFFFF);
}

bool handlers_taken;
uint32_t saved_int23, saved_int24;
plat::TrapHandler trap_handler;  // while the handlers are ours

// A copy of the environment block, so that it can be read as near data.
char environment_copy[4096];
bool environment_copied;

// What the machine step found: the keyboard is an enhanced (101-key) one.
bool enhanced_keys;

}  // namespace
}  // namespace dos

using namespace dos;

extern "C" void dos_on_trap(uint32_t kind, uint32_t offset) {
    uint32_t start = offset_of(__body_text_start), end = offset_of(__body_text_end);
    bool in_program = offset >= start && offset < end;
    trap_handler(static_cast<uint8_t>(kind), static_cast<uint32_t>(code_segment()) << 16 | offset,
                 in_program);
    if (kind == plat::TRAP_DIVIDE) {
        // Going back would divide again: the program cannot go on.
        plat::give_back_handlers();
        plat::exit_program(255);
    }
}

namespace plat {

uint16_t dos_version() {
    Regs r;
    r.ax = 0x3000;
    int21(r);
    dos_major = static_cast<uint8_t>(r.ax);
    return static_cast<uint16_t>((r.ax & 0xFF) << 8 | (r.ax >> 8 & 0xFF));
}

bool place_stack() { return dos_stack_placed != 0; }

uint16_t resize_memory(uint16_t paragraphs, uint16_t* largest) {
    Regs r;  // ES is the PSP: the program's own block
    r.ax = ah(0x4A);
    r.bx = paragraphs;
    if (!int21(r)) return ERR_NONE;
    if (largest) *largest = r.bx;
    return r.ax;
}

void machine_setup(bool* enhanced_keyboard) {
    if (peek8(0xF000, 0xFFFE) == 0xFC) out8(0x21, in8(0x21) & ~0x04);  // PC/AT: IRQ 2 on
    *enhanced_keyboard = enhanced_keys = (peek8(BIOS_DATA, 0x96) & 0x10) != 0;
    // A Hercules card (monochrome, its vertical retrace bit moves) is
    // allowed its full configuration.
    if (peek8(BIOS_DATA, 0x49) == 7) {
        uint8_t first = in8(0x3BA) & 0x80;
        for (uint16_t i = 0; i < 0x8000; ++i) {
            if ((in8(0x3BA) & 0x80) != first) {
                out8(0x3BF, 1);
                break;
            }
        }
    }
}

// The terminate address in the PSP (offset 0Ah: offset, segment), where DOS
// goes once the program has ended. The PSP is at offset 0 of our segment.
volatile uint32_t& terminate_address() {
    char* psp;
    asm("xor %0, %0" : "=r"(psp));
    return *reinterpret_cast<volatile uint32_t*>(psp + 0x0A);
}

// While the handlers are ours, DOS ends the program through our terminate
// address, which puts INT 0 and INT 4 back even after an end that bypasses
// the frame's final steps.
void take_over_handlers(TrapHandler on_trap) {
    trap_handler = on_trap;
    dos_saved_int00 = get_vector(0x00);
    dos_saved_int04 = get_vector(0x04);
    saved_int23 = get_vector(0x23);
    saved_int24 = get_vector(0x24);
    dos_saved_int22 = terminate_address();
    handlers_taken = true;
    set_vector(0x00, ours(dos_int00_entry));
    set_vector(0x04, ours(dos_int04_entry));
    set_vector(0x23, ours(dos_int23_entry));
    set_vector(0x24, ours(dos_int24_entry));
    terminate_address() = ours(dos_int22_entry);
}

// INT 23h goes back too: DOS would restore it from the PSP at the end, but a
// program started meanwhile must not inherit ours.
void give_back_handlers() {
    if (!handlers_taken) return;
    handlers_taken = false;
    set_vector(0x00, dos_saved_int00);
    set_vector(0x04, dos_saved_int04);
    set_vector(0x23, saved_int23);
    set_vector(0x24, saved_int24);
    terminate_address() = dos_saved_int22;
}

uint16_t device_info(uint16_t handle, uint16_t* info) {
    Regs r;
    r.ax = 0x4400;
    r.bx = handle;
    if (int21(r)) return r.ax;
    *info = r.dx;
    return ERR_NONE;
}

uint8_t get_break_check() {
    Regs r;
    r.ax = 0x3300;
    int21(r);
    return static_cast<uint8_t>(r.dx);
}

void set_break_check(uint8_t on) {
    Regs r;
    r.ax = 0x3301;
    r.dx = on;
    int21(r);
}

void direct_out(uint8_t byte) {
    Regs r;
    // AH=06h reads a key for DL = FFh: that byte goes through AH=02h.
    r.ax = ah(byte == 0xFF ? 0x02 : 0x06);
    r.dx = byte;
    int21(r);
}

// Emptying the keyboard buffer goes to the BIOS: DOS's own flush (AH=0Ch)
// reads standard input, which blocks when that is redirected.
void flush_keyboard() {
    while (key_ready(enhanced_keys)) read_key(enhanced_keys);
}

uint8_t wait_key() {
    Regs r;
    r.ax = ah(0x07);
    int21(r);
    return static_cast<uint8_t>(r.ax);
}

void pause_ticks(uint16_t ticks) {
    uint16_t start = peek16(BIOS_DATA, 0x6C);
    while (static_cast<uint16_t>(peek16(BIOS_DATA, 0x6C) - start) < ticks) {}
}

void exit_program(uint8_t code) {
    // DOS 1 answers the version query with 0 and has no AH=4Ch.
    if (dos_major < 2) asm volatile("int $0x20");
    Regs r;
    r.ax = ah(0x4C) | code;
    int21(r);
    __builtin_unreachable();
}

uint32_t code_location(const void* code_address) {
    return static_cast<uint32_t>(code_segment()) << 16 | (offset_of(code_address) & 0xFFFF);
}

void get_date(uint16_t* year, uint8_t* month, uint8_t* day) {
    Regs r;
    r.ax = ah(0x2A);
    int21(r);
    *year = r.cx;
    *month = static_cast<uint8_t>(r.dx >> 8);
    *day = static_cast<uint8_t>(r.dx);
}

bool set_date(uint16_t year, uint8_t month, uint8_t day) {
    Regs r;
    r.ax = ah(0x2B);
    r.cx = year;
    r.dx = static_cast<uint16_t>(month << 8 | day);
    int21(r);
    return (r.ax & 0xFF) == 0;
}

const char* environment() {
    if (!environment_copied) {
        environment_copied = true;
        uint16_t segment = peek16(code_segment(), 0x2C);
        // Whole strings only, as many as fit, then the empty one.
        uint16_t kept = 0, i = 0;
        while (segment != 0 && i + 1u < sizeof environment_copy) {
            char c = static_cast<char>(peek8(segment, i));
            environment_copy[i++] = c;
            if (c == 0) {
                if (i == kept + 1) break;  // the empty string: the end
                kept = i;
            }
        }
        environment_copy[kept] = 0;
    }
    return environment_copy;
}

}  // namespace plat
