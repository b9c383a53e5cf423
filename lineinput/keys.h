// The keys of the line editor: what each key does, looked up in two tables,
// one for the control characters and one for the keys that give no character
// (known by their scan code).
#pragma once
#include <stdint.h>

namespace lineinput {

enum class Action : uint8_t {
    Type,          // the character goes into the line
    Accept,        // Enter: the line is finished
    DeleteBefore,  // Backspace
    DeleteUnder,   // Del
    Left,
    Right,  // at the end of the line it types a space
    Home,
    End,
    WordLeft,
    WordRight,
    EraseToEnd,
    EraseLine,
    Tab,  // spaces up to the next multiple of 8
    ToggleInsert,
    ToggleKeyLine,  // the function-key line on the bottom row
    Break,
    Nothing,
    Beep,  // also every key that the tables do not name
};

struct KeyEffect {
    Action action;
    bool ends_insert;  // insert mode goes off before the key acts
};

// A key as the keyboard service gives it: scan code in the high byte,
// character in the low byte. The separate cursor block of an enhanced
// keyboard (character 0xE0 or 0xF0 with a scan code) answers as its keypad
// twin (character 0).
uint16_t keypad_twin(uint16_t key);

// The effect of a key; a character from 32 to 255 is typed.
KeyEffect key_effect(uint16_t key);

// Letters and digits make words for Ctrl-Left and Ctrl-Right; every other
// character, accented letters included, separates them.
bool is_word_char(uint8_t c);

}  // namespace lineinput
