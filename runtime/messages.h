// The message table: every text that a report, the key prompt or the line
// input's re-ask shows, looked up by its Message, the number and class in
// one. The rows themselves are in messages.def.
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

// A message is its number in the low byte and its class, told from
// CLASS_ERROR, in the high byte: a run-time error's message is its number.
constexpr Message message(uint8_t number, uint8_t error_class) {
    return static_cast<Message>((error_class ^ CLASS_ERROR) << 8 | number);
}
constexpr uint8_t number_of(Message m) { return static_cast<uint8_t>(m); }
constexpr uint8_t class_of(Message m) {
    return static_cast<uint8_t>(static_cast<uint16_t>(m) >> 8 ^ CLASS_ERROR);
}

// What the checks of a name or a platform answer give when nothing is wrong:
// run-time error 0, which has no row.
constexpr Message RTE_NONE = message(0, CLASS_ERROR);

// Every named row of messages.def as its Message.
// NOLINTBEGIN(bugprone-macro-parentheses): a row's name is an identifier,
// which no parentheses may enclose
#define MESSAGE(number, error_class, name, text) \
    constexpr Message name = message(number, CLASS_##error_class);
// NOLINTEND(bugprone-macro-parentheses)
#define NUMBERED(number, error_class, text)
#include "runtime/messages.def"

// The row's text; false when the table has none.
bool find_message(Message m, Text* text);

// The text a report shows: the row's, or "Unprintable error" for a run-time
// error without one (the empty text for other classes).
Text message_text(Message m);

}  // namespace rt::detail
