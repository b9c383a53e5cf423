// SQUEEZE bytes PROGRAM.EXE [tail]: takes all free memory but about `bytes`
// for itself, runs the program (AH=4Bh) in what is left, and ends with the
// program's exit code; 1 when it cannot run it.
#include "tests/dos/helpers/helper.h"

using namespace helper;

extern "C" {
uint32_t squeeze_sp;  // EXEC on DOS 2 keeps no register but CS:IP
}

extern "C" void dos_start() {
    const char* p = tail();
    unsigned keep = number(p) / 16;
    while (*p == ' ') ++p;
    static char program[80];
    static char command[128];
    int n = 0;
    while (*p && *p != ' ' && n < 79) program[n++] = *p++;
    program[n] = 0;
    int k = 0;
    while (*p && k < 125) command[1 + k++] = *p++;
    command[0] = static_cast<char>(k);
    command[1 + k] = '\r';

    Regs r;
    r.ax = 0x4800;
    r.bx = 0xFFFF;
    int21(r);  // refused: BX = the largest block
    unsigned largest = r.bx & 0xFFFF;
    if (largest <= keep + 1) exit(1);
    r = Regs{};
    r.ax = 0x4800;
    r.bx = largest - keep;
    if (int21(r)) exit(1);

    uint16_t segment;
    asm("mov %%cs, %0" : "=r"(segment));
    // Parameter block: environment (0: a copy of ours), tail, two FCBs.
    static uint16_t block[7];
    block[0] = 0;
    block[1] = static_cast<uint16_t>(near(command));
    block[2] = segment;
    block[3] = 0x5C;
    block[4] = segment;
    block[5] = 0x6C;
    block[6] = segment;
    uint32_t ax = 0x4B00, bx = near(block), dx = near(program);
    bool failed;
    asm volatile(
        "push %%ebp\n\t"
        "movl %%esp, %%cs:squeeze_sp\n\t"
        "int $0x21\n\t"
        "cli\n\tmov %%cs, %%bp\n\tmov %%bp, %%ss\n\tmovl %%cs:squeeze_sp, %%esp\n\tsti\n\t"
        "mov %%bp, %%ds\n\tmov %%bp, %%es\n\t"
        "pop %%ebp"
        : "=@ccc"(failed), "+a"(ax), "+b"(bx), "+d"(dx)
        :
        : "ecx", "esi", "edi", "memory");
    if (failed) exit(1);
    r = Regs{};
    r.ax = 0x4D00;
    int21(r);
    exit(static_cast<uint8_t>(r.ax));
}
