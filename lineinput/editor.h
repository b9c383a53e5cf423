// The line editor: keys from the keyboard (or the bytes of a redirected
// standard input) edit one line that is kept on the text screen behind the
// prompt.
#pragma once
#include <stdint.h>

namespace lineinput {

constexpr uint16_t LONGEST_LINE = 255;
constexpr uint8_t BATCH_MAX = 16;

struct Editor {
    uint8_t line[LONGEST_LINE + 1];  // the typed line, always followed by 0
    uint16_t length;
    uint16_t position;         // 0 .. length: the character under the cursor
    bool insert;               // off: typed characters overwrite
    uint8_t batch[BATCH_MAX];  // typed ahead, not yet in the line
    uint8_t batch_length;
    // Where the line begins on the screen: the place just after the prompt
    // (1-based; the column can be W+1 when the prompt filled its row). The
    // row moves up when the text window scrolls under the line.
    int16_t anchor_row;
    uint8_t anchor_column;
    uint16_t shown;         // how much of the line the screen shows
    bool echo;              // the line is kept on the screen
    bool from_input;        // keys are bytes of the redirected standard input
    bool enhanced;          // read through the enhanced keyboard service
    uint16_t cursor_shape;  // the displayed cursor's shape as last set
    uint16_t underline;     // the cursor of overwrite mode
    uint16_t half_block;    // the cursor of insert mode
};

enum class Ending : uint8_t {
    Accepted,    // Enter
    Broken,      // Ctrl-C or Ctrl-Break
    InputEnded,  // redirected standard input has no further byte
};

// An empty line at the console's cursor, overwrite mode.
void start_line(Editor& e);

// Reads keys until Enter, a break key or the end of redirected input. Keys
// typed ahead are in the line when it returns; the cursor stands at the
// editing position.
Ending edit_line(Editor& e);

// The cursor goes just behind the typed text.
void cursor_to_end(Editor& e);

void hide_cursor(Editor& e);

}  // namespace lineinput
