// The date correction program in a 25 x 80 terminal, on a drive C: in a
// temporary folder. It always runs inside a user namespace, where the kernel
// refuses to set the clock; with the virtual clock preloaded, the clock that
// it reads and sets is a virtual one that starts on 15 March 1994.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/pty/pty_harness.h"
#include "tests/pty/quorvel_screen.h"
#include "tests/support/support.h"

namespace {

using pty::read_file;

namespace fs = std::filesystem;

const std::string QUORVEL = std::string(BIN_DIR) + "/quorvel";
const std::string VCLOCK = std::string(BUILD_DIR) + "/tests/libvclock.so";
const char* const START = "1994-03-15 10:20:30";
const std::string PROMPT = "Hit any key to return to system";
const std::string EPERM_LINE =
    "quorvel: régler la date demande les droits de root ou la capacité CAP_SYS_TIME";
const std::string AT_ADDRESS = " in module QUORVEL  at address [0-9A-F]{4}:[0-9A-F]{4}";

// A drive C: in a temporary folder, with C:\QUORVEL\ZOVEZ.TXT unless told.
struct Drive {
    fs::path root;
    fs::path year_file;
    fs::path clock_log;

    explicit Drive(bool with_directory = true) {
        char pattern[] = "/tmp/quorvel-pty-XXXXXX";
        root = mkdtemp(pattern);
        fs::create_directory(root / "c");
        year_file = root / "c" / "QUORVEL" / "ZOVEZ.TXT";
        clock_log = root / "clock.log";
        if (with_directory) {
            fs::create_directory(root / "c" / "QUORVEL");
            std::ofstream(year_file, std::ios::binary) << "1996\r\n";
        }
    }
    ~Drive() { fs::remove_all(root); }

    // With `virtual_clock` false the virtual clock follows the real one and
    // refuses to be set with EPERM, as the kernel refuses in the namespace.
    pty::Options run(bool virtual_clock) const {
        pty::Options o;
        o.argv = {"/usr/bin/unshare", "--user", "--map-root-user", "/usr/bin/env",
                  "LD_PRELOAD=" + VCLOCK};
        if (virtual_clock) {
            o.argv.push_back(std::string("VCLOCK_START=") + START);
            o.argv.push_back("VCLOCK_LOG=" + clock_log.string());
        } else {
            o.argv.push_back("VCLOCK_REFUSE=1");
        }
        o.argv.push_back(QUORVEL);
        o.env = {"DOSDRIVE_C=" + (root / "c").string(), "TZ=UTC"};
        o.unset_env = {"LD_PRELOAD", "VCLOCK_START", "VCLOCK_LOG", "VCLOCK_REFUSE"};
        return o;
    }
};

void expect_rows(const pty::Session& s, const std::vector<std::string>& rows, int from, int to) {
    for (int r = from; r <= to; ++r)
        EXPECT_EQ(s.row(r), rows[r - 1]) << "row " << r << "\n" << s.screen_text();
}

// The key prompt empties the keyboard buffer before it waits in raw mode:
// the key goes once the wait has begun.
void press_key_at_prompt(pty::Session& s) {
    s.wait_for_key_read();
    s.send("x");
}

using support::exit_code;

TEST(QuorvelTerminal, SetsTheYearKeepsTheTimeOfDayAndLeavesFifteenRows) {
    Drive drive;
    pty::Session s(drive.run(true));
    ASSERT_EQ(exit_code(s.wait_exit()), 0) << s.screen_text();
    std::vector<std::string> rows = pty::quorvel_rows("03-15-1994", "03-15-1996");
    expect_rows(s, rows, 1, 15);
    for (int r = 16; r <= 25; ++r) EXPECT_EQ(s.row(r), "") << "row " << r;
    EXPECT_EQ(s.cursor_row(), 16);
    EXPECT_EQ(s.cursor_column(), 1);
    // one setting, on 15 March 1996, seconds after the clock's start time
    std::string log = read_file(drive.clock_log);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(log, m, std::regex("1996-03-15 10:20:([0-9]{2})\n"))) << log;
    int seconds = std::stoi(m[1]);
    EXPECT_GE(seconds, 30);
    EXPECT_LE(seconds, 40);
    EXPECT_EQ(read_file(drive.year_file), "1996\r\n");
}

TEST(QuorvelTerminal, MissingDirectoryIsReportedUnderRowNine) {
    Drive drive(false);
    pty::Session s(drive.run(true));
    ASSERT_TRUE(s.wait_for_text(PROMPT)) << s.screen_text();
    std::vector<std::string> rows = pty::quorvel_rows("03-15-1994", "");
    expect_rows(s, rows, 1, 9);
    EXPECT_TRUE(std::regex_match(s.row(10), std::regex("Path not found" + AT_ADDRESS)))
        << s.row(10);
    EXPECT_EQ(s.row(11), "");
    EXPECT_EQ(s.row(12), PROMPT);
    press_key_at_prompt(s);
    EXPECT_EQ(exit_code(s.wait_exit()), 255);
    EXPECT_EQ(s.cursor_row(), 14);
    EXPECT_FALSE(fs::exists(drive.clock_log)) << "the date was set";
    EXPECT_FALSE(fs::exists(drive.root / "c" / "QUORVEL"));
}

