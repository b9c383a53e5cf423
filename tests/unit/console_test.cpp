// Console output on the simulated PC: the fit test, the character writer and
// its control characters, scrolling, clear_screen, stream mode, the start and
// the end of the screen, and how text reaches the display.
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

using sim::run_body;
using support::rep;
using support::rows;
using support::text;

// Holds a 1-based position as the runtime reports it. On an 80-column screen column 81 is a legal
// value: the row is full and the wrap is still pending. The defaulted comparison lets EXPECT_EQ
// compare row and column in one go.
struct Cursor {
    int row, column;
    bool operator==(const Cursor&) const = default;
};
// Google Test finds this operator by argument lookup and uses it to print a failed comparison as
// (row,column).
std::ostream& operator<<(std::ostream& o, const Cursor& c) {
    return o << "(" << c.row << "," << c.column << ")";
}
// Asks the runtime, not the simulated screen, where the next character goes. The two can differ:
// the screen's own cursor_row and cursor_column count from 0 and stay behind the last run written.
// The tests call this inside run_body, before the end of the program moves things again.
Cursor cursor() {
    uint8_t row = 0, column = 0;
    rt::detail::console_get_cursor(&row, &column);
    return {row, column};
}

// P print_text, L print_line, W write_text, E end_line.
struct Op {
    // Selects the runtime call in apply. A letter outside P, L, W and E would be passed over
    // silently, because the switch has no default. For E the text is ignored.
    char kind;
    std::string text;
};
// Runs the operations in order within one program, so the column left by one is the starting point
// of the next. That is what the fit test cases depend on: 70 characters followed by 10 or by 11.
void apply(const std::vector<Op>& ops) {
    for (const Op& op : ops) {
        switch (op.kind) {
        case 'P':
            rt::print_text(text(op.text));
            break;
        case 'L':
            rt::print_line(text(op.text));
            break;
        case 'W':
            rt::write_text(text(op.text));
            break;
        case 'E':
            rt::end_line();
            break;
        }
    }
}

// Rows 1..25 hold "row N".
void fill_rows() {
    // Writes straight into the simulated cells instead of printing, so the runtime's cursor is not
    // involved and a test can still choose the starting place. The row index counts from 0 while
    // the text counts from 1: index 23 holds "row 24".
    auto& s = sim::pc().screen;
    for (int r = 0; r < s.rows; ++r) {
        std::string t = "row " + std::to_string(r + 1);
        for (size_t i = 0; i < t.size(); ++i)
            s.at(r, static_cast<int>(i)).ch = static_cast<uint8_t>(t[i]);
    }
}

// Both ends are included. After one scroll of a 25-row screen, numbered_rows(2, 24) gives the 23
// rows that moved up to rows 1 to 23.
std::vector<std::string> numbered_rows(int from, int to) {
    std::vector<std::string> out;
    for (int n = from; n <= to; ++n) out.push_back("row " + std::to_string(n));
    return out;
}

class Console : public ::testing::Test {
protected:
    void SetUp() override { sim::reset(); }
};

