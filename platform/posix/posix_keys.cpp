// The terminal's bytes as PC keys: tables of what the PC keyboard gives for
// each key, of the sequences terminals send, and a small state machine that
// reads the sequences (ground, after ESC, CSI parameters, SS3, UTF-8).
#include "platform/posix/posix_keys.h"

#include "platform/posix/posix_cp437.h"

namespace posix_host {

namespace {

constexpr uint8_t ESC = 0x1B;
constexpr uint8_t CTRL_Z = 0x1A;
// The marks of a paste: CSI 200~ before it, CSI 201~ after it.
constexpr uint16_t PASTE_START = 200, PASTE_END = 201;
constexpr uint16_t ESC_KEY = 0x011B;
constexpr uint8_t GREY = 0xE0;  // character of the separate cursor block's keys

// ---- keys with a character --------------------------------------------------

// Control bytes 0x00 - 0x1F (ESC is read as the start of a sequence).
constexpr uint16_t CONTROL_KEYS[32] = {
    0x0300,                                                           // Ctrl-@
    0x1E01,  0x3002, 0x2E03, 0x2004, 0x1205, 0x2106, 0x2207,          // Ctrl-A .. Ctrl-G
    0x0E08,                                                           // Backspace
    0x0F09,                                                           // Tab
    0x240A,                                                           // Ctrl-J
    0x250B,  0x260C,                                                  // Ctrl-K, Ctrl-L
    0x1C0D,                                                           // Enter
    0x310E,  0x180F, 0x1910, 0x1011, 0x1312, 0x1F13, 0x1414, 0x1615,  // Ctrl-N .. Ctrl-U
    0x2F16,  0x1117, 0x2D18, 0x1519, 0x2C1A,                          // Ctrl-V .. Ctrl-Z
    ESC_KEY, 0x2B1C, 0x1B1D, 0x071E, 0x0C1F,                          // Ctrl-\ Ctrl-] Ctrl-^ Ctrl-_
};
constexpr uint16_t DELETE_BYTE_KEY = 0x0E08;  // 0x7F: the Backspace key of most terminals

// The scan code of the key of each printable ASCII character (0x20 - 0x7E)
// on a US keyboard.
constexpr uint8_t PRINTABLE_SCANS[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  //   ! " # $ % & '
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 0 - 7
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 8 9 : ; < = > ?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ A - G
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // H - O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // P - W
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // X Y Z [ \ ] ^ _
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // ` a - g
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // h - o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // p - w
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // x y z { | } ~
};

uint16_t printable_key(uint8_t ch) {
    return static_cast<uint16_t>(PRINTABLE_SCANS[ch - 0x20] << 8 | ch);
}

bool is_letter(uint8_t b) { return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z'); }

// ESC and a printable byte as Alt and that key; 0 when the PC has no Alt
// form of it here.
uint16_t alt_key(uint8_t b) {
    if (is_letter(b)) return static_cast<uint16_t>(PRINTABLE_SCANS[b - 0x20] << 8);
    if (b >= '1' && b <= '9') return static_cast<uint16_t>((0x78 + (b - '1')) << 8);
    switch (b) {
    case '0':
        return 0x8100;
    case '-':
        return 0x8200;
    case '=':
        return 0x8300;
    case ' ':
        return 0x3920;
    }
    return 0;
}

// ---- keys without a character ------------------------------------------------

enum Key : uint8_t {
    UP,
    DOWN,
    RIGHT,
    LEFT,
    HOME,
    END,
    PAGE_UP,
    PAGE_DOWN,
    INSERT,
    DELETE,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    BACK_TAB,
};

enum : uint8_t { SHIFT = 1, ALT = 2, CTRL = 4 };

struct Scans {
    uint8_t plain, shift, ctrl, alt;
    bool cursor_block;  // a key of the separate cursor block: character 0xE0
};

constexpr Scans SCANS[] = {
    /* UP        */ {0x48, 0x48, 0x8D, 0x98, true},
    /* DOWN      */ {0x50, 0x50, 0x91, 0xA0, true},
    /* RIGHT     */ {0x4D, 0x4D, 0x74, 0x9D, true},
    /* LEFT      */ {0x4B, 0x4B, 0x73, 0x9B, true},
    /* HOME      */ {0x47, 0x47, 0x77, 0x97, true},
    /* END       */ {0x4F, 0x4F, 0x75, 0x9F, true},
    /* PAGE_UP   */ {0x49, 0x49, 0x84, 0x99, true},
    /* PAGE_DOWN */ {0x51, 0x51, 0x76, 0xA1, true},
    /* INSERT    */ {0x52, 0x52, 0x92, 0xA2, true},
    /* DELETE    */ {0x53, 0x53, 0x93, 0xA3, true},
    /* F1        */ {0x3B, 0x54, 0x5E, 0x68, false},
    /* F2        */ {0x3C, 0x55, 0x5F, 0x69, false},
    /* F3        */ {0x3D, 0x56, 0x60, 0x6A, false},
    /* F4        */ {0x3E, 0x57, 0x61, 0x6B, false},
    /* F5        */ {0x3F, 0x58, 0x62, 0x6C, false},
    /* F6        */ {0x40, 0x59, 0x63, 0x6D, false},
    /* F7        */ {0x41, 0x5A, 0x64, 0x6E, false},
    /* F8        */ {0x42, 0x5B, 0x65, 0x6F, false},
    /* F9        */ {0x43, 0x5C, 0x66, 0x70, false},
    /* F10       */ {0x44, 0x5D, 0x67, 0x71, false},
    /* F11       */ {0x85, 0x87, 0x89, 0x8B, false},
    /* F12       */ {0x86, 0x88, 0x8A, 0x8C, false},
    /* BACK_TAB  */ {0x0F, 0x0F, 0x94, 0xA5, false},
};

uint16_t extended_key(Key key, uint8_t modifiers) {
    const Scans& s = SCANS[key];
    uint8_t scan = s.plain;
    bool grey = s.cursor_block;
    if (modifiers & ALT) {
        scan = s.alt;
        grey = false;  // Alt with a cursor-block key gives character 0
    } else if (modifiers & CTRL) {
        scan = s.ctrl;
    } else if (modifiers & SHIFT) {
        scan = s.shift;
    }
    return static_cast<uint16_t>(scan << 8 | (grey ? GREY : 0));
}

// xterm's modifier parameter: 1 + (Shift 1, Alt 2, Ctrl 4, Meta 8).
uint8_t xterm_modifiers(uint16_t parameter) {
    if (parameter <= 1) return 0;
    unsigned bits = parameter - 1u;
    uint8_t m = 0;
    if (bits & 1) m |= SHIFT;
    if (bits & (2 | 8)) m |= ALT;
    if (bits & 4) m |= CTRL;
    return m;
}

// The sequences: CSI (ESC [) with a final letter or a number and '~',
// SS3 (ESC O) with a final letter, and the Linux console's function keys
// (ESC [ [ and a letter). `modifiers` are those the sequence itself implies.
using Intro = KeyDecoder::Intro;

struct Sequence {
    Intro intro;
    uint8_t final_byte;
    uint8_t number;  // the first parameter of a '~' sequence; 0 for a letter
    Key key;
    uint8_t modifiers;
};

constexpr Sequence SEQUENCES[] = {
    // xterm, tmux, most terminals (modifiers as a second parameter: CSI 1;5D)
    {Intro::CSI, 'A', 0, UP, 0},
    {Intro::CSI, 'B', 0, DOWN, 0},
    {Intro::CSI, 'C', 0, RIGHT, 0},
    {Intro::CSI, 'D', 0, LEFT, 0},
    {Intro::CSI, 'H', 0, HOME, 0},
    {Intro::CSI, 'F', 0, END, 0},
    {Intro::CSI, 'P', 0, F1, 0},
    {Intro::CSI, 'Q', 0, F2, 0},
    {Intro::CSI, 'R', 0, F3, 0},
    {Intro::CSI, 'S', 0, F4, 0},
    {Intro::CSI, 'Z', 0, BACK_TAB, 0},
    {Intro::CSI, '~', 1, HOME, 0},
    {Intro::CSI, '~', 2, INSERT, 0},
    {Intro::CSI, '~', 3, DELETE, 0},
    {Intro::CSI, '~', 4, END, 0},
    {Intro::CSI, '~', 5, PAGE_UP, 0},
    {Intro::CSI, '~', 6, PAGE_DOWN, 0},
    {Intro::CSI, '~', 7, HOME, 0},  // rxvt
    {Intro::CSI, '~', 8, END, 0},   // rxvt
    {Intro::CSI, '~', 11, F1, 0},
    {Intro::CSI, '~', 12, F2, 0},
    {Intro::CSI, '~', 13, F3, 0},
    {Intro::CSI, '~', 14, F4, 0},
    {Intro::CSI, '~', 15, F5, 0},
    {Intro::CSI, '~', 17, F6, 0},
    {Intro::CSI, '~', 18, F7, 0},
    {Intro::CSI, '~', 19, F8, 0},
    {Intro::CSI, '~', 20, F9, 0},
    {Intro::CSI, '~', 21, F10, 0},
    {Intro::CSI, '~', 23, F11, 0},
    {Intro::CSI, '~', 24, F12, 0},
    // rxvt: Shift with the arrows
    {Intro::CSI, 'a', 0, UP, SHIFT},
    {Intro::CSI, 'b', 0, DOWN, SHIFT},
    {Intro::CSI, 'c', 0, RIGHT, SHIFT},
    {Intro::CSI, 'd', 0, LEFT, SHIFT},
    // xterm's cursor-key and function-key forms; rxvt's Ctrl-arrows
    {Intro::SS3, 'A', 0, UP, 0},
    {Intro::SS3, 'B', 0, DOWN, 0},
    {Intro::SS3, 'C', 0, RIGHT, 0},
    {Intro::SS3, 'D', 0, LEFT, 0},
    {Intro::SS3, 'H', 0, HOME, 0},
    {Intro::SS3, 'F', 0, END, 0},
    {Intro::SS3, 'P', 0, F1, 0},
    {Intro::SS3, 'Q', 0, F2, 0},
    {Intro::SS3, 'R', 0, F3, 0},
    {Intro::SS3, 'S', 0, F4, 0},
    {Intro::SS3, 'a', 0, UP, CTRL},
    {Intro::SS3, 'b', 0, DOWN, CTRL},
    {Intro::SS3, 'c', 0, RIGHT, CTRL},
    {Intro::SS3, 'd', 0, LEFT, CTRL},
    // the Linux console
    {Intro::LINUX, 'A', 0, F1, 0},
    {Intro::LINUX, 'B', 0, F2, 0},
    {Intro::LINUX, 'C', 0, F3, 0},
    {Intro::LINUX, 'D', 0, F4, 0},
    {Intro::LINUX, 'E', 0, F5, 0},
};

const Sequence* find_sequence(Intro intro, uint8_t final_byte, uint16_t number) {
    for (const Sequence& s : SEQUENCES)
        if (s.intro == intro && s.final_byte == final_byte && s.number == number) return &s;
    return nullptr;
}

// A sequence longer than this is no key; it is swallowed all the same.
constexpr uint8_t MAX_SEQUENCE_LENGTH = 32;
constexpr uint16_t MAX_PARAMETER = 9999;

bool is_final(uint8_t b) { return b >= 0x40 && b <= 0x7E; }
bool is_digit(uint8_t b) { return b >= '0' && b <= '9'; }

// ---- UTF-8 ---------------------------------------------------------------------

// The code page 437 byte whose glyph is `code_point`; false when none is.
bool cp437_byte(uint32_t code_point, uint8_t* byte) {
    if (code_point < 0x80) return false;  // ASCII never comes as UTF-8 of more bytes
    for (int i = 0; i < 256; ++i) {
        if (CP437_GLYPHS[i] == code_point) {
            *byte = static_cast<uint8_t>(i);
            return true;
        }
    }
    return false;
}

}  // namespace

// ---- the state machine -----------------------------------------------------------

void KeyDecoder::feed(uint8_t byte) {
    switch (state_) {
    case State::GROUND:
        ground(byte);
        break;
    case State::ESCAPE:
        escape(byte);
        break;
    case State::CSI:
    case State::SS3:
        sequence(byte);
        break;
    case State::UTF8:
        utf8(byte);
        break;
    }
}

void KeyDecoder::ground(uint8_t byte) {
    if (byte == ESC) {
        state_ = State::ESCAPE;
    } else if (byte == CTRL_Z && stop_key_ && !in_paste_) {
        if (stops_asked_ < UINT8_MAX) ++stops_asked_;
    } else if (byte < 0x20) {
        emit(CONTROL_KEYS[byte]);
    } else if (byte < 0x7F) {
        emit(printable_key(byte));
    } else if (byte == 0x7F) {
        emit(DELETE_BYTE_KEY);
    } else {
        // the first byte of a UTF-8 character, and the range its next byte
        // must lie in (no overlong forms, no surrogates, nothing past U+10FFFF)
        lowest_ = 0x80;
        highest_ = 0xBF;
        if (byte >= 0xC2 && byte <= 0xDF) {
            continuations_ = 1;
            code_point_ = byte & 0x1Fu;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            continuations_ = 2;
            code_point_ = byte & 0x0Fu;
            if (byte == 0xE0) lowest_ = 0xA0;
            if (byte == 0xED) highest_ = 0x9F;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            continuations_ = 3;
            code_point_ = byte & 0x07u;
            if (byte == 0xF0) lowest_ = 0x90;
            if (byte == 0xF4) highest_ = 0x8F;
        } else {
            return;  // a stray continuation byte or no UTF-8 at all: dropped
        }
        state_ = State::UTF8;
    }
}

void KeyDecoder::escape(uint8_t byte) {
    if (byte == '[') {
        start_sequence(State::CSI, Intro::CSI);
        return;
    }
    if (byte == 'O') {
        start_sequence(State::SS3, Intro::SS3);
        return;
    }
    uint16_t alt = byte >= 0x20 && byte < 0x7F ? alt_key(byte) : 0;
    if (alt) {
        state_ = State::GROUND;
        emit(alt);
        return;
    }
    // Esc, and the byte as a key of its own (a second ESC starts anew)
    emit(ESC_KEY);
    state_ = State::GROUND;
    ground(byte);
}

void KeyDecoder::start_sequence(State state, Intro intro) {
    state_ = state;
    intro_ = intro;
    for (uint16_t& p : params_) p = 0;
    param_index_ = 0;
    any_param_ = false;
    unusable_ = false;
    length_ = 0;
}

void KeyDecoder::sequence(uint8_t byte) {
    if (byte < 0x20 || byte >= 0x7F) {
        // broken off: the sequence is dropped, the byte is read as itself
        state_ = State::GROUND;
        ground(byte);
        return;
    }
    if (++length_ > MAX_SEQUENCE_LENGTH) unusable_ = true;
    if (is_digit(byte)) {
        uint16_t& p = params_[param_index_];
        p = static_cast<uint16_t>(p * 10 + (byte - '0'));
        if (p > MAX_PARAMETER) p = MAX_PARAMETER;
        any_param_ = true;
        return;
    }
    if (byte == ';') {
        any_param_ = true;
        if (param_index_ + 1 < MAX_PARAMS) {
            ++param_index_;
        } else {
            unusable_ = true;
        }
        return;
    }
    // The Linux console's function keys: ESC [ [ and a letter.
    if (byte == '[' && intro_ == Intro::CSI && length_ == 1) {
        intro_ = Intro::LINUX;
        return;
    }
    if (is_final(byte)) {
        state_ = State::GROUND;
        if (!unusable_) finish_sequence(byte);
        return;
    }
    // private markers (< = > ?), sub-parameters (:) and intermediate bytes:
    // nothing a key sends here; the sequence is read to its end and dropped
    unusable_ = true;
}

void KeyDecoder::finish_sequence(uint8_t final_byte) {
    uint8_t params = any_param_ ? static_cast<uint8_t>(param_index_ + 1) : 0;
    uint8_t modifiers = 0;
    uint16_t number = 0;
    switch (intro_) {
    case Intro::CSI:
        if (params > 2) return;
        if (final_byte == '~' || final_byte == '^' || final_byte == '@') {
            // a numbered key; rxvt marks Ctrl with '^', Ctrl-Shift with '@'
            number = params_[0];
            modifiers = xterm_modifiers(params_[1]);
            if (final_byte == '^') modifiers |= CTRL;
            if (final_byte == '@') modifiers |= CTRL | SHIFT;
            if (final_byte == '~' && params == 1 &&
                (number == PASTE_START || number == PASTE_END)) {
                in_paste_ = number == PASTE_START;
                return;
            }
            final_byte = '~';
            if (number == 0) return;
        } else {
            // a lettered key: no first parameter, or 1 before the modifiers
            // (CSI 24;1R, the cursor's place, is no key)
            if (params_[0] > 1) return;
            modifiers = xterm_modifiers(params_[1]);
        }
        break;
    case Intro::SS3:
        // old xterms put the modifiers alone in front of the letter (ESC O 5 D)
        if (params > 0) modifiers = xterm_modifiers(params_[params - 1]);
        break;
    case Intro::LINUX:
        if (params > 0) return;
        break;
    }
    const Sequence* s = find_sequence(intro_, final_byte, number);
    if (s) emit(extended_key(s->key, static_cast<uint8_t>(modifiers | s->modifiers)));
}

void KeyDecoder::utf8(uint8_t byte) {
    if (byte < lowest_ || byte > highest_) {
        // malformed: what came so far is dropped, the byte is read as itself
        state_ = State::GROUND;
        ground(byte);
        return;
    }
    code_point_ = code_point_ << 6 | (byte & 0x3Fu);
    lowest_ = 0x80;
    highest_ = 0xBF;
    if (--continuations_ > 0) return;
    state_ = State::GROUND;
    // Only a character with a code of 32 or more is typed: the glyphs of the
    // control codes (a pasted heart is 03h) never act as control keys.
    uint8_t ch = 0;
    if (cp437_byte(code_point_, &ch) && ch >= 0x20) emit(ch);  // scan code 0
}

void KeyDecoder::time_out() {
    State was = state_;
    state_ = State::GROUND;
    if (was == State::ESCAPE) {
        emit(ESC_KEY);
    } else if (was == State::SS3 && length_ == 0) {
        emit(alt_key('O'));  // ESC O alone is Alt-O
    }
}

// ---- the queue -----------------------------------------------------------------------

void KeyDecoder::emit(uint16_t key) {
    if (count_ == QUEUE_SIZE) return;  // full, as the PC's buffer can be: the key is lost
    queue_[(head_ + count_) % QUEUE_SIZE] = key;
    ++count_;
}

uint16_t KeyDecoder::peek_key() const { return count_ ? queue_[head_] : 0; }

uint16_t KeyDecoder::take_key() {
    if (!count_) return 0;
    uint16_t key = queue_[head_];
    head_ = static_cast<uint8_t>((head_ + 1) % QUEUE_SIZE);
    --count_;
    return key;
}

void KeyDecoder::clear() {
    state_ = State::GROUND;
    in_paste_ = false;
    stops_asked_ = 0;
    head_ = count_ = 0;
}

// ---- the plain service's view ----------------------------------------------------------

bool plain_form(uint16_t key, uint16_t* plain) {
    uint8_t scan = static_cast<uint8_t>(key >> 8);
    bool extended = is_extended(key);
    if (extended && scan >= 0x85) return false;
    *plain = extended ? static_cast<uint16_t>(scan << 8) : key;
    return true;
}

bool is_extended(uint16_t key) {
    uint8_t ch = static_cast<uint8_t>(key & 0xFF);
    return ch == 0 || (ch == GREY && (key >> 8) != 0);
}

// ---- the cursor's place as the terminal reports it ----------------------------------------

namespace {

// Digits from bytes[*at] on, as a number (0 past MAX_REPLY_NUMBER); false
// when there is no digit.
bool reply_number(const uint8_t* bytes, size_t n, size_t* at, uint16_t* value) {
    size_t j = *at;
    uint32_t v = 0;
    while (j < n && is_digit(bytes[j])) {
        if (v <= MAX_REPLY_NUMBER) v = v * 10 + (bytes[j] - '0');
        ++j;
    }
    if (j == *at) return false;
    *at = j;
    *value = v <= MAX_REPLY_NUMBER ? static_cast<uint16_t>(v) : 0;
    return true;
}

}  // namespace

bool find_cursor_reply(const uint8_t* bytes, size_t n, size_t* start, size_t* end, uint16_t* row,
                       uint16_t* column) {
    for (size_t i = 0; i + 1 < n; ++i) {
        if (bytes[i] != ESC || bytes[i + 1] != '[') continue;
        size_t j = i + 2;
        uint16_t r = 0, c = 0;
        if (!reply_number(bytes, n, &j, &r) || j >= n || bytes[j] != ';') continue;
        ++j;
        if (!reply_number(bytes, n, &j, &c) || j >= n || bytes[j] != 'R') continue;
        *start = i;
        *end = j + 1;
        *row = r;
        *column = c;
        return true;
    }
    return false;
}

}  // namespace posix_host
