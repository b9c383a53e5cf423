// Keys typed at a real terminal reach the program as the PC keyboard gives
// them: the demo body shows each key's code on a row of its own until Esc.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "tests/pty/pty_harness.h"

namespace {

const std::string DEMO = std::string(BIN_DIR) + "/rtdemo";

// Sequences and characters typed together in one burst are told apart; a
// lone Esc, typed on its own after a while, is the Esc key and ends the
// program; Ctrl-C during a key read is a key, not a break.
TEST(Keys, ArriveAsThePcKeyboardGivesThem) {
    pty::Options o;
    o.argv = {DEMO};
    o.env = {"RTDEMO=keys"};
    pty::Session s(o);
    // once the title shows, the start-up (whose cursor query also reads the
    // terminal raw) is over, and the signal keys off mean the key read
    ASSERT_TRUE(s.wait_for_text("Touches")) << s.screen_text();
    ASSERT_TRUE(s.wait_for_key_read());
    s.send("\x1b[A" "\xc3\xa9" "\x03");  // Up, é, Ctrl-C
    ASSERT_TRUE(s.wait_for_text("2E03")) << s.screen_text();
    ASSERT_TRUE(s.wait_for_key_read());
    s.send("\x1bOP" "\x1b[1;5D" "a");  // F1, Ctrl-Left, a
    ASSERT_TRUE(s.wait_for_text("1E61")) << s.screen_text();
    EXPECT_EQ(s.wait_exit(200), -1) << "the program ended before its Esc";
    s.send("\x1b");
    int status = s.wait_exit();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::vector<std::string> rows = {"Touches", "48E0", "0082", "2E03", "3B00",
                                           "73E0",    "1E61", "011B", ""};
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(s.row(static_cast<int>(i) + 1), rows[i]) << s.screen_text();
    EXPECT_EQ(pty::settings_difference(s.initial_settings(), s.settings()), "");
}

// Keys typed while the program is busy wait for its reads, Ctrl-C among them
// (where it comes, the terminal turns it into a signal), and nothing typed
// before it is lost.
TEST(Keys, TypedWhileTheProgramIsBusyWaitForItsReads) {
    pty::Options o;
    o.argv = {DEMO};
    o.env = {"RTDEMO=keys-later"};
    pty::Session s(o);
    ASSERT_TRUE(s.wait_for_text("Attente")) << s.screen_text();
    ASSERT_TRUE(s.settings().c_lflag & ISIG) << "the program is to be busy, not reading keys";
    s.send("ab");
    s.send("\x03");
    s.pump(100);  // as a person types: the signal is taken before the next key
    s.send("c");
    ASSERT_TRUE(s.wait_for_text("2E63")) << s.screen_text();
    s.send("\x1b");
    int status = s.wait_exit();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    const std::vector<std::string> rows = {"Touches", "Attente", "1E61", "3062",
                                           "2E03",    "2E63",    "011B", ""};
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(s.row(static_cast<int>(i) + 1), rows[i]) << s.screen_text();
}

}  // namespace
