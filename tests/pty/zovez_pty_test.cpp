// The whole system in a 25 x 80 terminal: the year entry program asks the
// year on a drive C: in a temporary folder, in C:\QUORVEL, writes the year
// file and has the platform's command interpreter run quorvel, found through
// PATH. It always runs inside a user namespace, where the kernel refuses to
// set the clock, with the virtual clock preloaded: quorvel's clock starts on
// 15 March 1994 and its settings go to a log.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/pty/pty_harness.h"
#include "tests/pty/quorvel_screen.h"

namespace {

using pty::quorvel_rows;
using pty::read_file;

namespace fs = std::filesystem;

const std::string ZOVEZ = std::string(BIN_DIR) + "/zovez";
const std::string VCLOCK = std::string(BUILD_DIR) + "/tests/libvclock.so";
const char* const START = "1994-03-15 10:20:30";
const std::string QUESTION = "En quelle année sommes-nous?";  // the row, its last blank trimmed
const int ANCHOR = 30;                                        // the column behind "? "
const std::string KEY_PROMPT = "Hit any key to return to system";
const int TIMEOUT_MS = 15000;  // two programs and an interpreter, on a slow machine

// Keys as an xterm sends them.
const std::string LEFT = "\x1b[D", HOME = "\x1b[H", END = "\x1bOF", DEL = "\x1b[3~",
                  INS = "\x1b[2~", BACKSPACE = "\x7f", ESC = "\x1b";

int exit_code(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1000 - status; }

// Drive C: in a temporary folder with an empty C:\QUORVEL, the working
// directory; the clock log beside the drive.
struct Drive {
    fs::path root;
    fs::path folder;
    fs::path clock_log;
    bool bin_on_path = true;  // else quorvel is found beside zovez

    Drive() {
        char pattern[] = "/tmp/zovez-pty-XXXXXX";
        root = mkdtemp(pattern);
        folder = root / "c" / "QUORVEL";
        fs::create_directories(folder);
        clock_log = root / "clock.log";
    }
    ~Drive() { fs::remove_all(root); }

    // The program and its arguments, under the namespace and the clock.
    std::vector<std::string> command() const {
        return {"/usr/bin/unshare", "--user", "--map-root-user", "/usr/bin/env",
                "LD_PRELOAD=" + VCLOCK, std::string("VCLOCK_START=") + START,
                "VCLOCK_LOG=" + clock_log.string(), ZOVEZ};
    }
    std::vector<std::string> environment() const {
        const char* path = getenv("PATH");
        std::string host_path = path ? path : "/usr/bin:/bin";
        return {"DOSDRIVE_C=" + (root / "c").string(), "TZ=UTC",
                "PATH=" + (bin_on_path ? std::string(BIN_DIR) + ":" + host_path : host_path)};
    }
    // Names that would change the run if the test's own environment had them.
    static std::vector<std::string> unset() { return {"LD_PRELOAD", "VCLOCK_START", "VCLOCK_LOG", "COMSPEC"}; }

    pty::Options run() const {
        pty::Options o;
        o.argv = command();
        o.env = environment();
        o.unset_env = unset();
        o.directory = folder.string();
        return o;
    }

    std::set<std::string> files() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
        return names;
    }
};

void expect_given_back(pty::Session& s) {
    EXPECT_EQ(pty::settings_difference(s.initial_settings(), s.settings()), "");
    EXPECT_TRUE(s.autowrap());
    EXPECT_TRUE(s.cursor_visible());
}

// Waits until row `row` reads `text` with the cursor at `column` and the
// program waits for a key: the keys typed next are read as keys.
bool wait_for_row(pty::Session& s, int row, const std::string& text, int column) {
    bool shown = s.wait_for(
        [&] { return s.row(row) == text && s.cursor_row() == row && s.cursor_column() == column; },
        TIMEOUT_MS);
    return shown && s.wait_for_key_read(TIMEOUT_MS);
}

bool wait_for_question(pty::Session& s, int row = 2) { return wait_for_row(s, row, QUESTION, ANCHOR); }

