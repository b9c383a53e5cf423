// Keys from a Linux terminal, as the PC keyboard gives them.
//
// The terminal sends bytes: printable ASCII, control bytes, UTF-8 for
// everything else, and escape sequences for the keys without a character.
// The decoder turns them into PC keys, scan code in the high byte and
// character in the low byte, exactly as the enhanced keyboard service
// (INT 16h AH=10h) answers them:
//
//  * printable ASCII: its character with the scan code of its key on a US
//    keyboard ('a' 0x1E61, '1' 0x0231, ' ' 0x3920);
//  * a character typed as UTF-8: the code page 437 byte whose glyph it is,
//    with scan code 0 as a character typed on the keypad with Alt has it
//    ('é' 0x0082); a character without a glyph there, one whose code is
//    below 32 (the glyphs of the control codes: '♥' would be 03h), and
//    malformed UTF-8 give no key at all;
//  * control bytes: Enter 0x1C0D (13), Ctrl-J 0x240A (10), Backspace 0x0E08
//    (8 and 0x7F), Tab 0x0F09 (9), Ctrl-@ 0x0300 (0), the other Ctrl-letters
//    their code with the letter's scan code (Ctrl-C 0x2E03), Ctrl-\ 0x2B1C,
//    Ctrl-] 0x1B1D, Ctrl-^ 0x071E, Ctrl-_ 0x0C1F;
//  * Esc 0x011B: an ESC that nothing follows within KEY_SEQUENCE_WAIT_MS;
//  * ESC and a letter, a digit, '-', '=' or a space, as a terminal sends
//    them for Alt and that key: the PC's Alt key (Alt-X 0x2D00, Alt-1
//    0x7800, Alt-space 0x3920); ESC before any other byte is Esc, and the
//    byte is a key of its own;
//  * the escape sequences of xterm, rxvt, tmux and the Linux console, with
//    xterm's modifiers (CSI 1;5D): the cursor keys, Home, End, PgUp, PgDn,
//    Ins and Del of the separate cursor block give character 0xE0 with their
//    scan code (Up 0x48E0, Ctrl-Left 0x73E0), as a 101-key keyboard gives
//    them; with Alt they give character 0 (Alt-Up 0x9800). F1-F10 0x3B00 to
//    0x4400, F11 0x8500, F12 0x8600, Shift-Tab 0x0F00, and the Shift, Ctrl
//    and Alt forms of the function keys. Where several modifiers are held,
//    Alt counts before Ctrl, Ctrl before Shift.
//  * a well-formed sequence that names no key here is swallowed whole; a
//    sequence that a control byte breaks off is dropped and the control byte
//    is a key of its own; one that a timeout cuts off is dropped.
//  * a paste, as a terminal in bracketed paste mode wraps it (CSI 200~ ...
//    CSI 201~): the two marks are no keys, and every byte between them is
//    read as above.
//  * with the stop key on (set_stop_key), a Ctrl-Z outside a paste is no key
//    but a stop asked for (take_stop), as the terminal's own suspend key;
//    inside a paste it stays the key 0x2C1A.
//
// The plain service (AH=00h) gives the same keys with the cursor block as
// its keypad twins (character 0: Up 0x4800), and passes over the keys only
// the enhanced service knows: plain_form() below.
#pragma once
#include <cstddef>
#include <cstdint>

namespace posix_host {

// How long the rest of a key's sequence may take after its ESC.
constexpr int KEY_SEQUENCE_WAIT_MS = 50;

class KeyDecoder {
public:
    // One byte from the terminal.
    void feed(uint8_t byte);
    // Nothing more came within KEY_SEQUENCE_WAIT_MS of the last byte: an
    // ESC held is the Esc key; the start of a sequence or of a UTF-8
    // character held is dropped.
    void time_out();
    // Bytes of a key not yet whole are held (its rest is to be waited for).
    bool in_sequence() const { return state_ != State::GROUND; }

    bool has_key() const { return count_ > 0; }
    // The oldest whole key, left in the queue; 0 when there is none.
    uint16_t peek_key() const;
    // The oldest whole key, taken out of the queue; 0 when there is none.
    uint16_t take_key();
    // Forgets the queued keys, the bytes held, and a paste begun.
    void clear();

    // Ctrl-Z outside a paste asks for a stop instead of giving its key.
    void set_stop_key(bool on) { stop_key_ = on; }
    // True once for each Ctrl-Z that asked for a stop.
    bool take_stop() {
        if (!stops_asked_) return false;
        --stops_asked_;
        return true;
    }
    bool in_paste() const { return in_paste_; }

    // How the sequence being read began: ESC [, ESC O, or ESC [ [ (the
    // Linux console's function keys).
    enum class Intro : uint8_t { CSI, SS3, LINUX };

private:
    enum class State : uint8_t { GROUND, ESCAPE, CSI, SS3, UTF8 };

    void ground(uint8_t byte);
    void escape(uint8_t byte);
    void sequence(uint8_t byte);
    void utf8(uint8_t byte);
    void finish_sequence(uint8_t final_byte);
    void start_sequence(State state, Intro intro);
    void emit(uint16_t key);

    State state_ = State::GROUND;
    bool in_paste_ = false;  // between CSI 200~ and CSI 201~
    bool stop_key_ = false;
    uint8_t stops_asked_ = 0;

    // the sequence being read
    Intro intro_ = Intro::CSI;
    static constexpr int MAX_PARAMS = 4;
    uint16_t params_[MAX_PARAMS] = {};
    uint8_t param_index_ = 0;
    bool any_param_ = false;
    bool unusable_ = false;  // private marker, intermediate bytes, too long
    uint8_t length_ = 0;

    // the UTF-8 character being read
    uint32_t code_point_ = 0;
    uint8_t continuations_ = 0;         // still to come
    uint8_t lowest_ = 0, highest_ = 0;  // the next continuation's range, set by the first byte

    // keys decoded and not yet taken, oldest first
    static constexpr int QUEUE_SIZE = 16;
    uint16_t queue_[QUEUE_SIZE] = {};
    uint8_t head_ = 0;
    uint8_t count_ = 0;
};

// The key as the plain service (AH=00h) gives it, in *plain: the separate
// cursor block as its keypad twin (character 0xE0 becomes 0). False for the
// keys that only the enhanced service knows (scan codes 0x85 and above:
// F11, F12, Ctrl-Up, Alt-Up, Ctrl-Ins, ...), which the plain service passes
// over.
bool plain_form(uint16_t key, uint16_t* plain);

// A key without a character of its own (character 0, or 0xE0 with a scan
// code): the console's character input gives 0 for it and then its scan
// code.
bool is_extended(uint16_t key);

// The terminal's answer to a cursor query (CSI 6n), ESC [ row ; column R,
// looked for anywhere in bytes[0 .. n), keys typed before or after it
// around it. True when one is there, its first byte at *start and the byte
// after it at *end, with *row and *column as it gives them (1-based); a
// number past MAX_REPLY_NUMBER, which no terminal has, gives 0.
constexpr uint16_t MAX_REPLY_NUMBER = 9999;
bool find_cursor_reply(const uint8_t* bytes, size_t n, size_t* start, size_t* end, uint16_t* row,
                       uint16_t* column);

}  // namespace posix_host
