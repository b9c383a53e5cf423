// The message table: every text that a report, the key prompt or the line
// input's re-ask shows, looked up by number and class. The rows themselves
// are in messages.def.
#pragma once
#include <stdint.h>

#include "runtime/runtime.h"

namespace rt::detail {

enum : uint8_t {
    CLASS_ERROR = 16,   // run-time errors by number
    CLASS_PIECE = 128,  // pieces of reports and prompts
    CLASS_FRAME = 144,  // errors the frame finds itself
    CLASS_UNUSED = 148,
    CLASS_MEMORY = 152,     // start-up and memory management
    CLASS_LOW_LEVEL = 154,  // low-level start-up errors ("run-time error R60nn")
};

// Every message's name, standing for its number (messages.def). A number
// means a message only together with its class: the name says which.
enum : uint8_t {
// a row's name is an identifier, which no parentheses may enclose
#define MESSAGE(number, error_class, name, text) \
    name = number,  // NOLINT(bugprone-macro-parentheses)
#include "runtime/messages.def"
};

// The entry of a number and class (class 0 taken as 16); false when the
// table has none.
bool find_message(uint8_t number, uint8_t error_class, Text* text);

// The text a report shows: the entry, or "Unprintable error" for a class-16
// number without one (the empty text for other classes).
Text message_text(uint8_t number, uint8_t error_class);

}  // namespace rt::detail
