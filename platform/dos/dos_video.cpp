// The BIOS display and keyboard services (INT 10h, INT 16h) and the display
// memory of the active text page.
#include "platform/dos/dos.h"
#include "platform/platform.h"

namespace dos {

void int10(Regs& r) {
    // some BIOSes change DS or ES in their scroll service
    asm volatile(
        "pushw %%ds\n\tpushw %%es\n\tpushl %%ebp\n\tint $0x10\n\tpopl %%ebp\n\tpopw %%es\n\tpopw "
        "%%ds"
        : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di)
        :
        : "memory", "cc");
}

namespace {

// An EGA or later answers INT 10h AH=12h BL=10h; older adapters leave BL.
bool ega_or_later() {
    Regs r;
    r.ax = 0x1200;
    r.bx = 0xFF10;
    int10(r);
    return (r.bx & 0xFF) != 0x10;
}

// Snow: a colour graphics adapter (colour mode, no EGA) whose status port
// shows the horizontal retrace gets each cell stored during a retrace.
enum : uint8_t { SNOW_UNKNOWN, SNOW_NONE, SNOW_AVOID };
uint8_t snow = SNOW_UNKNOWN;

uint8_t find_snow() {
    if (peek8(BIOS_DATA, 0x49) == 7 || ega_or_later()) return SNOW_NONE;
    uint8_t first = in8(0x3DA) & 1;
    for (uint16_t i = 0; i < 0x4000; ++i)
        if ((in8(0x3DA) & 1) != first) return SNOW_AVOID;
    return SNOW_NONE;
}

}  // namespace
}  // namespace dos

using namespace dos;

namespace plat {

void get_video_state(uint8_t* mode, uint8_t* columns, uint8_t* page) {
    Regs r;
    r.ax = 0x0F00;
    int10(r);
    *mode = static_cast<uint8_t>(r.ax);
    *columns = static_cast<uint8_t>(r.ax >> 8);
    *page = static_cast<uint8_t>(r.bx >> 8);
}

uint8_t get_rows() {
    return ega_or_later() ? static_cast<uint8_t>(peek8(BIOS_DATA, 0x84) + 1) : 25;
}

void set_video_mode(uint8_t mode) {
    Regs r;
    r.ax = mode;
    int10(r);
}

void get_cursor(uint8_t page, uint8_t* row, uint8_t* column, uint16_t* shape) {
    Regs r;
    r.ax = 0x0300;
    r.bx = static_cast<uint16_t>(page << 8);
    int10(r);
    if (row) {
        *row = static_cast<uint8_t>(r.dx >> 8);
        *column = static_cast<uint8_t>(r.dx);
    }
    *shape = r.cx;
}

void set_cursor(uint8_t page, uint8_t row, uint8_t column) {
    Regs r;
    r.ax = 0x0200;
    r.bx = static_cast<uint16_t>(page << 8);
    r.dx = static_cast<uint16_t>(row << 8 | column);
    int10(r);
}

void set_cursor_shape(uint16_t shape) {
    Regs r;
    r.ax = 0x0100;
    r.cx = shape;
    int10(r);
}

void scroll_up(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
               uint8_t right) {
    Regs r;
    r.ax = 0x0600u | lines;
    r.bx = static_cast<uint16_t>(attr << 8);
    r.cx = static_cast<uint16_t>(top << 8 | left);
    r.dx = static_cast<uint16_t>(bottom << 8 | right);
    int10(r);
}

void put_cells(uint8_t row, uint8_t column, const uint8_t* chars, uint16_t count, uint8_t attr) {
    if (snow == SNOW_UNKNOWN) snow = find_snow();
    uint16_t segment = peek8(BIOS_DATA, 0x49) == 7 ? 0xB000 : 0xB800;
    uint16_t columns = peek16(BIOS_DATA, 0x4A);
    uint32_t cell = peek16(BIOS_DATA, 0x4E) + (static_cast<uint32_t>(row) * columns + column) * 2;
    asm volatile("mov %w0, %%fs" : : "r"(segment));
    for (uint16_t i = 0; i < count; ++i, cell += 2) {
        uint16_t value = static_cast<uint16_t>(attr << 8 | chars[i]);
        if (snow == SNOW_AVOID) {
            // Wait for the end of a retrace, then for the start of the next.
            asm volatile(
                "cli\n\t"
                "1: inb %%dx, %%al\n\ttestb $1, %%al\n\tjnz 1b\n\t"
                "2: inb %%dx, %%al\n\ttestb $1, %%al\n\tjz 2b\n\t"
                "movw %w1, %%fs:(%2)\n\t"
                "sti"
                :
                : "d"(0x3DA), "b"(value), "D"(cell)
                : "eax", "memory", "cc");
        } else {
            asm volatile("movw %w0, %%fs:(%1)" : : "r"(value), "r"(cell) : "memory");
        }
    }
}

bool key_ready(bool enhanced) {
    bool none;
    uint32_t ax = enhanced ? 0x1100 : 0x0100;
    asm volatile("int $0x16" : "=@ccz"(none), "+a"(ax) : : "memory");
    return !none;
}

uint16_t read_key(bool enhanced) {
    uint32_t ax = enhanced ? 0x1000 : 0x0000;
    asm volatile("int $0x16" : "+a"(ax) : : "memory", "cc");
    return static_cast<uint16_t>(ax);
}

}  // namespace plat
