// The console line input on the simulated PC: the typed line taken apart
// into the field, the editing keys, insert mode and its cursors, the
// 255-character limit, wrapping and scrolling, the function-key line, the
// break keys, "Redo from start" and redirected input and output.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "lineinput/editor.h"
#include "lineinput/input.h"
#include "lineinput/item.h"
#include "platform/platform.h"
#include "platform/sim/sim.h"
#include "runtime/for_operations.h"
#include "tests/support/sim_support.h"
#include "tests/support/support.h"

namespace {

using rt::T;

const std::string PROMPT =
    "En quelle ann\x82"
    "e sommes-nous? ";  // 29 characters
constexpr uint16_t UNDERLINE = 0x0607, HALF_BLOCK = 0x0407, HIDDEN = 0x2000;

using sim::run_body;
using support::answer_key_prompt;
using support::matches;
using support::rep;
using support::report_pattern;
using support::rows;

rt::FixedText<4> field;

// As the year entry program asks: on a cleared screen, from row 2.
void ask() {
    rt::clear_screen();
    rt::print_line(T(""));
    lineinput::input_field(T("En quelle ann\x82"
                             "e sommes-nous"),
                           field);
}

std::string field_text() { return std::string(reinterpret_cast<const char*>(field.bytes), 4); }

// Keys written as text: characters stand for themselves, "\r" is Enter, and
// {Name} names a key; {^X} is the control character Ctrl-X.
std::vector<uint16_t> keys(const std::string& s) {
    static const std::map<std::string, uint16_t> named = {
        {"Enter", 0x1C0D}, {"Bs", 0x0E08},    {"Tab", 0x0F09},    {"Esc", 0x011B},
        {"Del", 0x5300},   {"Left", 0x4B00},  {"Right", 0x4D00},  {"Home", 0x4700},
        {"End", 0x4F00},   {"CLeft", 0x7300}, {"CRight", 0x7400}, {"CEnd", 0x7500},
        {"Ins", 0x5200},   {"Up", 0x4800},    {"Down", 0x5000},   {"CHome", 0x7700},
        {"CPgDn", 0x7600}, {"PgUp", 0x4900},  {"F1", 0x3B00},     {"F10", 0x4400},
        {"F12", 0x8600},   {"Break", 0x0000}, {"GLeft", 0x4BE0},  {"GDel", 0x53E0},
        {"GHome", 0x47F0}, {"Alpha", 0x00E0},
    };
    std::vector<uint16_t> out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            out.push_back(0x1C0D);
        } else if (s[i] == '{') {
            size_t end = s.find('}', i);
            std::string name = s.substr(i + 1, end - i - 1);
            if (name[0] == '^') {
                out.push_back(static_cast<uint16_t>(name[1] - '@'));
            } else {
                EXPECT_TRUE(named.count(name)) << name;
                out.push_back(named.at(name));
            }
            i = end;
        } else {
            out.push_back(static_cast<uint8_t>(s[i]));
        }
    }
    return out;
}

void queue(const std::string& s) {
    for (uint16_t k : keys(s)) sim::pc().keys.push_back(k);
}

// Keys handed over one at a time, each when the editor waits for it, with
// `at_wait` called first (with the number of the wait, from 0).
std::deque<uint16_t> pending;
void one_key_per_wait(const std::string& s, std::function<void(int)> at_wait = nullptr) {
    std::vector<uint16_t> all = keys(s);
    pending.assign(all.begin(), all.end());
    static std::function<void(int)> observe;
    static int waits;
    observe = std::move(at_wait);
    waits = 0;
    sim::pc().on_key_wait = [] {
        if (observe) observe(waits);
        ++waits;
        if (pending.empty()) return;
        sim::pc().keys.push_back(pending.front());
        pending.pop_front();
    };
}

struct Place {
    int row, column;  // 1-based
    bool operator==(const Place&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Place& p) {
    return o << "(" << p.row << "," << p.column << ")";
}
// Where the displayed cursor stands.
Place displayed() { return {sim::pc().screen.cursor_row + 1, sim::pc().screen.cursor_column + 1}; }

std::string trimmed(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// A text as a pattern that matches it alone.
std::string literally(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) out += '\\';
        out += c;
    }
    return out;
}

