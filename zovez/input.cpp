// The console line input (placeholder until the line editor lands).
#include "zovez/input.h"

#include "runtime/internal.h"

namespace rt {

RT_PUBLIC void input_field_bytes(Text prompt, uint8_t* bytes, uint16_t width) {
    RT_ENTER();
    write_text(prompt);
    write_text(T("? "));
    for (uint16_t i = 0; i < width; ++i) bytes[i] = ' ';
    end_line();
}

}  // namespace rt
