// Running a command through the command interpreter, on the simulated PC:
// the tail and the interpreter path handed to the platform, what the frame
// gives back before the start and takes over after it, the display as the
// interpreter leaves it, and the errors of the start and of the memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sim/sim.h"
#include "shell/shell.h"
#include "tests/support/sim_support.h"
#include "tests/support/support.h"

namespace {

using rt::T;

std::vector<std::string> log_of_body;  // the machine log from the body's start on

// Runs a body (a floating-point program, as the year entry program is) that
// ends in order when it returns.
uint8_t run_body(std::function<void()> body) {
    log_of_body.clear();
    return sim::run_body(
        [&body] {
            sim::pc().log.clear();
            body();
            log_of_body = sim::pc().log;
        },
        "VUVO    ", true);
}

uint8_t run_command(rt::Text command) {
    return run_body([command] { shell::shell_command(command); });
}

std::string text(const char* s, size_t n) { return std::string(s, n); }

// The row of the screen that holds `pattern` (a regular expression), or 0.
int row_matching(const std::string& pattern) {
    for (int r = 1; r <= sim::pc().screen.rows; ++r)
        if (support::matches(sim::row(r), pattern)) return r;
    return 0;
}

std::string report(const std::string& message) {
    return support::report_pattern(message, "VUVO    ");
}

class Shell : public ::testing::Test {
protected:
    void SetUp() override {
        sim::reset();
        support::answer_key_prompt();
    }
};

TEST_F(Shell, CommandTail) {
    const std::string long124(124, 'x'), long125(125, 'x');
    struct Case {
        const char* name;
        std::string command;
        std::string tail;  // empty: no start
    };
    const Case cases[] = {
        {"Quorvel", "Quorvel", text("\x0A/C Quorvel\r", 12)},
        {"empty", "", text("\x00\r", 2)},
        {"124 characters", long124, "\x7F/C " + long124 + "\r"},
        {"125 characters", long125, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        uint8_t code = run_command(support::text(c.command));
        auto& p = sim::pc();
        if (c.tail.empty()) {
            // refused before anything else: nothing given back or shrunk
            // before the final steps, nothing run
            EXPECT_EQ(code, 255);
            EXPECT_TRUE(p.execs.empty());
            EXPECT_EQ(p.resize_requests.size(), 2u);
            EXPECT_EQ(p.handler_givebacks, 1);
            EXPECT_EQ(p.break_check_sets, 2);
            EXPECT_NE(row_matching(report("Illegal function call")), 0) << sim::screen_text();
        } else {
            EXPECT_EQ(code, 0);
            ASSERT_EQ(p.execs.size(), 1u);
            EXPECT_EQ(p.execs[0].tail, c.tail);
        }
    }
}

TEST_F(Shell, InterpreterFromTheFirstComspecInCapitals) {
    struct Case {
        std::vector<std::string> environment;
        const char* path;
    };
    const Case cases[] = {
        {{}, "\\COMMAND.COM"},
        {{"PATH=C:\\DOS", "COMSPEC=C:\\DOS\\COMMAND.COM", "COMSPEC=D:\\OTHER.COM"},
         "C:\\DOS\\COMMAND.COM"},
        {{"comspec=C:\\LOWER.COM"}, "\\COMMAND.COM"},
        {{"Comspec=C:\\MIXED.COM", "COMSPEC=Z:\\COMMAND.COM"}, "Z:\\COMMAND.COM"},
        {{"COMSPECX=C:\\LONGER.COM", "XCOMSPEC=C:\\X.COM"}, "\\COMMAND.COM"},
        {{"COMSPEC="}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        SetUp();
        sim::pc().environment = c.environment;
        EXPECT_EQ(run_command(T("Quorvel")), 0);
        auto& p = sim::pc();
        ASSERT_EQ(p.execs.size(), 1u);
        EXPECT_EQ(p.execs[0].path, c.path);
        // the program's own environment goes with it
        std::string block;
        for (const std::string& e : c.environment) block += e + '\0';
        block += '\0';
        EXPECT_EQ(p.execs[0].environment, block);
    }
}

// Before the start, break checking and the handlers go back, the block
// shrinks and the cursor shows; after it, floating point, display,
// handlers, break checking and memory are taken over again, in that order.
TEST_F(Shell, StepsAroundTheStart) {
    auto& p = sim::pc();
    p.in_use = 0x0E00;
    p.largest = 0x7000;
    bool handlers_in_place = true;
    int break_check = -1;
    p.on_exec = [&](const sim::PC::Exec&) -> uint16_t {
        handlers_in_place = sim::pc().handlers_taken;
        break_check = sim::pc().break_check;
        sim::pc().break_check = 0;  // the interpreter leaves it off
        return 0;
    };
    EXPECT_EQ(run_body([] {
                  rt::print_text(T("abc"));
                  shell::shell_command(T("Quorvel"));
              }),
              0);
    const std::vector<std::string> expected = {
        "break=1",     "give_back_handlers", "resize(3584)", "shape(0607)",   "exec",          "fp",
        "shape(2000)", "take_over_handlers", "break=0",      "resize(65535)", "resize(28672)",
    };
    EXPECT_EQ(log_of_body, expected);
    EXPECT_FALSE(handlers_in_place);
    EXPECT_EQ(break_check, 1);
    // What was saved after the interpreter goes back at the end.
    EXPECT_EQ(p.break_check, 0);
    EXPECT_FALSE(p.handlers_taken);
}

TEST_F(Shell, CursorShownWhereOutputGoes) {
    struct Case {
        const char* name;
        uint8_t mode;
        int written;      // glyphs written on row 1 before the command
        int row, column;  // the BIOS cursor at the start, 0-based
        uint16_t shape;   // the cursor's shape at the start
    };
    const Case cases[] = {
        {"behind the text", 3, 3, 0, 3, 0x0607},
        {"a full row: the start of the next", 3, 80, 1, 0, 0x0607},
        {"monochrome", 7, 3, 0, 3, 0x0B0C},
        {"graphics: stays hidden", 4, 0, 0, 0, plat::CURSOR_HIDDEN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        sim::pc().screen.video_mode = c.mode;
        static int written;
        static const std::string row_of_x(80, 'x');
        written = c.written;
        int row = -1, column = -1;
        uint16_t shape = 0;
        sim::pc().on_exec = [&](const sim::PC::Exec&) -> uint16_t {
            row = sim::pc().screen.cursor_row;
            column = sim::pc().screen.cursor_column;
            shape = sim::pc().screen.cursor_shape;
            return 0;
        };
        EXPECT_EQ(
            run_body([] {
                if (written)
                    rt::print_text(rt::text_of(reinterpret_cast<const uint8_t*>(row_of_x.data()),
                                               static_cast<uint16_t>(written)));
                shell::shell_command(T("Quorvel"));
            }),
            0);
        if (c.mode != 4) {
            EXPECT_EQ(row, c.row);
            EXPECT_EQ(column, c.column);
        }
        EXPECT_EQ(shape, c.shape);
    }
}

// After the interpreter the display is examined: the same display lets the
// console go on where the interpreter left the cursor (a line end on the
// bottom row); another one is set up again, the cursor at row 1, column 1.
TEST_F(Shell, DisplayAfterTheInterpreter) {
    static const uint8_t CHILD[] = {'c', 'h', 'i', 'l', 'd'};
    struct Case {
        const char* name;
        int start_page;
        std::function<void(sim::PC&)> interpreter;
        std::vector<std::string> rows;    // rows 1.. after "after" is printed
        int after_row, after_column;      // where "after" starts, 1-based
        std::vector<std::string> set_up;  // the log entries of a new set-up
    };
    const Case cases[] = {
        {"unchanged: the cursor is taken over",
         0,
         [](sim::PC& p) {
             plat::put_cells(9, 0, CHILD, 5, 0x07);
             p.screen.cursor_row = 9;
             p.screen.cursor_column = 5;
         },
         {"before", "", "", "", "", "", "", "", "", "childafter"},
         10,
         6,
         {}},
        {"unchanged, on the bottom row: a line end scrolls the window",
         0,
         [](sim::PC& p) {
             plat::put_cells(23, 0, CHILD, 5, 0x07);
             plat::put_cells(24, 0, CHILD, 5, 0x07);
             p.screen.cursor_row = 24;
             p.screen.cursor_column = 3;
         },
         {"", "", "", "", "", "", "", "", "", "",      "",      "",     "",
          "", "", "", "", "", "", "", "", "", "child", "after", "child"},
         24,
         1,
         {}},
        {"another mode",
         0,
         [](sim::PC&) { plat::set_video_mode(1); },
         {"after"},
         1,
         1,
         {"mode(3)"}},
        {"other rows",
         0,
         [](sim::PC& p) {
             p.screen.rows = 50;
             for (int i = 0; i < 50 * 80; ++i) p.screen.cells[i] = pcscreen::Cell{'z', 7, true};
         },
         {"after"},
         1,
         1,
         {"mode(3)"}},
        {"other equipment bits",
         0,
         [](sim::PC& p) { p.equipment = 3; },
         {"after"},
         1,
         1,
         {"equipment(2)", "mode(3)"}},
        {"another mode from page 1: the page is set back",
         1,
         [](sim::PC&) { plat::set_video_mode(1); },
         {"after"},
         1,
         1,
         {"mode(3)", "page(1)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        auto& p = sim::pc();
        p.screen.page = static_cast<uint8_t>(c.start_page);
        std::function<void(sim::PC&)> interpreter = c.interpreter;
        p.on_exec = [&](const sim::PC::Exec&) -> uint16_t {
            interpreter(sim::pc());
            return 0;
        };
        int after_row = 0, after_column = 0;
        static int* at_row;
        static int* at_column;
        at_row = &after_row;
        at_column = &after_column;
        EXPECT_EQ(run_body([] {
                      rt::print_line(T("before"));
                      shell::shell_command(T("Quorvel"));
                      *at_row = sim::pc().screen.cursor_row + 1;
                      *at_column = sim::pc().screen.cursor_column + 1;
                      rt::print_text(T("after"));
                  }),
                  0);
        EXPECT_EQ(after_row, c.after_row);
        EXPECT_EQ(after_column, c.after_column);
        EXPECT_EQ(sim::row(c.after_row).substr(c.after_column - 1, 5), "after")
            << sim::screen_text();
        for (size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(sim::row(static_cast<int>(i) + 1), c.rows[i]);
        // the set-up: what the log shows between the start and the end
        std::vector<std::string> set_up;
        auto exec = std::find(log_of_body.begin(), log_of_body.end(), "exec");
        for (auto it = exec; it != log_of_body.end(); ++it)
            if (it->rfind("mode(", 0) == 0 || it->rfind("page(", 0) == 0 ||
                it->rfind("equipment(", 0) == 0)
                set_up.push_back(*it);
        if (std::string(c.name).find("another mode") != std::string::npos)
            set_up.erase(set_up.begin());  // the interpreter's own mode set
        EXPECT_EQ(set_up, c.set_up);
        EXPECT_EQ(p.screen.video_mode, 3);
        EXPECT_EQ(p.screen.rows, 25);
        EXPECT_EQ(p.equipment, 2);
    }
}

TEST_F(Shell, StartRefused) {
    struct Case {
        uint16_t error;
        const char* message;  // empty: no error
    };
    const Case cases[] = {
        {0, ""},
        {8, "Out of memory"},
        {2, "Illegal function call"},
        {3, "Illegal function call"},
        {11, "Illegal function call"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        SetUp();
        uint16_t error = c.error;
        sim::pc().on_exec = [error](const sim::PC::Exec&) { return error; };
        uint8_t code = run_command(T("Quorvel"));
        auto& p = sim::pc();
        if (!*c.message) {
            EXPECT_EQ(code, 0);
            continue;
        }
        EXPECT_EQ(code, 255);
        EXPECT_NE(row_matching(report(c.message)), 0) << sim::screen_text();
        // the report comes after everything was taken over again, and the
        // final steps give it back
        EXPECT_EQ(p.resize_requests.back(), p.largest);
        EXPECT_EQ(p.handler_takeovers, 2);
        EXPECT_FALSE(p.handlers_taken);
        EXPECT_EQ(p.break_check, 1);
    }
}

// Resize answers after the start-up: the shrink, then the request for all
// memory, then the one for the largest size.
TEST_F(Shell, MemoryRefused) {
    struct Case {
        const char* name;
        std::vector<uint16_t> answers;
        uint16_t largest_after;  // what the interpreter leaves to grow into
        const char* message;
        bool fatal;  // the memory message alone, not a report
        bool started;
    };
    const Case cases[] = {
        {"shrink: memory records damaged", {7}, 0x8000, "DOS memory-arena error", true, false},
        {"shrink: another refusal", {9}, 0x8000, "Far heap corrupt", true, false},
        {"nothing left to grow into", {}, 0x0F00, "Out of memory", false, true},
        {"all memory granted", {0, 0}, 0x8000, "DOS memory-arena error", true, true},
        {"growing: memory records damaged", {0, 7}, 0x8000, "DOS memory-arena error", true, true},
        {"largest refused: no memory", {0, 8, 8}, 0x8000, "Out of memory", false, true},
        {"largest refused: damaged", {0, 8, 7}, 0x8000, "DOS memory-arena error", true, true},
        {"largest refused: another refusal", {0, 8, 9}, 0x8000, "Far heap corrupt", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        auto& p = sim::pc();
        p.resize_errors.assign(c.answers.begin(), c.answers.end());
        uint16_t largest = c.largest_after;
        p.on_exec = [largest](const sim::PC::Exec&) -> uint16_t {
            sim::pc().largest = largest;
            return 0;
        };
        EXPECT_EQ(run_command(T("Quorvel")), 255);
        EXPECT_EQ(p.execs.size(), c.started ? 1u : 0u);
        if (c.fatal) {
            int r = row_matching(c.message);
            EXPECT_NE(r, 0) << sim::screen_text();
            EXPECT_EQ(row_matching("Hit any key to return to system"), 0);
        } else {
            EXPECT_NE(row_matching(report(c.message)), 0) << sim::screen_text();
            EXPECT_NE(row_matching("Hit any key to return to system"), 0);
        }
        EXPECT_FALSE(p.handlers_taken);
    }
}

}  // namespace
