// The Gregorian calendar's month lengths, for the run-time's date checks and
// for the simulated PC's clock.
#pragma once
#include <stdint.h>

namespace rt {

constexpr bool is_leap_year(uint16_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

inline constexpr uint8_t DAYS_IN_MONTH[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// month: 1 to 12.
constexpr uint8_t days_in_month(uint16_t year, uint8_t month) {
    return month == 2 && is_leap_year(year) ? 29 : DAYS_IN_MONTH[month - 1];
}

}  // namespace rt
