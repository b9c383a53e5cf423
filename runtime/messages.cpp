// The message table as data: the rows of messages.def as message (number
// and class), length and text.
#include "runtime/messages.h"

namespace rt::detail {

namespace {

struct Entry {
    Message message;
    uint8_t length;
    const char* text;
};

// Searched in the order of the rows; each pair of number and class occurs once.
constexpr Entry table[] = {
#define NUMBERED(number, error_class, text) \
    {message(number, CLASS_##error_class), sizeof(text) - 1, text},
#define MESSAGE(number, error_class, name, text) NUMBERED(number, error_class, text)
#include "runtime/messages.def"
};

constexpr bool pairs_are_unique() {
    for (const Entry& a : table) {
        int seen = 0;
        for (const Entry& b : table) seen += a.message == b.message;
        if (seen != 1) return false;
    }
    return true;
}
static_assert(pairs_are_unique(), "a number and class with two rows in messages.def");

constexpr bool none_has_a_row() {
    for (const Entry& e : table)
        if (e.message == RTE_NONE) return false;
    return true;
}
static_assert(none_has_a_row(), "run-time error 0 has a row in messages.def");

}  // namespace

bool find_message(Message m, Text* text) {
    for (const Entry& e : table) {
        if (e.message == m) {
            *text = text_of(reinterpret_cast<const uint8_t*>(e.text), e.length);
            return true;
        }
    }
    return false;
}

Text message_text(Message m) {
    Text text{nullptr, 0};
    if (find_message(m, &text)) return text;
    if (class_of(m) == CLASS_ERROR) find_message(MSG_UNPRINTABLE, &text);
    return text;
}

}  // namespace rt::detail