class Input : public ::testing::Test {
protected:
    void SetUp() override {
        sim::reset();
        field = rt::FixedText<4>{};
    }
    void TearDown() override { lineinput::item_room = 255; }
};

TEST_F(Input, TypedLineIntoTheField) {
    struct Case {
        std::string line;
        const char* field;  // nullptr: "Redo from start", then the second answer
    };
    const Case cases[] = {
        {"1999", "1999"},
        {"   1999   ", "1999"},
        {"99", "99  "},
        {"12345", "1234"},
        {"", "    "},
        {"   ", "    "},
        {"1999,2000", nullptr},
        {"1999,", nullptr},
        {",", nullptr},
        {"\"2000\"", "2000"},
        {"  \"2000\"  ", "2000"},
        {"\"20,00\"", "20,0"},
        {"\" 9 \"", " 9  "},
        {"\"1999", "1999"},
        {"\"19\"99", nullptr},
        {"\"19\",", nullptr},
        {"19\"99", "19\"9"},
        {"a b  ", "a b "},
        {"\x82t\x82", "\x82t\x82 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("typed: [" + c.line + "]");
        sim::reset();
        queue(c.line + "\r" + "0000\r");
        EXPECT_EQ(run_body(ask), 0);
        EXPECT_EQ(sim::row(2), trimmed(PROMPT + c.line));
        if (c.field) {
            EXPECT_EQ(field_text(), c.field);
            EXPECT_EQ(sim::row(3), "");
            EXPECT_EQ(sim::pc().keys.size(), 5u);  // the second answer is left unread
        } else {
            EXPECT_EQ(field_text(), "0000");
            EXPECT_EQ(rows(3, 6),
                      (std::vector<std::string>{"", "Redo from start", PROMPT + "0000", ""}));
        }
    }
}

// The item's text itself, which the field's padding partly hides.
TEST_F(Input, ItemTakenOutOfTheLine) {
    using lineinput::Taken;
    struct Case {
        std::string line;
        Taken taken;
        std::string item;
    };
    const Case cases[] = {
        {"1999   ", Taken::Item, "1999"},
        {" \t\n 7", Taken::Item, "7"},
        {"a\tb\t ", Taken::Item, "a\tb\t"},  // only spaces go at the end
        {"\"19  \"", Taken::Item, "19  "},
        {"\"x\" \t ", Taken::Item, "x"},
        {"\" a\"b", Taken::Malformed, " a"},
        {"ab ,", Taken::Malformed, "ab"},
        {"", Taken::Item, ""},
        {"\"", Taken::Item, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("[" + c.line + "]");
        rt::Text item{nullptr, 0};
        EXPECT_EQ(lineinput::take_item(reinterpret_cast<const uint8_t*>(c.line.data()),
                                       static_cast<uint16_t>(c.line.size()), &item),
                  c.taken);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(item.bytes), item.length), c.item);
    }
}

TEST_F(Input, RedoFromStartKeepsTheRejectedLinesOnTheScreen) {
    queue("1,2\r\"3\"4\r1999\r");
    EXPECT_EQ(run_body(ask), 0);
    EXPECT_EQ(rows(1, 9), (std::vector<std::string>{"", PROMPT + "1,2", "", "Redo from start",
                                                    PROMPT + "\"3\"4", "", "Redo from start",
                                                    PROMPT + "1999", ""}));
    EXPECT_EQ(displayed(), (Place{9, 1}));
    EXPECT_EQ(field_text(), "1999");
}

