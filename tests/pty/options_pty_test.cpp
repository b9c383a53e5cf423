// The command line of both programs at a terminal: --help and --version
// answer on standard output and exit 0, anything else is refused with one
// line on standard error and exit 2, and in no case does the program start:
// nothing is drawn or asked of the terminal (no escape sequence at all), no
// file is written and the clock is not set. Each run is inside a user
// namespace with the virtual clock, as if the options did not work.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/pty/pty_harness.h"
#include "tests/pty/quorvel_screen.h"

namespace {

namespace fs = std::filesystem;

const std::string VCLOCK = std::string(BUILD_DIR) + "/tests/libvclock.so";
const std::string VERSION = QUORVEL_VERSION;

struct OptionCase {
    const char* name;
    std::string program;
    std::vector<std::string> args;
    int exit_code;
    std::vector<std::string> rows;  // the terminal's first rows afterwards; then blank
};

void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

std::string refused(const std::string& program, const std::string& arg) {
    return program + ": argument refusé « " + arg + " » (voir « " + program + " --help »)";
}

class Options : public ::testing::TestWithParam<OptionCase> {};

TEST_P(Options, AnswerOrRefuseAndDoNothingElse) {
    const OptionCase& c = GetParam();
    char pattern[] = "/tmp/quorvel-options-XXXXXX";
    fs::path root = mkdtemp(pattern);
    fs::create_directories(root / "c" / "QUORVEL");
    fs::path year_file = root / "c" / "QUORVEL" / "ZOVEZ.TXT";
    std::ofstream(year_file, std::ios::binary) << "1996";
    fs::path log = root / "clock.log";

    pty::Options o;
    o.argv = {"/usr/bin/unshare",
              "--user",
              "--map-root-user",
              "/usr/bin/env",
              "LD_PRELOAD=" + VCLOCK,
              "VCLOCK_START=1994-03-15 10:20:30",
              "VCLOCK_LOG=" + log.string(),
              std::string(BIN_DIR) + "/" + c.program};
    o.argv.insert(o.argv.end(), c.args.begin(), c.args.end());
    o.env = {"DOSDRIVE_C=" + (root / "c").string(), "LC_ALL=C.UTF-8",
             "PATH=" + std::string(BIN_DIR) + ":/usr/bin:/bin"};
    o.unset_env = {"COMSPEC"};
    o.directory = (root / "c" / "QUORVEL").string();
    {
        pty::Session s(o);
        int status = s.wait_exit();
        ASSERT_TRUE(WIFEXITED(status)) << status << "\n" << s.screen_text();
        EXPECT_EQ(WEXITSTATUS(status), c.exit_code) << s.screen_text();
        for (int r = 1; r <= 25; ++r) {
            std::string want = r <= static_cast<int>(c.rows.size()) ? c.rows[r - 1] : "";
            if (want == "*") continue;  // any text
            EXPECT_EQ(s.row(r), want) << "row " << r << "\n" << s.screen_text();
        }
        EXPECT_EQ(s.received().find('\x1b'), std::string::npos) << "the terminal was driven";
    }
    EXPECT_FALSE(fs::exists(log)) << "the clock was set";
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(root / "c" / "QUORVEL"))
        files.push_back(e.path().filename());
    EXPECT_EQ(files, std::vector<std::string>{"ZOVEZ.TXT"});
    EXPECT_EQ(pty::read_file(year_file), "1996");
    fs::remove_all(root);
}

// The first and last rows of each help; the lines between are free text.
std::vector<std::string> help_rows(const std::string& program, int lines, const std::string& last) {
    std::vector<std::string> rows(static_cast<size_t>(lines), "*");
    rows.front() = "Usage : " + program + " [--help | --version]";
    rows.back() = last;
    return rows;
}
const std::vector<std::string> QUORVEL_HELP =
    help_rows("quorvel", 13, "Pour en savoir plus : man quorvel");
const std::vector<std::string> ZOVEZ_HELP =
    help_rows("zovez", 13, "Pour en savoir plus : man zovez");

INSTANTIATE_TEST_SUITE_P(
    Programs, Options,
    ::testing::Values(
        OptionCase{"quorvel_help", "quorvel", {"--help"}, 0, QUORVEL_HELP},
        OptionCase{"zovez_help", "zovez", {"--help"}, 0, ZOVEZ_HELP},
        OptionCase{"quorvel_version", "quorvel", {"--version"}, 0, {"quorvel " + VERSION}},
        OptionCase{"zovez_version", "zovez", {"--version"}, 0, {"zovez " + VERSION}},
        OptionCase{"first_option_decides",
                   "zovez",
                   {"--version", "--help"},
                   0,
                   {"zovez " + VERSION}},
        OptionCase{"short_option", "quorvel", {"-h"}, 2, {refused("quorvel", "-h")}},
        OptionCase{"abbreviation", "zovez", {"--vers"}, 2, {refused("zovez", "--vers")}},
        OptionCase{"a_year", "zovez", {"1996"}, 2, {refused("zovez", "1996")}},
        OptionCase{"dos_switch", "quorvel", {"/?"}, 2, {refused("quorvel", "/?")}},
        OptionCase{"empty", "quorvel", {""}, 2, {refused("quorvel", "")}},
        OptionCase{"end_of_options", "quorvel", {"--"}, 2, {refused("quorvel", "--")}},
        OptionCase{"utf8_argument", "zovez", {"--aidé"}, 2, {refused("zovez", "--aidé")}},
        OptionCase{"after_a_good_one",
                   "quorvel",
                   {"--help", "--now"},
                   2,
                   {refused("quorvel", "--now")}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
