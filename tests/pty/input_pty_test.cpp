// The year entry program with its standard input redirected and its screen
// the terminal: Ctrl-C, typed at the terminal or sent as SIGINT, breaks the
// wait for the input as DOS's check of the keyboard does; a non-blocking
// input is waited for; a UTF-8 input is read as the characters it holds.
// Every run is inside a user namespace with the virtual clock preloaded, as
// in the other tests of the system.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/pty/pty_harness.h"
#include "tests/pty/quorvel_screen.h"
#include "tests/support/pty_drive.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;

using pty::read_file;
using support::exit_code;

const std::string ZOVEZ = std::string(BIN_DIR) + "/zovez";
const std::string QUESTION = "En quelle année sommes-nous?";  // the row, its last blank trimmed
const int ANCHOR = 30;                                        // the column behind "? "
const std::string KEY_PROMPT = "Hit any key to return to system";
const int TIMEOUT_MS = 15000;

// Drive C: with an empty C:\QUORVEL, the working directory, and a FIFO
// beside the drive when asked for. Every run is of zovez.
struct Drive : support::Drive {
    fs::path fifo;

    Drive() : support::Drive("zovez-input"), fifo(root / "input") {}
    ~Drive() {
        if (writer >= 0) close(writer);
    }
    Drive(const Drive&) = delete;
    Drive& operator=(const Drive&) = delete;

    // The FIFO, its writer open here for as long as the drive is.
    int writer = -1;
    bool make_fifo() {
        if (mkfifo(fifo.c_str(), 0600) != 0) return false;
        writer = open(fifo.c_str(), O_RDWR | O_CLOEXEC);  // never blocks
        return writer >= 0;
    }

    pty::Options run() const { return support::Drive::run({ZOVEZ}); }
};

