// Taking a typed line apart into its one text item.
#include "lineinput/item.h"

#include "runtime/for_operations.h"
#include "runtime/messages.h"

namespace lineinput {

using namespace rt;

namespace {

constexpr uint16_t STORE_SIZE = 255;

uint8_t store[STORE_SIZE];

bool is_blank(uint8_t c) { return c == ' ' || c == '\t' || c == '\n'; }

uint16_t skip_blanks(const uint8_t* line, uint16_t length, uint16_t i) {
    while (i < length && is_blank(line[i])) ++i;
    return i;
}

}  // namespace

uint16_t item_room = STORE_SIZE;

Taken take_item(const uint8_t* line, uint16_t length, Text* item) {
    uint16_t i = skip_blanks(line, length, 0);
    uint16_t start, end;
    if (i < length && line[i] == '"') {
        start = ++i;
        while (i < length && line[i] != '"') ++i;
        end = i;
        if (i < length) i = skip_blanks(line, length, static_cast<uint16_t>(i + 1));
    } else {
        start = i;
        while (i < length && line[i] != ',') ++i;
        end = i;
        while (end > start && line[end - 1] == ' ') --end;
    }

    uint16_t n = static_cast<uint16_t>(end - start);
    uint16_t room = item_room < STORE_SIZE ? item_room : STORE_SIZE;
    if (n > room) {
        detail::raise(detail::RTE_OUT_OF_STRING_SPACE);
        return Taken::Failed;
    }
    for (uint16_t k = 0; k < n; ++k) store[k] = line[start + k];
    *item = text_of(store, n);
    return i == length ? Taken::Item : Taken::Malformed;
}

}  // namespace lineinput