std::string host_date_text() {
    time_t now = time(nullptr);
    tm local{};
    gmtime_r(&now, &local);  // the program runs with TZ=UTC
    char b[16];
    strftime(b, sizeof b, "%m-%d-%Y", &local);
    return b;
}

// The clock refuses to be set for want of privilege (EPERM): error 5, and
// after the end one line on standard error says what setting it needs.
TEST(QuorvelTerminal, ARefusedClockSettingIsError5) {
    Drive drive;
    std::string before = host_date_text();
    pty::Session s(drive.run(false));
    ASSERT_TRUE(s.wait_for_text(PROMPT)) << s.screen_text();
    std::string after = host_date_text();
    std::string row9 = s.row(9);
    EXPECT_TRUE(row9 == pty::quorvel_rows(before, "")[8] || row9 == pty::quorvel_rows(after, "")[8])
        << row9;
    EXPECT_TRUE(std::regex_match(s.row(10), std::regex("Illegal function call" + AT_ADDRESS)))
        << s.row(10);
    EXPECT_EQ(s.row(12), PROMPT);
    press_key_at_prompt(s);
    EXPECT_EQ(exit_code(s.wait_exit()), 255);
    // under the prompt, and nothing after it
    int line_row = 13;
    while (line_row < 25 && s.row(line_row).empty()) ++line_row;
    EXPECT_EQ(s.row(line_row), EPERM_LINE) << s.screen_text();
    EXPECT_EQ(s.row(line_row + 1), "");
    EXPECT_EQ(read_file(drive.year_file), "1996\r\n");
}

// The line comes only after a refusal for want of privilege, on standard
// error alone, after the report: not for a year the program refuses itself,
// nor when the date is set.
TEST(QuorvelTerminal, TheLineOnPrivilegeComesOnlyAfterARefusalForPrivilege) {
    struct Case {
        const char* name;
        bool virtual_clock;
        const char* year;
        int exit_code;
        bool line;
    };
    for (const Case& c :
         {Case{"refused", false, "1996", 255, true}, Case{"bad_year", true, "19x6", 255, false},
          Case{"set", true, "1996", 0, false}}) {
        SCOPED_TRACE(c.name);
        Drive drive;
        std::ofstream(drive.year_file, std::ios::binary) << c.year;
        pty::Options o = drive.run(c.virtual_clock);
        o.stdout_to_pipe = true;
        o.env.push_back("LC_ALL=C");
        pty::Session s(o);
        EXPECT_EQ(exit_code(s.wait_exit()), c.exit_code);
        // the terminal is the screen, which quorvel cleared: it shows the
        // line alone, or nothing
        std::string shown;
        for (int row = 1; row <= 25; ++row)
            if (!s.row(row).empty()) shown += s.row(row) + "\n";
        EXPECT_EQ(shown, c.line ? EPERM_LINE + "\n" : "") << s.screen_text();
        EXPECT_EQ(s.piped().find("CAP_SYS_TIME"), std::string::npos);
        if (c.exit_code == 255) {
            EXPECT_TRUE(std::regex_search(
                s.piped(), std::regex("\r\nIllegal function call" + AT_ADDRESS + "\r\n$")))
                << s.piped();
        }
    }
}

// With standard output redirected the lines go there as the DOS program
// writes them (code page 437, CR LF), unless the locale asks for UTF-8: then
// they are UTF-8 with LF line ends.
TEST(QuorvelTerminal, RedirectedOutputIsTheDosBytesOrUtf8AsTheLocaleAsks) {
    const std::string dos = pty::QUORVEL_STREAM_1994_TO_1996;
    const std::string utf8 = pty::dos_to_utf8(dos);
    struct Case {
        std::vector<std::string> env;
        const std::string& expected;
    };
    const Case cases[] = {
        {{"LC_ALL=C"}, dos},
        {{"LC_ALL=POSIX"}, dos},
        {{"LC_ALL=fr_FR.ISO-8859-1"}, dos},
        {{"LC_ALL=C.UTF-8"}, utf8},
        {{"LC_ALL=", "LC_CTYPE=", "LANG=fr_FR.UTF-8"}, utf8},
        {{"LC_ALL=", "LC_CTYPE=C", "LANG=fr_FR.UTF-8"}, dos},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.env.back());
        Drive drive;
        pty::Options o = drive.run(true);
        o.env.insert(o.env.end(), c.env.begin(), c.env.end());
        o.stdout_to_pipe = true;
        pty::Session s(o);
        ASSERT_EQ(exit_code(s.wait_exit()), 0);
        EXPECT_EQ(s.piped(), c.expected);
        EXPECT_EQ(read_file(drive.clock_log).substr(0, 11), "1996-03-15 ");
    }
}

}  // namespace
