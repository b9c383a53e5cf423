// The Linux terminal platform, seen from a 25 x 80 terminal: the demo body's
// rows and reports, the terminal given back at every end, the program's
// start where the terminal's cursor stands, stream mode, and what a redraw
// costs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/pty/pty_harness.h"
#include "tests/pty/quorvel_screen.h"

namespace {

const std::string DEMO = std::string(BIN_DIR) + "/rtdemo";
const std::string ROW1 = "Démonstration du cadre";
const std::string ROW2 = "Voilà l'été.";
const std::string ROW3 = "╔═══╗";
const std::string PROMPT = "Hit any key to return to system";
const std::string ADDRESS = " at address [0-9A-F]{4}:[0-9A-F]{4}";

pty::Options demo(const std::string& mode) {
    pty::Options o;
    o.argv = {DEMO};
    if (mode.empty()) {
        o.unset_env = {"RTDEMO"};
    } else {
        o.env = {"RTDEMO=" + mode};
    }
    return o;
}

using pty::expect_rows_match;

// ---- reports ------------------------------------------------------------------

struct ReportCase {
    const char* mode;
    std::vector<std::string> rows;  // rows 1 .. as the key prompt shows them
    int cursor_row;                 // after the key
};

// Cases print as their names, so the test names stay the same run to run.
void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.mode; }

class Report : public ::testing::TestWithParam<ReportCase> {};

// The report starts on the row below the last written character, an empty
// row follows, the key prompt below it; a key (not echoed) ends the program
// with 255 and the cursor where the screen model puts it.
TEST_P(Report, IsPlacedUnderTheRowsAndEndsWithAKey) {
    const ReportCase& c = GetParam();
    pty::Session s(demo(c.mode));
    ASSERT_TRUE(s.wait_for_text(PROMPT)) << s.screen_text();
    expect_rows_match(s, 1, c.rows);
    s.wait_for_key_read();
    EXPECT_FALSE(s.settings().c_lflag & (ICANON | ECHO)) << "the key is awaited in raw mode";
    s.send("x");
    int status = s.wait_exit();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 255);
    expect_rows_match(s, 1, c.rows);  // the key left no trace
    EXPECT_EQ(s.row(static_cast<int>(c.rows.size()) + 1), "");
    EXPECT_EQ(s.cursor_row(), c.cursor_row);
    EXPECT_EQ(s.cursor_column(), 1);
    EXPECT_EQ(pty::settings_difference(s.initial_settings(), s.settings()), "");
    EXPECT_TRUE(s.autowrap());
    EXPECT_TRUE(s.cursor_visible());
}

INSTANTIATE_TEST_SUITE_P(
    Demo, Report,
    ::testing::Values(ReportCase{"",
                                 {ROW1, ROW2, ROW3, "Path not found in module DEMO    " + ADDRESS,
                                  "", PROMPT, ""},
                                 8},
                      ReportCase{"divide",
                                 {ROW1, ROW2, ROW3, "Division by zero in module DEMO    " + ADDRESS,
                                  "", PROMPT, ""},
                                 8},
                      ReportCase{"print-no-newline",
                                 {"sans fin", "Path not found in module DEMO    " + ADDRESS, "",
                                  PROMPT, ""},
                                 5}),
    [](const auto& info) {
        std::string name = *info.param.mode ? info.param.mode : "report";
        for (char& ch : name)
            if (ch == '-') ch = '_';
        return name;
    });

// ---- the terminal given back ---------------------------------------------------

