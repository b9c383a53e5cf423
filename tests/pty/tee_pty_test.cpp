// zovez | tee log, typed at a terminal: the lines reach the terminal
// through tee while the echo of the typing is drawn on it directly. The
// echo shows where tee left the terminal's cursor, behind "? ", and is taken
// away before the line goes to the output, so that the terminal reads like
// the log. The real sh and tee run the pipe, inside a user namespace where
// the kernel refuses to set the clock, with the virtual clock preloaded.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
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
const std::string QUESTION = "En quelle année sommes-nous? ";
const int TIMEOUT_MS = 15000;

const std::string LEFT = "\x1b[D", HOME = "\x1b[H", END = "\x1bOF", DEL = "\x1b[3~",
                  INS = "\x1b[2~", BACKSPACE = "\x7f";

// Drive C: with an empty C:\QUORVEL, the working directory; the log and the
// clock's log beside the drive. Every run is of zovez | tee log.
struct Drive : support::Drive {
    fs::path log;

    Drive() : support::Drive("tee-pty"), log(root / "log") {}

    pty::Options run() const {
        pty::Options o =
            support::Drive::run({"/bin/sh", "-c", "\"$0\" | tee \"$1\"", ZOVEZ, log.string()});
        o.env.push_back("LC_ALL=C.UTF-8");
        return o;
    }
};

// The rows that text written at the top left of an empty terminal
// `columns` wide makes, with autowrap on: each line, cut every `columns`
// characters.
std::vector<std::string> rows_of(const std::string& utf8, int columns) {
    std::vector<std::string> rows(1);
    int width = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        char b = utf8[i];
        if (b == '\n') {
            rows.emplace_back();
            width = 0;
            continue;
        }
        bool starts_character = (static_cast<unsigned char>(b) & 0xC0) != 0x80;
        if (starts_character && width == columns) {
            rows.emplace_back();
            width = 0;
        }
        rows.back() += b;
        if (starts_character) ++width;
    }
    return rows;
}

// The first n characters of a UTF-8 text.
std::string first_characters(const std::string& utf8, int n) {
    size_t i = 0;
    for (int seen = 0; i < utf8.size(); ++i) {
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80 && seen++ == n) break;
    }
    return utf8.substr(0, i);
}

int characters(const std::string& utf8) {
    int n = 0;
    for (char b : utf8) n += (static_cast<unsigned char>(b) & 0xC0) != 0x80;
    return n;
}

// Keys typed, then the line as the editor holds it and the place of its
// cursor in it.
struct Step {
    std::string keys;
    std::string line;
    int cursor;
};

struct Case {
    const char* name;
    int columns;
    std::vector<Step> first;  // asked again for its line
    std::string first_line;
    std::vector<Step> second;  // ends as 1996
};

const std::string X16(16, 'x');

// A wrong answer is asked again, 1996 is set by quorvel. At every step the
// terminal's rows are the log's so far, as tee wrote them, with the echo
// behind the last question; after Enter the answer stands there once, as
// tee wrote it. Editing in the middle of the echo shows right (Left,
// Backspace, Ins, Home, Del, End); a line wider than the room behind the
// question shows as far as the row goes, the cursor on its last column.
// The log holds what it holds without a terminal (quorvel's lines cut to
// the width of the terminal it runs on); quorvel clears the terminal, and
// its lines stand there as they end the log.
TEST(Tee, TheTerminalReadsLikeTheLog) {
    const Case cases[] = {
        {"typed", 80, {{"96", "96", 2}}, "96", {{"1996", "1996", 4}}},
        {"edited",
         80,
         {{"9x6", "9x6", 3}, {LEFT + BACKSPACE, "96", 1}},
         "96",
         {{"x196", "x196", 4},
          {LEFT + INS + "9", "x1996", 4},
          {HOME + DEL, "1996", 0},
          {END, "1996", 4}}},
        {"wider_than_the_row",
         40,
         {{X16, X16, 16}, {HOME, X16, 0}, {DEL + END + BACKSPACE, X16.substr(2), 14}},
         X16.substr(2),
         {{"1996", "1996", 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drive d;
        pty::Options o = d.run();
        o.columns = c.columns;
        pty::Session s(o);
        std::string log = "\n" + QUESTION;  // what tee has written so far
        auto shows = [&](const Step& step) {
            s.send(step.keys);
            std::vector<std::string> rows = rows_of(log, c.columns);
            int behind = characters(rows.back());
            int room = c.columns - behind;
            rows.back() += first_characters(step.line, room);
            while (!rows.back().empty() && rows.back().back() == ' ') rows.back().pop_back();
            int row = static_cast<int>(rows.size());
            int column = behind + 1 + (step.cursor < room ? step.cursor : room - 1);
            while (rows.size() < 25) rows.emplace_back();
            bool shown = s.wait_for(
                [&] {
                    for (size_t r = 0; r < rows.size(); ++r)
                        if (s.row(static_cast<int>(r) + 1) != rows[r]) return false;
                    return s.cursor_row() == row && s.cursor_column() == column;
                },
                TIMEOUT_MS);
            return shown && s.wait_for_key_read(TIMEOUT_MS);
        };
        ASSERT_TRUE(shows({"", "", 0})) << s.screen_text();
        for (const Step& step : c.first)
            ASSERT_TRUE(shows(step)) << step.keys << "\n" << s.screen_text();
        s.send("\r");
        log += c.first_line + "\n\n" + QUESTION;
        ASSERT_TRUE(shows({"", "", 0})) << "asked again\n" << s.screen_text();
        for (const Step& step : c.second)
            ASSERT_TRUE(shows(step)) << step.keys << "\n" << s.screen_text();
        s.send("\r");
        size_t answered = s.bytes_received();
        log += "1996\n";
        int status = s.wait_exit(TIMEOUT_MS);
        ASSERT_EQ(exit_code(status), 0) << s.screen_text();

        std::string written = read_file(d.log);
        ASSERT_EQ(written.substr(0, log.size()), log);
        std::string quorvel = written.substr(log.size());
        if (c.columns == 80) {
            EXPECT_EQ(quorvel, pty::dos_to_utf8(pty::QUORVEL_STREAM_1994_TO_1996));
        }
        // quorvel clears nothing on the terminal either: it reads like the
        // whole log, whatever tee brought late
        std::vector<std::string> rows = rows_of(written, c.columns);
        if (rows.size() > 25) rows.erase(rows.begin(), rows.end() - 25);
        rows.resize(25);
        for (std::string& row : rows)
            while (!row.empty() && row.back() == ' ') row.pop_back();
        // tee's last bytes may still be on their way through the pty on a
        // loaded machine, after every process of the pipe has ended
        s.wait_for(
            [&] {
                for (int r = 1; r <= 25; ++r)
                    if (s.row(r) != rows[r - 1]) return false;
                return true;
            },
            TIMEOUT_MS);
        for (int r = 1; r <= 25; ++r)
            EXPECT_EQ(s.row(r), rows[r - 1]) << "row " << r << "\n"
                                             << s.screen_text() << "\nthe log:\n"
                                             << written;
        // zovez sends nothing to the terminal after quorvel (that tee's
        // late lines would find without their wrap)
        EXPECT_EQ(s.received().find("\x1b[?7l", answered), std::string::npos);
        EXPECT_EQ(read_file(d.folder / "zovez.txt"), "1996");
        EXPECT_EQ(read_file(d.clock_log).substr(0, 11), "1996-03-15 ");
        pty::expect_given_back(s);
    }
}

}  // namespace
