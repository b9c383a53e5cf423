// The services that a host has nothing of its own to say for, answered as
// a roomy MS-DOS 5.00 on a PC with 640 KiB and an enhanced keyboard
// answers them: nothing to set up, nothing to switch, memory to spare.
// Everything here stands on platform.h alone, so that another platform whose
// host is not a PC can take these answers as they are.
#include "platform/platform.h"

namespace plat {

namespace {

// Paragraphs the program's memory block can grow to: the 576 KiB a PC
// with 640 KiB leaves a small program.
constexpr uint16_t LARGEST_BLOCK = 0x9000;

}  // namespace

uint16_t dos_version() { return 0x0500; }

// There is no stack to place: the host has given the program its own.
bool place_stack() { return true; }

uint16_t resize_memory(uint16_t paragraphs, uint16_t* largest) {
    if (paragraphs > LARGEST_BLOCK) {
        if (largest) *largest = LARGEST_BLOCK;
        return ERR_NOT_ENOUGH_MEMORY;
    }
    return ERR_NONE;
}

// One 64 KiB segment, as the DOS build's code, data and stack take it.
uint16_t paragraphs_in_use() { return 0x1000; }

void machine_setup(bool* enhanced_keyboard) {
    if (enhanced_keyboard) *enhanced_keyboard = true;
}

// A colour display of the screen's width.
uint8_t display_equipment() {
    uint8_t mode = 0, columns = 0, page = 0;
    get_video_state(&mode, &columns, &page);
    return columns <= 40 ? 1 : 2;  // 40- or 80-column colour
}

// The screen is the only display: nothing to switch.
void set_display_equipment(uint8_t) {}
void set_active_page(uint8_t) {}

// The programs take no operands: their tail is empty.
const uint8_t* command_tail() {
    static const uint8_t empty[2] = {0, 0x0D};
    return empty;
}

}  // namespace plat