struct EndCase {
    const char* name;
    const char* mode;
    int signal;       // sent once the rows show; 0: none
    const char* key;  // sent once the rows show; nullptr: none
    bool by_signal;   // the program ends by this signal (re-raised), else exits
    int end_signal;   // ... namely
    int exit_code;
    int cursor_row, cursor_column;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class GivenBack : public ::testing::TestWithParam<EndCase> {};

// Settings, autowrap and the cursor's visibility are as before, the rows
// drawn stay, and the cursor stands where the BIOS cursor was: behind the
// last run after a signal, on the console's cursor after an end.
TEST_P(GivenBack, AtEveryEnd) {
    const EndCase& c = GetParam();
    pty::Session s(demo(c.mode));
    if (c.signal || c.key) {
        const std::string wait_for = c.key ? PROMPT : ROW3;
        ASSERT_TRUE(s.wait_for_text(wait_for)) << s.screen_text();
        // waiting for a key: the terminal is in raw mode when the signal or key comes
        ASSERT_TRUE(s.wait_for_key_read());
        if (c.signal) {
            s.signal(c.signal);
        } else {
            s.send(c.key);
        }
    }
    int status = s.wait_exit();
    ASSERT_NE(status, -1) << "the program did not end";
    if (c.by_signal) {
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), c.end_signal);
    } else {
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), c.exit_code);
    }
    expect_rows_match(s, 1, {ROW1, ROW2, ROW3});
    EXPECT_EQ(pty::settings_difference(s.initial_settings(), s.settings()), "");
    EXPECT_TRUE(s.autowrap());
    EXPECT_TRUE(s.cursor_visible());
    EXPECT_EQ(s.cursor_row(), c.cursor_row);
    EXPECT_EQ(s.cursor_column(), c.cursor_column);
}

INSTANTIATE_TEST_SUITE_P(
    Demo, GivenBack,
    ::testing::Values(
        EndCase{"end", "end", 0, nullptr, false, 0, 0, 4, 1},
        EndCase{"report", "", 0, "\r", false, 0, 255, 8, 1},
        EndCase{"sigterm", "wait-for-signal", SIGTERM, nullptr, true, SIGTERM, 0, 3, 6},
        EndCase{"sighup", "wait-for-signal", SIGHUP, nullptr, true, SIGHUP, 0, 3, 6},
        EndCase{"sigquit", "wait-for-signal", SIGQUIT, nullptr, true, SIGQUIT, 0, 3, 6},
        // the rows are only drawn by the crash's give-back
        EndCase{"crash", "crash", 0, nullptr, true, SIGSEGV, 0, 3, 6}),
    [](const auto& info) { return std::string(info.param.name); });

// Ctrl-C never stops a running program by itself: the break signal is
// ignored while the body runs, and the program ends only when it is told to.
TEST(BreakSignal, DoesNotEndTheProgram) {
    pty::Session s(demo("wait-for-signal"));
    ASSERT_TRUE(s.wait_for_text(ROW3)) << s.screen_text();
    ASSERT_TRUE(s.wait_for_key_read());
    s.signal(SIGINT);
    EXPECT_EQ(s.wait_exit(300), -1) << "the break signal ended the program";
    s.signal(SIGTERM);
    int status = s.wait_exit();
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_EQ(pty::settings_difference(s.initial_settings(), s.settings()), "");
}

// ---- where the program starts ---------------------------------------------------

struct StartCase {
    const char* name;
    bool answers;                   // the terminal answers the cursor query
    std::string prefill;            // what the terminal shows before
    std::vector<std::string> rows;  // rows 1 .. 25 afterwards
    int cursor_row;
};

std::string numbered_lines(int from, int to) {
    std::string s;
    for (int i = from; i <= to; ++i) s += "ligne " + std::to_string(i) + "\r\n";
    return s;
}

std::vector<std::string> numbered_rows(int from, int to) {
    std::vector<std::string> v;
    for (int i = from; i <= to; ++i) v.push_back("ligne " + std::to_string(i));
    return v;
}

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class Start : public ::testing::TestWithParam<StartCase> {};