// The end of a run that finished with the year 1996: quorvel's rows, the
// year file, the clock set once, the terminal given back.
void expect_1996_run(pty::Session& s, const Drive& d) {
    int status = s.wait_exit(TIMEOUT_MS);
    ASSERT_EQ(exit_code(status), 0) << s.screen_text();
    std::vector<std::string> rows = quorvel_rows("03-15-1994", "03-15-1996");
    for (int r = 1; r <= 15; ++r) EXPECT_EQ(s.row(r), rows[r - 1]) << "row " << r << "\n" << s.screen_text();
    for (int r = 16; r <= 25; ++r) EXPECT_EQ(s.row(r), "") << "row " << r;
    EXPECT_EQ(s.cursor_row(), 16);
    EXPECT_EQ(s.cursor_column(), 1);
    EXPECT_EQ(d.files(), std::set<std::string>{"zovez.txt"});
    EXPECT_EQ(read_file(d.folder / "zovez.txt"), "1996");
    std::string log = read_file(d.clock_log);
    EXPECT_TRUE(std::regex_match(log, std::regex("1996-03-15 10:20:[34][0-9]\n"))) << log;
    expect_given_back(s);
}

// The question on row 2 under an empty row; 1996 and Enter write the year,
// and quorvel, run through the interpreter, sets it and shows its rows.
TEST(ZovezTerminal, TheYearTypedIsSetByQuorvel) {
    Drive d;
    pty::Session s(d.run());
    ASSERT_TRUE(wait_for_question(s)) << s.screen_text();
    EXPECT_EQ(s.row(1), "");
    EXPECT_EQ(s.row(3), "");
    s.send("1996\r");
    expect_1996_run(s, d);
}

// An accented letter typed as UTF-8 shows as that letter, Esc erases the
// line; then one burst that needs Home, Del, End, Left, Backspace and Ins
// to end as 1996:
//   x1x96 | Home, Del: 1x96 | End, Left, Left: 1x|96 | Backspace: 1|96
//   | Ins, 9: 19|96
TEST(ZovezTerminal, EditingKeysAsTheTerminalSendsThem) {
    Drive d;
    pty::Session s(d.run());
    ASSERT_TRUE(wait_for_question(s)) << s.screen_text();
    s.send("\xc3\xa9t\xc3\xa9");  // "été", each "é" one character of the line
    ASSERT_TRUE(wait_for_row(s, 2, QUESTION + " été", ANCHOR + 3)) << s.screen_text();
    s.send(ESC);
    ASSERT_TRUE(wait_for_question(s)) << s.screen_text();
    s.send("x1x96" + HOME + DEL + END + LEFT + LEFT + BACKSPACE + INS + "9");
    ASSERT_TRUE(wait_for_row(s, 2, QUESTION + " 1996", ANCHOR + 2)) << s.screen_text();
    s.send("\r");
    expect_1996_run(s, d);
}

// An answer without four digits is asked again on a cleared screen; a line
// with two items gets "Redo from start" under it, on the same screen.
TEST(ZovezTerminal, AskedAgainUntilFourDigits) {
    Drive d;
    pty::Session s(d.run());
    ASSERT_TRUE(wait_for_question(s)) << s.screen_text();
    s.send("202");
    ASSERT_TRUE(wait_for_row(s, 2, QUESTION + " 202", ANCHOR + 3)) << s.screen_text();
    s.send("\r");
    ASSERT_TRUE(wait_for_question(s)) << s.screen_text();
    EXPECT_EQ(s.row(1), "");
    EXPECT_EQ(s.row(3), "") << "the screen was not cleared";

    s.send("1996,\r");
    ASSERT_TRUE(wait_for_question(s, 5)) << s.screen_text();
    const std::vector<std::string> rows = {"", QUESTION + " 1996,", "", "Redo from start", QUESTION, ""};
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(s.row(static_cast<int>(i) + 1), rows[i]) << s.screen_text();
    EXPECT_TRUE(d.files().empty()) << "the year file was written";

    s.send("1996\r");
    expect_1996_run(s, d);
}

