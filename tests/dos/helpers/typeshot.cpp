// TYPESHOT file [keys]: stays resident on INT 16h. Once keys have been
// typed ahead (seen in the BIOS buffer), the first time a program waits for
// a key (AH=00h/10h) on an empty buffer it saves the screen to the file as
// SCRDUMP does (4000 bytes of B800h, then the cursor column and row of
// 0040:0050) and puts the keys into the buffer ("~" for Enter), so the
// program sees its typed characters as the user sees them while typing.
// DOS is called from INT 16h: the program, not DOS, must be the caller.
#include "tests/dos/helpers/helper.h"

using namespace helper;

extern "C" {
uint16_t typeshot_name, typeshot_keys;
uint8_t typeshot_armed, typeshot_done;
uint32_t typeshot_old;
void typeshot_int16();
}

// The INT 16h handler, in the program's segment.
asm(R"(
        .pushsection .text
        .code16
        .globl  typeshot_int16
typeshot_int16:
        cmpb    $0, %cs:typeshot_done
        jne     9f
        testb   $0xEE, %ah
        jnz     9f
        pushw   %ds
        push    %bx
        mov     $0x40, %bx
        mov     %bx, %ds
        mov     0x1A, %bx
        cmp     0x1C, %bx
        pop     %bx
        popw    %ds
        je      1f
        movb    $1, %cs:typeshot_armed
        jmp     9f
1:      testb   $0x01, %ah
        jnz     9f
        cmpb    $0, %cs:typeshot_armed
        je      9f
        movb    $1, %cs:typeshot_done
        push    %ax
        push    %bx
        push    %cx
        push    %dx
        push    %si
        pushw   %ds
        mov     %cs, %ax
        mov     %ax, %ds
        mov     $0x3C00, %ax
        xor     %cx, %cx
        mov     typeshot_name, %dx
        int     $0x21
        jc      3f
        mov     %ax, %bx
        mov     $0xB800, %ax
        mov     %ax, %ds
        xor     %dx, %dx
        mov     $4000, %cx
        mov     $0x40, %ah
        int     $0x21
        mov     $0x40, %ax
        mov     %ax, %ds
        mov     $0x50, %dx
        mov     $2, %cx
        mov     $0x40, %ah
        int     $0x21
        mov     $0x3E, %ah
        int     $0x21
3:      mov     %cs, %ax
        mov     %ax, %ds
        mov     typeshot_keys, %si
4:      xor     %cx, %cx
        movb    (%si), %cl
        inc     %si
        cmpb    $0, %cl
        je      5f
        cmpb    $'~', %cl
        jne     6f
        mov     $0x1C0D, %cx
6:      mov     $0x05, %ah
        pushf
        lcall   *%cs:typeshot_old
        jmp     4b
5:      popw    %ds
        pop     %si
        pop     %dx
        pop     %cx
        pop     %bx
        pop     %ax
9:      ljmp    *%cs:typeshot_old
        .code16gcc
        .popsection
)");

extern "C" void dos_start() {
    char* p = const_cast<char*>(tail());
    if (!*p) exit(2);
    typeshot_name = static_cast<uint16_t>(near(p));
    while (*p && *p != ' ') ++p;
    if (*p) *p++ = 0;
    typeshot_keys = static_cast<uint16_t>(near(p));
    // the file name and the keys stay in the BSS, resident with the handler
    hook_and_stay(0x16, typeshot_int16, &typeshot_old);
}