// The characters of UTF-8 text.
int characters(const std::string& utf8) {
    int n = 0;
    for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// The question on row 2 with `line` typed behind it, the cursor after it.
bool wait_for_line(pty::Session& s, const std::string& line, int timeout_ms = TIMEOUT_MS) {
    const std::string row = line.empty() ? QUESTION : QUESTION + " " + line;
    int column = ANCHOR + characters(line);
    return s.wait_for([&] { return s.row(2) == row && s.cursor_column() == column; }, timeout_ms);
}

void write_all(int fd, const std::string& bytes) {
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// The end of a break at the question: "*Break*" behind the line; with
// standard input the terminal, the key prompt, which `key` answers; exit
// code 0, neither the year file nor quorvel, the terminal as it was.
void expect_break(pty::Session& s, const Drive& d, const std::string& line,
                  const std::function<void()>& key) {
    const std::string broken = QUESTION + " " + line + "*Break*";
    if (key) {
        ASSERT_TRUE(s.wait_for_text(KEY_PROMPT, 1000)) << s.screen_text();
        EXPECT_EQ(s.row(2), broken);
        EXPECT_EQ(s.row(3), KEY_PROMPT);
        ASSERT_TRUE(s.wait_for_key_read(TIMEOUT_MS));
        key();
    }
    int status = s.wait_exit(key ? TIMEOUT_MS : 1000);
    EXPECT_EQ(exit_code(status), 0) << s.screen_text();
    EXPECT_EQ(s.row(2), broken);
    if (key) {
        EXPECT_EQ(s.cursor_row(), 4);
        EXPECT_EQ(s.cursor_column(), 1);
    }
    EXPECT_TRUE(d.files().empty()) << "the year file was written";
    EXPECT_FALSE(fs::exists(d.clock_log)) << "quorvel ran";
    pty::expect_given_back(s);
}

// Waits until the terminal's Ctrl-Z is the signal key it was before the
// program started: the program waits for its standard input.
bool wait_for_suspend_key(pty::Session& s) {
    s.pump(100);  // what was written to the input is read meanwhile
    return s.wait_for([&] { return s.settings().c_cc[VSUSP] == s.initial_settings().c_cc[VSUSP]; },
                      TIMEOUT_MS);
}

enum class Via { TYPED, KILL_INT, IN_THE_INPUT };

struct BreakCase {
    const char* name;
    Via via;            // Ctrl-C typed at the terminal, SIGINT from another process, or a 3
    bool prompt_typed;  // the key prompt answered by a key, else by SIGINT too
};

const BreakCase BREAKS[] = {
    {"typed", Via::TYPED, true},
    {"kill_int", Via::KILL_INT, false},
};

// Standard input a FIFO whose writer stays open, the screen the terminal:
// while the program waits for the rest of the line, Ctrl-C breaks it off
// within a second as a Ctrl-C in the input does (the same screen and
// cursor), whether typed at the terminal (which turns it into SIGINT) or
// sent by another process; and the terminal's Ctrl-Z is a signal key
// during that wait, as at the shell.
TEST(RedirectedInput, CtrlCBreaksTheWaitForAFifo) {
    const BreakCase cases[] = {{"in_the_input", Via::IN_THE_INPUT, false}, BREAKS[0], BREAKS[1]};
    std::string screen;  // as the Ctrl-C in the input left it
    int row = 0, column = 0;
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(c.name);
        Drive d;
        ASSERT_TRUE(d.make_fifo());
        pty::Options o = d.run();
        o.stdin_path = d.fifo.string();
        pty::Session s(o);
        ASSERT_TRUE(wait_for_line(s, "")) << s.screen_text();
        write_all(d.writer, "19");  // held in the line until a key that is not a character
        ASSERT_TRUE(wait_for_suspend_key(s))
            << "Ctrl-Z is no signal key while the input is awaited";
        if (c.via == Via::TYPED) s.send("\x03");
        if (c.via == Via::KILL_INT) s.signal(SIGINT);
        if (c.via == Via::IN_THE_INPUT) write_all(d.writer, "\x03");
        expect_break(s, d, "19", nullptr);  // no key prompt: standard input is redirected
        if (c.via == Via::IN_THE_INPUT) {
            screen = s.screen_text();
            row = s.cursor_row();
            column = s.cursor_column();
        } else {
            EXPECT_EQ(s.screen_text(), screen);
            EXPECT_EQ(s.cursor_row(), row);
            EXPECT_EQ(s.cursor_column(), column);
        }
    }
}

// Under a shell with job control (bash -m) that runs it in the
// foreground: Ctrl-Z while the program waits for its FIFO stops it and
// gives the terminal back to the shell; fg brings it back, its screen
// drawn again, and Ctrl-C still breaks the wait.
TEST(RedirectedInput, CtrlZStopsTheWaitForAFifo) {
    if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no /bin/bash";
    Drive d;
    ASSERT_TRUE(d.make_fifo());
    pty::Options o = d.run();
    std::string command;
    for (const std::string& a : o.argv) command += "'" + a + "' ";
    command += "< '" + d.fifo.string() + "'; echo \"stopped $?\"; fg >/dev/null; echo \"ended $?\"";
    o.argv = {"/bin/bash", "--norc", "--noprofile", "-m", "-c", command};
    pty::Session s(o);
    ASSERT_TRUE(wait_for_line(s, "")) << s.screen_text();
    write_all(d.writer, "19");
    ASSERT_TRUE(wait_for_suspend_key(s));
    s.send("\x1a");
    // The shell's lines are looked for in what the terminal received: the
    // program draws over them at once when it is continued, and the shell's
    // last one over *Break* (the cursor stays behind the typed text).
    auto received = [&](const char* text) { return s.received().find(text) != std::string::npos; };
    ASSERT_TRUE(s.wait_for([&] { return received("stopped 148"); }, TIMEOUT_MS)) << "not stopped\n"
                                                                                 << s.screen_text();
    ASSERT_TRUE(s.wait_for(
        [&] {
            return s.screen_text().find("stopped") == std::string::npos && s.row(2) == QUESTION;
        },
        TIMEOUT_MS))
        << "not drawn again\n"
        << s.screen_text();
    s.send("\x03");
    ASSERT_TRUE(s.wait_for([&] { return received("*Break*"); }, TIMEOUT_MS)) << s.screen_text();
    EXPECT_EQ(exit_code(s.wait_exit(TIMEOUT_MS)), 0);
    EXPECT_TRUE(received("ended 0")) << s.screen_text();
    EXPECT_EQ(s.row(2).rfind(QUESTION + " 19", 0), 0u) << s.screen_text();
    EXPECT_TRUE(d.files().empty()) << "the year file was written";
}

// Standard input the terminal: SIGINT from another process at the question
// and at the key prompt after it is Ctrl-C typed there.
TEST(RedirectedInput, SigintAtTheQuestionIsCtrlC) {
    for (const BreakCase& c : BREAKS) {
        SCOPED_TRACE(c.name);
        Drive d;
        pty::Session s(d.run());
        ASSERT_TRUE(wait_for_line(s, "")) << s.screen_text();
        ASSERT_TRUE(s.wait_for_key_read(TIMEOUT_MS));
        s.send("19");
        ASSERT_TRUE(wait_for_line(s, "19")) << s.screen_text();
        ASSERT_TRUE(s.wait_for_key_read(TIMEOUT_MS));
        s.pump(50);
        if (c.via == Via::TYPED) {
            s.send("\x03");
        } else {
            s.signal(SIGINT);
        }
        expect_break(s, d, "19", [&] {
            if (c.prompt_typed) {
                s.send("x");
            } else {
                s.signal(SIGINT);
            }
        });
    }
}

// The end of a run that took the year 1996.
void expect_1996(pty::Session& s, const Drive& d) {
    int status = s.wait_exit(TIMEOUT_MS);
    ASSERT_EQ(exit_code(status), 0) << s.screen_text();
    EXPECT_EQ(read_file(d.folder / "zovez.txt"), "1996");
    EXPECT_EQ(read_file(d.clock_log).substr(0, 11), "1996-03-15 ");
    pty::expect_given_back(s);
}

// A pipe left non-blocking by another program (O_NONBLOCK is on the pipe,
// shared by every program that has it) is waited for all the same: the
// year written 300 ms after the question is taken, not the end of the input.
TEST(RedirectedInput, ANonBlockingPipeIsWaitedFor) {
    Drive d;
    int p[2];
    ASSERT_EQ(pipe2(p, O_CLOEXEC), 0);
    ASSERT_EQ(fcntl(p[0], F_SETFL, fcntl(p[0], F_GETFL) | O_NONBLOCK), 0);
    pty::Options o = d.run();
    o.stdin_fd = p[0];
    pty::Session s(o);
    close(p[0]);
    ASSERT_TRUE(wait_for_line(s, "")) << s.screen_text();
    s.pump(300);
    ASSERT_EQ(s.wait_exit(0), -1) << s.screen_text();
    write_all(p[1], "1996\r");
    expect_1996(s, d);
    close(p[1]);
}

// Standard input a pipe that holds "1996 été": under a UTF-8 locale each
// "é" is one character, shown as "é" (code page 437 82h); under the
// locale C its two bytes are two characters of code page 437.
TEST(RedirectedInput, Utf8InputIsReadAsItsCharacters) {
    const std::pair<const char*, const char*> cases[] = {
        {"C.UTF-8", "1996 été"},
        {"C", "1996 ├⌐t├⌐"},
    };
    for (const auto& [locale, echo] : cases) {
        SCOPED_TRACE(locale);
        Drive d;
        int p[2];
        ASSERT_EQ(pipe2(p, O_CLOEXEC), 0);
        write_all(p[1], "1996 \xc3\xa9t\xc3\xa9");
        pty::Options o = d.run();
        o.env.push_back(std::string("LC_ALL=") + locale);
        o.stdin_fd = p[0];
        pty::Session s(o);
        close(p[0]);
        ASSERT_TRUE(wait_for_line(s, "")) << s.screen_text();
        write_all(p[1], "\r");
        close(p[1]);
        expect_1996(s, d);
        // the line is shown at its end, just before quorvel's screen
        EXPECT_NE(s.received().find(echo), std::string::npos) << s.received();
    }
}

}  // namespace
