// The message table as data: the rows of messages.def as number, class,
// length and text.
#include "runtime/messages.h"

namespace rt::detail {

namespace {

struct Entry {
    uint8_t number;
    uint8_t error_class;
    uint8_t length;
    const char* text;
};

// Searched in the order of the rows; each pair of number and class occurs once.
constexpr Entry table[] = {
#define MESSAGE(number, error_class, name, text) \
    {number, CLASS_##error_class, sizeof(text) - 1, text},
#include "runtime/messages.def"
};

constexpr bool pairs_are_unique() {
    for (const Entry& a : table) {
        int seen = 0;
        for (const Entry& b : table) seen += a.number == b.number && a.error_class == b.error_class;
        if (seen != 1) return false;
    }
    return true;
}
static_assert(pairs_are_unique(), "a number and class with two rows in messages.def");

}  // namespace

bool find_message(uint8_t number, uint8_t error_class, Text* text) {
    if (error_class == 0) error_class = CLASS_ERROR;
    for (const Entry& e : table) {
        if (e.number == number && e.error_class == error_class) {
            *text = text_of(reinterpret_cast<const uint8_t*>(e.text), e.length);
            return true;
        }
    }
    return false;
}

Text message_text(uint8_t number, uint8_t error_class) {
    if (error_class == 0) error_class = CLASS_ERROR;
    Text text{nullptr, 0};
    if (find_message(number, error_class, &text)) return text;
    if (error_class == CLASS_ERROR) find_message(MSG_UNPRINTABLE, CLASS_ERROR, &text);
    return text;
}

}  // namespace rt::detail
