// The system date services as the programs see them: the same on every
// platform.
#include "platform/platform.h"
#include "runtime/calendar.h"
#include "runtime/runtime.h"

namespace rt {

void get_system_date(uint16_t* year, uint8_t* month, uint8_t* day) {
    plat::get_date(year, month, day);
}

// MS-DOS refuses these dates itself; some platforms and emulators accept
// them (February 30, the year 2100), so they are refused here for all.
bool set_system_date(uint16_t year, uint8_t month, uint8_t day) {
    if (year < 1980 || year > 2099) return false;
    if (month < 1 || month > 12) return false;
    if (day < 1 || day > days_in_month(year, month)) return false;
    return plat::set_date(year, month, day);
}

}  // namespace rt