// The editor on its own, at row 1, column 1: the line and the editing
// position when Enter is pressed, and the beeps on the way.
TEST_F(Input, EditingKeys) {
    struct Case {
        const char* name;
        std::string keys;
        std::string line;
        int position;
        int bells = 0;
    };
    const std::string word_line = "one two  three";
    const Case cases[] = {
        {"typing", "abc", "abc", 3},
        {"overwrite", "abc{Left}{Left}x", "axc", 2},
        {"overwrite past the end", "abc{Left}xyz", "abxyz", 5},
        {"insert", "abc{Home}{Ins}xy", "xyabc", 2},
        {"Backspace", "abc{Bs}", "ab", 2},
        {"Backspace inside", "abc{Left}{Bs}", "ac", 1},
        {"Backspace at 0 deletes under the cursor", "abc{Home}{Bs}", "bc", 0},
        {"Backspace on an empty line", "{Bs}", "", 0},
        {"Ctrl-H", "ab{^H}", "a", 1},
        {"Del", "abc{Home}{Del}", "bc", 0},
        {"Del at the end", "abc{Del}", "abc", 3},
        {"Left at 0", "{Left}a", "a", 1},
        {"Right inside", "ab{Home}{Right}", "ab", 1},
        {"Right at the end types a space", "ab{Right}", "ab ", 3},
        {"Ctrl-\\ and Ctrl-]", "abc{^]}{^]}{^\\}", "abc", 2},
        {"Home and End", "abc{Home}{End}", "abc", 3},
        {"Ctrl-K and Ctrl-N", "abc{^K}x{^N}y", "xbcy", 4},
        {"Ctrl-Left over blanks and a word", word_line + "{CLeft}", word_line, 9},
        {"Ctrl-Left twice", word_line + "{CLeft}{CLeft}", word_line, 4},
        {"Ctrl-Left from inside a word", word_line + "{Left}{Left}{^B}", word_line, 9},
        {"Ctrl-Left at 0", "ab{Home}{CLeft}", "ab", 0},
        {"Ctrl-Right to the next word", word_line + "{Home}{CRight}", word_line, 4},
        {"Ctrl-Right over two blanks", word_line + "{Home}{CRight}{^F}", word_line, 9},
        {"Ctrl-Right to the end", word_line + "{Home}{CRight}{CRight}{CRight}", word_line, 14},
        {"accented letters part words",
         "ann\x82"
         "e x{Home}{CRight}",
         "ann\x82"
         "e x",
         4},
        {"punctuation parts words", "a,b{End}{CLeft}", "a,b", 2},
        {"Ctrl-End", "abcdef{Left}{Left}{Left}{CEnd}", "abc", 3},
        {"Ctrl-E", "abcdef{Home}{^E}x", "x", 1},
        {"Esc", "abc{Esc}", "", 0},
        {"Ctrl-U", "abc{^U}x", "x", 1},
        {"Tab at 0", "{Tab}x", rep(8, ' ') + "x", 9},
        {"Tab at 3", "abc{Tab}x", "abc     x", 9},
        {"Tab at 8", rep(8, 'a') + "{^I}", rep(8, 'a') + rep(8, ' '), 16},
        {"Tab overwrites", "abcdefghij{Home}{Tab}", rep(8, ' ') + "ij", 8},
        {"Tab inserts", "ab{Home}{Ins}{Tab}", rep(8, ' ') + "ab", 8},
        {"control characters typed", "a{^A}{^D}{^O}{^P}{^Q}{^S}{^V}{^W}{^X}{^Y}{^Z}",
         "a\x01\x04\x0F\x10\x11\x13\x16\x17\x18\x19\x1A", 12},
        {"Ctrl-J does nothing", "a{^J}b", "ab", 2},
        {"function keys do nothing", "a{F1}{F10}{F12}b", "ab", 2},
        {"beep keys", "a{^G}{^L}{^^}{^_}{Up}{Down}{CHome}{CPgDn}b", "ab", 2, 8},
        {"an unnamed key beeps", "a{PgUp}", "a", 1, 1},
        {"Ctrl-M is Enter", "ab{^M}cd", "ab", 2},
        {"cursor block of the enhanced keyboard", "abc{GLeft}{GLeft}{GDel}{GHome}x", "xc", 1},
        {"character 0xE0 without a scan code is typed", "{Alpha}", "\xE0", 1},
        {"insert stays on over Backspace", "ab{Home}{Ins}{Bs}x", "xb", 1},
        {"Left ends insert", "ab{End}{Ins}{Left}x", "ax", 2},
        {"Right ends insert", "ab{Home}{Ins}{Right}x", "ax", 2},
        {"Ctrl-J ends insert", "ab{Home}{Ins}{^J}x", "xb", 1},
        {"Ins twice", "ab{Home}{Ins}{^R}x", "xb", 1},
        {"Del and Tab leave insert on", "abc{Home}{Ins}{Del}{Tab}x", rep(8, ' ') + "xbc", 9},
    };
    static lineinput::Editor editor;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::reset();
        queue(c.keys + "\r");
        lineinput::Ending ending{};
        EXPECT_EQ(run_body([&] {
                      lineinput::start_line(editor);
                      ending = lineinput::edit_line(editor);
                  }),
                  0);
        EXPECT_EQ(ending, lineinput::Ending::Accepted);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(editor.line), editor.length), c.line);
        EXPECT_EQ(editor.line[editor.length], 0);
        EXPECT_EQ(editor.position, c.position);
        EXPECT_EQ(sim::pc().screen.bells, c.bells);
        // The screen shows the line, the cursor on its editing position.
        std::string shown = c.line;
        shown.erase(shown.find_last_not_of(' ') + 1);
        if (c.line.find_first_not_of(' ') == std::string::npos) shown.clear();
        EXPECT_EQ(sim::row(1), shown);
        EXPECT_EQ(sim::row(2), "");
        EXPECT_EQ(displayed(), (Place{1, c.position + 1}));
    }
}

