// The demonstration body. It clears the screen, writes three rows (with
// "é", "à" and a box corner) and then, as RTDEMO says:
//   report (or unset)  raise_error(76), "Path not found"
//   end                end_program
//   keep               no clear: two rows under whatever the terminal shows, then end
//   print-no-newline   a text with no line end, then raise_error(76)
//   divide             a division by zero
//   crash              a store through a null pointer
//   wait-for-signal    waits for keys until a signal ends it
//   redraw             waits for a key, draws the same screen with one letter
//                      changed, waits for a key, ends
//   shell              runs the command that RTDEMO_COMMAND holds through the
//                      command interpreter, writes "Après la commande", ends
//   keys               clears the screen, writes "Touches", and shows each key
//                      read (enhanced service) as four hex digits on a row of
//                      its own, until Esc, whose row is shown too; then ends
//   keys-later         the same, after a row "Attente" and a pause of a second
#include "tests/bodies/demo/demo.h"

#include "platform/platform.h"
#include "shell/shell.h"

namespace demo {

namespace {

using rt::T;

// The processor's own faults, also in a build that checks for undefined
// behaviour (which would otherwise stop the program before the fault).
__attribute__((no_sanitize("integer-divide-by-zero"))) void divide_by_zero() {
    volatile int zero = 0;
    volatile int one = 1;
    volatile int quotient = one / zero;  // cppcheck-suppress zerodiv ; the point of it
    (void)quotient;
}

__attribute__((no_sanitize("null"))) void store_through_null() {
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;  // cppcheck-suppress nullPointer ; the point of it
}

// The value of a variable (`name` ends in "="), or "" when it is not set.
const char* value_of(const char* name) {
    const char* entry = plat::environment();
    while (entry && *entry) {
        const char* p = entry;
        const char* n = name;
        while (*n && *p == *n) ++p, ++n;
        if (!*n) return p;
        while (*entry) ++entry;
        ++entry;
    }
    return "";
}

const char* choice() { return value_of("RTDEMO="); }

bool is(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

void rows(bool changed) {
    rt::clear_screen();
    rt::print_line(T("D\x82monstration du cadre"));
    rt::print_line(changed ? T("Voil\x85 l'\x82t\x82!") : T("Voil\x85 l'\x82t\x82."));
    rt::print_line(T("\xC9\xCD\xCD\xCD\xBB"));
}

[[noreturn]] void show_keys(bool later) {
    rt::clear_screen();
    rt::print_line(T("Touches"));
    if (later) {
        rt::print_line(T("Attente"));
        plat::pause_ticks(18);  // keys typed meanwhile wait for the reads
    }
    for (;;) {
        uint16_t key = plat::read_key(true);
        uint8_t digits[4];
        for (int i = 0; i < 4; ++i)
            digits[i] = static_cast<uint8_t>("0123456789ABCDEF"[key >> (12 - 4 * i) & 0xF]);
        rt::print_line(rt::text_of(digits, 4));
        if (key == 0x011B) rt::end_program();
    }
}

void body() {
    const char* what = choice();
    if (is(what, "keys")) show_keys(false);
    if (is(what, "keys-later")) show_keys(true);
    if (is(what, "keep")) {
        rt::print_line(T("Ligne A"));
        rt::print_line(T("Ligne B"));
        rt::end_program();
    }
    if (is(what, "print-no-newline")) {
        rt::clear_screen();
        rt::print_text(T("sans fin"));
        rt::raise_error(76);
    }
    rows(false);
    if (is(what, "end")) rt::end_program();
    if (is(what, "shell")) {
        const char* command = value_of("RTDEMO_COMMAND=");
        uint16_t n = 0;
        while (command[n]) ++n;
        shell::shell_command(rt::text_of(reinterpret_cast<const uint8_t*>(command), n));
        rt::print_line(T("Apr\x8As la commande"));
        rt::end_program();
    }
    if (is(what, "divide")) {
        divide_by_zero();
        rt::end_program();
    }
    if (is(what, "crash")) {
        store_through_null();
        rt::end_program();
    }
    if (is(what, "wait-for-signal")) {
        for (;;) plat::wait_key();
    }
    if (is(what, "redraw")) {
        plat::wait_key();
        rows(true);
        plat::wait_key();
        rt::end_program();
    }
    rt::raise_error(76);
}

}  // namespace

const rt::Program program = {"DEMO    ", body, false};

}  // namespace demo
