// What a Linux terminal's user is used to, at the year's question and the
// key prompt: the window closed while the program waits ends it even when
// SIGHUP does not, Ctrl-Z stops it as a shell's job and fg takes it back,
// what is pasted stays text (Ctrl-Z included), and a resized window is drawn
// again at once. The year entry program runs inside a user namespace with
// the virtual clock preloaded, as in zovez_pty_test.cpp.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/pty/pty_harness.h"
#include "tests/support/pty_drive.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;

const std::string ZOVEZ = std::string(BIN_DIR) + "/zovez";
const std::string DEMO = std::string(BIN_DIR) + "/rtdemo";
const std::string QUESTION = "En quelle année sommes-nous?";
const int ANCHOR = 30;  // the column behind "? "
const std::string KEY_PROMPT = "Hit any key to return to system";
const int TIMEOUT_MS = 15000;

// Drive C: with an empty C:\QUORVEL, the working directory; the clock log
// beside the drive, written only if quorvel runs. Every run is of zovez.
struct Drive : support::Drive {
    Drive() : support::Drive("zovez-habits") {}
    pty::Options run() const { return support::Drive::run({ZOVEZ}); }

    bool untouched() const { return fs::is_empty(folder) && !fs::exists(clock_log); }
};

// The question's row reads `text` with the cursor at `column`, and a key is
// awaited.
bool wait_for_line(pty::Session& s, const std::string& text, int column) {
    bool shown = s.wait_for(
        [&] { return s.row(2) == text && s.cursor_row() == 2 && s.cursor_column() == column; },
        TIMEOUT_MS);
    return shown && s.wait_for_key_read(TIMEOUT_MS);
}

bool wait_for_question(pty::Session& s) { return wait_for_line(s, QUESTION, ANCHOR); }

// ---- the terminal gone -----------------------------------------------------------

struct HangUpCase {
    const char* name;
    bool demo;            // the demo's report and key prompt, else the year's question
    bool own_group;       // no controlling terminal: no SIGHUP comes at all
    bool hangup_ignored;  // SIGHUP comes, and is ignored
};

void PrintTo(const HangUpCase& c, std::ostream* os) { *os << c.name; }

class HangUp : public ::testing::TestWithParam<HangUpCase> {};

// The window closed while a key is awaited: every read of the terminal then
// ends at once. The program dies of SIGHUP as soon as it reads there, even
// when no SIGHUP came or it was ignored, and writes no year file.
TEST_P(HangUp, WhileAKeyIsAwaitedEndsTheProgram) {
    const HangUpCase& c = GetParam();
    Drive d;
    pty::Options o = d.run();
    if (c.demo) {
        o.argv = {DEMO};
        o.unset_env = {"RTDEMO"};  // a report, then the key prompt
    }
    o.own_group = c.own_group;
    o.hangup_ignored = c.hangup_ignored;
    pty::Session s(o);
    if (c.demo) {
        ASSERT_TRUE(s.wait_for_text(KEY_PROMPT)) << s.screen_text();
        ASSERT_TRUE(s.wait_for_key_read());
    } else {
        ASSERT_TRUE(wait_for_question(s)) << s.screen_text();
        s.send("19");
        ASSERT_TRUE(wait_for_line(s, QUESTION + " 19", ANCHOR + 2)) << s.screen_text();
    }
    s.hang_up();
    // at once: within a second as a rule, more only on a machine under load
    int status = s.wait_exit(5000);
    ASSERT_NE(status, -1) << "the program goes on without its terminal";
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGHUP);
    EXPECT_TRUE(d.untouched()) << "the year file was written, or quorvel ran";
}

