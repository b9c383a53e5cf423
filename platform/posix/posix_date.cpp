// The system date on Linux: the local calendar date of the real-time clock.
#include <errno.h>
#include <time.h>

#include <string>

#include "platform/platform.h"
#include "platform/posix/posix.h"
#include "platform/posix/posix_text.h"

namespace {

// The last setting of the date was refused for want of the right to set
// the clock.
bool refused_for_privilege;

}  // namespace

namespace posix_host {

void explain_refused_date(uint8_t exit_code) {
    if (!refused_for_privilege || exit_code != 255) return;
    write_message(
        2, (std::string(program_invocation_short_name) +
            ": r\x82gler la date demande les droits de root ou la capacit\x82 CAP_SYS_TIME\n")
               .c_str());
}

}  // namespace posix_host

namespace plat {

void get_date(uint16_t* year, uint8_t* month, uint8_t* day) {
    timespec now{};
    tm local{};
    clock_gettime(CLOCK_REALTIME, &now);
    time_t seconds = now.tv_sec;
    localtime_r(&seconds, &local);
    *year = static_cast<uint16_t>(local.tm_year + 1900);
    *month = static_cast<uint8_t>(local.tm_mon + 1);
    *day = static_cast<uint8_t>(local.tm_mday);
}

// Sets the date and keeps the local time of day. Any refusal (EPERM without
// the right to set the clock, a date the system cannot hold) answers false
// and leaves the clock as it was.
bool set_date(uint16_t year, uint8_t month, uint8_t day) {
    timespec now{};
    tm local{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
    time_t seconds = now.tv_sec;
    if (!localtime_r(&seconds, &local)) return false;
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_isdst = -1;  // the new date may lie on the other side of a change of summer time
    time_t wanted = mktime(&local);
    if (wanted == static_cast<time_t>(-1)) return false;
    // mktime moves a day that the month lacks into the next month: refuse it
    if (local.tm_year != year - 1900 || local.tm_mon != month - 1 || local.tm_mday != day)
        return false;
    timespec target{};
    target.tv_sec = wanted;
    target.tv_nsec = now.tv_nsec;
    bool set = clock_settime(CLOCK_REALTIME, &target) == 0;
    refused_for_privilege = !set && errno == EPERM;
    return set;
}

}  // namespace plat
