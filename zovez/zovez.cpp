// The year entry program.
#include "zovez/zovez.h"

#include "zovez/input.h"
#include "zovez/shell.h"

namespace zovez {

namespace {

using rt::T;

constexpr int YEAR_CHANNEL = 1;

rt::FixedText<4> answer_field;
rt::FixedText<4> year_copy;

// The nearest integer, as the conversion of a single-precision value to a
// 16-bit integer rounds.
int16_t rounded(float value) {
    return static_cast<int16_t>(value < 0.0f ? value - 0.5f : value + 0.5f);
}

// How many of the four characters of the answer are digits.
float digits_in_answer() {
    float digit_count = 0.0f;
    for (float char_position = 1.0f; char_position <= 4.0f; char_position = char_position + 1.0f) {
        rt::Text answer = answer_field.text();
        int16_t char_code = answer.bytes[rounded(char_position) - 1];
        if (47 < char_code && char_code < 58) digit_count = digit_count + 1.0f;
    }
    return digit_count;
}

void body() {
    answer_field = rt::FixedText<4>{};
    year_copy = rt::FixedText<4>{};
    // Until the answer begins with four digits: each attempt on a cleared
    // screen, the question on row 2.
    do {
        rt::clear_screen();
        rt::print_line(T(""));
        rt::input_field(T("En quelle ann\x82" "e sommes-nous"), answer_field);
    } while (digits_in_answer() != 4.0f);
    year_copy = answer_field;
    rt::open_binary(T("zovez.txt"), YEAR_CHANNEL);
    rt::put_field(YEAR_CHANNEL, 1, year_copy);
    rt::close_channel(YEAR_CHANNEL);
    rt::shell_command(T("Quorvel"));
    rt::end_program();
}

}  // namespace

const rt::Program program = {"VUVO    ", body, true};

}  // namespace zovez
