// Taking a typed line apart into its one text item.
#pragma once
#include <stdint.h>

#include "runtime/runtime.h"

namespace lineinput {

enum class Taken : uint8_t {
    Item,       // the line holds exactly one item
    Malformed,  // a second item, or characters after a closing quote
    Failed,     // the item's text had no room; the error has been raised
};

// Finds the line's item: blanks (space, tab, line feed) skipped, then either
// a quoted text (up to the next double quote or the end of the line, blanks
// after the closing quote skipped) or everything up to the first comma
// without its trailing spaces. The line must end after the item.
//
// The item's text is kept in a store of its own until the next call;
// `item_room` bytes of it can be had (the longest line). A longer text
// raises 14 "Out of string space", which ends the program unless an error
// hook takes it; then the answer is Failed.
Taken take_item(const uint8_t* line, uint16_t length, rt::Text* item);

extern uint16_t item_room;

}  // namespace lineinput
