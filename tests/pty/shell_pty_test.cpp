// A command run through the command interpreter in a 25 x 80 terminal (the
// demo body's "shell" mode): the terminal handed over while the command
// runs and taken back after it, the platform's own interpreter for a
// COMMAND.COM that the host does not have (a plain name looked for in the
// demo's own folder, then in PATH, never in the current directory), a
// COMSPEC that names a host program, and one that names nothing.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/pty/pty_harness.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;

const std::string DEMO = std::string(BIN_DIR) + "/rtdemo";
const std::string ROW1 = "Démonstration du cadre";
const std::string ROW2 = "Voilà l'été.";
const std::string ROW3 = "╔═══╗";
const std::string AFTER = "Après la commande";
const std::string PROMPT = "Hit any key to return to system";

// Drive C: in a temporary folder, which is also the working directory; its
// folder "bin" is the first folder of PATH, and the demo runs from a copy
// in its folder "own".
struct Drive {
    fs::path root;

    Drive() {
        char pattern[] = "/tmp/shell-pty-XXXXXX";
        root = mkdtemp(pattern);
        fs::create_directory(root / "bin");
        fs::create_directory(root / "own");
        fs::copy_file(DEMO, root / "own" / "rtdemo");
    }
    ~Drive() { fs::remove_all(root); }

    void script(const std::string& name, const std::string& body) const {
        fs::path p = root / name;
        std::ofstream(p) << "#!/bin/sh\n" << body;
        fs::permissions(p, fs::perms::owner_all);
    }

    // Inside a user namespace, where the system refuses to set the clock.
    pty::Options shell(const std::string& command, const std::string& comspec = "") const {
        pty::Options o;
        o.argv = {"/usr/bin/unshare", "--user", "--map-root-user",
                  (root / "own" / "rtdemo").string()};
        const char* path = getenv("PATH");
        o.env = {"RTDEMO=shell", "RTDEMO_COMMAND=" + command, "DOSDRIVE_C=" + root.string(),
                 "PATH=" + (root / "bin").string() + ":" + (path ? path : "/usr/bin:/bin")};
        if (comspec.empty()) {
            o.unset_env = {"COMSPEC"};
        } else {
            o.env.push_back("COMSPEC=" + comspec);
        }
        o.directory = root.string();
        return o;
    }
};

using pty::expect_given_back;
using pty::expect_rows_match;

struct CommandCase {
    const char* name;
    const char* command;
    const char* comspec;              // "": none, \COMMAND.COM is the platform's own
    std::vector<std::string> output;  // the rows the command writes, from row 4
};

void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class Command : public ::testing::TestWithParam<CommandCase> {};

// The command's rows come under the program's, the program goes on at the
// row after them, and the end leaves the terminal as it was.
TEST_P(Command, RunsAndTheProgramGoesOnBelowIt) {
    const CommandCase& c = GetParam();
    Drive d;
    d.script("own/bonjour", "echo \"bonjour $*\"\n");
    d.script("myshell", "echo \"args: $*\"\n");
    d.script("own/MixedCase", "echo mixed\n");
    d.script("Stranger", "echo stranger\n");
    d.script("bin/UPPER", "echo upper\n");
    d.script("bin/PathOnly", "echo listed\n");
    // what the command was started with: the signals held back, and
    // whether a closed pipe (signal 13, bit 12) is ignored
    d.script("own/signals",
             "exec awk '/^SigBlk/ { print \"blocked\", $2 } /^SigIgn/ { "
             "d = index(\"0123456789abcdef\", substr($2, 13, 1)) - 1; "
             "print (d % 2) ? \"pipe ignored\" : \"pipe default\" }' /proc/self/status\n");
    pty::Session s(d.shell(c.command, c.comspec));
    int status = s.wait_exit();
    EXPECT_EQ(support::exit_code(status), 0) << status << "\n" << s.screen_text();
    std::vector<std::string> rows = {ROW1, ROW2, ROW3};
    rows.insert(rows.end(), c.output.begin(), c.output.end());
    rows.push_back(AFTER);
    rows.push_back("");
    expect_rows_match(s, 1, rows);
    EXPECT_EQ(s.cursor_row(), static_cast<int>(rows.size()));
    EXPECT_EQ(s.cursor_column(), 1);
    expect_given_back(s);
}

