// The canonical full name of a file name, as the channels hand it to the
// platform: drive, directory from the root, 8.3 components in capitals.
#pragma once
#include <stdint.h>

#include "runtime/runtime.h"

namespace rt::detail {

// Room for a full name and for a drive's current directory, with the
// terminating 0.
constexpr uint16_t FULL_NAME_SIZE = 256;
constexpr uint16_t DIRECTORY_SIZE = 256;

// Builds the full name of `name` into `result` as an ASCIIZ string, asking the
// platform for the drive's free space and, for a name that does not start at
// the root, the drive's current directory. Answers RTE_NONE, or the run-time
// error that refuses the name: 52 for the empty name, 68 for a drive that
// the platform rejects, 64 for a name that breaks the rules, or what a disk
// fault of those queries gives.
Message full_name(Text name, char (&result)[FULL_NAME_SIZE]);

}  // namespace rt::detail
