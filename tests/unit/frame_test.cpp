// The program frame on the simulated PC: start-up failures, the three ends,
// the reports and the key prompt, the error hook and the traps.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sim/sim.h"
#include "runtime/for_operations.h"
#include "runtime/messages.h"
#include "tests/support/sim_support.h"
#include "tests/support/support.h"

namespace {

using rt::T;

using sim::run_body;

using support::answer_key_prompt;
using support::key_prompt_answers;
using support::matches;
using support::report_pattern;

// The address of a report line.
std::string address_of(const std::string& line) {
    // An address is four hex digits, a colon and four more, nine characters such as "12AB:34CD",
    // and it ends the report line. A shorter line comes back whole, because size() - 9 would wrap
    // round and make substr throw.
    return line.size() >= 9 ? line.substr(line.size() - 9) : line;
}

// The simulated PC is one global object that outlives a test, so each test starts from a reset
// one. Tests that run several cases in a loop reset it again themselves, and where a case ends in
// a key prompt they also call answer_key_prompt() again after the reset.
class Frame : public ::testing::Test {
protected:
    void SetUp() override {
        sim::reset();
        answer_key_prompt();
    }
};

// Eight print_line calls fill rows 1 to 8, so the date lands on row 9 and the report on row 10.
// Row 11 stays blank and the prompt stands on row 12. sim::row counts from 1, the cursor fields
// from 0.
TEST_F(Frame, WorkedExampleReportRowsAndCursor) {
    uint8_t code = run_body(
        [] {
            rt::clear_screen();
            rt::print_line(T(""));
            rt::print_line(T(""));
            rt::print_line(T("--=={ Quorvel 1.1 }==--"));
            rt::print_line(T(""));
            rt::print_line(T("credits"));
            rt::print_line(T(""));
            // The literal is split after \x82 because a hex escape takes in every hex digit that
            // follows: the "e" of "es" would otherwise become part of the character's code. The
            // prompt text below is split for the same reason.
            rt::print_line(
                T("Les dates indiqu\x82"
                  "es dans ce programme sont sous la forme mm-jj-aaaa"));
            rt::print_line(T(""));
            // print_text leaves the row open, so the date printed next joins it on row 9.
            rt::print_text(
                T("Date indiqu\x82"
                  "e par votre ordinateur:  "));
            rt::print_line(T("03-15-1994"));
            rt::raise_error(76);
        },
        "QUORVEL ");
    auto& p = sim::pc();
    EXPECT_EQ(code, 255);
    EXPECT_EQ(sim::row(9),
              "Date indiqu\x82"
              "e par votre ordinateur:  03-15-1994");
    EXPECT_TRUE(matches(sim::row(10), report_pattern("Path not found", "QUORVEL ")))
        << sim::row(10);
    // The module name keeps its padding to eight characters, and the blank before "at" comes on
    // top: hence two blanks here.
    EXPECT_NE(sim::row(10).find("QUORVEL  at"), std::string::npos);
    EXPECT_EQ(sim::row(11), "");
    EXPECT_EQ(sim::row(12), "Hit any key to return to system");
    EXPECT_EQ(sim::row(13), "");
    EXPECT_EQ(sim::row(14), "");
    // After the key the displayed cursor stands at row 14, column 1, visible.
    EXPECT_EQ(p.screen.cursor_row, 13);
    EXPECT_EQ(p.screen.cursor_column, 0);
    EXPECT_EQ(p.screen.cursor_shape, 0x0607);
    EXPECT_EQ(key_prompt_answers, 1);
    EXPECT_EQ(p.pauses, 1);
    EXPECT_GE(p.keyboard_flushes, 2);
    // Everything taken over is given back.
    EXPECT_FALSE(p.handlers_taken);
    EXPECT_EQ(p.break_check, 1);
}

TEST_F(Frame, NoKeyPromptWhenAStandardHandleIsRedirected) {
    struct Case {
        const char* name;
        std::function<void(sim::PC&)> setup;
    };
    const Case cases[] = {
        {"standard input is a file", [](sim::PC& p) { p.stdin_redirected = true; }},
        {"standard output is a file", [](sim::PC& p) { p.stdout_redirected = true; }},
        {"standard input is another device", [](sim::PC& p) { p.stdin_device = 0x8084; }},
        {"standard output is another device", [](sim::PC& p) { p.stdout_device = 0x8084; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::reset();
        answer_key_prompt();
        // The setup has to come after the reset, which would wipe out the redirection again.
        c.setup(sim::pc());
        EXPECT_EQ(run_body([] { rt::raise_error(5); }), 255);
        // With standard output redirected the report goes to stdout_bytes, in the other cases to
        // the screen. Joining both lets one check serve every case.
        std::string everything = sim::screen_text() + sim::pc().stdout_bytes;
        EXPECT_NE(everything.find("Illegal function call in module"), std::string::npos);
        EXPECT_EQ(everything.find("Hit any key"), std::string::npos);
        // The prompt's text could be missing while the run still waited for a key, so the waits
        // are counted as well.
        EXPECT_EQ(sim::pc().key_waits, 0);
    }
}

// A message is a number together with a class, and the text depends on both: 7 in class 144 is
// "Out of stack space". Rows with class 0 go through raise_error, which picks the class itself;
// the others build the message directly.
TEST_F(Frame, ReportTextsByNumberAndClass) {
    struct Case {
        uint8_t number, error_class;  // class 0: raised by its number alone
        const char* text;
    };
    const Case cases[] = {
        {1, 0, "Unprintable error"},      {8, 0, "Unprintable error"},
        {12, 0, "Unprintable error"},     {100, 0, "Unprintable error"},
        {76, 16, "Path not found"},       {80, 0, "Feature removed"},
        {0, 144, "String space corrupt"}, {7, 144, "Out of stack space"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + std::string(" ") + std::to_string(c.number));
        sim::reset();
        answer_key_prompt();
        EXPECT_EQ(run_body([&] {
                      if (c.error_class == 0) {
                          rt::raise_error(c.number);
                      } else {
                          rt::detail::raise(rt::detail::message(c.number, c.error_class));
                      }
                  }),
                  255);
        // On an untouched screen the report still starts on row 2, with row 1 left blank, and the
        // prompt follows two rows below it.
        EXPECT_TRUE(matches(sim::row(2), report_pattern(c.text))) << sim::row(2);
        EXPECT_EQ(sim::row(4), "Hit any key to return to system");
    }
}

TEST_F(Frame, ReportAfterTextWithoutLineEndStartsOnTheRowBelow) {
    run_body([] {
        rt::print_text(T("abc"));
        rt::raise_error(5);
    });
    EXPECT_EQ(sim::row(1), "abc");
    EXPECT_TRUE(matches(sim::row(2), report_pattern("Illegal function call"))) << sim::row(2);
}

// The line end after the window's last row scrolls the text up a row; the
// report still starts right under it, inside the window. (Input is
// redirected, so no key prompt scrolls the whole screen afterwards.)
TEST_F(Frame, ReportAfterTheWindowScrolledStartsUnderTheLastText) {
    sim::pc().stdin_redirected = true;
    run_body([] {
        // The window's last row is 24. The 24th line end scrolls once, so "last" is written on row
        // 24; its own line end scrolls again and moves it to row 23. Two of the 24 lines are gone
        // by then, the rest fill rows 1 to 22, and the report takes row 24.
        for (int i = 1; i <= 24; ++i) rt::print_line(T("line"));
        rt::print_text(T("last"));
        rt::print_line(T(""));
        rt::raise_error(5);
    });
    EXPECT_EQ(sim::row(22), "line");
    EXPECT_EQ(sim::row(23), "last");
    EXPECT_TRUE(matches(sim::row(24), report_pattern("Illegal function call"))) << sim::row(24);
}

TEST_F(Frame, ReportInStreamModeFollowsTheOutput) {
    sim::pc().stdout_redirected = true;
    EXPECT_EQ(run_body([] {
                  rt::print_line(T("abc"));
                  rt::print_text(T("de"));
                  rt::raise_error(62);
              }),
              255);
    // "abc" was ended by print_line and gets no second line end; "de" was left open, so the report
    // first ends that line. In stream mode nothing reaches the screen.
    EXPECT_TRUE(matches(sim::pc().stdout_bytes,
                        "abc\r\nde\r\n" + report_pattern("Input past end of file") + "\r\n"))
        << sim::pc().stdout_bytes;
    EXPECT_EQ(sim::screen_text(), "");
}

// Two places in a body that raise the same error (not folded together, and
// not tail calls).
__attribute__((noinline)) void raise_at_first_place() {
    rt::raise_error(5);
    // With a statement after it the call is not in tail position, so it stays a real call made
    // from this function, with a return address inside it.
    asm volatile("" ::: "memory");
}
__attribute__((noinline)) void raise_at_second_place() {
    // The empty print shows nothing but makes this body differ from the first one, so the two
    // functions cannot be merged into one address.
    rt::print_text(T(""));
    rt::raise_error(5);
    asm volatile("" ::: "memory");
}

TEST_F(Frame, LocationIsFixedPerCallSite) {
    std::vector<std::string> addresses;
    // The first place runs twice to show that its address repeats from run to run; the second
    // raises the same error and must show another address.
    for (auto place : {raise_at_first_place, raise_at_first_place, raise_at_second_place}) {
        sim::reset();
        answer_key_prompt();
        run_body(place);
        addresses.push_back(address_of(sim::row(2)));
    }
    EXPECT_EQ(addresses[0], addresses[1]);
    EXPECT_NE(addresses[0], addresses[2]);
}

TEST_F(Frame, TrapsBecomeRunTimeErrors) {
    struct Case {
        uint8_t kind;
        bool in_program_code;
        const char* text;
        bool at_trap;  // the location is the failing instruction's
    };
    const Case cases[] = {
        {plat::TRAP_DIVIDE, true, "Division by zero", true},
        {plat::TRAP_DIVIDE, false, "Division by zero", false},
        {plat::TRAP_OVERFLOW, true, "Overflow", true},
        {plat::TRAP_OVERFLOW, false, "Illegal function call", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        sim::reset();
        answer_key_prompt();
        EXPECT_EQ(run_body([&] { sim::trap(c.kind, 0x12AB34CD, c.in_program_code); }), 255);
        EXPECT_TRUE(matches(sim::row(2), report_pattern(c.text))) << sim::row(2);
        // The trap address 0x12AB34CD is shown as its upper and lower 16 bits, "12AB:34CD".
        // Comparing with at_trap checks both directions: a trap outside program code must not show
        // this address.
        EXPECT_EQ(address_of(sim::row(2)) == "12AB:34CD", c.at_trap);
    }
}

// The plain frame reports nothing: a trap ends its program with 255, the
// handlers and break checking given back.
uint8_t plain_trap_kind = 0;

// rt::Program takes its body as a plain function, which cannot capture, so the kind of trap comes
// in through plain_trap_kind. It has to be set before the run.
void plain_body_that_traps() {
    rt::plain_write(T("before\r\n"));
    sim::trap(plain_trap_kind, 0x12AB34CD, true);
    rt::plain_write(T("after\r\n"));
}

TEST_F(Frame, TrapsEndAPlainProgramWith255) {
    const rt::Program plain = {"PLAIN   ", plain_body_that_traps, false};
    for (uint8_t kind : {plat::TRAP_DIVIDE, plat::TRAP_OVERFLOW}) {
        SCOPED_TRACE(static_cast<int>(kind));
        sim::reset();
        plain_trap_kind = kind;
        EXPECT_EQ(sim::run_plain(plain), 255);
        // "after" is missing because the trap ends the program there and control does not return
        // to the body.
        EXPECT_EQ(sim::screen_text(), "before");
        EXPECT_FALSE(sim::pc().handlers_taken);
        EXPECT_EQ(sim::pc().break_check, 1);
    }
}

TEST_F(Frame, BreakWritesAtThePlatformCursorAndEndsWithZero) {
    int flushes_before_break = -1;
    uint8_t code = run_body([&] {
        rt::print_text(T("abc"));
        sim::pc().keys.push_back(0x2D78);  // typed ahead; the break discards it
        // Counted inside the body, just before the break, so that flushes made by the start-up do
        // not count towards the three expected below.
        flushes_before_break = sim::pc().keyboard_flushes;
        rt::break_program();
    });
    auto& p = sim::pc();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(sim::row(1), "abc*Break*");
    // Unlike a report, a break leaves no blank row before the prompt: "*Break*" is on row 1, the
    // prompt on row 2, and the cursor ends on row 3.
    EXPECT_EQ(sim::row(2), "Hit any key to return to system");
    EXPECT_EQ(sim::row(3), "");
    EXPECT_EQ(key_prompt_answers, 1);  // the key typed ahead did not answer the prompt
    EXPECT_GE(p.keyboard_flushes, flushes_before_break + 3);
    EXPECT_EQ(p.screen.cursor_row, 2);
    EXPECT_EQ(p.screen.cursor_column, 0);
}

// A full row keeps its last character: "*Break*" starts the next row, and
// an orderly end shows the cursor there too.
TEST_F(Frame, AFullRowIsLeftWholeByTheBreakAndTheEnd) {
    const std::string full(80, 'x');
    EXPECT_EQ(run_body([&] {
                  rt::print_text(rt::text_of(reinterpret_cast<const uint8_t*>(full.data()), 80));
                  rt::break_program();
              }),
              0);
    EXPECT_EQ(sim::row(1), full);
    EXPECT_EQ(sim::row(2), "*Break*");
    EXPECT_EQ(sim::row(3), "Hit any key to return to system");

    sim::reset();
    // No answer_key_prompt() after this reset: an orderly end does not ask for a key.
    EXPECT_EQ(run_body([&] {
                  rt::print_text(rt::text_of(reinterpret_cast<const uint8_t*>(full.data()), 80));
                  rt::end_program();
              }),
              0);
    EXPECT_EQ(sim::row(1), full);
    // After 80 characters the cursor belongs at the start of row 2, which is row 1, column 0 in
    // the cursor's count from 0.
    EXPECT_EQ(sim::pc().screen.cursor_row, 1);
    EXPECT_EQ(sim::pc().screen.cursor_column, 0);
}

TEST_F(Frame, EndProgramGivesBackWithoutPrompt) {
    auto& p = sim::pc();
    // A shape other than the usual 0x0607 shows that the end gives back the saved shape and not a
    // fixed one.
    p.screen.cursor_shape = 0x0D0E;
    // This body simply returns without calling end_program(); that too is an orderly end with code
    // 0. The checks inside it see the state while the program holds the handlers and has break
    // checking off.
    uint8_t code = run_body([] {
        EXPECT_TRUE(sim::pc().handlers_taken);
        EXPECT_EQ(sim::pc().break_check, 0);
        rt::print_text(T("abc"));
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(sim::screen_text(), "abc");
    EXPECT_EQ(p.key_waits, 0);
    EXPECT_EQ(p.screen.cursor_row, 0);
    EXPECT_EQ(p.screen.cursor_column, 3);
    EXPECT_EQ(p.screen.cursor_shape, 0x0D0E);
    EXPECT_FALSE(p.handlers_taken);
    EXPECT_EQ(p.handler_givebacks, 1);
    EXPECT_EQ(p.break_check, 1);
}

std::vector<std::pair<int, int>> hooked;
void hook(rt::Message error) {
    // The hook is a plain function without captures, so it records into a global list, which the
    // test clears first.
    hooked.push_back({rt::detail::number_of(error), rt::detail::class_of(error)});
}

TEST_F(Frame, ErrorHookTakesTheErrorUntilCleared) {
    hooked.clear();
    uint8_t code = run_body([] {
        rt::set_error_hook(hook);
        // While a hook is set raise_error returns to its caller, so the body goes on and prints
        // "after". Once the hook is cleared, the same error ends the run with a report.
        rt::raise_error(53);
        rt::print_line(T("after"));
        rt::set_error_hook(nullptr);
        rt::raise_error(53);
        rt::print_line(T("never"));
    });
    EXPECT_EQ(code, 255);
    EXPECT_EQ(hooked, (std::vector<std::pair<int, int>>{{53, 16}}));
    EXPECT_EQ(sim::row(1), "after");
    EXPECT_TRUE(matches(sim::row(2), report_pattern("File not found"))) << sim::row(2);
    EXPECT_EQ(sim::screen_text().find("never"), std::string::npos);
}

TEST_F(Frame, MemoryErrorWhileTheBodyRunsHasTheShortEnd) {
    sim::pc().stdout_redirected = true;
    // Class 152 marks a memory error. Its end shows the bare text between line ends, without
    // module, address or key prompt, yet it still gives the handlers back.
    EXPECT_EQ(run_body([] { rt::detail::raise(rt::detail::message(2, 152)); }), 255);
    auto& p = sim::pc();
    EXPECT_EQ(p.stdout_bytes, "\r\nOut of memory\r\n");
    EXPECT_FALSE(p.handlers_taken);
    EXPECT_EQ(p.break_check, 0);                            // left as it was
    EXPECT_EQ(p.screen.cursor_shape, plat::CURSOR_HIDDEN);  // display not given back
}

// What a start-up failure gave back: only what had been taken over.
enum class Reached { Nothing, Display, Body };

TEST_F(Frame, StartUpFailures) {
    struct Case {
        const char* name;
        std::function<void(sim::PC&)> setup;
        bool floating_point;
        bool no_body;
        std::string bytes;
        uint8_t exit_code;
        Reached reached;
        std::vector<uint16_t> resizes = {};  // empty: not checked
    };
    // The version holds the major number in its high byte and the minor in its low byte: 0x020A is
    // 2.10, as 0x0A is ten. That is the lowest version here that reaches the body.
    const Case cases[] = {
        {"DOS 1", [](sim::PC& p) { p.version = 0x0136; }, false, false, "", 0, Reached::Nothing},
        {"DOS 2.0", [](sim::PC& p) { p.version = 0x0200; }, false, false,
         "\r\nrun-time error R6004\r\n- DOS 2.10 or later required", 255, Reached::Nothing},
        {"DOS 2.10", [](sim::PC& p) { p.version = 0x020A; }, false, false, "", 0, Reached::Body},
        {"stack", [](sim::PC& p) { p.stack_fits = false; }, false, false,
         "\r\nrun-time error R6000\r\n- stack overflow\r\n", 255, Reached::Nothing},
        {"floating point", [](sim::PC& p) { p.fp_ready = false; }, true, false,
         "\r\nrun-time error R6002\r\n- floating point not loaded\r\n", 255, Reached::Nothing},
        {"floating point not needed", [](sim::PC& p) { p.fp_ready = false; }, false, false, "", 0,
         Reached::Body},
        {"no body", [](sim::PC&) {}, false, true, "Error during run-time initialization", 0,
         Reached::Nothing},
        {"body stack", [](sim::PC& p) { p.body_stack_fits = false; }, false, false,
         "Out of stack space", 0, Reached::Nothing},
        {"all memory granted",
         [](sim::PC& p) { p.grow_all_error = 0; },
         false,
         false,
         "DOS memory-arena error",
         0,
         Reached::Display,
         {0xFFFF}},
        {"arena damaged",
         [](sim::PC& p) { p.grow_all_error = 7; },
         false,
         false,
         "DOS memory-arena error",
         0,
         Reached::Display,
         {0xFFFF}},
        {"arena damaged at the largest",
         [](sim::PC& p) {
             // The start-up first asks for 0xFFFF, which is expected to be refused, then for the
             // largest size the platform names. A value other than the usual 0x8000 shows that the
             // second request uses that answer.
             p.largest = 0x1234;
             p.grow_largest_error = 7;
         },
         false,
         false,
         "DOS memory-arena error",
         0,
         Reached::Display,
         {0xFFFF, 0x1234}},
        {"largest refused",
         [](sim::PC& p) { p.grow_largest_error = 9; },
         false,
         false,
         "Far heap corrupt",
         0,
         Reached::Display,
         {0xFFFF, 0x8000}},
        {"other refusal",
         [](sim::PC& p) { p.grow_all_error = 9; },
         false,
         false,
         "Far heap corrupt",
         0,
         Reached::Display,
         {0xFFFF}},
        {"memory granted", [](sim::PC&) {}, false, false, "", 0, Reached::Body, {0xFFFF, 0x8000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::reset();
        auto& p = sim::pc();
        p.stdout_redirected = true;  // the direct console output lands in stdout_bytes
        // Away from the top row, so that a failure which moved the cursor would show in the checks
        // below.
        p.screen.cursor_row = 5;
        c.setup(p);
        // The unary plus turns the lambda into a function pointer; without it the conditional has
        // no common type for nullptr and the lambda.
        rt::Program program{"TEST    ", c.no_body ? nullptr : +[] { rt::end_program(); },
                            c.floating_point};
        EXPECT_EQ(sim::run(program), c.exit_code);
        EXPECT_EQ(p.stdout_bytes, c.bytes);
        EXPECT_EQ(p.key_waits, 0);
        // Settings the start-up had not saved yet are left untouched.
        int taken = c.reached == Reached::Nothing ? 0 : 1;
        EXPECT_EQ(p.handler_takeovers, taken);
        EXPECT_EQ(p.handler_givebacks, taken);
        EXPECT_EQ(p.machine_set_up, taken == 1);
        EXPECT_EQ(p.screen.shape_sets, taken * 2);  // hidden, then given back
        EXPECT_EQ(p.screen.cursor_shape, 0x0607);
        // Break checking is turned off after the memory requests, so a memory failure has not
        // touched it yet. A run that reaches the body sets it twice: off, then back.
        EXPECT_EQ(p.break_check_sets, c.reached == Reached::Body ? 2 : 0);
        EXPECT_EQ(p.break_check, 1);
        if (c.reached != Reached::Body) {
            EXPECT_EQ(p.screen.cursor_row, 5);  // a failure does not move the cursor back
            EXPECT_EQ(p.screen.cursor_sets, 0);
        }
        if (!c.resizes.empty()) {
            EXPECT_EQ(p.resize_requests, c.resizes);
        }
    }
}

// The value is written exactly as it stands, leading and trailing blanks included, plus a line
// end. An empty or all-blank value writes nothing, the name must match in full and in case, and a
// program without floating point ignores the variable.
TEST_F(Frame, No87IsWrittenToStandardOutput) {
    struct Case {
        std::vector<std::string> environment;
        bool floating_point;
        std::string written;
    };
    // The long values sit around the 16-bit limit: 65535 still fits, 65536 would be cut to 0 and
    // 200000 to 3392. The long PATH checks that the search gets past a large entry to the one
    // behind it.
    const Case cases[] = {
        {{"PATH=C:\\", "NO87=Pas de coprocesseur"}, true, "Pas de coprocesseur\r\n"},
        {{"NO87=  x "}, true, "  x \r\n"},
        {{"NO87="}, true, ""},
        {{"NO87=   "}, true, ""},
        {{"no87=x"}, true, ""},
        {{"XNO87=x", "NO877=x"}, true, ""},
        {{"NO87=x"}, false, ""},
        // values of any length, past what a 16-bit count holds
        {{"NO87=" + std::string(65535, 'x')}, true, std::string(65535, 'x') + "\r\n"},
        {{"NO87=" + std::string(65536, 'x')}, true, std::string(65536, 'x') + "\r\n"},
        {{"NO87=" + std::string(200000, 'x')}, true, std::string(200000, 'x') + "\r\n"},
        {{"NO87=" + std::string(70000, ' ')}, true, ""},
        {{"PATH=" + std::string(70000, 'p'), "NO87=y"}, true, "y\r\n"},
    };
    for (const Case& c : cases) {
        // The trace shows just the first 20 characters and the length, since an entry can be
        // 200000 characters long.
        SCOPED_TRACE(c.environment.back().substr(0, 20) + " (" +
                     std::to_string(c.environment.back().size()) + " characters)");
        sim::reset();
        sim::pc().stdout_redirected = true;
        sim::pc().environment = c.environment;
        EXPECT_EQ(run_body([] {}, "VUVO    ", c.floating_point), 0);
        EXPECT_EQ(sim::pc().stdout_bytes, c.written);
    }
}

}  // namespace
