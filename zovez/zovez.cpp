// The year entry program.
#include "zovez/zovez.h"

#include "lineinput/input.h"
#include "runtime/single.h"
#include "shell/shell.h"

namespace zovez {

namespace {

using rt::T;

constexpr int YEAR_CHANNEL = 1;

rt::FixedText<4> answer_field;
rt::FixedText<4> year_copy;

// The single-precision constants 1.0 and 4.0.
constexpr rt::Single ONE{1};
constexpr rt::Single FOUR{4};

// How many of the four characters of the answer are digits.
rt::Single digits_in_answer() {
    rt::Single digit_count{0};
    for (rt::Single char_position = ONE; char_position <= FOUR;
         char_position = char_position + ONE) {
        rt::Text answer = answer_field.text();
        int16_t char_code = answer.bytes[char_position.nearest_int16() - 1];
        if (47 < char_code && char_code < 58) digit_count = digit_count + ONE;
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
        lineinput::input_field(T("En quelle ann\x82"
                                 "e sommes-nous"),
                               answer_field);
    } while (digits_in_answer() != FOUR);
    year_copy = answer_field;
    rt::open_binary(T("zovez.txt"), YEAR_CHANNEL);
    rt::put_field(YEAR_CHANNEL, 1, year_copy);
    rt::close_channel(YEAR_CHANNEL);
    shell::shell_command(T("Quorvel"));
    rt::end_program();
}

}  // namespace

const rt::Program program = {"VUVO    ", body, true};

}  // namespace zovez
