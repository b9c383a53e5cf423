// Looking a variable up in the program's environment.
#pragma once
#include <stdint.h>

#include "platform/platform.h"

namespace rt::detail {

// The value of the first environment string that begins with the name and
// its "=", e.g. "COMSPEC=" (compared as it is stored, in capitals), or
// nullptr when there is none. Always inlined: with the name known where it
// is called, the comparison is as short as one written out for that name.
__attribute__((always_inline)) inline const char* environment_value(const char* name_and_equals) {
    for (const char* entry = plat::environment(); entry && *entry;) {
        uint16_t i = 0;
        while (name_and_equals[i] && entry[i] == name_and_equals[i]) ++i;
        if (!name_and_equals[i]) return entry + i;
        while (*entry++) {}
    }
    return nullptr;
}

}  // namespace rt::detail
