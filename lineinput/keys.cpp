// The key tables of the line editor.
#include "lineinput/keys.h"

namespace lineinput {

namespace {

constexpr KeyEffect TYPE{Action::Type, false};
constexpr KeyEffect BEEP{Action::Beep, false};

// Characters 0 to 31. Character 0 is the first half of a key that gives no
// character; it is looked up by its scan code instead.
constexpr KeyEffect control_keys[32] = {
    /*  0 */ BEEP,
    /*  1 Ctrl-A */ TYPE,
    /*  2 Ctrl-B */ {Action::WordLeft, true},
    /*  3 Ctrl-C */ {Action::Break, true},
    /*  4 Ctrl-D */ TYPE,
    /*  5 Ctrl-E */ {Action::EraseToEnd, true},
    /*  6 Ctrl-F */ {Action::WordRight, true},
    /*  7 Ctrl-G */ BEEP,
    /*  8 Backspace */ {Action::DeleteBefore, false},
    /*  9 Tab */ {Action::Tab, false},
    /* 10 Ctrl-J */ {Action::Nothing, true},
    /* 11 Ctrl-K */ {Action::Home, true},
    /* 12 Ctrl-L */ BEEP,
    /* 13 Enter */ {Action::Accept, true},
    /* 14 Ctrl-N */ {Action::End, true},
    /* 15 Ctrl-O */ TYPE,
    /* 16 Ctrl-P */ TYPE,
    /* 17 Ctrl-Q */ TYPE,
    /* 18 Ctrl-R */ {Action::ToggleInsert, false},
    /* 19 Ctrl-S */ TYPE,
    /* 20 Ctrl-T */ {Action::ToggleKeyLine, false},
    /* 21 Ctrl-U */ {Action::EraseLine, true},
    /* 22 Ctrl-V */ TYPE,
    /* 23 Ctrl-W */ TYPE,
    /* 24 Ctrl-X */ TYPE,
    /* 25 Ctrl-Y */ TYPE,
    /* 26 Ctrl-Z */ TYPE,
    /* 27 Esc */ {Action::EraseLine, true},
    /* 28 Ctrl-\ */ {Action::Right, true},
    /* 29 Ctrl-] */ {Action::Left, true},
    /* 30 Ctrl-^ */ BEEP,
    /* 31 Ctrl-_ */ BEEP,
};

struct ScanKey {
    uint8_t scan;
    KeyEffect effect;
};

// Keys that give no character. Ctrl-Break arrives as scan code 0.
constexpr ScanKey scan_keys[] = {
    {0x00, {Action::Break, true}},         // Ctrl-Break
    {0x53, {Action::DeleteUnder, false}},  // Del
    {0x4B, {Action::Left, true}},
    {0x4D, {Action::Right, true}},
    {0x47, {Action::Home, true}},
    {0x4F, {Action::End, true}},
    {0x73, {Action::WordLeft, true}},       // Ctrl-Left
    {0x74, {Action::WordRight, true}},      // Ctrl-Right
    {0x75, {Action::EraseToEnd, true}},     // Ctrl-End
    {0x52, {Action::ToggleInsert, false}},  // Ins
    {0x3B, {Action::Nothing, false}},       // F1 .. F10: no key carries a text
    {0x3C, {Action::Nothing, false}},
    {0x3D, {Action::Nothing, false}},
    {0x3E, {Action::Nothing, false}},
    {0x3F, {Action::Nothing, false}},
    {0x40, {Action::Nothing, false}},
    {0x41, {Action::Nothing, false}},
    {0x42, {Action::Nothing, false}},
    {0x43, {Action::Nothing, false}},
    {0x44, {Action::Nothing, false}},
    {0x85, {Action::Nothing, false}},  // F11
    {0x86, {Action::Nothing, false}},  // F12
    {0x48, BEEP},                      // Up
    {0x50, BEEP},                      // Down
    {0x77, BEEP},                      // Ctrl-Home
    {0x76, BEEP},                      // Ctrl-PgDn
};

}  // namespace

uint16_t keypad_twin(uint16_t key) {
    uint8_t ch = static_cast<uint8_t>(key & 0xFF);
    uint8_t scan = static_cast<uint8_t>(key >> 8);
    if ((ch == 0xE0 || ch == 0xF0) && scan != 0) return static_cast<uint16_t>(scan << 8);
    return key;
}

KeyEffect key_effect(uint16_t key) {
    uint8_t ch = static_cast<uint8_t>(key & 0xFF);
    if (ch >= 32) return TYPE;
    if (ch != 0) return control_keys[ch];
    uint8_t scan = static_cast<uint8_t>(key >> 8);
    for (const ScanKey& k : scan_keys) {
        if (k.scan == scan) return k.effect;
    }
    return BEEP;
}

bool is_word_char(uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace lineinput
