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
#include "tests/bodies/demo/demo.h"

#include "platform/platform.h"

namespace demo {

namespace {

using rt::T;

// The value of RTDEMO, or "" when it is not set.
const char* choice() {
    const char* entry = plat::environment();
    while (entry && *entry) {
        const char* p = entry;
        const char* name = "RTDEMO=";
        while (*name && *p == *name) ++p, ++name;
        if (!*name) return p;
        while (*entry) ++entry;
        ++entry;
    }
    return "";
}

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

void body() {
    const char* what = choice();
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
    if (is(what, "divide")) {
        volatile int zero = 0;
        volatile int one = 1;
        volatile int quotient = one / zero;
        (void)quotient;
        rt::end_program();
    }
    if (is(what, "crash")) {
        volatile int* volatile nowhere = nullptr;
        *nowhere = 1;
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
