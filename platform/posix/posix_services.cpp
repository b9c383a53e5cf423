// The environment and the code locations on Linux. (The DOS services that
// Linux has nothing like are answered in posix_defaults.cpp.)
#include <stdint.h>

#include <string>

#include "platform/platform.h"

extern char** environ;
extern "C" char __executable_start;  // NOLINT(bugprone-reserved-identifier): the linker's name for
                                     // the first byte of the image

namespace plat {

namespace {

// Where a DOS would have loaded the program.
constexpr uint16_t LOAD_SEGMENT = 0x1000;

}  // namespace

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
