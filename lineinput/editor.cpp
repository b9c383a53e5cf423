// The line editor.
//
// Typed characters gather in a batch of up to 16, which goes into the line
// when it is full, before any other key acts and, at the keyboard, when no
// further key is waiting. After every change the screen is rewritten from the
// first changed position to the end of the line, in one run, with blanks
// over what is left of a longer previous text.
#include "lineinput/editor.h"

#include "lineinput/keys.h"
#include "platform/platform.h"
#include "runtime/for_operations.h"

namespace lineinput {

using namespace rt;

namespace {

constexpr uint8_t SPACES[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

struct Place {
    int row;
    int column;
};

int columns() { return detail::console_columns(); }

// Linear screen index (row-major, from 0) of line position p.
int32_t index_of(const Editor& e, uint16_t p) {
    return static_cast<int32_t>(e.anchor_row - 1) * columns() + (e.anchor_column - 1) + p;
}

// The screen place of line position p while the screen shows `end`
// characters of the line. Just behind the last character, when that filled
// its row, is the pending wrap on that row (column W+1), which the writer
// turns into a new row, scrolling at the bottom of the window, only when a
// character follows.
Place place_of(const Editor& e, uint16_t p, uint16_t end) {
    int32_t index = index_of(e, p);
    if (index < 0) return {1, 1};
    int w = columns();
    Place at{static_cast<int>(index / w) + 1, static_cast<int>(index % w) + 1};
    if (at.column == 1 && p == end && (p > 0 || e.anchor_column > w)) {
        --at.row;
        at.column = w + 1;
    }
    return at;
}

void move_cursor(Place at) {
    if (at.row < 1) at.row = 1;
    if (at.row > 255) at.row = 255;
    detail::console_set_cursor(static_cast<uint8_t>(at.row), static_cast<uint8_t>(at.column));
}

void set_shape(Editor& e, uint16_t shape) {
    if (e.cursor_shape == shape) return;
    e.cursor_shape = shape;
    plat::set_cursor_shape(shape);
}

void show_cursor(Editor& e) { set_shape(e, e.insert ? e.half_block : e.underline); }

// The beep is the console's bell; redirected output gets nothing of it.
void beep() {
    static const uint8_t bell = 7;
    if (!detail::console_stream_mode()) detail::console_write_screen(text_of(&bell, 1));
}

void place_cursor(Editor& e) {
    if (e.echo) move_cursor(place_of(e, e.position, e.length));
}

// The screen brought up to date from position `from` on.
void refresh(Editor& e, uint16_t from) {
    if (!e.echo) {
        e.shown = e.length;
        return;
    }
    hide_cursor(e);
    uint8_t run[LONGEST_LINE];
    uint16_t n = 0;
    for (uint16_t i = from; i < e.length; ++i) run[n++] = e.line[i];
    for (uint16_t i = from > e.length ? from : e.length; i < e.shown; ++i) run[n++] = ' ';
    if (n > 0) {
        move_cursor(place_of(e, from, e.shown));
        int32_t expected = index_of(e, from) + n;
        detail::console_write_screen(text_of(run, n));
        uint8_t row = 0, column = 0;
        detail::console_get_cursor(&row, &column);
        int32_t actual = static_cast<int32_t>(row - 1) * columns() + (column - 1);
        // Rows that the window scrolled up while the run was written.
        if (expected > actual)
            e.anchor_row = static_cast<int16_t>(e.anchor_row - (expected - actual) / columns());
    }
    e.shown = e.length;
    place_cursor(e);
}

// Typed characters into the line at the editing position, or, when the line
// would grow past 255 characters, a beep and nothing else.
void put_chars(Editor& e, const uint8_t* chars, uint16_t n) {
    uint16_t from = e.position;
    uint16_t end = static_cast<uint16_t>(from + n);
    uint16_t length =
        e.insert ? static_cast<uint16_t>(e.length + n) : (end > e.length ? end : e.length);
    if (length > LONGEST_LINE) {
        beep();
        return;
    }
    if (e.insert) {
        for (uint16_t i = e.length; i > from; --i) e.line[i - 1 + n] = e.line[i - 1];
    }
    for (uint16_t i = 0; i < n; ++i) e.line[from + i] = chars[i];
    e.length = length;
    e.line[length] = 0;
    e.position = end;
    refresh(e, from);
}

void put_batch(Editor& e) {
    if (e.batch_length == 0) return;
    uint8_t n = e.batch_length;
    e.batch_length = 0;
    put_chars(e, e.batch, n);
}

void delete_at(Editor& e, uint16_t p) {
    for (uint16_t i = p; i < e.length; ++i) e.line[i] = e.line[i + 1];  // the 0 moves too
    --e.length;
}

void cut_at(Editor& e, uint16_t p) {
    e.length = p;
    e.line[p] = 0;
}

uint16_t word_left(const Editor& e) {
    uint16_t p = e.position;
    while (p > 0 && !is_word_char(e.line[p - 1])) --p;
    while (p > 0 && is_word_char(e.line[p - 1])) --p;
    return p;
}

uint16_t word_right(const Editor& e) {
    uint16_t p = e.position;
    while (p < e.length && is_word_char(e.line[p])) ++p;
    while (p < e.length && !is_word_char(e.line[p])) ++p;
    return p;
}

void move_to(Editor& e, uint16_t p) {
    e.position = p;
    place_cursor(e);
}

bool read_byte(uint8_t* b) {
    uint16_t done = 0;
    return plat::read_file(0, b, 1, &done) == plat::ERR_NONE && done == 1;
}

// The next key; false at the end of redirected input. A 0 byte there starts
// a key without a character, whose scan code is the byte after it.
bool next_key(Editor& e, uint16_t* key) {
    if (e.from_input) {
        uint8_t b = 0;
        if (!read_byte(&b)) return false;
        if (b == 0) {
            uint8_t scan = 0;
            if (!read_byte(&scan)) return false;
            *key = static_cast<uint16_t>(scan << 8);
        } else {
            *key = b;
        }
        return true;
    }
    if (!plat::key_ready(e.enhanced)) show_cursor(e);
    *key = keypad_twin(plat::read_key(e.enhanced));
    return true;
}

}  // namespace

void start_line(Editor& e) {
    e.length = 0;
    e.position = 0;
    e.line[0] = 0;
    e.insert = false;
    e.batch_length = 0;
    e.shown = 0;
    uint8_t row = 0, column = 0;
    detail::console_get_cursor(&row, &column);
    e.anchor_row = row;
    e.anchor_column = column;
    e.from_input = detail::stdin_redirected();
    e.echo = !(e.from_input && detail::console_stream_mode());
    e.enhanced = detail::enhanced_keyboard();
    e.cursor_shape = plat::CURSOR_HIDDEN;  // the console keeps it hidden while it writes
    uint8_t mode = 0, width = 0, page = 0;
    plat::get_video_state(&mode, &width, &page);
    bool mono = mode == 7;
    e.underline = mono ? plat::CURSOR_UNDERLINE_MONO : plat::CURSOR_UNDERLINE;
    e.half_block = mono ? plat::CURSOR_HALF_BLOCK_MONO : plat::CURSOR_HALF_BLOCK;
}

Ending edit_line(Editor& e) {
    for (;;) {
        uint16_t key = 0;
        if (!next_key(e, &key)) {
            put_batch(e);
            return Ending::InputEnded;
        }
        KeyEffect k = key_effect(key);
        if (k.action == Action::Type) {
            e.batch[e.batch_length++] = static_cast<uint8_t>(key & 0xFF);
            if (e.batch_length == BATCH_MAX || (!e.from_input && !plat::key_ready(e.enhanced)))
                put_batch(e);
            continue;
        }
        put_batch(e);
        if (k.ends_insert) e.insert = false;
        switch (k.action) {
        case Action::Accept:
            return Ending::Accepted;
        case Action::Break:
            return Ending::Broken;
        case Action::DeleteBefore:
            if (e.length == 0) break;
            if (e.position > 0) --e.position;
            delete_at(e, e.position);
            refresh(e, e.position);
            break;
        case Action::DeleteUnder:
            if (e.position == e.length) break;
            delete_at(e, e.position);
            refresh(e, e.position);
            break;
        case Action::Left:
            if (e.position > 0) move_to(e, static_cast<uint16_t>(e.position - 1));
            break;
        case Action::Right:
            if (e.position < e.length) {
                move_to(e, static_cast<uint16_t>(e.position + 1));
            } else {
                put_chars(e, SPACES, 1);
            }
            break;
        case Action::Home:
            move_to(e, 0);
            break;
        case Action::End:
            move_to(e, e.length);
            break;
        case Action::WordLeft:
            move_to(e, word_left(e));
            break;
        case Action::WordRight:
            move_to(e, word_right(e));
            break;
        case Action::EraseToEnd:
            cut_at(e, e.position);
            refresh(e, e.position);
            break;
        case Action::EraseLine:
            cut_at(e, 0);
            e.position = 0;
            refresh(e, 0);
            break;
        case Action::Tab:
            put_chars(e, SPACES, static_cast<uint16_t>(8 - e.position % 8));
            break;
        case Action::ToggleInsert:
            e.insert = !e.insert;
            break;
        case Action::ToggleKeyLine:
            if (e.echo) {
                hide_cursor(e);
                detail::show_function_key_line(!detail::function_key_line_shown());
            }
            break;
        case Action::Beep:
            beep();
            break;
        case Action::Nothing:
        case Action::Type:
            break;
        }
    }
}

void cursor_to_end(Editor& e) {
    if (e.echo) move_cursor(place_of(e, e.length, e.length));
}

void hide_cursor(Editor& e) { set_shape(e, plat::CURSOR_HIDDEN); }

}  // namespace lineinput
