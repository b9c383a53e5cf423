// KEYLATER [ticks]: stays resident and, from the timer tick (INT 1Ch), puts
// Enter into the BIOS keyboard buffer every `ticks` ticks (9 by default)
// while the buffer is empty, twenty times at most. A program that empties
// the buffer before it waits for a key (a key prompt) so still gets one.
#include "tests/dos/helpers/helper.h"

using namespace helper;

extern "C" {
uint16_t keylater_period = 9, keylater_countdown = 9, keylater_left = 20;
uint32_t keylater_old;
void keylater_tick();
}

// The tick handler, in the program's segment; DS is switched for it.
asm(R"(
        .pushsection .text
        .code16
        .globl  keylater_tick
keylater_tick:
        push    %ax
        push    %cx
        pushw   %ds
        mov     %cs, %ax
        mov     %ax, %ds
        decw    keylater_countdown
        jnz     1f
        mov     keylater_period, %ax
        mov     %ax, keylater_countdown
        cmpw    $0, keylater_left
        je      1f
        pushw   %ds
        mov     $0x40, %ax
        mov     %ax, %ds
        mov     0x1A, %ax
        cmp     0x1C, %ax
        popw    %ds
        jne     1f
        decw    keylater_left
        mov     $0x1C0D, %cx
        mov     $0x05, %ah
        int     $0x16
1:      popw    %ds
        pop     %cx
        pop     %ax
        ljmp    *%cs:keylater_old
        .code16gcc
        .popsection
)");

extern "C" void dos_start() {
    const char* p = tail();
    if (*p) keylater_period = keylater_countdown = static_cast<uint16_t>(number(p));
    hook_and_stay(0x1C, keylater_tick, &keylater_old);
}