// The cursor is an underline in overwrite mode and a lower half block in
// insert mode while a key is awaited, and hidden again on return.
TEST_F(Input, InsertModeCursorShapes) {
    std::vector<uint16_t> shapes;
    one_key_per_wait("a{Ins}b{Left}{Ins}{Bs}{^R}\r",
                     [&](int) { shapes.push_back(sim::pc().screen.cursor_shape); });
    uint16_t on_return = 0;
    EXPECT_EQ(run_body([&] {
                  ask();
                  on_return = sim::pc().screen.cursor_shape;
              }),
              0);
    EXPECT_EQ(shapes, (std::vector<uint16_t>{UNDERLINE, UNDERLINE, HALF_BLOCK, HALF_BLOCK,
                                             UNDERLINE, HALF_BLOCK, HALF_BLOCK, UNDERLINE}));
    EXPECT_EQ(on_return, HIDDEN);
    EXPECT_EQ(sim::row(2), PROMPT + "b");  // "ab", Left, Ins, Backspace at 1 deletes the a
    EXPECT_EQ(sim::pc().screen.cursor_shape,
              UNDERLINE);  // the end gives back the shape of the start
}

TEST_F(Input, TheLineHoldsAt255CharactersAndBeeps) {
    static lineinput::Editor editor;
    auto edit = [&] {
        lineinput::start_line(editor);
        lineinput::edit_line(editor);
    };
    // 255 typed ahead go in; then a character, Right at the end, and an
    // overwrite, one key at a time.
    queue(rep(255, 'x'));
    one_key_per_wait("y{Right}{Home}z\r");
    EXPECT_EQ(run_body(edit), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(editor.line), editor.length),
              "z" + rep(254, 'x'));
    EXPECT_EQ(sim::pc().screen.bells, 2);

    // Typed ahead, the batch of 16 that would pass 255 is dropped whole.
    struct Case {
        const char* name;
        bool in_redirected, out_redirected;
        int bells;
    };
    const Case cases[] = {
        {"keyboard", false, false, 1},
        {"redirected input", true, false, 1},
        {"redirected output: silent", false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::reset();
        auto& p = sim::pc();
        p.stdin_redirected = c.in_redirected;
        p.stdout_redirected = c.out_redirected;
        std::string typed = rep(250, 'x') + rep(10, 'y') + "\r";
        if (c.in_redirected) {
            p.stdin_bytes = typed;
        } else {
            queue(typed);
        }
        EXPECT_EQ(run_body(edit), 0);
        // 15 batches of 16 go in; the next (10 x, 6 y) would pass 255.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(editor.line), editor.length),
                  rep(240, 'x') + rep(4, 'y'));
        EXPECT_EQ(p.screen.bells, c.bells);
        EXPECT_EQ(p.stdout_bytes.find('\x07'), std::string::npos);
    }
}

