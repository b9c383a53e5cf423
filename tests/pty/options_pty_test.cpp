// The command line of both programs at a terminal: --help and --version
// (or their abbreviations) answer on standard output and exit 0, or exit 1
// with one line on standard error when the output cannot take them;
// anything else is refused with one line on standard error and exit 2. In
// none of these does the program start: nothing is drawn or asked of the
// terminal (no control character at all but the line ends, even from the
// argument), no file is written and the clock is not set. "--" alone lets
// the program run. Each run is inside a user namespace with the virtual
// clock, as if the options did not work.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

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

const std::string VCLOCK = std::string(BUILD_DIR) + "/tests/libvclock.so";
const std::string VERSION = QUORVEL_VERSION;

struct OptionCase {
    const char* name;
    std::string program;
    std::vector<std::string> args;
    int exit_code;
    std::vector<std::string> rows;  // the terminal's first lines afterwards; then blank
    std::string redirect{};         // of the standard output, in sh ("" none)
    bool runs = false;              // the program runs: it draws and sets the clock
};

void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

std::string refused(const std::string& program, const std::string& arg) {
    return program + ": argument refusé « " + arg + " » (voir « " + program + " --help »)";
}

// Whether `bytes` hold a control character other than the line ends: C0,
// DEL or (in UTF-8) C1.
bool has_control(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        auto b = static_cast<unsigned char>(bytes[i]);
        if ((b < 0x20 && b != '\r' && b != '\n') || b == 0x7F) return true;
        if (b == 0xC2 && i + 1 < bytes.size() && static_cast<unsigned char>(bytes[i + 1]) < 0xA0)
            return true;
    }
    return false;
}

// Lines as the 80 columns of the terminal show them: a longer one wraps.
std::vector<std::string> on_screen(const std::vector<std::string>& lines) {
    std::vector<std::string> rows;
    for (const std::string& line : lines) {
        std::string row;
        int columns = 0;
        for (char c : line) {
            bool starts = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
            if (starts && columns == 80) {
                rows.push_back(row.substr(0, row.find_last_not_of(' ') + 1));
                row.clear();
                columns = 0;
            }
            row += c;
            columns += starts;
        }
        rows.push_back(row);
    }
    return rows;
}

class Options : public ::testing::TestWithParam<OptionCase> {};

TEST_P(Options, AnswerOrRefuseAndDoNothingElse) {
    const OptionCase& c = GetParam();
    support::Drive d("quorvel-options");
    d.put_year_file("1996");
    fs::path year_file = d.folder / "ZOVEZ.TXT";
    fs::path log = d.clock_log;

    pty::Options o;
    o.argv = {"/usr/bin/unshare", "--user", "--map-root-user"};
    if (!c.redirect.empty())
        o.argv.insert(o.argv.end(), {"/bin/sh", "-c", "exec \"$@\" " + c.redirect, "sh"});
    o.argv.insert(o.argv.end(),
                  {"/usr/bin/env", "LD_PRELOAD=" + VCLOCK, "VCLOCK_START=1994-03-15 10:20:30",
                   "VCLOCK_LOG=" + log.string(), std::string(BIN_DIR) + "/" + c.program});
    o.argv.insert(o.argv.end(), c.args.begin(), c.args.end());
    o.env = {"DOSDRIVE_C=" + (d.root / "c").string(), "LC_ALL=C.UTF-8",
             "PATH=" + std::string(BIN_DIR) + ":/usr/bin:/bin"};
    o.unset_env = {"COMSPEC"};
    o.directory = d.folder.string();
    {
        pty::Session s(o);
        int status = s.wait_exit();
        EXPECT_EQ(support::exit_code(status), c.exit_code) << status << "\n" << s.screen_text();
        std::vector<std::string> rows = on_screen(c.rows);
        for (int r = 1; r <= 25; ++r) {
            std::string want = r <= static_cast<int>(rows.size()) ? rows[r - 1] : "";
            if (want == "*") continue;  // any text
            EXPECT_EQ(s.row(r), want) << "row " << r << "\n" << s.screen_text();
        }
        EXPECT_EQ(has_control(s.received()), c.runs) << "the terminal was driven: " << c.runs;
    }
    EXPECT_EQ(fs::exists(log), c.runs) << "the clock was set: " << c.runs;
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(d.folder)) files.push_back(e.path().filename());
    EXPECT_EQ(files, std::vector<std::string>{"ZOVEZ.TXT"});
    EXPECT_EQ(pty::read_file(year_file), "1996");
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
    help_rows("zovez", 14, "Pour en savoir plus : man zovez");

