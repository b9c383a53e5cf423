// The console line input: a question, a line editor on the text screen (or
// redirected standard input), and the taking apart of the finished line into
// one text item for a fixed-width field.
#pragma once
#include "runtime/runtime.h"

namespace lineinput {

// Writes the prompt and "? ", edits a line until Enter, and stores its one
// item in `bytes` (`width` bytes, by the fixed-text rule: at most `width`
// characters, blanks after them). A line that does not hold exactly one item
// is asked again after "Redo from start". Ctrl-C or Ctrl-Break ends the
// program (break_program); the end of redirected input raises error 62.
void input_field_bytes(rt::Text prompt, uint8_t* bytes, uint16_t width);

// Always inlined, so that a report names the body's own call.
template <int W>
__attribute__((always_inline)) inline void input_field(rt::Text prompt, rt::FixedText<W>& field) {
    input_field_bytes(prompt, field.bytes, W);
}

}  // namespace lineinput
