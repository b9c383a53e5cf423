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
//   N  the folder, name, attribute and search services in the current
//      directory (a folder NEWDIR made, filled, searched, emptied and
//      removed), a row "what=answer" for each, then the program's own name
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
    if (!rt::floating_point_ready()) {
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

// A row built piece by piece.
uint8_t line[64];
uint16_t used;
void put(const char* text) {
    while (*text && used < sizeof line) line[used++] = static_cast<uint8_t>(*text++);
}
void put_number(uint32_t v) {
    char digits[11];
    int n = 0;
    do digits[n++] = static_cast<char>('0' + v % 10);
    while ((v /= 10) != 0);
    while (n > 0 && used < sizeof line) line[used++] = static_cast<uint8_t>(digits[--n]);
}
void end_row() {
    rt::print_line(rt::text_of(line, used));
    used = 0;
}
void said(const char* what, uint32_t answer) {
    put(what);
    put("=");
    put_number(answer);
    end_row();
}

// Each entry a search finds as "NAME size attributes" ("NAME <DIR>" for
// a directory), then its end.
void search(const char* pattern, uint8_t attributes) {
    plat::FindResult r;
    uint16_t e = plat::find_first(pattern, attributes, &r);
    for (; e == 0; e = plat::find_next(&r)) {
        put(r.name);
        if (r.attributes & plat::ATTR_DIRECTORY) {
            put(" <DIR>");
        } else {
            put(" ");
            put_number(r.size);
            put(" ");
            put_number(r.attributes);
        }
        end_row();
    }
    said("end", e);
}

void names() {
    uint16_t h = 0, done = 0;
    uint8_t a = 0;
    said("mkdir", plat::make_directory("NEWDIR"));
    said("mkdir again", plat::make_directory("NEWDIR"));
    said("create", plat::create_new_file("NEWDIR\\A.TMP", 0, &h));
    plat::write_file(h, "abc", 3, &done);
    plat::close_file(h);
    said("rename", plat::rename_file("NEWDIR\\A.TMP", "NEWDIR\\B.DAT"));
    if (plat::create_new_file("NEWDIR\\C.DAT", 0, &h) == 0) plat::close_file(h);
    said("rename onto", plat::rename_file("NEWDIR\\B.DAT", "NEWDIR\\C.DAT"));
    said("rename out", plat::rename_file("NEWDIR\\C.DAT", "D.DAT"));
    said("rename back", plat::rename_file("D.DAT", "NEWDIR\\C.DAT"));
    search("NEWDIR\\*.DAT", 0);
    search("NEWDIR\\*.*", plat::ATTR_DIRECTORY);
    search("NEWDIR\\?.T*", 0);
    search("NONE\\*.*", 0);
    said("get", plat::get_attributes("NEWDIR\\B.DAT", &a));
    said("attributes", a);
    said("set", plat::set_attributes("NEWDIR\\B.DAT", plat::ATTR_HIDDEN));
    search("NEWDIR\\B.DAT", 0);
    search("NEWDIR\\B.DAT", plat::ATTR_HIDDEN);
    said("get dir", plat::get_attributes("NEWDIR", &a));
    said("directory", (a & plat::ATTR_DIRECTORY) != 0);
    said("delete", plat::delete_file("NEWDIR\\B.DAT"));
    said("delete again", plat::delete_file("NEWDIR\\B.DAT"));
    said("rmdir full", plat::remove_directory("NEWDIR"));
    said("delete", plat::delete_file("NEWDIR\\C.DAT"));
    said("cd", plat::change_directory("NEWDIR"));
    char here[64];
    plat::current_directory(0, here);
    put("in ");
    put(here);
    end_row();
    said("cd root", plat::change_directory("\\"));
    said("rmdir", plat::remove_directory("NEWDIR"));
    said("rmdir again", plat::remove_directory("NEWDIR"));
    said("drive", plat::set_current_drive(2));
    said("no drive", plat::set_current_drive(20));
    said("current", plat::current_drive());
    put(plat::program_file());
    end_row();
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
    case 'N':
        names();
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