std::string unwritten(const std::string& program, const std::string& reason) {
    return program + ": écriture impossible sur la sortie standard : " + reason;
}

// ESC [2J, BEL, TAB, LF, a backslash, DEL, CSI as a C1 character, a byte
// that is no UTF-8, and an é that stays.
const std::string CONTROLS =
    "\x1b[2J\a\t\n\\\x7f\xc2\x9b"
    "31m\xffé";
const std::string CONTROLS_SHOWN =
    "\\033[2J\\007\\011\\012\\\\\\177\\302\\233"
    "31m\\377é";

INSTANTIATE_TEST_SUITE_P(
    Programs, Options,
    ::testing::Values(
        OptionCase{"quorvel_help", "quorvel", {"--help"}, 0, QUORVEL_HELP},
        OptionCase{"zovez_help", "zovez", {"--help"}, 0, ZOVEZ_HELP},
        OptionCase{"quorvel_version", "quorvel", {"--version"}, 0, {"quorvel " + VERSION}},
        OptionCase{"zovez_version", "zovez", {"--version"}, 0, {"zovez " + VERSION}},
        OptionCase{"abbreviations", "quorvel", {"--hel"}, 0, QUORVEL_HELP},
        OptionCase{"first_option_decides", "zovez", {"--v", "--he"}, 0, {"zovez " + VERSION}},
        OptionCase{"end_of_options_alone",
                   "quorvel",
                   {"--"},
                   0,
                   pty::quorvel_rows("03-15-1994", "03-15-1996"),
                   "",
                   true},
        OptionCase{"short_option", "quorvel", {"-h"}, 2, {refused("quorvel", "-h")}},
        OptionCase{"short_options", "zovez", {"-hv"}, 2, {refused("zovez", "-hv")}},
        // the empty name abbreviates both options
        OptionCase{"ambiguous", "zovez", {"--="}, 2, {refused("zovez", "--=")}},
        OptionCase{"longer_than_an_option",
                   "quorvel",
                   {"--helpx"},
                   2,
                   {refused("quorvel", "--helpx")}},
        OptionCase{"with_a_value", "quorvel", {"--hel=x"}, 2, {refused("quorvel", "--hel=x")}},
        OptionCase{"a_year", "zovez", {"1996"}, 2, {refused("zovez", "1996")}},
        // nothing is reordered: the operand is the first argument refused
        OptionCase{"operand_first", "zovez", {"1996", "--now"}, 2, {refused("zovez", "1996")}},
        OptionCase{"after_end_of_options", "zovez", {"--", "x"}, 2, {refused("zovez", "x")}},
        OptionCase{"option_after_end_of_options",
                   "quorvel",
                   {"--", "--help"},
                   2,
                   {refused("quorvel", "--help")}},
        OptionCase{"dos_switch", "quorvel", {"/?"}, 2, {refused("quorvel", "/?")}},
        OptionCase{"empty", "quorvel", {""}, 2, {refused("quorvel", "")}},
        OptionCase{"utf8_argument", "zovez", {"--aidé"}, 2, {refused("zovez", "--aidé")}},
        OptionCase{"control_characters",
                   "zovez",
                   {"--" + CONTROLS},
                   2,
                   {refused("zovez", "--" + CONTROLS_SHOWN)}},
        OptionCase{"after_a_good_one",
                   "quorvel",
                   {"--help", "--now"},
                   2,
                   {refused("quorvel", "--now")}},
        OptionCase{"help_to_a_full_device",
                   "quorvel",
                   {"--help"},
                   1,
                   {unwritten("quorvel", "plus de place sur le périphérique")},
                   ">/dev/full"},
        OptionCase{"version_to_a_closed_output",
                   "zovez",
                   {"--version"},
                   1,
                   {unwritten("zovez", "descripteur fermé ou ouvert en lecture seule")},
                   ">&-"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