// The line continues at column 1 of the next row after column 80; the
// cursor goes back from column 1 to column 80 of the row above.
TEST_F(Input, WrappingAndMovingBackOverTheRowEnd) {
    const std::string digits = "0123456789012345678901234567890123456789012345678901234567890";
    const std::string typed = digits.substr(0, 60);
    // At each wait, before its key: where the cursor stands, rows 2 to 4.
    std::vector<Place> at;
    std::vector<std::vector<std::string>> shown;
    std::string moves;
    for (int i = 0; i < 12; ++i) moves += "{Left}";
    one_key_per_wait(typed + moves + "{Home}{End}{Bs}{Esc}\r", [&](int) {
        at.push_back(displayed());
        shown.push_back(rows(2, 4));
    });
    EXPECT_EQ(run_body(ask), 0);

    const std::string row2 = PROMPT + typed.substr(0, 51), row3 = typed.substr(51);
    ASSERT_EQ(at.size(), 77u);
    EXPECT_EQ(at[0], (Place{2, 30}));
    EXPECT_EQ(at[1], (Place{2, 31}));   // after the first character
    EXPECT_EQ(at[51], (Place{2, 80}));  // after 51: behind the last character, on its row
    EXPECT_EQ(at[60], (Place{3, 10}));  // after all 60
    EXPECT_EQ(shown[60], (std::vector<std::string>{row2, row3, ""}));
    EXPECT_EQ(at[69], (Place{3, 1}));   // 9 times Left: position 51
    EXPECT_EQ(at[70], (Place{2, 80}));  // Left from column 1
    EXPECT_EQ(at[71], (Place{2, 79}));
    EXPECT_EQ(at[73], (Place{2, 30}));  // Home
    EXPECT_EQ(at[74], (Place{3, 10}));  // End
    EXPECT_EQ(at[75], (Place{3, 9}));   // Backspace
    EXPECT_EQ(shown[75], (std::vector<std::string>{row2, row3.substr(0, 8), ""}));
    EXPECT_EQ(at[76], (Place{2, 30}));  // Esc blanks both rows
    EXPECT_EQ(shown[76], (std::vector<std::string>{PROMPT.substr(0, 28), "", ""}));
    EXPECT_EQ(field_text(), "    ");
}

// A line that fills its row up to the last column: the cursor waits behind
// it on that row, and Enter or a break goes on from the next row.
TEST_F(Input, ALineThatFillsItsRow) {
    const std::string typed = rep(50, 'a') + ",";  // 29 + 51 = 80 columns
    queue(typed + "\r1999\r");
    EXPECT_EQ(run_body(ask), 0);
    EXPECT_EQ(rows(2, 5),
              (std::vector<std::string>{PROMPT + typed, "", "Redo from start", PROMPT + "1999"}));
}

// At the bottom of the text window the line scrolls the window up; the
// bottom row of the screen is left alone.
TEST_F(Input, WrappingOnTheLastRowOfTheWindowScrolls) {
    auto& s = sim::pc().screen;
    for (int r = 0; r < 24; ++r) s.at(r, 0).ch = static_cast<uint8_t>('A' + r);
    const std::string bottom = "bottom row";
    for (size_t i = 0; i < bottom.size(); ++i)
        s.at(24, static_cast<int>(i)).ch = static_cast<uint8_t>(bottom[i]);
    s.cursor_row = 23;  // row 24, column 2
    s.cursor_column = 1;
    const std::string typed = rep(51, 'y');  // 50 on row 24, one more on the next
    std::vector<Place> at;
    one_key_per_wait(typed + "{Home}{End}\r", [&](int wait) {
        if (wait >= 51) at.push_back(displayed());
    });
    EXPECT_EQ(run_body([] {
                  lineinput::input_field(T("En quelle ann\x82"
                                           "e sommes-nous"),
                                         field);
              }),
              0);
    ASSERT_EQ(at.size(), 3u);
    EXPECT_EQ(at[0], (Place{24, 2}));   // after 51: the window scrolled once
    EXPECT_EQ(at[1], (Place{23, 31}));  // Home: the anchor moved up with the window
    EXPECT_EQ(at[2], (Place{24, 2}));
    // Enter on row 24 scrolled once more.
    EXPECT_EQ(rows(21, 25),
              (std::vector<std::string>{"W", "X" + PROMPT + rep(50, 'y'), "y", "", bottom}));
    EXPECT_EQ(sim::row(1), "C");
    EXPECT_EQ(field_text(), "yyyy");
}

