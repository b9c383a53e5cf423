/* Interrupt entry points of the real-mode DOS programs: divide error,
 * overflow trap, Ctrl-C and critical error. They end in IRET (or go on to the
 * handler that was there before); the C++ side (dos_system.cpp) installs
 * them and owns the variables they use.
 *
 * A trap in our own code (the interrupted CS is ours) goes to dos_on_trap on
 * the program's stack with the trap's kind and the offset of the failing
 * instruction; any other goes on to the handler that was there before. */

        .code16

/* Stack in the handler: ES, DS (2 bytes each), the eight 32-bit registers,
 * then IP, CS and FLAGS as the trap pushed them. */
.macro  TRAP_ENTRY name, kind, saved
        .globl  \name
\name:
        pushal
        pushw   %ds
        pushw   %es
        mov     %sp, %bp
        mov     %cs, %ax
        cmp     38(%bp), %ax
        jne     9f
        mov     %ax, %ds
        mov     %ax, %es
        cld
        sti                             /* the report waits for keys and ticks */
        movzwl  36(%bp), %eax
        .if \kind == 4
        dec     %ax                     /* the INTO itself, not what follows */
        .endif
        movzwl  %sp, %esp
        pushl   %eax
        pushl   $\kind
        calll   dos_on_trap             /* returns only after an overflow */
        add     $8, %sp
        popw    %es
        popw    %ds
        popal
        iret
9:      popw    %es                     /* not ours: on to the old handler */
        popw    %ds
        popal
        ljmp    *%cs:\saved
.endm

        .text
        TRAP_ENTRY dos_int00_entry, 0, dos_saved_int00  /* IP is the DIV's own */
        TRAP_ENTRY dos_int04_entry, 4, dos_saved_int04  /* IP is behind the INTO */

        .globl  dos_int23_entry
dos_int23_entry:                        /* Ctrl-C: nothing happens */
        iret

/* The program's end as DOS carries it out, whatever ended it: DOS comes here
 * (the terminate address in our PSP) once it has let the program go, on the
 * stack of the program that started it. The handlers of divide errors and of
 * the overflow trap go back, for an end that the frame could not see (an
 * abort that DOS made of a critical error's answer); then on to where DOS
 * would have gone. Registers and flags are kept for the parent. */
        .globl  dos_int22_entry
dos_int22_entry:
        pushfw
        pushal
        pushw   %ds
        lds     %cs:dos_saved_int00, %dx
        mov     $0x2500, %ax
        int     $0x21
        lds     %cs:dos_saved_int04, %dx
        mov     $0x2504, %ax
        int     $0x21
        popw    %ds
        popal
        popfw
        ljmp    *%cs:dos_saved_int22

/* Critical error: AH holds what the answer may be, DI's low byte the device
 * error code. The code is noted for the service that is running; the answer
 * is "fail" (DOS 3 and later, where allowed), else "ignore": either way the
 * service ends at once and reports the noted error. */
        .globl  dos_int24_entry
dos_int24_entry:
        movb    $1, %cs:dos_critical_hit
        mov     %di, %cs:dos_critical_code
        cmpb    $3, %cs:dos_major
        jb      1f
        mov     $3, %al                 /* fail */
        test    $0x08, %ah
        jnz     2f
        test    $0x20, %ah
        jz      2f
1:      xor     %al, %al                /* ignore */
2:      iret

        .section .note.GNU-stack, "", @progbits
