// Keys typed at a real terminal reach the program as the PC keyboard gives
// them: the demo body shows each key's code on a row of its own until Esc.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>

#include <string>
#include <vector>

#include "tests/pty/pty_harness.h"
#include "tests/support/support.h"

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
    s.send(
        "\x1b[A"
        "\xc3\xa9"
        "\x03");  // Up, é, Ctrl-C
    ASSERT_TRUE(s.wait_for_text("2E03")) << s.screen_text();
    ASSERT_TRUE(s.wait_for_key_read());
    s.send(
        "\x1bOP"
        "\x1b[1;5D"
        "a");  // F1, Ctrl-Left, a
    ASSERT_TRUE(s.wait_for_text("1E61")) << s.screen_text();
    EXPECT_EQ(s.wait_exit(200), -1) << "the program ended before its Esc";
    s.send("\x1b");
    int status = s.wait_exit();
    EXPECT_EQ(support::exit_code(status), 0) << status;
    const std::vector<std::string> rows = {"Touches", "48E0", "0082", "2E03", "3B00",
                                           "73E0",    "1E61", "011B", ""};
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(s.row(static_cast<int>(i) + 1), rows[i]) << s.screen_text();
    EXPECT_EQ(pty::settings_difference(s.initial_settings(), s.settings()), "");
}

// Keys typed while the program is busy wait for its reads, Ctrl-\\ and a
// pasted Ctrl-Z as the keys they are (neither stops the program; a Ctrl-Z
// typed does, as habits_pty_test.cpp shows), Ctrl-C among them (where it
// comes, the terminal turns it into a signal), and nothing typed before it
// is lost.
TEST(Keys, TypedWhileTheProgramIsBusyWaitForItsReads) {
    pty::Options o;
    o.argv = {DEMO};
    o.env = {"RTDEMO=keys-later"};
    pty::Session s(o);
    ASSERT_TRUE(s.wait_for_text("Attente")) << s.screen_text();
    ASSERT_TRUE(s.settings().c_lflag & ISIG) << "the program is to be busy, not reading keys";
    // Ctrl-@ too: 0 is what turns a signal key off
    s.send(std::string("ab\x1c\x1b[200~\x1a\x1b[201~") + '\0');
    s.send("\x03");
    s.pump(100);  // as a person types: the signal is taken before the next key
    s.send("c");
    ASSERT_TRUE(s.wait_for_text("2E63")) << s.screen_text();
    s.send("\x1b");
    int status = s.wait_exit();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    const std::vector<std::string> rows = {"Touches", "Attente", "1E61", "3062", "2B1C", "2C1A",
                                           "0300",    "2E03",    "2E63", "011B", ""};
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(s.row(static_cast<int>(i) + 1), rows[i]) << s.screen_text();
}

// The pending signals of a process, from /proc: "SigPnd" or "ShdPnd".
unsigned long long pending(pid_t pid, const std::string& which) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(which + ":", 0) == 0)
            return std::stoull(line.substr(which.size() + 1), nullptr, 16);
    return 0;
}

char process_state(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t paren = all.rfind(')');
    return paren != std::string::npos && paren + 2 < all.size() ? all[paren + 2] : '?';
}

// A Ctrl-C typed during the key prompt's pause goes with the rest of the
// keyboard buffer when the prompt empties it, and does not answer the
// prompt. The program is held still in the pause while the key comes.
TEST(Keys, CtrlCTypedDuringTheKeyPromptsPauseDoesNotAnswerIt) {
    pty::Options o;
    o.argv = {DEMO};
    o.unset_env = {"RTDEMO"};  // a report, then the key prompt
    pty::Session s(o);
    ASSERT_TRUE(s.wait_for_text("Hit any key to return to system")) << s.screen_text();
    s.signal(SIGSTOP);
    ASSERT_TRUE(s.wait_for([&] { return process_state(s.pid()) == 'T'; }));
    if (!(s.settings().c_lflag & ISIG)) {
        s.signal(SIGCONT);
        GTEST_SKIP() << "the pause was over before the program could be held";
    }
    s.send("\x03");
    const unsigned long long sigint = 1ull << (SIGINT - 1);
    auto sigint_pending = [&] {
        return ((pending(s.pid(), "ShdPnd") | pending(s.pid(), "SigPnd")) & sigint) != 0;
    };
    ASSERT_TRUE(s.wait_for(sigint_pending)) << "the terminal made no signal of Ctrl-C";
    s.signal(SIGCONT);
    s.wait_for_key_read();
    ASSERT_EQ(s.wait_exit(300), -1) << "the Ctrl-C answered the prompt";
    s.send("x");
    int status = s.wait_exit();
    EXPECT_EQ(support::exit_code(status), 255) << status;
}

}  // namespace
