// The Linux programs as root runs them (sudo zovez) in a folder where
// another user may write. The command interpreter looks for quorvel in
// zovez's own folder, then in the absolute folders of PATH, and never in
// the current directory; the year file is never opened through a symbolic
// link that another user put there. Each run happens inside a user
// namespace with the virtual clock preloaded, the answer read from a file,
// the output sent to a pipe.
#include <gtest/gtest.h>
#include <stdlib.h>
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
using pty::read_file;
using support::exit_code;

const std::string BIN = BIN_DIR;
const int TIMEOUT_MS = 15000;

// Drive C: with C:\QUORVEL, the working directory. The clock log, the
// answer and the marker that a stranger's program leaves lie beside the
// drive.
struct Sandbox : support::Drive {
    fs::path marker, answer;

    Sandbox() : support::Drive("root-pty"), marker(root / "marker"), answer(root / "answer") {
        std::ofstream(answer, std::ios::binary) << "1996\r";
    }

    // A program `quorvel` in `dir` (under the sandbox) that only leaves the
    // marker.
    void stranger(const std::string& dir) const {
        fs::create_directories(root / dir);
        fs::path p = root / dir / "quorvel";
        std::ofstream(p) << "#!/bin/sh\ntouch '" << marker.string() << "'\n";
        fs::permissions(p, fs::perms::all);
    }

    // `program` (a path) with `path` as PATH, the answer as standard input
    // and standard output a pipe.
    pty::Options run(const std::string& program, const std::string& path) const {
        pty::Options o = support::Drive::run({program});
        o.env = {"DOSDRIVE_C=" + (root / "c").string(), "TZ=UTC", "LC_ALL=C", "PATH=" + path};
        o.stdin_path = answer.string();
        o.stdout_to_pipe = true;
        return o;
    }
};

struct LookupCase {
    const char* name;
    bool zovez_alone;                    // zovez copied into a folder of its own
    std::vector<std::string> strangers;  // folders with a stranger's quorvel
    std::vector<std::string> path;       // PATH: "BIN" the build's programs, "/x" under
                                         // the sandbox, anything else as it is
    bool quorvel_runs;                   // else nothing is found
};

void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

class Lookup : public ::testing::TestWithParam<LookupCase> {};

// The real quorvel sets the year typed; the stranger's program never runs.
TEST_P(Lookup, QuorvelIsNeverTakenFromTheCurrentDirectory) {
    const LookupCase& c = GetParam();
    Sandbox d;
    for (const std::string& dir : c.strangers) d.stranger(dir);
    std::string zovez = BIN + "/zovez";
    if (c.zovez_alone) {
        fs::create_directories(d.root / "alone");
        fs::copy_file(zovez, d.root / "alone" / "zovez");
        zovez = (d.root / "alone" / "zovez").string();
    }
    std::string path;
    for (const std::string& p : c.path) {
        if (&p != &c.path.front()) path += ":";
        path += p == "BIN" ? BIN : !p.empty() && p[0] == '/' ? (d.root.string() + p) : p;
    }
    pty::Session s(d.run(zovez, path));
    int status = s.wait_exit(TIMEOUT_MS);
    EXPECT_EQ(exit_code(status), 0) << s.piped();
    EXPECT_FALSE(fs::exists(d.marker)) << "the stranger's quorvel ran";
    EXPECT_EQ(read_file(d.folder / "zovez.txt"), "1996");
    if (c.quorvel_runs) {
        EXPECT_EQ(read_file(d.clock_log).substr(0, 11), "1996-03-15 ") << s.piped();
    } else {
        EXPECT_FALSE(fs::exists(d.clock_log));
        EXPECT_NE(s.piped().find("Bad command or file name"), std::string::npos) << s.piped();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Root, Lookup,
    ::testing::Values(
        // the pair installed side by side, PATH without them
        LookupCase{"own_folder_not_the_current_one", false, {"c/QUORVEL"}, {"/empty"}, true},
        LookupCase{"own_folder_before_path", false, {"fakebin"}, {"/fakebin", "BIN"}, true},
        // zovez alone in its folder: quorvel of PATH
        LookupCase{"path_when_the_own_folder_has_none",
                   true,
                   {"c/QUORVEL"},
                   {"/empty", "BIN"},
                   true},
        // "", "." and relative folders of PATH are the current directory or in it
        LookupCase{"relative_folders_of_path_passed_over",
                   true,
                   {"c/QUORVEL", "c/QUORVEL/bin"},
                   {"", ".", "bin", "./bin", "/empty"},
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

// Run by root, zovez.txt a symbolic link of another user (65534) in root's
// folder: both programs refuse it with "Path/File access error" (run-time
// error 75), the file it leads to keeps its bytes and no date is set.
TEST(Root, YearFileThroughAnotherUsersLinkIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
    for (const char* program : {"zovez", "quorvel"}) {
        SCOPED_TRACE(program);
        Sandbox d;
        const fs::path target = d.root / "target";
        std::ofstream(target, std::ios::binary) << "secret\r\n";
        const fs::path link = d.folder / "zovez.txt";
        ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
        ASSERT_EQ(lchown(link.c_str(), 65534, 65534), 0);
        pty::Session s(d.run(BIN + "/" + program, BIN));
        int status = s.wait_exit(TIMEOUT_MS);
        EXPECT_EQ(exit_code(status), 255) << s.piped();
        EXPECT_NE(s.piped().find("Path/File access error in module"), std::string::npos)
            << s.piped();
        EXPECT_EQ(read_file(target), "secret\r\n");
        EXPECT_FALSE(fs::exists(d.clock_log)) << read_file(d.clock_log);
    }
}

}  // namespace
