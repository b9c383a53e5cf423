// The message table: every text that a report, the key prompt or the line
// input's re-ask shows, looked up by number and class.
#pragma once
#include <stdint.h>

#include "runtime/runtime.h"

namespace rt::detail {

enum : uint8_t {
    CLASS_ERROR = 16,      // run-time errors by number
    CLASS_PIECE = 128,     // pieces of reports and prompts
    CLASS_FRAME = 144,     // errors the frame finds itself
    CLASS_UNUSED = 148,
    CLASS_MEMORY = 152,    // start-up and memory management
    CLASS_LOW_LEVEL = 154, // low-level start-up errors ("run-time error R60nn")
};

// Pieces (class 128).
enum : uint8_t {
    MSG_REDO = 0,
    MSG_HIT_ANY_KEY = 7,
    MSG_IN = 8,
    MSG_MODULE = 11,
    MSG_AT_ADDRESS = 12,
    MSG_BREAK = 13,
};
// Class 144.
enum : uint8_t { MSG_STRING_SPACE_CORRUPT = 0, MSG_OUT_OF_STACK = 7 };
// Class 152.
enum : uint8_t {
    MSG_INIT_ERROR = 1,
    MSG_OUT_OF_MEMORY = 2,
    MSG_ARENA_ERROR = 3,
    MSG_FAR_HEAP_CORRUPT = 4,
};
// Class 154; 255 is the heading.
enum : uint8_t {
    MSG_R6000 = 0,
    MSG_R6002 = 2,
    MSG_R6004 = 4,
    MSG_RUNTIME_ERROR_HEADING = 255,
};
enum : uint8_t { MSG_UNPRINTABLE = 255 };  // class 16
// Run-time errors (class 16) that the run-time raises itself.
enum : uint8_t {
    RTE_ILLEGAL_FUNCTION_CALL = 5,
    RTE_OVERFLOW = 6,
    RTE_OUT_OF_MEMORY = 7,
    RTE_DIVISION_BY_ZERO = 11,
    RTE_DEVICE_FAULT = 25,
    RTE_BAD_FILE_NAME_OR_NUMBER = 52,
    RTE_FILE_NOT_FOUND = 53,
    RTE_BAD_FILE_MODE = 54,
    RTE_FILE_ALREADY_OPEN = 55,
    RTE_DEVICE_IO_ERROR = 57,
    RTE_DISK_FULL = 61,
    RTE_BAD_RECORD_NUMBER = 63,
    RTE_BAD_FILE_NAME = 64,
    RTE_TOO_MANY_FILES = 67,
    RTE_DEVICE_UNAVAILABLE = 68,
    RTE_PERMISSION_DENIED = 70,
    RTE_DISK_NOT_READY = 71,
    RTE_DISK_MEDIA_ERROR = 72,
    RTE_PATH_FILE_ACCESS_ERROR = 75,
    RTE_PATH_NOT_FOUND = 76,
};

// The entry of a number and class (class 0 taken as 16); false when the
// table has none.
bool find_message(uint8_t number, uint8_t error_class, Text* text);

// The text a report shows: the entry, or "Unprintable error" for a class-16
// number without one (the empty text for other classes).
Text message_text(uint8_t number, uint8_t error_class);

}  // namespace rt::detail
