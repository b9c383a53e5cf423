// The cursor query (CSI 6n): the terminal is asked where its cursor stands
// only when standard input is that terminal, and only when the cursor's
// place is needed before a clear or a cursor move has made it known. Both
// programs clear the screen first, so a run asks at most once: zovez, when
// quorvel has left the cursor somewhere it must go on from. Every run is
// inside a user namespace with the virtual clock preloaded: quorvel's clock
// starts on 15 March 1994.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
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
const std::string CURSOR_QUERY = "\x1b[6n";
const int TIMEOUT_MS = 15000;  // two programs and an interpreter, on a slow machine

// Drive C: with C:\QUORVEL, the working directory, holding the year file
// when told; the clock log beside the drive. quorvel is found through PATH.
struct Drive : support::ProgramDrive {
    explicit Drive(const std::string& year_file = "")
        : support::ProgramDrive("cursor-pty", year_file) {}
};

using support::count_of;

void write_all(int fd, const std::string& bytes) {
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

const std::vector<std::string> QUORVEL_ROWS = quorvel_rows("03-15-1994", "03-15-1996");

// quorvel's rows where it wrote them, the rows under them empty, the
// cursor under them: nothing after quorvel moved or scrolled them.
void expect_quorvel_screen(const pty::Session& s) {
    for (int r = 1; r <= 15; ++r)
        EXPECT_EQ(s.row(r), QUORVEL_ROWS[r - 1]) << "row " << r << "\n" << s.screen_text();
    for (int r = 16; r <= 25; ++r)
        EXPECT_EQ(s.row(r), "") << "row " << r << "\n" << s.screen_text();
    EXPECT_EQ(s.cursor_row(), 16);
    EXPECT_EQ(s.cursor_column(), 1);
}

struct RunCase {
    const char* name;
    const char* program;
    std::string year_file;  // C:\QUORVEL\ZOVEZ.TXT ("" = none)
    std::string piped;      // standard input a pipe holding this ("" = the terminal)
    std::string typed;      // typed at the question (standard input the terminal)
    int queries;            // CSI 6n sent, all of them after quorvel's rows
};

// A whole run asks only where a place is needed: not at the start of
// either program (each clears the screen first), not for the question,
// and after quorvel only when the terminal can answer, standard input
// being that terminal. When it cannot, zovez goes on from a guess that
// neither scrolls quorvel's rows nor moves the terminal's cursor.
TEST(CursorQuery, OnlyWhereAPlaceIsNeeded) {
    const RunCase cases[] = {
        {"zovez_typed", "zovez", "", "", "1996\r", 1},
        {"zovez_from_a_pipe", "zovez", "", "1996\r", "", 0},
        {"quorvel", "quorvel", "1996\r\n", "", "", 0},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        Drive d(c.year_file);
        pty::Options o = d.run(c.program, {});
        int in[2] = {-1, -1};
        if (!c.piped.empty()) {
            ASSERT_EQ(pipe(in), 0);
            write_all(in[1], c.piped);
            close(in[1]);
            o.stdin_fd = in[0];
        }
        pty::Session s(o);
        if (in[0] >= 0) close(in[0]);
        if (!c.typed.empty()) {
            ASSERT_TRUE(s.wait_for_text(QUESTION, TIMEOUT_MS)) << s.screen_text();
            ASSERT_TRUE(s.wait_for_key_read(TIMEOUT_MS));
            EXPECT_EQ(count_of(s.received(), CURSOR_QUERY), 0) << "asked before the question";
            s.send(c.typed);
        }
        int status = s.wait_exit(TIMEOUT_MS);
        ASSERT_EQ(exit_code(status), 0) << s.screen_text();
        const std::string& sent = s.received();
        EXPECT_EQ(count_of(sent, CURSOR_QUERY), c.queries);
        size_t query = sent.find(CURSOR_QUERY);
        if (query != std::string::npos) {
            EXPECT_GT(query, sent.rfind("MS-DOS")) << "asked before quorvel's last row";
        }
        expect_quorvel_screen(s);
        EXPECT_EQ(read_file(d.clock_log).substr(0, 11), "1996-03-15 ");
        pty::expect_given_back(s);
    }
}

// Standard input a pipe (cat | quorvel): its reader would get the
// terminal's answer, and see the end of its input while the answer is
// awaited, so the terminal is never asked; quorvel clears the screen before
// it writes in any case.
TEST(CursorQuery, NeverWhenStandardInputIsNotTheTerminal) {
    Drive d("1996\r\n");
    int in[2];
    ASSERT_EQ(pipe(in), 0);
    pty::Options o = d.run("quorvel", {});
    o.stdin_fd = in[0];
    pty::Session s(o);
    close(in[0]);
    int status = s.wait_exit(TIMEOUT_MS);
    close(in[1]);
    ASSERT_EQ(exit_code(status), 0) << s.screen_text();
    EXPECT_EQ(count_of(s.received(), CURSOR_QUERY), 0);
    for (int r = 1; r <= 15; ++r)
        EXPECT_EQ(s.row(r), QUORVEL_ROWS[r - 1]) << "row " << r << "\n" << s.screen_text();
    EXPECT_EQ(s.cursor_row(), 16);
    pty::expect_given_back(s);
}

// NO87 is named at the start, before the screen is cleared, at the
// terminal's cursor: the terminal is asked where that is, once, and the
// text lands there, under what it showed.
TEST(CursorQuery, AskedForTextAtTheCursor) {
    Drive d;
    const std::string prefill = "ligne 1\r\nligne 2\r\n$ zovez\r\n";
    pty::Options o = d.run("zovez", {"NO87=Sans coprocesseur"});
    o.prefill = prefill;
    pty::Session s(o);
    ASSERT_TRUE(s.wait_for_text(QUESTION, TIMEOUT_MS)) << s.screen_text();
    s.pump(100);
    const std::string& sent = s.received();
    size_t clear = sent.find("\x1b[J");
    ASSERT_NE(clear, std::string::npos) << "no clear";
    EXPECT_EQ(count_of(sent.substr(0, clear), CURSOR_QUERY), 1);
    std::vector<std::string> before_clear = pty::replayed_rows(prefill, sent.substr(0, clear));
    EXPECT_EQ(before_clear[0], "ligne 1");
    EXPECT_EQ(before_clear[1], "ligne 2");
    EXPECT_EQ(before_clear[2], "$ zovez");
    EXPECT_EQ(before_clear[3], "Sans coprocesseur");
}

}  // namespace
