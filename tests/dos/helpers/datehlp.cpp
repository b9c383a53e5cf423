// DATEHLP mm-dd-yyyy: sets the DOS date (AH=2Bh); exit code 1 when DOS
// refuses it. DATEHLP alone writes the date as mm-dd-yyyy CR LF to standard
// output.
#include "tests/dos/helpers/helper.h"

using namespace helper;

extern "C" void dos_start() {
    const char* p = tail();
    Regs r;
    if (*p) {
        unsigned month = number(p);
        ++p;
        unsigned day = number(p);
        ++p;
        unsigned year = number(p);
        r.ax = 0x2B00;
        r.cx = year;
        r.dx = month << 8 | day;
        int21(r);
        exit((r.ax & 0xFF) == 0 ? 0 : 1);
    }
    r.ax = 0x2A00;
    int21(r);
    unsigned v[3] = {r.dx >> 8 & 0xFF, r.dx & 0xFF, r.cx & 0xFFFF};
    char text[12] = "00-00-0000\r";
    text[11] = '\n';
    for (int k = 0; k < 2; ++k) {
        text[3 * k] = static_cast<char>('0' + v[k] / 10);
        text[3 * k + 1] = static_cast<char>('0' + v[k] % 10);
    }
    for (int k = 9; k >= 6; --k, v[2] /= 10) text[k] = static_cast<char>('0' + v[2] % 10);
    write(1, text, 12);
    exit(0);
}
