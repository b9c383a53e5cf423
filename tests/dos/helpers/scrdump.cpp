// SCRDUMP [file]: writes the text screen as it stands (page 0 of B800h,
// 4000 bytes of characters and attributes) and the BIOS cursor of page 0
// (column, row from 0040:0050) to the file (SCREEN.BIN by default).
#include "tests/dos/helpers/helper.h"

using namespace helper;

static uint8_t image[4002];

extern "C" void dos_start() {
    const char* name = tail();
    if (!*name) name = "SCREEN.BIN";
    copy_far(0xB800, 0, image, 4000);
    copy_far(0x0040, 0x50, image + 4000, 2);
    save_and_exit(name, image, sizeof image);
}
