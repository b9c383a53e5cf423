// Running another program (AX=4B00h) and what the frame needs around it:
// the size of the memory block the program keeps meanwhile, and the display
// bits of the equipment word and the active page, which it examines after.
#include "platform/dos/dos.h"
#include "platform/platform.h"

extern "C" {
// DOS 2 comes back from AX=4B00h with every register lost, SS:SP included:
// they are kept where the code segment reaches them.
uint32_t dos_exec_esp;
uint16_t dos_exec_ss;
uint16_t dos_exec_ax;
uint8_t dos_exec_carry;
}

namespace {

struct ParameterBlock {
    uint16_t environment;  // 0: a copy of ours
    uint16_t tail_offset, tail_segment;
    uint16_t fcb1_offset, fcb1_segment;
    uint16_t fcb2_offset, fcb2_segment;
} __attribute__((packed));

ParameterBlock block;
uint8_t tail_copy[128];
uint8_t fcb1[37], fcb2[37];

// AX=2901h: the file name at `text` into an FCB, leading separators
// skipped; answers where the parse stopped.
const uint8_t* parse_name(const uint8_t* text, uint8_t* fcb) {
    for (uint8_t i = 0; i < sizeof fcb1; ++i) fcb[i] = 0;
    dos::Regs r;
    r.ax = 0x2901;
    r.si = static_cast<uint16_t>(dos::offset_of(text));
    r.di = static_cast<uint16_t>(dos::offset_of(fcb));
    dos::int21(r);
    return reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(r.si));
}

}  // namespace

namespace plat {

// The stack's top is the end of what the program uses: the whole 64 KiB
// segment, or less when DOS gave a smaller block.
uint16_t paragraphs_in_use() {
    return static_cast<uint16_t>((static_cast<uint32_t>(dos_stack_top) + 4 + 15) >> 4);
}

uint8_t display_equipment() {
    return static_cast<uint8_t>(dos::peek8(dos::BIOS_DATA, 0x10) >> 4 & 3);
}

void set_display_equipment(uint8_t bits) {
    uint8_t word = dos::peek8(dos::BIOS_DATA, 0x10);
    dos::poke8(dos::BIOS_DATA, 0x10, static_cast<uint8_t>((word & ~0x30) | (bits & 3) << 4));
}

void set_active_page(uint8_t page) {
    dos::Regs r;
    r.ax = static_cast<uint16_t>(0x0500 | page);
    dos::int10(r);
}

uint16_t exec_program(const char* path, const uint8_t* tail) {
    uint8_t n = tail[0] < 126 ? tail[0] : 126;
    tail_copy[0] = n;
    for (uint8_t i = 1; i <= n; ++i) tail_copy[i] = tail[i];
    tail_copy[1 + n] = 0x0D;
    // The two FCBs: the names of the command text after "/C ".
    const uint8_t* text = tail_copy + 1;
    while (*text == ' ') ++text;
    if (text[0] == '/' && (text[1] == 'C' || text[1] == 'c')) text += 2;
    parse_name(parse_name(text, fcb1), fcb2);

    uint16_t segment = dos::code_segment();
    block.environment = 0;
    block.tail_offset = static_cast<uint16_t>(dos::offset_of(tail_copy));
    block.tail_segment = segment;
    block.fcb1_offset = static_cast<uint16_t>(dos::offset_of(fcb1));
    block.fcb1_segment = segment;
    block.fcb2_offset = static_cast<uint16_t>(dos::offset_of(fcb2));
    block.fcb2_segment = segment;
    // DS:DX the path, ES:BX the block (DS = ES = SS = CS here).
    asm volatile(
        "pushal\n\t"
        "pushw %%ds\n\tpushw %%es\n\tpushw %%fs\n\tpushw %%gs\n\t"
        "movl %%esp, %%cs:dos_exec_esp\n\t"
        "movw %%ss, %%cs:dos_exec_ss\n\t"
        "int $0x21\n\t"
        "movw %%cs:dos_exec_ss, %%ss\n\t"  // no interrupt before the next instruction
        "movl %%cs:dos_exec_esp, %%esp\n\t"
        "movw %%ax, %%cs:dos_exec_ax\n\t"
        "setc %%cs:dos_exec_carry\n\t"
        "sti\n\tcld\n\t"
        "popw %%gs\n\tpopw %%fs\n\tpopw %%es\n\tpopw %%ds\n\t"
        "popal"
        :
        : "a"(0x4B00u), "d"(dos::offset_of(path)), "b"(dos::offset_of(&block))
        : "memory", "cc");
    return dos_exec_carry ? dos_exec_ax : uint16_t{ERR_NONE};
}

uint16_t child_exit_code() {
    dos::Regs r;
    r.ax = 0x4D00;
    dos::int21(r);
    return r.ax;
}

const uint8_t* command_tail() {
    uint8_t length = 0;
    return reinterpret_cast<const uint8_t*>(dos::command_tail(&length)) - 1;
}

}  // namespace plat
