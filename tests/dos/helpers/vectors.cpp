// VECTORS file: writes the interrupt vectors 00h, 04h, 23h and 24h (offset,
// segment: 4 bytes each) to the file, so that a test can compare them before
// and after a program.
#include "tests/dos/helpers/helper.h"

using namespace helper;

extern "C" void dos_start() {
    static uint8_t vectors[16];
    static const uint8_t numbers[4] = {0x00, 0x04, 0x23, 0x24};
    for (int i = 0; i < 4; ++i)
        copy_far(0, static_cast<uint16_t>(numbers[i] * 4), vectors + 4 * i, 4);
    save_and_exit(tail(), vectors, sizeof vectors);
}