TEST_F(Console, WriterAndFitTest) {
    struct Case {
        const char* name;
        std::vector<Op> ops;
        std::vector<std::string> rows;  // rows 1.. as shown; the rest stay empty
        // The runtime's cursor after the last operation, 1-based.
        Cursor cursor;
        int bells = 0;
    };
    const std::string x80 = rep(80, 'x');
    // A text that fits in the rest of the row stays there: 70 + 10 = 80 leaves the cursor at
    // column 81. With 70 + 11 = 81 it starts on the next row and ends at column 12. The 256
    // characters after "a" fill three rows of 80, and the remaining 16 leave row 5 at column 17.
    // Some literals are split after a hex escape because the escape takes in every hex digit that
    // follows: "\x07b" would be one character, not a bell and a "b".
    const Case cases[] = {
        {"70 then 10 fills the row",
         {{'P', rep(70, 'a')}, {'P', rep(10, 'b')}},
         {rep(70, 'a') + rep(10, 'b')},
         {1, 81}},
        {"70 then 11 starts a new row",
         {{'P', rep(70, 'a')}, {'P', rep(11, 'b')}},
         {rep(70, 'a'), rep(11, 'b')},
         {2, 12}},
        {"print_line of 80 at column 1", {{'L', x80}}, {x80}, {2, 1}},
        {"print_text of 81 wraps", {{'P', x80 + "y"}}, {x80, "y"}, {2, 2}},
        {"pending wrap, then empty line", {{'P', x80}, {'L', ""}}, {x80}, {2, 1}},
        {"empty line at column 1", {{'L', ""}}, {}, {2, 1}},
        {"empty line after text", {{'P', "ab"}, {'L', ""}}, {"ab"}, {2, 1}},
        {"longer than 255 starts a new row",
         {{'P', "a"}, {'P', rep(256, 'x')}},
         {"a", x80, x80, x80, rep(16, 'x')},
         {5, 17}},
        {"255 fit after column 1 only by row",
         {{'P', rep(255, 'x')}},
         {x80, x80, x80, rep(15, 'x')},
         {4, 16}},
        {"write_text has no fit test",
         {{'P', rep(70, 'a')}, {'W', rep(11, 'b')}},
         {rep(70, 'a') + rep(10, 'b'), "b"},
         {2, 2}},
        {"tab at column 1", {{'W', "\tx"}}, {"        x"}, {1, 10}},
        {"tab at column 8", {{'W', "abcdefg\tx"}}, {"abcdefg x"}, {1, 10}},
        {"tab at column 80", {{'W', rep(79, 'x') + "\ty"}}, {rep(79, 'x'), "y"}, {2, 2}},
        {"tab at the pending wrap", {{'W', x80 + "\ty"}}, {x80, "        y"}, {2, 10}},
        {"bell beeps in place",
         {{'W',
           "a\x07"
           "b"}},
         {"ab"},
         {1, 3},
         1},
        {"byte 8 is a glyph",
         {{'W',
           "a\x08"
           "b"}},
         {"a\x08"
          "b"},
         {1, 4}},
        {"line feed and carriage return", {{'W', "a\nb\rc"}}, {"a", "b", "c"}, {3, 2}},
        {"end_line", {{'W', "a"}, {'E', ""}, {'E', ""}}, {"a"}, {3, 1}},
        {"11 goes home", {{'W', "abc\ndef\x0Bx"}}, {"xbc", "def"}, {1, 2}},
        {"12 clears",
         {{'W',
           "abc\n\x0C"
           "d"}},
         {"d"},
         {1, 2}},
        {"28 moves right",
         {{'W',
           "a\x1C"
           "b"}},
         {"a b"},
         {1, 4}},
        {"28 from the last column",
         {{'W', rep(79, 'x') + "\x1C"
                               "y"}},
         {rep(79, 'x'), "y"},
         {2, 2}},
        {"29 moves left",
         {{'W',
           "ab\x1D\x1D"
           "c"}},
         {"cb"},
         {1, 2}},
        {"29 from column 1 to the row above",
         {{'W',
           "a\nb\x1D\x1D"
           "c"}},
         {"a" + rep(78, ' ') + "c", "b"},
         {1, 81}},
        {"29 on the top row stays",
         {{'W',
           "\x1D"
           "a"}},
         {"a"},
         {1, 2}},
        {"30 and 31",
         {{'W',
           "a\x1F"
           "b\x1E"
           "c"}},
         {"a c", " b"},
         {1, 4}},
        {"30 on the top row stays",
         {{'W',
           "\x1E"
           "a"}},
         {"a"},
         {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed for each case, since SetUp runs once for the whole table and the screen, cursor
        // and bell count would otherwise carry over.
        sim::reset();
        Cursor at{};
        EXPECT_EQ(run_body([&] {
                      apply(c.ops);
                      // Read while the program still runs, because its end places the displayed
                      // cursor.
                      at = cursor();
                  }),
                  0);
        std::vector<std::string> expected = c.rows;
        // Pads the list with empty rows, so that stray output anywhere below the expected text
        // fails the comparison too.
        expected.resize(25);
        EXPECT_EQ(rows(1, 25), expected);
        EXPECT_EQ(at, c.cursor);
        EXPECT_EQ(sim::pc().screen.bells, c.bells);
    }
}

TEST_F(Console, LineEndOnTheLastWindowRowScrollsTheWindowOnly) {
    fill_rows();
    // Set before run_body, because the runtime takes its starting place from the platform's
    // cursor. The value counts from 0.
    sim::pc().screen.cursor_row = 23;  // row 24
    Cursor at{};
    run_body([&] {
        rt::end_line();
        at = cursor();
    });
    // Rows 2 to 24 move up by one and row 24 becomes blank. "row 25" stays where it was, which
    // shows that the bottom row lies outside the scrolled window.
    auto expected = numbered_rows(2, 24);
    expected.push_back("");
    expected.push_back("row 25");
    EXPECT_EQ(rows(1, 25), expected);
    EXPECT_EQ(at, (Cursor{24, 1}));
    EXPECT_EQ(sim::pc().screen.scrolls, 1);
}

TEST_F(Console, StartOnTheBottomRow) {
    // The cursor starts one row higher; the first screen operation scrolls.
    fill_rows();
    // Row 25, column 4 in the runtime's counting. The bottom row is not part of the window, so
    // output cannot go on there.
    sim::pc().screen.cursor_row = 24;
    sim::pc().screen.cursor_column = 3;
    Cursor at{};
    run_body([&] {
        // Asking for the position already gives the corrected row 24, yet it must not scroll. The
        // scroll is left to the write that follows, and the count of 0 on the next line pins down
        // that order.
        at = cursor();
        EXPECT_EQ(sim::pc().screen.scrolls, 0);
        rt::write_text(rt::T("x"));
    });
    auto expected = numbered_rows(2, 24);
    // The x keeps the starting column: three blanks, then column 4. It lands on row 24, which the
    // scroll has just emptied.
    expected.push_back("   x");
    expected.push_back("row 25");
    EXPECT_EQ(rows(1, 25), expected);
    EXPECT_EQ(at, (Cursor{24, 4}));
    EXPECT_EQ(sim::pc().screen.scrolls, 1);
}

// The start keeps the cursor's shape but not its place: the place is read
// from the platform when something first needs it, not at all when a clear
// sets it first, and an end with nothing written leaves the cursor alone. A
// report that comes first (an error, a break) goes on from where the start
// found the cursor, as if the place had been read then.
TEST_F(Console, CursorPlaceTakenAtFirstNeed) {
    // The positions here are the platform's and count from 0, unlike those in the writer table.
    // The read count tells a place taken on demand from one taken at the start.
    struct Case {
        const char* name;
        int row, column;  // the platform's cursor at start, 0-based
        bool redirected;  // standard output
        std::function<void()> body;
        int end_row, end_column;  // the platform's cursor after the end
        int reads;                // get_cursor calls for the place
        uint8_t exit_code = 0;
    };
    // Moves the platform's cursor after the program has started. If the runtime had read the place
    // at the start, the x would land at the old position. Row 9 and column 4 counted from 0 are
    // row 10 with four blanks before the x, and the cursor ends at column 5.
    auto moved_then_x = [] {
        sim::pc().screen.cursor_row = 9;  // as if another writer had moved it
        sim::pc().screen.cursor_column = 4;
        rt::write_text(rt::T("x"));
        EXPECT_EQ(sim::row(10), "    x");  // where it found the cursor
    };
    // Clearing puts the cursor at the top left, so the old place is of no use and the table
    // expects 0 reads. After the x the platform's cursor is at row 0, column 1.
    auto clear_then_x = [] {
        rt::clear_screen();
        rt::write_text(rt::T("x"));
        EXPECT_EQ(sim::row(1), "x");
    };
    const Case cases[] = {
        {"a clear needs no place", 5, 5, false, clear_then_x, 0, 1, 0},
        {"the first write takes it", 2, 0, false, moved_then_x, 9, 5, 1},
        {"nothing written, on the bottom row", 24, 3, false, [] {}, 24, 3, 0},
        // the report's three line ends stop on the window's last row
        {"an error first, from the bottom row", 24, 0, false, [] { rt::raise_error(5); }, 23, 0, 1,
         255},
        // the report goes to standard output: the place moves on all the same
        {"an error first, output redirected", 10, 4, true, [] { rt::raise_error(5); }, 12, 0, 1,
         255},
        // "*Break*" wraps onto the next row; the rows count from the start's
        {"a break first, at the end of a row", 5, 78, false, [] { rt::break_program(); }, 7, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::reset();
        support::answer_key_prompt();
        auto& s = sim::pc().screen;
        s.cursor_row = c.row;
        s.cursor_column = c.column;
        sim::pc().stdout_redirected = c.redirected;
        EXPECT_EQ(run_body(c.body), c.exit_code);
        EXPECT_EQ(s.cursor_reads, c.reads);
        // Cursor serves here as a plain pair for the 0-based platform values, so that a failure
        // prints row and column together.
        EXPECT_EQ((Cursor{s.cursor_row, s.cursor_column}), (Cursor{c.end_row, c.end_column}));
        // The shape must be the same at the end whether the body wrote, cleared, failed or did
        // nothing.
        EXPECT_EQ(s.cursor_shape, 0x0607);
    }
}

TEST_F(Console, StartInAGraphicsModeSwitchesToTextAtFirstOutput) {
    // Pairs a graphics mode with the text mode of the same width. The switch must keep the number
    // of columns, so a 40-column start may not end up with 80.
    struct Case {
        int columns;
        uint8_t graphics_mode, text_mode;
    };
    for (Case c : {Case{80, 0x12, 3}, Case{40, 0x04, 1}}) {
        SCOPED_TRACE(c.columns);
        sim::reset(25, c.columns);
        auto& s = sim::pc().screen;
        s.video_mode = c.graphics_mode;
        // A place away from the corner. The text is still expected on row 1, so the old position
        // does not survive the change of mode.
        s.cursor_row = 10;
        s.cursor_column = 10;
        std::string shown;
        int columns = 0;
        run_body([&] {
            // The start alone must leave the mode as it is; the print_text below triggers the
            // change.
            EXPECT_EQ(sim::pc().screen.mode_sets, 0);
            rt::print_text(rt::T("hi"));
            // Taken inside the body, because the end of the program gives the graphics mode back.
            shown = sim::row(1);
            columns = rt::detail::console_columns();
            EXPECT_EQ(sim::pc().screen.video_mode, c.text_mode);
        });
        EXPECT_EQ(shown, "hi");
        EXPECT_EQ(columns, c.columns);
        EXPECT_EQ(s.video_mode, c.graphics_mode);  // given back
        // One change to text at the first output and one back at the end.
        EXPECT_EQ(s.mode_sets, 2);
    }
}

TEST_F(Console, ClearScreenModes) {
    // Describes the effect by area: the window is rows 1 to 24 and the bottom is row 25. Modes -1
    // and 0 clear both, 2 clears the window alone, 1 clears nothing, and 3 and -2 raise an error
    // and leave the screen as it was.
    struct Case {
        int mode;
        bool clears_window, clears_bottom, raises;
    };
    const Case cases[] = {
        {-1, true, true, false}, {0, true, true, false},  {1, false, false, false},
        {2, true, false, false}, {3, false, false, true}, {-2, false, false, true},
    };
    // Static, so that the hook can reach it without a capture. It therefore outlives each case and
    // has to be emptied before the next one.
    static std::vector<int> hooked;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        sim::reset();
        fill_rows();
        sim::pc().screen.cursor_row = 5;
        sim::pc().screen.cursor_column = 5;
        hooked.clear();
        std::vector<std::string> shown;
        Cursor at{};
        EXPECT_EQ(run_body([&] {
                      // With a hook set, the error is handed over and clear_screen returns, so the
                      // rest of the body runs and the exit code stays 0. The test after this one
                      // shows the same error without a hook, where the program ends with 255.
                      rt::set_error_hook(
                          [](rt::Message m) { hooked.push_back(rt::detail::number_of(m)); });
                      rt::clear_screen(c.mode);
                      shown = rows(1, 25);
                      at = cursor();
                  }),
                  0);
        for (int r = 1; r <= 25; ++r) {
            bool cleared = r < 25 ? c.clears_window : c.clears_bottom;
            EXPECT_EQ(shown[r - 1], cleared ? "" : "row " + std::to_string(r)) << "row " << r;
        }
        // The cursor goes home along with the clearing of the window. Otherwise it stays at 6,6,
        // which is the 5,5 set above in 0-based counting.
        EXPECT_EQ(at, (c.clears_window ? Cursor{1, 1} : Cursor{6, 6}));
        // Comparing the whole list also catches a hook that is called twice for one error.
        EXPECT_EQ(hooked, c.raises ? std::vector<int>{5} : std::vector<int>{});
    }
}

TEST_F(Console, ClearScreenWithoutHookReportsIllegalFunctionCall) {
    support::answer_key_prompt();
    EXPECT_EQ(run_body([] { rt::clear_screen(3); }), 255);
    // rfind with position 0 can match at the start alone, so this is a test for a prefix. The rest
    // of the line is left open and is printed if the test fails.
    EXPECT_EQ(sim::row(2).rfind("Illegal function call in module TEST ", 0), 0u) << sim::row(2);
}

TEST_F(Console, StreamModeBytes) {
    struct Case {
        const char* name;
        std::vector<Op> ops;
        std::string bytes;
    };
    // The fit test goes on in stream mode with a counted column, although no screen row is filled.
    // A tab goes out as one byte but moves the count to column 9: 72 more characters reach column
    // 80 and fit, while 73 get a line end first. Line feed and carriage return each become "\r\n".
    const Case cases[] = {
        {"print_line", {{'L', "abc"}}, "abc\r\n"},
        {"70 then 11",
         {{'P', rep(70, 'a')}, {'P', rep(11, 'b')}},
         rep(70, 'a') + "\r\n" + rep(11, 'b')},
        {"70 then 10", {{'P', rep(70, 'a')}, {'P', rep(10, 'b')}}, rep(70, 'a') + rep(10, 'b')},
        {"line feed and carriage return", {{'W', "a\nb\rc"}}, "a\r\nb\r\nc"},
        {"a line end resets the column",
         {{'L', rep(70, 'a')}, {'P', rep(80, 'b')}},
         rep(70, 'a') + "\r\n" + rep(80, 'b')},
        {"tab counts to column 9", {{'W', "\t"}, {'P', rep(72, 'x')}}, "\t" + rep(72, 'x')},
        {"tab counts to column 9, one more",
         {{'W', "\t"}, {'P', rep(73, 'x')}},
         "\t\r\n" + rep(73, 'x')},
        {"form feed resets the column",
         {{'W', rep(75, 'x') + "\x0C"}, {'P', rep(80, 'y')}},
         rep(75, 'x') + "\x0C" + rep(80, 'y')},
        {"other bytes unchanged",
         {{'W',
           "a\x07\x08\x1C"
           "b"}},
         "a\x07\x08\x1C"
         "b"},
        {"end_line", {{'E', ""}}, "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::reset();
        sim::pc().stdout_redirected = true;
        EXPECT_EQ(run_body([&] { apply(c.ops); }), 0);
        EXPECT_EQ(sim::pc().stdout_bytes, c.bytes);
        // These checks keep the two outputs apart: redirected text may not also appear on the
        // display, and byte 7 goes into the stream without sounding the bell.
        EXPECT_EQ(sim::screen_text(), "");
        EXPECT_EQ(sim::pc().screen.cell_runs, 0);
        EXPECT_EQ(sim::pc().screen.bells, 0);
    }
}

TEST_F(Console, StreamModeStillClearsTheScreen) {
    // Gives the clear something to remove; on an empty screen the test would pass even if
    // clear_screen did nothing.
    fill_rows();
    sim::pc().stdout_redirected = true;
    run_body([] {
        rt::print_line(rt::T("abc"));
        rt::clear_screen();
    });
    EXPECT_EQ(sim::screen_text(), "");
    // The clear itself adds no bytes to the redirected output.
    EXPECT_EQ(sim::pc().stdout_bytes, "abc\r\n");
}

TEST_F(Console, StreamWriteFailuresAreIgnored) {
    sim::pc().stdout_redirected = true;
    sim::pc().stdout_write_fails = true;
    bool went_on = false;
    EXPECT_EQ(run_body([&] {
                  rt::print_line(rt::T("abc"));
                  // Reached when print_line returns normally. Together with exit code 0 it shows
                  // that a failed write neither raises an error nor ends the program.
                  went_on = true;
              }),
              0);
    EXPECT_TRUE(went_on);
    EXPECT_EQ(sim::pc().stdout_bytes, "");
}

TEST_F(Console, FortyColumnScreen) {
    // Replaces the 80-column screen that SetUp made.
    sim::reset(25, 40);
    run_body([] {
        // Forty characters fill row 1 and the last one goes to row 2, which leaves the cursor at
        // column 2 for the next call.
        rt::print_text(text(rep(41, 'x')));
        rt::print_text(text(rep(30, 'a')));  // column 2: fits (39 columns left)
        rt::print_text(text(rep(10, 'b')));  // column 32: does not fit
    });
    EXPECT_EQ(rows(1, 4),
              (std::vector<std::string>{rep(40, 'x'), "x" + rep(30, 'a'), rep(10, 'b'), ""}));
}

TEST_F(Console, FiftyRowScreenScrollsRowsOneTo49) {
    sim::reset(50, 80);
    fill_rows();
    sim::pc().screen.cursor_row = 48;  // row 49, the last of the window
    run_body([] { rt::print_line(rt::T("x")); });
    EXPECT_EQ(rows(1, 47), numbered_rows(2, 48));
    // The x overwrites the "r" of "row 49", and the line end then moves that row up to 48.
    EXPECT_EQ(sim::row(48), "xow 49");  // the text, then the scroll
    EXPECT_EQ(sim::row(49), "");
    EXPECT_EQ(sim::row(50), "row 50");
    EXPECT_EQ(sim::row(1), "row 2");
}

TEST_F(Console, GlyphsGoToTheDisplayOneRunAtATime) {
    // A run is a stretch of glyphs handed to the display in one call. A line end, the right edge
    // and a tab each end it: 100 characters make runs of 80 and 20, and "a\tb" makes three.
    struct Case {
        std::string written;
        int runs;
    };
    for (const Case& c :
         {Case{"hello world", 1}, Case{"ab\ncd", 2}, Case{rep(100, 'x'), 2}, Case{"a\tb", 3}}) {
        SCOPED_TRACE(c.written);
        sim::reset();
        int runs = 0, cursor_sets = 0;
        run_body([&] {
            auto& s = sim::pc().screen;
            // The counters are sampled just before the write, so that whatever the start of the
            // program did is not counted.
            int runs_before = s.cell_runs, sets_before = s.cursor_sets;
            rt::write_text(text(c.written));
            runs = s.cell_runs - runs_before;
            cursor_sets = s.cursor_sets - sets_before;
        });
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(cursor_sets, c.runs);  // the platform's cursor follows each run
    }
}

TEST_F(Console, PlatformCursorStaysBehindTheLastRun) {
    auto& s = sim::pc().screen;
    // Values that no real cursor has, so the checks fail if the body did not get as far as reading
    // the cursor.
    int row = -1, column = -1;
    run_body([&] {
        rt::print_line(rt::T("abc"));
        // The line end has already moved the runtime's cursor to the next row, but no glyphs
        // followed, so the platform's cursor is still just behind "abc".
        row = s.cursor_row;
        column = s.cursor_column;
        EXPECT_EQ(s.cursor_shape, plat::CURSOR_HIDDEN);  // hidden while writing
    });
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 3);
    // The end puts the displayed cursor at the cursor's position, visible.
    EXPECT_EQ(s.cursor_row, 1);
    EXPECT_EQ(s.cursor_column, 0);
    EXPECT_EQ(s.cursor_shape, 0x0607);
}

TEST_F(Console, FunctionKeyLineIsRedrawnByClearAndRemovedAtTheEnd) {
    std::string drawn, after_clear;
    run_body([&] {
        // Takes effect at once, without waiting for other output, as the next line reads row 25
        // directly.
        rt::detail::show_function_key_line(true);
        drawn = sim::row(25);
        rt::clear_screen();
        after_clear = sim::row(25);
    });
    // Ten fields of eight columns each, so the "10" begins at column 73. The blanks after it are
    // not part of what sim::row returns.
    const std::string keys =
        "1       2       3       4       5       6       7       8       9       10";
    EXPECT_EQ(drawn, keys);
    EXPECT_EQ(after_clear, keys);
    // Read after run_body has returned: the end of the program has to take the line away, although
    // the body left it switched on.
    EXPECT_EQ(sim::row(25), "");
}

TEST_F(Console, WriteMessage) {
    run_body([] {
        using rt::detail::message;
        rt::write_message(message(0, 128));
        rt::end_line();
        rt::write_message(rt::detail::RTE_ILLEGAL_FUNCTION_CALL);
        rt::end_line();
        rt::write_message(message(100, 16));  // no entry: nothing
        // No end_line comes between this and the message without an entry, so anything printed for
        // that one would show up in front of "*Break*" on row 3.
        rt::write_message(message(13, 128));
    });
    EXPECT_EQ(rows(1, 3),
              (std::vector<std::string>{"Redo from start", "Illegal function call", "*Break*"}));
}

}  // namespace
