/* Start-up of the real-mode DOS programs (the interrupt entry points are in
 * handlers.S).
 *
 * DOS enters at PSP:0100 with CS = SS = DS = ES = PSP (see dos.ld). The
 * start-up checks the DOS version, then the processor (with 8086
 * instructions only: on an 8086, 8088, 80186 or 286 it says that a 386 is
 * needed and ends with exit code 255), clears the BSS, puts the stack at
 * the top of the 64 KiB segment (or of the memory block when that is
 * smaller), gives the memory above the segment back, runs the static
 * constructors and calls dos_start. The compiled code addresses the stack
 * through all of ESP and copies through ES, so ESP's upper half is 0 and
 * DS = ES = SS throughout.
 *
 * The code is 16-bit; calls into compiled code are 32-bit (calll), as the
 * compiler's -m16 code returns with a 32-bit return address. Nothing before
 * the processor check is a 386 instruction. */

        .code16
        .section .text.start, "ax", @progbits
        .globl  _start
_start:
        mov     $0x3000, %ax            /* DOS version; DOS 1 answers AL = 0 */
        int     $0x21
        cmp     $2, %al
        jae     1f
        int     $0x20                   /* DOS 1: back at once (CS is the PSP) */
1:      cld
        mov     %cs, %dx
        mov     %dx, %ds
        mov     %dx, %es

        /* The processor, by the FLAGS bits 12-15: an 8086 or 80186 keeps
         * bit 15 set, a 286 in real mode keeps bits 12-14 clear, a 386
         * takes IOPL and NT as written. */
        pushf
        mov     $0x7000, %ax            /* IOPL 3, NT, bit 15 clear */
        push    %ax
        popf
        pushf
        pop     %ax
        popf                            /* the flags as they were */
        test    $0x80, %ah
        jnz     0f                      /* bit 15 stuck: 8086, 8088, 80186 */
        test    $0x70, %ah
        jnz     7f                      /* a 386 or later */
0:      mov     $cpu_refusal, %dx       /* DS = CS */
        mov     $0x09, %ah
        int     $0x21
        mov     $0x4CFF, %ax
        int     $0x21
7:

        /* The BSS, while the loader's stack (above it) is still in use. */
        mov     $__bss_start, %di
        mov     $__bss_end, %cx
        sub     %di, %cx
        xor     %al, %al
        rep stosb

        /* The stack's top: the segment's end or the block's end. */
        mov     0x0002, %bx             /* PSP: first segment beyond the block */
        sub     %dx, %bx                /* paragraphs in the block */
        mov     $0xFFFC, %si
        cmp     $0x1000, %bx
        jae     2f
        mov     %bx, %si
        shl     $4, %si
        sub     $4, %si
2:      cmp     $__stack_need_end, %si
        jb      3f
        movb    $1, dos_stack_placed
3:      mov     %si, dos_stack_top      /* what the block must keep (paragraphs_in_use) */
        cli
        mov     %dx, %ss
        movzwl  %si, %esp
        sti
        xor     %ebp, %ebp

        /* Everything above the segment goes back to DOS. */
        cmp     $0x1000, %bx
        jbe     4f
        mov     $0x1000, %bx
        mov     $0x4A, %ah
        int     $0x21
4:
        /* Static constructors. */
        mov     $__init_array_start, %esi
5:      cmp     $__init_array_end, %esi
        jae     6f
        calll   *(%esi)
        add     $4, %esi
        jmp     5b
6:      calll   dos_start
        mov     $0x4CFF, %ax            /* dos_start never returns */
        int     $0x21

        .section .rodata.cpu_refusal, "a", @progbits
cpu_refusal:                            /* code page 437, for function 09h */
        .ascii  "Ce programme demande un processeur 386 ou plus r\202cent.\r\n$"

        .data
        .globl  dos_stack_placed
dos_stack_placed:                       /* 1 when the stack got what it needs */
        .byte   0
        .balign 2
        .globl  dos_stack_top
dos_stack_top:                          /* the stack's first address, its top */
        .word   0

        .section .note.GNU-stack, "", @progbits
