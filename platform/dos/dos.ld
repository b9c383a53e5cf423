/* An MS-DOS .EXE laid out like a .COM: code, data, BSS and stack in one
 * 64 KiB segment that starts at the PSP. The MZ header is written here, with
 * no relocations: CS = SS = load segment - 0x10 = PSP, IP = 0x100.
 *
 * File: 32-byte header, then the image, linked at 0x100.
 * Memory (offsets in the PSP segment):
 *   0x0000  PSP (command tail at 0x80, environment segment at 0x2C)
 *   0x0100  code (start-up first), read-only data, data, .init_array
 *   ....    BSS (cleared by the start-up)
 *   ....    stack, up to 0xFFFC or the end of the memory block
 *
 * The header asks DOS for at least the BSS and DOS_MIN_STACK bytes above it
 * (enough to write a start-up error), and for all memory at most; the
 * start-up moves the stack to the top and gives the rest back. */

ENTRY(_start)

DOS_MIN_STACK = 0x400;      /* guaranteed by the header's minimum allocation */
DOS_STACK_NEED = 0x1000;    /* what the program needs for its stack */

SECTIONS
{
    .header 0 : AT(0)
    {
        SHORT(0x5A4D)                              /* "MZ" */
        SHORT(__file_size % 512)                   /* bytes in the last page */
        SHORT((__file_size + 511) / 512)           /* pages in the file */
        SHORT(0)                                   /* relocations */
        SHORT(2)                                   /* header paragraphs */
        SHORT(__min_paragraphs)                    /* minimum allocation */
        SHORT(0xFFFF)                              /* maximum allocation */
        SHORT(0xFFF0)                              /* SS: the PSP */
        SHORT(__initial_sp)                        /* SP */
        SHORT(0)                                   /* checksum */
        SHORT(0x0100)                              /* IP */
        SHORT(0xFFF0)                              /* CS: the PSP */
        SHORT(0x001C)                              /* relocation table */
        SHORT(0)                                   /* overlay */
        LONG(0)                                    /* to 32 bytes */
    }

    .text 0x100 : AT(0x20)
    {
        KEEP(*(.text.start))
        /* The program body's own code, apart from the run-time support:
         * a trap in here is a trap in the program. */
        __body_text_start = .;
        *_body.a:*(.text .text.*)
        __body_text_end = .;
        *(.text .text.*)
    }

    .rodata :
    {
        *(.rodata .rodata.*)
    }

    .data :
    {
        . = ALIGN(4);
        __init_array_start = .;
        KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
        KEEP(*(.init_array .ctors))
        __init_array_end = .;
        *(.data .data.*)
        . = ALIGN(16);
    }
    __image_end = .;

    .bss (NOLOAD) :
    {
        __bss_start = .;
        *(.bss .bss.* COMMON)
        . = ALIGN(4);
        __bss_end = .;
    }

    /DISCARD/ :
    {
        *(.eh_frame .eh_frame_hdr .comment .note .note.* .gnu.* .fini_array* .dtors)
    }

    __file_size = __image_end - 0x100 + 0x20;
    __initial_sp = (__bss_end + DOS_MIN_STACK) & 0xFFFC;
    /* DOS gives image paragraphs + this at least; one paragraph of margin */
    __min_paragraphs = (__bss_end + DOS_MIN_STACK - __image_end + 15) / 16 + 1;
    __stack_need_end = __bss_end + DOS_STACK_NEED;
}

ASSERT(__bss_end + DOS_STACK_NEED <= 0xFFF0, "program does not fit in one 64 KiB segment")
