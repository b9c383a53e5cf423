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

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/pty/pty_harness.h"
#include "tests/pty/quorvel_screen.h"
#include "tests/support/pty_drive.h"
#include "tests/support/support.h"

namespace {

using pty::quorvel_rows;
using pty::read_file;

namespace fs = std::filesystem;

const std::string ZOVEZ = std::string(BIN_DIR) + "/zovez";
const std::string QUESTION = "En quelle année sommes-nous?";  // the row, its last blank trimmed
const int ANCHOR = 30;                                        // the column behind "? "
const std::string KEY_PROMPT = "Hit any key to return to system";
const int TIMEOUT_MS = 15000;  // two programs and an interpreter, on a slow machine

// Keys as an xterm sends them.
const std::string LEFT = "\x1b[D", HOME = "\x1b[H", END = "\x1bOF", DEL = "\x1b[3~",
                  INS = "\x1b[2~", BACKSPACE = "\x7f", ESC = "\x1b";

using support::exit_code;

// Drive C: with an empty C:\QUORVEL, the working directory; every run is
// of zovez.
struct Drive : support::Drive {
    Drive() : support::Drive("zovez-pty") {}
    std::vector<std::string> command() const { return support::Drive::command({ZOVEZ}); }
    pty::Options run() const { return support::Drive::run({ZOVEZ}); }
};

using pty::expect_given_back;

// Waits until row `row` reads `text` with the cursor at `column` and the
// program waits for a key: the keys typed next are read as keys.
bool wait_for_row(pty::Session& s, int row, const std::string& text, int column) {
    bool shown = s.wait_for(
        [&] { return s.row(row) == text && s.cursor_row() == row && s.cursor_column() == column; },
        TIMEOUT_MS);
    return shown && s.wait_for_key_read(TIMEOUT_MS);
}

bool wait_for_question(pty::Session& s, int row = 2) {
    return wait_for_row(s, row, QUESTION, ANCHOR);
}

// The end of a run that finished with the year 1996: quorvel's rows, the
// year file, the clock set once, the terminal given back.
void expect_1996_run(pty::Session& s, const Drive& d) {
    int status = s.wait_exit(TIMEOUT_MS);
    ASSERT_EQ(exit_code(status), 0) << s.screen_text();
    std::vector<std::string> rows = quorvel_rows("03-15-1994", "03-15-1996");
    for (int r = 1; r <= 15; ++r)
        EXPECT_EQ(s.row(r), rows[r - 1]) << "row " << r << "\n" << s.screen_text();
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
    const std::vector<std::string> rows = {"", QUESTION + " 1996,", "", "Redo from start", QUESTION,
                                           ""};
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

// The shapes that the program asked for with DECSCUSR (CSI n SP q), in
// order, and where the last of them lies in what it sent.
std::string shapes_sent(const std::string& received, size_t* last = nullptr) {
    std::string shapes;
    static const std::regex decscusr("\x1b\\[([0-9]*) q");
    for (auto m = std::sregex_iterator(received.begin(), received.end(), decscusr);
         m != std::sregex_iterator(); ++m) {
        shapes += (shapes.empty() ? "" : " ") + (*m)[1].str();
        if (last) *last = static_cast<size_t>(m->position());
    }
    return shapes;
}

// While a key is awaited the cursor is a steady underline in overwrite mode
// and a steady block in insert mode (Ins, then Left leaves it again); the
// terminal's own shape comes back before quorvel runs, and nothing changes
// it after.
TEST(ZovezTerminal, CursorShapeShowsTheInsertMode) {
    enum { BLOCK = 1, UNDERLINE = 2 };
    Drive d;
    pty::Session s(d.run());
    ASSERT_TRUE(wait_for_question(s)) << s.screen_text();
    EXPECT_EQ(s.cursor_shape(), UNDERLINE);
    EXPECT_FALSE(s.cursor_blinks());
    s.send(INS);
    ASSERT_TRUE(s.wait_for([&] { return s.cursor_shape() == BLOCK; }, TIMEOUT_MS))
        << shapes_sent(s.received());
    EXPECT_FALSE(s.cursor_blinks());
    s.send(LEFT);
    ASSERT_TRUE(s.wait_for([&] { return s.cursor_shape() == UNDERLINE; }, TIMEOUT_MS))
        << shapes_sent(s.received());
    s.send("1996\r");
    expect_1996_run(s, d);
    size_t last = 0;
    EXPECT_EQ(shapes_sent(s.received(), &last), "4 2 4 0");
    EXPECT_LT(last, s.received().find("Quorvel")) << "the shape came back after quorvel started";
}

const std::string QUORVEL_STREAM = pty::QUORVEL_STREAM_1994_TO_1996;

// Standard output redirected at a terminal (zovez > out.txt): the terminal
// on standard input is the screen, as the PC's screen is on DOS. It is
// cleared, the echo of the typing shows on it, and the question, the line
// and quorvel's lines go to the output alone.
TEST(ZovezTerminal, RedirectedOutputAtATerminalStillHasTheScreen) {
    Drive d;
    pty::Options o = d.run();
    o.stdout_to_file = true;
    o.env.push_back("LC_ALL=C");  // the output holds the DOS bytes
    o.prefill = "$ zovez > out.txt\r\n";
    pty::Session s(o);
    ASSERT_TRUE(wait_for_row(s, 1, "", 1)) << s.screen_text();
    EXPECT_EQ(s.screen_text(), std::string(24, '\n')) << "the screen was not cleared";
    s.send("19x" + BACKSPACE + "96");
    ASSERT_TRUE(wait_for_row(s, 1, "1996", 5)) << s.screen_text();
    EXPECT_EQ(s.piped(),
              "\r\nEn quelle ann\x82"
              "e sommes-nous? ")
        << "the echo reached the output";
    s.send("\r");
    int status = s.wait_exit(TIMEOUT_MS);
    ASSERT_EQ(exit_code(status), 0) << s.screen_text();
    EXPECT_EQ(s.piped(),
              "\r\nEn quelle ann\x82"
              "e sommes-nous? 1996\r\n" +
                  QUORVEL_STREAM);
    EXPECT_EQ(read_file(d.folder / "zovez.txt"), "1996");
    EXPECT_EQ(read_file(d.clock_log).substr(0, 11), "1996-03-15 ");
    expect_given_back(s);
}

struct Piped {
    int status = -1;  // -1: still running at the timeout, then killed
    std::string out, err;
};

// Runs the system without any terminal: standard input from `input_fd`,
// standard output and error into pipes, in a session of its own.
Piped run_piped(const Drive& d, int input_fd, const std::string& locale = "C") {
    std::vector<std::string> env;
    std::vector<std::string> unset = Drive::unset();
    std::vector<std::string> given = d.environment();
    given.push_back("LC_ALL=" + locale);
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
    long start = support::now_ms();
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* into[2] = {&r.out, &r.err};
    int open_pipes = 2;
    while (open_pipes > 0) {
        long spent = support::now_ms() - start;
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

// Standard input a pipe or a file, standard output a pipe: the question,
// "? ", the line and its line end go to the output, quorvel's lines after
// them; nothing is echoed. A line ends with a CR, with an LF that does not
// follow a CR (the line ends of Linux files), and with CR LF once; the
// answer "12" and an empty line are asked again. (The run from a file has
// no PATH to quorvel: it is found beside zovez.) In the locale C the bytes
// are those of DOS; under a UTF-8 locale both programs write UTF-8 with LF
// line ends.
TEST(ZovezTerminal, RedirectedInputAndOutputAreTheStreamOfBothPrograms) {
    const std::string question =
        "\r\nEn quelle ann\x82"
        "e sommes-nous? ";
    struct Case {
        const char* name;
        bool from_file;
        std::string input;
        std::string answers;  // what the output holds before quorvel's lines
    };
    const Case cases[] = {
        {"file_cr", true, "1996\r", question + "1996\r\n"},
        {"pipe_cr", false, "1996\r", question + "1996\r\n"},
        {"pipe_lf", false, "1996\n", question + "1996\r\n"},
        {"cr_lf_once_lf_alone_too", false, "12\r\n\n1996\r\n",
         question + "12\r\n" + question + "\r\n" + question + "1996\r\n"},
    };
    for (const Case& c : cases) {
        for (const char* locale : {"C", "fr_FR.UTF-8"}) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(locale);
            const std::string dos = c.answers + QUORVEL_STREAM;
            const std::string expected = std::string(locale) == "C" ? dos : pty::dos_to_utf8(dos);
            Drive d;
            d.bin_on_path = !c.from_file;
            int input = -1;
            if (c.from_file) {
                std::ofstream(d.root / "input", std::ios::binary) << c.input;
                input = open((d.root / "input").c_str(), O_RDONLY | O_CLOEXEC);
            } else {
                int p[2];
                ASSERT_EQ(pipe2(p, O_CLOEXEC), 0);
                ASSERT_EQ(write(p[1], c.input.data(), c.input.size()),
                          static_cast<ssize_t>(c.input.size()));
                close(p[1]);
                input = p[0];
            }
            ASSERT_GE(input, 0);
            Piped r = run_piped(d, input, locale);
            close(input);
            EXPECT_EQ(exit_code(r.status), 0);
            EXPECT_EQ(r.out, expected);
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(read_file(d.folder / "zovez.txt"), "1996");
            EXPECT_EQ(read_file(d.clock_log).substr(0, 11), "1996-03-15 ");
        }
    }
}

// ---- drawing the line ---------------------------------------------------------

const std::string RIGHT = "\x1b[C";

std::string times(int n, const std::string& key) {
    std::string keys;
    for (int i = 0; i < n; ++i) keys += key;
    return keys;
}

struct EditStep {
    const char* what;
    std::string keys;
    std::string line;   // the typed line afterwards
    int position;       // its editing position
    size_t most_bytes;  // at most this much sent to the terminal for it
};

// The typed line from ANCHOR on row `row`, continued on the rows below.
std::string shown_line(const pty::Session& s, int row, size_t length) {
    std::string shown = s.row(row);
    shown = shown.size() > QUESTION.size() ? shown.substr(QUESTION.size() + 1)
                                           : "";  // the row in UTF-8
    for (int r = row + 1; r <= 25 && shown.size() < length; ++r) shown += s.row(r);
    return shown;
}

void expect_line(pty::Session& s, int row, const std::string& line, int position,
                 const char* what) {
    std::string shown = shown_line(s, row, line.size());
    EXPECT_EQ(shown, line) << what << "\n" << s.screen_text();
    int at = ANCHOR - 1 + position;
    EXPECT_EQ(s.cursor_row(), row + at / 80) << what;
    EXPECT_EQ(s.cursor_column(), at % 80 + 1) << what;
}

// Runs the steps one by one, each waited for, on the question at `row`.
void run_steps(pty::Session& s, int row, const std::vector<EditStep>& steps) {
    for (const EditStep& step : steps) {
        size_t before = s.bytes_received();
        s.send(step.keys);
        int at = ANCHOR - 1 + step.position;
        s.wait_for(
            [&] {
                return shown_line(s, row, step.line.size()) == step.line &&
                       s.cursor_row() == row + at / 80 && s.cursor_column() == at % 80 + 1;
            },
            TIMEOUT_MS);
        ASSERT_TRUE(s.wait_for_key_read(TIMEOUT_MS)) << step.what;
        s.pump(30);
        expect_line(s, row, step.line, step.position, step.what);
        if (step.most_bytes) {
            EXPECT_LE(s.bytes_received() - before, step.most_bytes)
                << step.what << ": " << s.received().substr(before);
        }
    }
}

const std::string LINE20 = "abcdefghijklmnopqrst";

// Each editing key sends little: a back space for Left, the character it
// passes for Right, the terminal's insert and delete controls in the
// middle, and the screen reads right after each.
TEST(ZovezDrawing, EachKeySendsLittle) {
    Drive d;
    pty::Session s(d.run());
    ASSERT_TRUE(wait_for_question(s)) << s.screen_text();
    // the request for marked pastes comes with the key wait, a moment after
    ASSERT_TRUE(s.wait_for([&] { return s.bracketed_paste(); }, TIMEOUT_MS));
    // what the question sent, the cursor query that comes before it left out
    std::string question = s.received();
    for (size_t at; (at = question.find("\x1b[6n")) != std::string::npos;) question.erase(at, 4);
    // and the cursor's shape for the key wait, which is not drawing
    size_t shape = question.find("\x1b[4 q");
    ASSERT_NE(shape, std::string::npos) << question;
    question.erase(shape, 5);
    // nor is the request that pastes be marked, made at the first key wait
    size_t paste_marks = question.find("\x1b[?2004h");
    ASSERT_NE(paste_marks, std::string::npos) << question;
    question.erase(paste_marks, 8);
    EXPECT_LE(question.size(), 45u) << question;
    run_steps(s, 2,
              {
                  {"typed", LINE20.substr(0, 19), LINE20.substr(0, 19), 19, 0},
                  {"typed at the end", "t", LINE20, 20, 1},
                  {"Backspace at the end", BACKSPACE, LINE20.substr(0, 19), 19, 3},
                  {"typed again", "t", LINE20, 20, 1},
                  {"Left", LEFT, LINE20, 19, 1},
                  {"Right", RIGHT, LINE20, 20, 1},
                  {"Home", HOME, LINE20, 0, 19},
                  {"End", END, LINE20, 20, 19},
                  {"to the middle", HOME + times(10, RIGHT) + INS, LINE20, 10, 0},
                  {"inserted in the middle", "X", "abcdefghijXklmnopqrst", 11, 5},
                  {"Backspace in the middle", BACKSPACE, LINE20, 10, 5},
                  {"Del in the middle", DEL, "abcdefghijlmnopqrst", 10, 5},
              });
}

// A line that wraps onto the next row: insertions and deletions in its
// first row move characters across the row end, typed ahead in one burst
// or one key at a time.
TEST(ZovezDrawing, InsertAndDeleteInAWrappedLine) {
    Drive d;
    pty::Session s(d.run());
    ASSERT_TRUE(wait_for_question(s)) << s.screen_text();
    std::string line;
    for (int i = 0; i < 60; ++i) line += static_cast<char>('A' + i % 26);
    std::string in2 = line.substr(0, 20) + "xy" + line.substr(20);
    std::string in3 = line.substr(0, 20) + "xyz" + line.substr(20);
    run_steps(
        s, 2,
        {
            {"typed", line, line, 60, 0},
            {"inserted, typed ahead", HOME + times(20, RIGHT) + INS + "xy", in2, 22, 0},
            {"inserted", "z", in3, 23, 0},
            {"deleted", BACKSPACE + BACKSPACE, line.substr(0, 20) + "x" + line.substr(20), 21, 0},
            {"deleted again", BACKSPACE, line, 20, 0},
            {"deleted under the cursor", DEL + DEL, line.substr(0, 20) + line.substr(22), 20, 0},
            {"near the row end", END + times(12, LEFT) + INS + "q",
             line.substr(0, 20) + line.substr(22, 26) + "q" + line.substr(48), 47, 0},
        });
}

// On the bottom row of the text window, after the screen has scrolled
// (each malformed answer adds three rows), the same edits.
TEST(ZovezDrawing, EditsAfterTheScreenScrolled) {
    Drive d;
    pty::Session s(d.run());
    ASSERT_TRUE(wait_for_question(s)) << s.screen_text();
    for (int i = 1; i <= 8; ++i) {
        s.send("1,2\r");
        int row = std::min(2 + 3 * i, 24);  // rows 2, 5, ... 23, then scrolled up to row 24
        ASSERT_TRUE(wait_for_row(s, row, QUESTION, ANCHOR)) << i << "\n" << s.screen_text();
    }
    ASSERT_EQ(s.cursor_row(), 24) << s.screen_text();
    EXPECT_EQ(s.row(23), "Redo from start");
    run_steps(
        s, 24,
        {
            {"typed", LINE20, LINE20, 20, 0},
            {"inserted", HOME + times(10, RIGHT) + INS + "XY", "abcdefghijXYklmnopqrst", 12, 0},
            {"deleted", BACKSPACE + BACKSPACE + BACKSPACE, "abcdefghiklmnopqrst", 9, 0},
        });
    EXPECT_EQ(s.row(23), "Redo from start");
    EXPECT_EQ(s.row(25), "");
}

// A terminal made wider and then narrow again while the question waits:
// the edits still read right, and nothing is left beyond the line.
TEST(ZovezDrawing, EditsAfterTheTerminalWasResized) {
    Drive d;
    pty::Session s(d.run());
    ASSERT_TRUE(wait_for_question(s)) << s.screen_text();
    run_steps(s, 2, {{"typed", LINE20, LINE20, 20, 0}});
    s.resize(30, 100);
    run_steps(s, 2,
              {
                  {"inserted, wider", HOME + times(10, RIGHT) + INS + "XY",
                   "abcdefghijXYklmnopqrst", 12, 0},
                  {"deleted, wider", BACKSPACE, "abcdefghijXklmnopqrst", 11, 0},
              });
    s.resize(25, 80);
    run_steps(s, 2,
              {
                  {"deleted, narrow again", BACKSPACE, LINE20, 10, 0},
                  {"inserted, narrow again", "Z", "abcdefghijZklmnopqrst", 11, 0},
              });
    EXPECT_EQ(s.row(2), QUESTION + " abcdefghijZklmnopqrst");
}

}  // namespace
