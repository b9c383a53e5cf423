// The DOSBox test body. The first letter of its command tail picks a case:
//   R  rows with accented letters, a text without a line end, then the end
//   E  a row, then run-time error 100 (no such message: "Unprintable error")
//   D  a divide error at dostest_divide (its address goes into the report)
//   O  an overflow trap at dostest_into, in the program's code
//   S  a marker on the bottom row, then 30 numbered rows: the window scrolls
//   V  the value of the environment variable DOSTESTVAR, as a row
//   F  "single: " and a year computed in single precision (1995.75 +
//      0.75, rounded: the tie goes to the even 1996)
//   W  "1996" written at position 1 of DOSTEST.TXT in the current directory
//   C  the rest of the tail run as a command through the command
//      interpreter, then "after the command"
//   A  an end through DOS itself (AH=4Ch, exit code 7) past the frame's final
//      steps, as DOS ends a program after an abort
// Every case first writes a row "CS=xxxx" with the program's code segment,
// which the reports' addresses must show.
#include "tests/dos/body/dostest.h"

#include "platform/dos/dos.h"
#include "platform/platform.h"
#include "runtime/single.h"
#include "shell/shell.h"

namespace dostest {
namespace {

using rt::T;

void hex4(uint8_t* out, uint16_t v) {
    for (int i = 0; i < 4; ++i) {
        uint8_t d = static_cast<uint8_t>(v >> (12 - 4 * i) & 0xF);
        out[i] = static_cast<uint8_t>(d < 10 ? '0' + d : 'A' + d - 10);
    }
}

void show_code_segment() {
    uint8_t row[7] = {'C', 'S', '='};
    hex4(row + 3, dos::code_segment());
    rt::print_line(rt::text_of(row, 7));
}

void rows() {
    rt::print_line(
        T("Premi\x8Are ligne: caf\x82 "
          "\x85 midi"));
    rt::print_line(T(""));
    rt::print_line(T("Troisi\x8Ame ligne"));
    rt::print_text(T("sans fin de ligne"));
    rt::end_program();
}

void divide() {
    uint32_t eax = 7, edx = 0, divisor = 0;
    asm volatile(".globl dostest_divide\ndostest_divide:\n\tdivl %2"
                 : "+a"(eax), "+d"(edx)
                 : "r"(divisor));
    rt::print_line(T("no trap"));
    rt::end_program();
}

void overflow() {
    asm volatile(
        "movb $0x7F, %%al\n\taddb $1, %%al\n\t"
        ".globl dostest_into\ndostest_into:\n\tinto"
        :
        :
        : "eax", "cc");
    rt::print_line(T("after the overflow"));
    rt::end_program();
}

void scroll() {
    static const uint8_t marker[] = {'B', 'O', 'T', 'T', 'O', 'M'};
    plat::put_cells(24, 0, marker, 6, 0x07);
    uint8_t line[8] = {'l', 'i', 'n', 'e', ' ', '0', '0', 0x82};
    for (int i = 1; i <= 30; ++i) {
        line[5] = static_cast<uint8_t>('0' + i / 10);
        line[6] = static_cast<uint8_t>('0' + i % 10);
        rt::print_line(rt::text_of(line, 8));
    }
    rt::end_program();
}

void variable() {
    const char* e = plat::environment();
    while (*e) {
        const char* p = e;
        const char* name = "DOSTESTVAR=";
        while (*name && *p == *name) ++p, ++name;
        if (!*name) {
            uint16_t n = 0;
            while (p[n]) ++n;
            rt::print_line(rt::text_of(reinterpret_cast<const uint8_t*>(p), n));
            rt::end_program();
        }
        while (*e) ++e;
        ++e;
    }
    rt::print_line(T("DOSTESTVAR missing"));
    rt::end_program();
}

void single_precision() {
    if (!plat::ready_floating_point()) {
        rt::print_line(T("no floating point"));
        rt::end_program();
    }
    volatile uint32_t year_bits = 0x44F97800, three_quarters_bits = 0x3F400000;
    rt::Single sum = rt::Single::from_bits(year_bits) + rt::Single::from_bits(three_quarters_bits);
    uint16_t y = static_cast<uint16_t>(sum.nearest_int16());
    uint8_t row[12] = {'s', 'i', 'n', 'g', 'l', 'e', ':', ' '};
    for (int i = 11; i >= 8; --i, y /= 10) row[i] = static_cast<uint8_t>('0' + y % 10);
    rt::print_line(rt::text_of(row, 12));
    rt::end_program();
}

void write_year() {
    rt::FixedText<4> year;
    year.assign(T("1996"));
    rt::open_binary(T("dostest.txt"), 1);
    rt::put_field(1, 1, year);
    rt::close_channel(1);
    rt::end_program();
}

void command(const char* text, uint8_t length) {
    while (length > 0 && *text == ' ') ++text, --length;
    shell::shell_command(rt::text_of(reinterpret_cast<const uint8_t*>(text), length));
    rt::print_line(T("after the command"));
    rt::end_program();
}

void end_past_the_frame() {
    dos::Regs r;
    r.ax = 0x4C07;
    dos::int21(r);
}

void body() {
    uint8_t length;
    const char* tail = dos::command_tail(&length);
    uint8_t i = 0;
    while (i < length && tail[i] == ' ') ++i;
    char which = i < length ? tail[i] : 'R';
    rt::clear_screen();
    show_code_segment();
    switch (which) {
    case 'E':
        rt::print_line(T("before the error"));
        rt::raise_error(100);
        break;
    case 'D':
        divide();
        break;
    case 'O':
        overflow();
        break;
    case 'S':
        scroll();
        break;
    case 'V':
        variable();
        break;
    case 'F':
        single_precision();
        break;
    case 'W':
        write_year();
        break;
    case 'C':
        command(tail + i + 1, static_cast<uint8_t>(length - i - 1));
        break;
    case 'A':
        end_past_the_frame();
        break;
    default:
        rows();
        break;
    }
    rt::end_program();
}

}  // namespace

const rt::Program program = {"DOSTEST ", body, false};

}  // namespace dostest
