// The DOS services that Linux has nothing like, answered as a roomy MS-DOS
// 5.00 answers them, and the environment and code locations.
#include <stdint.h>

#include <string>

#include "platform/platform.h"

extern char** environ;
extern "C" char __executable_start;  // NOLINT(bugprone-reserved-identifier): the linker's name for
                                     // the first byte of the image

namespace plat {

namespace {

// Paragraphs the program's memory block can grow to: the 576 KiB a PC
// with 640 KiB leaves a small program.
constexpr uint16_t LARGEST_BLOCK = 0x9000;

// Where a DOS would have loaded the program.
constexpr uint16_t LOAD_SEGMENT = 0x1000;

}  // namespace

uint16_t dos_version() { return 0x0500; }

bool place_stack() { return true; }
bool body_stack_ok() { return true; }
bool ready_floating_point() { return true; }

uint16_t resize_memory(uint16_t paragraphs, uint16_t* largest) {
    if (paragraphs > LARGEST_BLOCK) {
        if (largest) *largest = LARGEST_BLOCK;
        return ERR_NOT_ENOUGH_MEMORY;
    }
    return ERR_NONE;
}

void machine_setup(bool* enhanced_keyboard) {
    if (enhanced_keyboard) *enhanced_keyboard = true;
}

// The distance from the start of the executable, folded into a segment and
// an offset as a DOS load at LOAD_SEGMENT would give it: the same build
// shows the same place, wherever the system maps it.
uint32_t code_location(const void* code_address) {
    uintptr_t distance = reinterpret_cast<uintptr_t>(code_address) -
                         reinterpret_cast<uintptr_t>(&__executable_start);
    uint16_t offset = static_cast<uint16_t>(distance & 0xFFFF);
    uint16_t segment = static_cast<uint16_t>(LOAD_SEGMENT + ((distance >> 16) << 12));
    return static_cast<uint32_t>(segment) << 16 | offset;
}

// NAME=value strings each ended by 0, the whole ended by an empty string,
// made once from the process's environment.
const char* environment() {
    static const std::string block = [] {
        std::string b;
        for (char** e = environ; e && *e; ++e) {
            b += *e;
            b += '\0';
        }
        b += '\0';
        return b;
    }();
    return block.c_str();
}

}  // namespace plat