// Without a clear the rows go where the terminal's cursor stands; from the
// bottom row the text window scrolls on the terminal itself, the bottom row
// stays, and what the program never wrote keeps what the terminal showed.
TEST_P(Start, AtTheTerminalsCursor) {
    const StartCase& c = GetParam();
    pty::Options o = demo("keep");
    o.prefill = c.prefill;
    o.answer_queries = c.answers;
    pty::Session s(o);
    int status = s.wait_exit();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    expect_rows_match(s, 1, c.rows);
    EXPECT_EQ(s.cursor_row(), c.cursor_row);
    EXPECT_EQ(s.cursor_column(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Demo, Start,
    ::testing::Values(
        StartCase{"middle", true, numbered_lines(1, 5) + "$ rtdemo\r\n",
                  concat(numbered_rows(1, 5), {"\\$ rtdemo", "Ligne A", "Ligne B", ""}), 9},
        // the cursor at the start of the bottom row, which holds a line of its own
        StartCase{"bottom_row", true, numbered_lines(1, 24) + "pied de page\r",
                  concat(numbered_rows(4, 24), {"Ligne A", "Ligne B", "", "pied de page"}), 24},
        // no answer: taken as the bottom row
        StartCase{"no_cursor_reply", false, numbered_lines(1, 5) + "$ rtdemo\r\n",
                  concat(concat(numbered_rows(4, 5), {"\\$ rtdemo"}),
                         concat(std::vector<std::string>(18, ""), {"Ligne A", "Ligne B", "", ""})),
                  24}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- stream mode -------------------------------------------------------------------

// With standard output a pipe (and the locale C) the rows and the report go
// there as code page 437 bytes ending in CR LF, and no key prompt is shown or
// awaited; under a UTF-8 locale the same bytes go as UTF-8 ending in LF. The
// terminal on standard input is the screen, which the clear still clears;
// nothing else reaches it, and it is given back.
TEST(Stream, RowsAndReportAreBytesOnStandardOutput) {
    const std::string dos = std::string(
                                "D\x82monstration du cadre\r\n"
                                "Voil\x85 l'\x82t\x82\\.\r\n"
                                "\xC9\xCD\xCD\xCD\xBB\r\n"
                                "\r\nPath not found in module DEMO    ") +
                            ADDRESS + "\r\n";
    for (const char* locale : {"C", "C.UTF-8"}) {
        SCOPED_TRACE(locale);
        bool utf8 = std::string(locale) == "C.UTF-8";
        pty::Options o = demo("");
        o.env.push_back(std::string("LC_ALL=") + locale);
        o.stdout_to_file = true;
        o.prefill = "$ rtdemo > out.txt\r\n";
        pty::Session s(o);
        int status = s.wait_exit();
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 255);
        EXPECT_TRUE(std::regex_match(s.piped(), std::regex(utf8 ? pty::dos_to_utf8(dos) : dos)))
            << s.piped();
        EXPECT_EQ(s.screen_text(), std::string(24, '\n'));
        EXPECT_EQ(s.received().find("monstration"), std::string::npos) << s.received();
        EXPECT_EQ(pty::settings_difference(s.initial_settings(), s.settings()), "");
        EXPECT_TRUE(s.autowrap());
        EXPECT_TRUE(s.cursor_visible());
    }
}

// ---- drawing costs ---------------------------------------------------------------

// Clearing the screen and writing the same rows with one letter changed
// sends that letter and the cursor moves around it, nothing else.
// Keys typed while the program draws are kept for its reads, never echoed
// onto its rows.
TEST(Redraw, SendsOnlyTheChangedCells) {
    pty::Session s(demo("redraw"));
    ASSERT_TRUE(s.wait_for_text(ROW3)) << s.screen_text();
    EXPECT_FALSE(s.settings().c_lflag & (ICANON | ECHO)) << "typing would show on the rows";
    // the key is awaited: what the drawing sent for it (the request for
    // marked pastes comes with the wait) is all there
    ASSERT_TRUE(s.wait_for([&] { return s.bracketed_paste(); })) << "no key awaited";
    size_t first_drawing = s.bytes_received();
    s.send("x");
    ASSERT_TRUE(s.wait_for_text("Voilà l'été!")) << s.screen_text();
    std::string redraw = s.received().substr(first_drawing);
    EXPECT_LE(redraw.size(), 16u) << "sent again: " << redraw;
    EXPECT_NE(redraw.find('!'), std::string::npos);
    s.send("x");
    int status = s.wait_exit();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    expect_rows_match(s, 1, {ROW1, "Voilà l'été!", ROW3, ""});
}

}  // namespace