INSTANTIATE_TEST_SUITE_P(
    Shell, Command,
    ::testing::Values(
        // a name of PATH, matched without regard to case
        CommandCase{"path", "ECHO ligne de la commande", "", {"ligne de la commande"}},
        // the demo's own folder first, with the arguments
        CommandCase{"own_folder", "Bonjour a b", "", {"bonjour a b"}},
        // the own folder matches any case; a PATH folder the name as
        // typed, in lower case or in upper case, and is never listed
        CommandCase{"own_folder_any_case", "MIXEDCASE", "", {"mixed"}},
        // never the current directory, whatever the case
        CommandCase{"current_directory_never", "stranger", "", {"Bad command or file name"}},
        CommandCase{"path_upper_case", "Upper", "", {"upper"}},
        CommandCase{"path_other_case", "PATHONLY", "", {"Bad command or file name"}},
        CommandCase{"unknown", "NOSUCHPROGRAM x", "", {"Bad command or file name"}},
        CommandCase{"empty", "", "", {}},
        // started as from a shell: nothing held back, a closed pipe ends it
        CommandCase{"signals", "SIGNALS", "", {"blocked 0000000000000000", "pipe default"}},
        // a host program: the words of the tail are its arguments
        CommandCase{"host_interpreter", "ECHO x", "C:\\MYSHELL", {"args: /C ECHO x"}}),
    [](const auto& info) { return std::string(info.param.name); });

// While the command runs the terminal has the settings of the start,
// autowrap on and the cursor visible, at the row below the program's.
TEST(Shell, TerminalHandedOverWhileTheCommandRuns) {
    Drive d;
    d.script("own/ask", "echo pret\nread answer\necho \"lu $answer\"\n");
    pty::Session s(d.shell("ASK"));
    ASSERT_TRUE(s.wait_for_text("pret")) << s.screen_text();
    s.pump(100);
    expect_rows_match(s, 1, {ROW1, ROW2, ROW3, "pret", ""});
    EXPECT_EQ(s.cursor_row(), 5);
    expect_given_back(s);
    s.send("oui\r");
    int status = s.wait_exit();
    EXPECT_EQ(support::exit_code(status), 0) << status;
    expect_rows_match(s, 1, {ROW1, ROW2, ROW3, "pret", "oui", "lu oui", AFTER, ""});
    EXPECT_EQ(s.cursor_row(), 8);
    expect_given_back(s);
}

// With standard output redirected, the interpreter's own answer ends its
// line as the program's text does: LF alone under a UTF-8 locale, the DOS
// CR LF otherwise.
TEST(Shell, UnknownCommandAnswerFollowsTheRedirectedOutput) {
    for (const auto& [locale, line] : {std::pair{"LC_ALL=C.UTF-8", "\nBad command or file name\n"},
                                       std::pair{"LC_ALL=C", "\r\nBad command or file name\r\n"}}) {
        SCOPED_TRACE(locale);
        Drive d;
        pty::Options o = d.shell("NOSUCHPROGRAM");
        o.env.emplace_back(locale);
        o.stdout_to_pipe = true;
        pty::Session s(o);
        int status = s.wait_exit();
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_NE(s.piped().find(line), std::string::npos) << s.piped();
    }
}

// A COMSPEC that names no file: run-time error 5. The cursor was shown on
// the row for the next output before the start, so the report's line end
// starts the row below that one.
TEST(Shell, MissingInterpreterIsAnIllegalFunctionCall) {
    Drive d;
    pty::Session s(d.shell("Quorvel", "C:\\NOSHELL.EXE"));
    ASSERT_TRUE(s.wait_for_text(PROMPT)) << s.screen_text();
    expect_rows_match(
        s, 1,
        {ROW1, ROW2, ROW3, "",
         "Illegal function call in module DEMO     at address [0-9A-F]{4}:[0-9A-F]{4}", "",
         PROMPT});
    s.wait_for_key_read();
    s.send("x");
    int status = s.wait_exit();
    EXPECT_EQ(support::exit_code(status), 255) << status;
    expect_given_back(s);
}

}  // namespace