INSTANTIATE_TEST_SUITE_P(Terminal, HangUp,
                         ::testing::Values(HangUpCase{"hangup_ignored", false, false, true},
                                           HangUpCase{"no_controlling_terminal", false, true,
                                                      false},
                                           HangUpCase{"key_prompt", true, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Ctrl-Z ----------------------------------------------------------------------

// Ctrl-Z typed at the question stops the program as a shell's job, with the
// terminal as it found it and pastes unmarked; continued (fg), it asks on
// with the line as it was, the Ctrl-Z no part of it.
TEST(CtrlZ, AtTheQuestionStopsTheProgramUntilItIsContinued) {
    Drive d;
    pty::Options o = d.run();
    o.own_group = true;
    pty::Session s(o);
    ASSERT_TRUE(wait_for_question(s)) << s.screen_text();
    // asked for once the key is awaited, a moment after the question
    EXPECT_TRUE(s.wait_for([&] { return s.bracketed_paste(); }, TIMEOUT_MS))
        << "pastes are not marked while a key is awaited";
    s.send("12");
    ASSERT_TRUE(wait_for_line(s, QUESTION + " 12", ANCHOR + 2)) << s.screen_text();
    s.send("\x1a");
    ASSERT_TRUE(s.wait_stopped(TIMEOUT_MS)) << "Ctrl-Z did not stop the program\n"
                                            << s.screen_text();
    s.pump(50);
    pty::expect_given_back(s);
    EXPECT_FALSE(s.bracketed_paste()) << "pastes are still marked for the shell";

    s.signal(SIGCONT);
    ASSERT_TRUE(wait_for_line(s, QUESTION + " 12", ANCHOR + 2)) << s.screen_text();
    EXPECT_TRUE(s.wait_for([&] { return s.bracketed_paste(); }, TIMEOUT_MS));
    s.send("34");
    ASSERT_TRUE(wait_for_line(s, QUESTION + " 1234", ANCHOR + 4)) << s.screen_text();
    EXPECT_TRUE(d.untouched());
}

// Ctrl-Z typed while the program is busy waits among the other keys, and
// stops the program when its read comes to it; the keys around it are kept.
TEST(CtrlZ, TypedAheadStopsTheProgramAtItsRead) {
    pty::Options o;
    o.argv = {DEMO};
    o.env = {"RTDEMO=keys-later"};
    o.own_group = true;
    pty::Session s(o);
    ASSERT_TRUE(s.wait_for_text("Attente")) << s.screen_text();
    ASSERT_TRUE(s.settings().c_lflag & ISIG) << "the program is to be busy, not reading keys";
    s.send(
        "a\x1a"
        "b");
    ASSERT_TRUE(s.wait_stopped(TIMEOUT_MS)) << "Ctrl-Z did not stop the program\n"
                                            << s.screen_text();
    s.signal(SIGCONT);
    ASSERT_TRUE(s.wait_for_text("3062")) << s.screen_text();
    s.send("\x1b");
    int status = s.wait_exit();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    const std::vector<std::string> rows = {"Touches", "Attente", "1E61", "3062", "011B", ""};
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(s.row(static_cast<int>(i) + 1), rows[i]) << s.screen_text();
}

// Text pasted at the question is text: Ctrl-Z in it is the line's arrow and
// stops nothing; the marks of the paste are no part of the line. Ctrl-C,
// typed, still breaks, and at the end pastes are unmarked again.
TEST(Paste, StaysTextCtrlZIncluded) {
    Drive d;
    pty::Options o = d.run();
    o.own_group = true;
    pty::Session s(o);
    ASSERT_TRUE(wait_for_question(s)) << s.screen_text();
    ASSERT_TRUE(s.wait_for([&] { return s.bracketed_paste(); }, TIMEOUT_MS));
    s.paste(
        "12\x1a"
        "34");
    ASSERT_TRUE(wait_for_line(s, QUESTION + " 12→34", ANCHOR + 5)) << s.screen_text();
    EXPECT_FALSE(s.wait_stopped(200)) << "the pasted Ctrl-Z stopped the program";
    s.send("\x03");
    ASSERT_TRUE(s.wait_for_text(KEY_PROMPT, TIMEOUT_MS)) << s.screen_text();
    ASSERT_TRUE(s.wait_for_key_read(TIMEOUT_MS));
    s.send("x");
    int status = s.wait_exit(TIMEOUT_MS);
    EXPECT_EQ(support::exit_code(status), 0) << status;
    EXPECT_FALSE(s.bracketed_paste()) << "pastes are still marked after the end";
    pty::expect_given_back(s);
    EXPECT_TRUE(d.untouched());
}

// ---- resizes -----------------------------------------------------------------------

// A window resized while the question waits is drawn again at once, no key
// needed: here a terminal that lost its cells at the resize shows the
// question and the line again, the cursor behind them.
TEST(Resize, IsDrawnAtOnceWhileAKeyIsAwaited) {
    Drive d;
    pty::Session s(d.run());
    ASSERT_TRUE(wait_for_question(s)) << s.screen_text();
    s.send("19");
    ASSERT_TRUE(wait_for_line(s, QUESTION + " 19", ANCHOR + 2)) << s.screen_text();
    for (auto [rows, columns] : {std::pair{30, 100}, std::pair{25, 60}}) {
        SCOPED_TRACE(std::to_string(rows) + " x " + std::to_string(columns));
        s.resize(rows, columns);
        s.emulator_writes("\x1b[H\x1b[2J");
        ASSERT_TRUE(s.wait_for(
            [&] {
                return s.row(2) == QUESTION + " 19" && s.cursor_row() == 2 &&
                       s.cursor_column() == ANCHOR + 2;
            },
            1000))
            << "not drawn again\n"
            << s.screen_text();
    }
    s.send("96");
    ASSERT_TRUE(wait_for_line(s, QUESTION + " 1996", ANCHOR + 4)) << s.screen_text();
}

}  // namespace
