// A terminal that takes no escape sequence (TERM=dumb: an editor's shell
// buffer, a plain serial console) gets the text as lines and answers in its
// own line mode. The cursor query has its tests in cursor_pty_test.cpp.
// Every run is inside a user namespace with the virtual clock preloaded:
// quorvel's clock starts on 15 March 1994.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/pty/pty_harness.h"
#include "tests/pty/quorvel_screen.h"
#include "tests/support/pty_drive.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;

using pty::quorvel_rows;
using pty::read_file;
using support::exit_code;

const std::string QUESTION = "En quelle année sommes-nous?";
const int TIMEOUT_MS = 15000;  // two programs and an interpreter, on a slow machine

// Drive C: with C:\QUORVEL, the working directory, holding the year file
// when told; the clock log beside the drive. quorvel is found through PATH.
struct Drive : support::ProgramDrive {
    explicit Drive(const std::string& year_file = "")
        : support::ProgramDrive("dumb-pty", year_file) {}
};

using support::count_of;

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ---- TERM=dumb ---------------------------------------------------------------------

// A line typed once the program has asked for the `asked`-th time.
struct Answer {
    int asked;
    std::string typed;
};

struct DumbCase {
    const char* name;
    const char* program;
    std::string year_file;  // C:\QUORVEL\ZOVEZ.TXT ("" = none)
    std::vector<Answer> answers;
    int exit_code;
    std::vector<std::string> rows;  // patterns of rows 1, 2, ...; the rows under them are empty
    std::string year_written;       // zovez.txt afterwards ("" = none)
};

void PrintTo(const DumbCase& c, std::ostream* os) { *os << c.name; }

class Dumb : public ::testing::TestWithParam<DumbCase> {};

// No escape sequence at all: the text comes as lines, the answer is typed
// in the terminal's own line mode and echo (the terminal draws it; the
// program only copies the line to its output, as for any redirected
// input), and the terminal's settings stay as they were throughout. No key
// prompt follows an error, as with redirected handles.
TEST_P(Dumb, LinesAndNoEscapeSequence) {
    const DumbCase& c = GetParam();
    Drive d(c.year_file);
    pty::Session s(d.run(c.program, {"TERM=dumb"}));
    for (const Answer& a : c.answers) {
        ASSERT_TRUE(
            s.wait_for([&] { return count_of(s.screen_text(), QUESTION) == a.asked; }, TIMEOUT_MS))
            << s.screen_text();
        s.pump(50);
        EXPECT_EQ(pty::settings_difference(s.initial_settings(), s.settings()), "")
            << "the terminal's line mode was changed";
        s.send(a.typed);
    }
    int status = s.wait_exit(TIMEOUT_MS);
    ASSERT_TRUE(WIFEXITED(status)) << status << "\n" << s.screen_text();
    EXPECT_EQ(exit_code(status), c.exit_code) << s.screen_text();
    EXPECT_EQ(s.received().find('\x1b'), std::string::npos) << "an escape sequence was sent";
    pty::expect_rows_match(s, 1, c.rows);
    for (int r = static_cast<int>(c.rows.size()) + 1; r <= 25; ++r)
        EXPECT_EQ(s.row(r), "") << "row " << r << "\n" << s.screen_text();
    EXPECT_EQ(s.cursor_row(), static_cast<int>(c.rows.size()) + 1) << s.screen_text();
    EXPECT_EQ(s.cursor_column(), 1);
    EXPECT_EQ(pty::settings_difference(s.initial_settings(), s.settings()), "");
    if (c.year_written.empty()) {
        EXPECT_FALSE(fs::exists(d.folder / "zovez.txt"));
    } else {
        EXPECT_EQ(read_file(d.folder / "zovez.txt"), c.year_written);
    }
}

// A row as a pattern that matches it alone.
std::string literal(const std::string& row) {
    return std::regex_replace(row, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

std::vector<std::string> literal_rows(const std::vector<std::string>& rows) {
    std::vector<std::string> patterns;
    patterns.reserve(rows.size());
    for (const std::string& r : rows) patterns.push_back(literal(r));
    return patterns;
}

const std::vector<std::string> QUORVEL_ROWS = quorvel_rows("03-15-1994", "03-15-1996");

INSTANTIATE_TEST_SUITE_P(
    Terminal, Dumb,
    ::testing::Values(
        // a wrong answer is asked again on the next rows: the clear is no
        // sequence; each answer stands once, the terminal's echo behind the
        // question (the copy that redirected output gets is left out, the
        // terminal shows it already); the interpreter's quorvel follows as
        // lines
        DumbCase{
            "zovez_asked_again",
            "zovez",
            "",
            {{1, "202\r"}, {2, "1996\r"}},
            0,
            literal_rows(concat({"", QUESTION + " 202", "", QUESTION + " 1996"}, QUORVEL_ROWS)),
            "1996"},
        DumbCase{"quorvel", "quorvel", "1996\r\n", {}, 0, literal_rows(QUORVEL_ROWS), ""},
        // the terminal's erase key edits the line before the program sees it
        DumbCase{"zovez_erase_key",
                 "zovez",
                 "",
                 {{1,
                   "18\x7f\x7f"
                   "1996\r"}},
                 0,
                 literal_rows(concat({"", QUESTION + " 1996"}, QUORVEL_ROWS)),
                 "1996"},
        // Ctrl-D on an empty line ends the input: the run-time error's report
        // is a line of its own
        DumbCase{"zovez_end_of_input",
                 "zovez",
                 "",
                 {{1, "\x04"}},
                 255,
                 {"", literal(QUESTION),
                  "Input past end of file in module VUVO     at address " + support::ADDRESS},
                 ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