// Ctrl-C while typing: "*Break*" behind the whole typed text (the cursor was
// two places back), the key prompt under it, exit code 0, and neither the
// year file nor quorvel.
TEST(ZovezTerminal, CtrlCWhileTypingBreaks) {
    Drive d;
    pty::Session s(d.run());
    ASSERT_TRUE(wait_for_question(s)) << s.screen_text();
    s.send("1996" + LEFT + LEFT + "\x03");
    ASSERT_TRUE(s.wait_for_text(KEY_PROMPT, TIMEOUT_MS)) << s.screen_text();
    EXPECT_EQ(s.row(2), QUESTION + " 1996*Break*");
    EXPECT_EQ(s.row(3), KEY_PROMPT);
    ASSERT_TRUE(s.wait_for_key_read(TIMEOUT_MS));
    s.send("x");
    int status = s.wait_exit(TIMEOUT_MS);
    EXPECT_EQ(exit_code(status), 0) << s.screen_text();
    EXPECT_EQ(s.cursor_row(), 4);
    EXPECT_EQ(s.cursor_column(), 1);
    EXPECT_TRUE(d.files().empty()) << "the year file was written";
    EXPECT_FALSE(fs::exists(d.clock_log)) << "quorvel ran";
    expect_given_back(s);
}

const std::string QUORVEL_STREAM = pty::QUORVEL_STREAM_1994_TO_1996;

struct Piped {
    int status = -1;  // -1: still running at the timeout, then killed
    std::string out, err;
};

// Runs the system without any terminal: standard input from `input_fd`,
// standard output and error into pipes, in a session of its own.
Piped run_piped(const Drive& d, int input_fd) {
    std::vector<std::string> env;
    std::vector<std::string> unset = Drive::unset();
    std::vector<std::string> given = d.environment();
    auto name_of = [](const std::string& e) { return e.substr(0, e.find('=')); };
    for (char** e = environ; *e; ++e) {
        std::string name = name_of(*e);
        bool drop = false;
        for (const auto& u : unset) drop |= u == name;
        for (const auto& g : given) drop |= name_of(g) == name;
        if (!drop) env.emplace_back(*e);
    }
    env.insert(env.end(), given.begin(), given.end());
    std::vector<std::string> args = d.command();
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        setsid();
        dup2(input_fd, 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) signal(s, SIG_DFL);
        if (chdir(d.folder.c_str()) != 0) _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    Piped r;
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* into[2] = {&r.out, &r.err};
    int open_pipes = 2;
    while (open_pipes > 0) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        long spent = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (spent >= TIMEOUT_MS || poll(fds, 2, static_cast<int>(TIMEOUT_MS - spent)) <= 0) break;
        for (int i = 0; i < 2; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buf[4096];
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                into[i]->append(buf, static_cast<size_t>(n));
            } else {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open_pipes;
            }
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0) close(f.fd);
    if (open_pipes > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return r;
    }
    waitpid(pid, &r.status, 0);
    return r;
}

// Standard input a pipe or a file holding "1996" and a carriage return,
// standard output a pipe: the question, "? ", the line and its line end go
// to the output, quorvel's lines after them; nothing is echoed. (The second
// run has no PATH to quorvel: it is found beside zovez.)
TEST(ZovezTerminal, RedirectedInputAndOutputAreTheStreamOfBothPrograms) {
    const std::string expected = "\r\nEn quelle ann\x82" "e sommes-nous? 1996\r\n" + QUORVEL_STREAM;
    for (bool from_file : {false, true}) {
        SCOPED_TRACE(from_file ? "input from a file" : "input from a pipe");
        Drive d;
        d.bin_on_path = !from_file;
        int input = -1;
        if (from_file) {
            std::ofstream(d.root / "input", std::ios::binary) << "1996\r";
            input = open((d.root / "input").c_str(), O_RDONLY | O_CLOEXEC);
        } else {
            int p[2];
            ASSERT_EQ(pipe2(p, O_CLOEXEC), 0);
            ASSERT_EQ(write(p[1], "1996\r", 5), 5);
            close(p[1]);
            input = p[0];
        }
        ASSERT_GE(input, 0);
        Piped r = run_piped(d, input);
        close(input);
        EXPECT_EQ(exit_code(r.status), 0);
        EXPECT_EQ(r.out, expected);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(read_file(d.folder / "zovez.txt"), "1996");
        EXPECT_EQ(read_file(d.clock_log).substr(0, 11), "1996-03-15 ");
    }
}

}  // namespace