TEST_F(Input, CtrlTShowsAndHidesTheFunctionKeyLine) {
    std::vector<std::string> bottom;
    one_key_per_wait("{^T}1{^T}9{Home}{Ins}{^T}99\r", [&](int) { bottom.push_back(sim::row(25)); });
    const std::string keys_line =
        "1       2       3       4       5       6       7       8       9       10";
    EXPECT_EQ(run_body(ask), 0);
    EXPECT_EQ(bottom, (std::vector<std::string>{"", keys_line, keys_line, "", "", "", "", keys_line,
                                                keys_line, keys_line}));
    EXPECT_EQ(field_text(), "9919");  // Ctrl-T leaves insert mode on
    EXPECT_EQ(sim::row(25), "");      // the end removes the line
}

TEST_F(Input, BreakKeysEndTheProgramBehindTheTypedText) {
    struct Case {
        const char* name;
        std::string keys;
        std::vector<std::string> rows;  // from row 2
    };
    const std::string full = rep(51, 'a');
    const Case cases[] = {
        {"Ctrl-C inside the line",
         "abc{Left}{Left}{^C}",
         {PROMPT + "abc*Break*", "Hit any key to return to system"}},
        {"Ctrl-Break", "ab{Break}", {PROMPT + "ab*Break*", "Hit any key to return to system"}},
        {"on an empty line", "{^C}", {PROMPT + "*Break*", "Hit any key to return to system"}},
        {"typed ahead in insert mode",
         "abc{Home}{Ins}xy{^C}",
         {PROMPT + "xyabc*Break*", "Hit any key to return to system"}},
        {"after a full row",
         full + "{Home}{^C}",
         {PROMPT + full, "*Break*", "Hit any key to return to system"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::reset();
        queue(c.keys + "1999\r");  // what follows the break is discarded
        answer_key_prompt();
        bool returned = false;
        EXPECT_EQ(run_body([&] {
                      ask();
                      returned = true;
                  }),
                  0);
        EXPECT_FALSE(returned);
        std::vector<std::string> expected = c.rows;
        expected.push_back("");
        EXPECT_EQ(rows(2, static_cast<int>(expected.size()) + 1), expected);
        EXPECT_EQ(sim::pc().key_waits, static_cast<int>(keys(c.keys).size()) + 1);
    }
}

TEST_F(Input, RedirectedInputAndOutput) {
    struct Case {
        const char* name;
        bool in_redirected, out_redirected;
        std::string typed;  // the bytes of standard input, or the keys
        std::string field;
        std::string out;                // standard output
        std::vector<std::string> rows;  // rows 1.. of the screen; the rest empty
    };
    const std::string ask_out = "\r\n" + PROMPT;
    // 9, Home, Ins, then "199" before the 9: a 0 byte starts a key without
    // a character; a line feed does nothing.
    const std::string edited = std::string(
        "9\0\x47\0\x52"
        "199\n\r\n",
        11);
    const Case cases[] = {
        {"input from a file", true, false, edited, "1999", "", {"", PROMPT + "1999"}},
        {"input and output redirected", true, true, edited, "1999", ask_out + "1999\r\n", {}},
        {"output redirected",
         false,
         true,
         "1,2\r1999\r",
         "1999",
         ask_out + "1,2\r\n\r\nRedo from start\r\n" + PROMPT + "1999\r\n",
         {"1,2", "1999"}},
        {"input redirected, redo",
         true,
         false,
         "1,2\r1999\r",
         "1999",
         "",
         {"", PROMPT + "1,2", "", "Redo from start", PROMPT + "1999"}},
        {"both redirected, redo",
         true,
         true,
         "1,2\r1999\r",
         "1999",
         ask_out + "1,2\r\n\r\nRedo from start\r\n" + PROMPT + "1999\r\n",
         {}},
        {"Ctrl-Z and Esc are keys",
         true,
         true,
         "12\x1A\x1B"
         "2000\r",
         "2000",
         ask_out + "2000\r\n",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::reset();
        auto& p = sim::pc();
        p.stdin_redirected = c.in_redirected;
        p.stdout_redirected = c.out_redirected;
        if (c.in_redirected) {
            p.stdin_bytes = c.typed;
        } else {
            queue(c.typed);
        }
        EXPECT_EQ(run_body(ask), 0);
        EXPECT_EQ(field_text(), c.field);
        EXPECT_EQ(p.stdout_bytes, c.out);
        std::string screen;
        for (size_t i = 0; i < c.rows.size(); ++i) screen += (i ? "\n" : "") + c.rows[i];
        EXPECT_EQ(sim::screen_text(), screen);
        if (c.in_redirected) {
            EXPECT_EQ(p.key_waits, 0);
        }
    }
}

// The end of redirected input: the cursor goes behind the typed text and
// error 62 is reported there, at the caller's location.
__attribute__((noinline)) void ask_here() {
    lineinput::input_field(T("En quelle ann\x82"
                             "e sommes-nous"),
                           field);
    asm volatile("" ::: "memory");
}
__attribute__((noinline)) void ask_there() {
    lineinput::input_field(T("En quelle ann\x82"
                             "e sommes-nous"),
                           field);
    asm volatile("" ::: "memory");
}

TEST_F(Input, EndOfRedirectedInputRaises62) {
    const std::string report = report_pattern("Input past end of file");
    struct Case {
        const char* name;
        std::string bytes;
        bool out_redirected;
        std::vector<std::string> rows;  // from row 2; the report line matched separately
        std::string out;                // a pattern when output is redirected
    };
    const Case cases[] = {
        {"no line end", "19", false, {PROMPT + "19"}, ""},
        {"a line feed is not one", "19\n", false, {PROMPT + "19"}, ""},
        {"after a redo",
         "1,2\r19",
         false,
         {PROMPT + "1,2", "", "Redo from start", PROMPT + "19"},
         ""},
        {"a full row", rep(51, 'a') + std::string("\0\x47", 2), false, {PROMPT + rep(51, 'a')}, ""},
        {"output redirected",
         "19\n",
         true,
         {},
         literally("\r\n" + PROMPT + "\r\n") + report + "\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::reset();
        auto& p = sim::pc();
        p.stdin_redirected = true;
        p.stdout_redirected = c.out_redirected;
        p.stdin_bytes = c.bytes;
        EXPECT_EQ(run_body([] {
                      rt::clear_screen();
                      rt::print_line(T(""));
                      ask_here();
                  }),
                  255);
        if (c.out_redirected) {
            EXPECT_TRUE(matches(p.stdout_bytes, c.out)) << p.stdout_bytes;
            EXPECT_EQ(sim::screen_text(), "");
        } else {
            int n = static_cast<int>(c.rows.size());
            EXPECT_EQ(rows(2, n + 1), c.rows);
            EXPECT_TRUE(matches(sim::row(n + 2), report)) << sim::row(n + 2);
            EXPECT_EQ(sim::row(n + 3), "");  // no key prompt
        }
        EXPECT_EQ(p.key_waits, 0);
    }

    // The location is the caller's: two places of call show two addresses.
    std::vector<std::string> addresses;
    for (void (*place)() : {ask_here, ask_there}) {
        sim::reset();
        sim::pc().stdin_redirected = true;
        run_body(place);
        std::string line = sim::row(2);
        addresses.push_back(line.size() >= 9 ? line.substr(line.size() - 9) : line);
    }
    EXPECT_NE(addresses[0], addresses[1]);
}

// An error raised while the item is taken out of the line (here: no room for
// its text) is taken by the hook: its message, then "Redo from start".
TEST_F(Input, AnErrorWhileTheLineIsTakenApartAsksAgain) {
    lineinput::item_room = 3;
    queue("12345\r123\r");
    answer_key_prompt();
    EXPECT_EQ(run_body([] {
                  ask();
                  rt::raise_error(5);  // the hook is gone again
              }),
              255);
    EXPECT_EQ(rows(2, 6), (std::vector<std::string>{PROMPT + "12345", "", "Out of string space",
                                                    "Redo from start", PROMPT + "123"}));
    EXPECT_TRUE(matches(sim::row(7), report_pattern("Illegal function call"))) << sim::row(7);
    EXPECT_EQ(field_text(), "123 ");
}

}  // namespace
