// Whole runs of both programs on the simulated PC in which one platform call
// fails: the N-th fallible call of the run, for every N up to the first run
// that makes fewer calls, and for each kind of failure the platform answers.
// Every such run must end, with a report or in order, give back what the
// start took over, and leave the year file either as it was or holding the
// new four bytes in front of its old tail: never shorter, never emptied.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "install/install.h"
#include "platform/platform.h"
#include "platform/sim/sim.h"
#include "quorvel/quorvel.h"
#include "zovez/zovez.h"

namespace {

const char* const YEAR_FILE = "C:\\QUORVEL\\ZOVEZ.TXT";
const char* const OLD_BYTES = "2019\r\nEXTRA";
const uint16_t ENTER = 0x1C0D;

// The failures a service can answer: not found, path not found, too many
// files, access denied, no memory, the critical errors (write-protected,
// not ready, write fault, general failure) and a sharing violation.
const uint16_t FAILURES[] = {
    plat::ERR_FILE_NOT_FOUND,    plat::ERR_PATH_NOT_FOUND,    plat::ERR_TOO_MANY_OPEN,
    plat::ERR_ACCESS_DENIED,     plat::ERR_NOT_ENOUGH_MEMORY, plat::ERR_WRITE_PROTECT,
    plat::ERR_NOT_READY,         plat::ERR_WRITE_FAULT,       plat::ERR_GENERAL_FAILURE,
    plat::ERR_SHARING_VIOLATION,
};

struct Sweep {
    const char* name;
    const rt::Program* program;
    const char* module;  // as a report shows it
    bool file_there;     // the year file exists before the run
    bool redirected;     // standard input and output are files
    uint16_t version;    // the platform's version
    // What the year file may hold afterwards ("<none>": absent).
    std::set<std::string> allowed;
    // Whether the run got through its whole work.
    bool (*completed)(const sim::PC&);
};

bool quorvel_completed(const sim::PC& pc) {
    return pc.dates_set == std::vector<std::string>{"2019-03-15"};
}
bool zovez_completed(const sim::PC& pc) { return pc.execs.size() == 1; }

std::string year_file() {
    const sim::File* f = sim::pc().disk.file(YEAR_FILE);
    return f ? f->bytes : "<none>";
}

void set_up(const Sweep& s) {
    sim::reset();
    sim::PC& pc = sim::pc();
    pc.version = s.version;
    pc.disk.add_directory("C:\\QUORVEL");
    pc.disk.drives['C'].current_directory = "QUORVEL";
    if (s.file_there) pc.disk.add_file(YEAR_FILE, OLD_BYTES);
    if (s.redirected) {
        pc.stdin_redirected = pc.stdout_redirected = true;
        pc.stdin_bytes = "2024\r";
    } else {
        for (char c : std::string("2024")) pc.keys.push_back(static_cast<uint8_t>(c));
        pc.keys.push_back(ENTER);
    }
    // Keys for the key prompt and for a re-ask, but not for ever: a run
    // that keeps waiting ends with 0xEE, which counts as a hang.
    static int spare_keys;
    spare_keys = 4;
    pc.on_key_wait = [] {
        if (spare_keys-- > 0) sim::pc().keys.push_back(ENTER);
    };
}

bool shows(const std::string& shown, const char* text) {
    return shown.find(text) != std::string::npos;
}

void sweep(const Sweep& s) {
    SCOPED_TRACE(s.name);
    for (uint16_t error : FAILURES) {
        long n = 1;
        for (;; ++n) {
            SCOPED_TRACE("error " + std::to_string(error) + ", call " + std::to_string(n));
            ASSERT_LT(n, 1000) << "the run never completes";
            set_up(s);
            sim::pc().fail_call = n;
            sim::pc().fault_error = error;
            uint8_t code = sim::run(*s.program);
            const sim::PC& pc = sim::pc();
            std::string failed = n <= static_cast<long>(pc.calls.size()) ? pc.calls[n - 1] : "";
            SCOPED_TRACE("failed call " + failed);
            std::string shown = sim::screen_text() + "\n" + pc.stdout_bytes;
            bool report =
                shows(shown, (std::string(" in module ") + s.module + " at address ").c_str());
            // Memory management's own failures show their text alone and
            // leave the display and the break setting as they are.
            bool memory =
                shows(shown, "DOS memory-arena error") || shows(shown, "Far heap corrupt");
            bool start_up = shows(shown, "Error during run-time initialization") ||
                            shows(shown, "Out of stack space") || shows(shown, "run-time error ");
            EXPECT_TRUE(pc.exited);
            ASSERT_NE(code, 0xEE) << "the run waits for a key for ever\n" << shown;
            if (code == 255) {
                EXPECT_TRUE(report || memory || start_up) << shown;
            } else {
                EXPECT_EQ(code, 0);
                EXPECT_FALSE(report) << shown;
                EXPECT_TRUE(s.completed(pc) || memory || start_up) << shown;
            }
            EXPECT_FALSE(pc.handlers_taken);
            EXPECT_EQ(pc.handler_takeovers, pc.handler_givebacks);
            if (!memory) {
                EXPECT_EQ(pc.break_check, 1);
                EXPECT_EQ(pc.screen.cursor_shape & plat::CURSOR_HIDDEN, 0) << "cursor left hidden";
            }
            EXPECT_EQ(pc.equipment, 2);
            EXPECT_EQ(pc.disk.open_handles(), 0);
            EXPECT_TRUE(s.allowed.count(year_file())) << "year file: " << year_file();
            if (pc.fallible_calls < n) {
                EXPECT_TRUE(s.completed(pc)) << shown;
                break;
            }
        }
        EXPECT_GT(n, 3);
    }
}

// quorvel writes nothing to the year file; a missing one it creates empty.
// zovez writes its four bytes over the start of the file and keeps the rest.
const Sweep SWEEPS[] = {
    {"quorvel", &quorvel::program, "QUORVEL ", true, false, 0x0500, {OLD_BYTES}, quorvel_completed},
    {"zovez",
     &zovez::program,
     "VUVO    ",
     true,
     false,
     0x0500,
     {OLD_BYTES, "2024\r\nEXTRA"},
     zovez_completed},
    {"zovez, redirected",
     &zovez::program,
     "VUVO    ",
     true,
     true,
     0x0500,
     {OLD_BYTES, "2024\r\nEXTRA"},
     zovez_completed},
    {"zovez, no year file yet",
     &zovez::program,
     "VUVO    ",
     false,
     false,
     0x0500,
     {"<none>", "", "2024"},
     zovez_completed},
};

TEST(FaultSweep, EveryFailingPlatformCallEndsTheRunAndKeepsTheYearFile) {
    for (const Sweep& s : SWEEPS) sweep(s);
}

// The installer, INSTALL AUTO and INSTALL RETIRER, started from A:\ with a
// new pair beside it, an old pair and year file in C:\QUORVEL and an
// AUTOEXEC.BAT without a backup. After a run in which one call failed,
// AUTOEXEC.BAT holds its old bytes or the new ones (and the old ones are
// the backup), C:\QUORVEL the old pair or the new one (RETIRER: none), and
// the next run without a failure completes the work and leaves no
// temporary file. A run that ends with 0 has done its work, unless the
// failed call was a look that answered "not there", which it must believe.
namespace installer {

const std::string NEW_Q = "new quorvel", NEW_Z = "new zovez";
const std::string OLD_Q = "old quorvel", OLD_Z = "old zovez";
const std::string PLAIN_AUTOEXEC = "@ECHO OFF\r\nPATH C:\\DOS";
const std::string WITH_LINE = "@ECHO OFF\r\nC:\\QUORVEL\\QUORVEL\r\nPATH C:\\DOS";
// what INSTALL AUTO makes of PLAIN_AUTOEXEC: the line in, and the last line
// ended
const std::string ADDED = WITH_LINE + "\r\n";

struct Sweep {
    const char* name;
    const char* tail;
    std::string before;  // AUTOEXEC.BAT
    std::string after;
    std::pair<std::string, std::string> new_pair;  // C:\QUORVEL after the work
    std::vector<std::string> left;                 // the files of C:\QUORVEL after the next run
};

std::string file(const std::string& name) {
    const sim::File* f = sim::pc().disk.file(name);
    return f ? f->bytes : "<none>";
}

// The files of C: outside C:\DOS, by path.
std::vector<std::string> files_on_c() {
    std::vector<std::string> names;
    for (const auto& entry : sim::pc().disk.drives['C'].files)
        if (entry.first.rfind("\\DOS\\", 0) != 0) names.push_back(entry.first);
    return names;
}

void set_up(const Sweep& s) {
    sim::reset();
    sim::PC& pc = sim::pc();
    pc.stdout_redirected = true;
    pc.program_file = "A:\\INSTALL.EXE";
    pc.disk.add_file("A:\\QUORVEL.EXE", NEW_Q);
    pc.disk.add_file("A:\\ZOVEZ.EXE", NEW_Z);
    pc.disk.current_drive = 'A';
    pc.disk.add_file("C:\\QUORVEL\\QUORVEL.EXE", OLD_Q);
    pc.disk.add_file("C:\\QUORVEL\\ZOVEZ.EXE", OLD_Z);
    pc.disk.add_file("C:\\QUORVEL\\ZOVEZ.TXT", "1999");
    pc.disk.add_file("C:\\AUTOEXEC.BAT", s.before);
    pc.disk.add_directory("C:\\DOS");
    pc.disk.drives['C'].current_directory = "DOS";
    pc.command_tail = s.tail;
    // ZOVEZ: writes 2024 where it runs and ends in order.
    pc.on_exec = [](const sim::PC::Exec&) {
        sim::pc().disk.add_file("ZOVEZ.TXT", "2024");
        sim::pc().child_exit = 0;
        return uint16_t{0};
    };
}

std::pair<std::string, std::string> pair() {
    return {file("C:\\QUORVEL\\QUORVEL.EXE"), file("C:\\QUORVEL\\ZOVEZ.EXE")};
}

void check_frame_given_back(const std::string& shown) {
    const sim::PC& pc = sim::pc();
    EXPECT_TRUE(pc.exited);
    EXPECT_FALSE(pc.handlers_taken);
    EXPECT_EQ(pc.handler_takeovers, pc.handler_givebacks);
    EXPECT_EQ(pc.break_check, 1);
    EXPECT_EQ(pc.disk.open_handles(), 0);
    EXPECT_EQ(pc.disk.current_drive, 'A');
    std::istringstream in(shown);
    for (std::string l; std::getline(in, l);) EXPECT_LE(l.size(), 80u) << l;  // with its CR
}

void sweep(const Sweep& s) {
    SCOPED_TRACE(s.name);
    for (uint16_t error : FAILURES) {
        long n = 1;
        for (;; ++n) {
            SCOPED_TRACE("error " + std::to_string(error) + ", call " + std::to_string(n));
            ASSERT_LT(n, 1000) << "the run never completes";
            set_up(s);
            sim::pc().fail_call = n;
            sim::pc().fault_error = error;
            uint8_t code = sim::run_plain(install::program);
            const sim::PC& pc = sim::pc();
            std::string failed = n <= static_cast<long>(pc.calls.size()) ? pc.calls[n - 1] : "";
            SCOPED_TRACE("failed call " + failed);
            std::string shown = pc.stdout_bytes;
            check_frame_given_back(shown);
            EXPECT_TRUE(code == install::EXIT_DONE || code == install::EXIT_FAILED) << shown;
            std::string autoexec = file("C:\\AUTOEXEC.BAT");
            EXPECT_TRUE(autoexec == s.before || autoexec == s.after) << autoexec;
            if (autoexec != s.before) {
                EXPECT_EQ(file("C:\\AUTOEXEC.QUO"), s.before);
            }
            const std::pair<std::string, std::string> old_pair{OLD_Q, OLD_Z};
            EXPECT_TRUE(pair() == old_pair || pair() == s.new_pair)
                << pair().first << ", " << pair().second;
            bool done = autoexec == s.after && pair() == s.new_pair;
            bool believed =
                (error == plat::ERR_FILE_NOT_FOUND || error == plat::ERR_PATH_NOT_FOUND) &&
                (failed.rfind("get_attributes", 0) == 0 || failed.rfind("find_", 0) == 0 ||
                 failed.rfind("open_file", 0) == 0);
            if (code == install::EXIT_DONE) {
                EXPECT_TRUE(done || believed) << shown;
            }
            bool last = pc.fallible_calls < n;
            if (last) {
                EXPECT_TRUE(done) << shown;
            }

            // The next run completes the work and leaves nothing of ours.
            sim::pc().fail_call = 0;
            sim::pc().stdout_bytes.clear();
            EXPECT_EQ(sim::run_plain(install::program), install::EXIT_DONE) << pc.stdout_bytes;
            check_frame_given_back(pc.stdout_bytes);
            EXPECT_EQ(file("C:\\AUTOEXEC.BAT"), s.after);
            EXPECT_EQ(file("C:\\AUTOEXEC.QUO"), s.before);
            EXPECT_EQ(pair(), s.new_pair);
            EXPECT_EQ(files_on_c(), s.left);
            if (last) break;
        }
        EXPECT_GT(n, 20);
    }
}

const Sweep SWEEPS[] = {
    {"INSTALL AUTO",
     " AUTO",
     PLAIN_AUTOEXEC,
     ADDED,
     {NEW_Q, NEW_Z},
     {"\\AUTOEXEC.BAT", "\\AUTOEXEC.QUO", "\\QUORVEL\\QUORVEL.EXE", "\\QUORVEL\\ZOVEZ.EXE",
      "\\QUORVEL\\ZOVEZ.TXT"}},
    {"INSTALL RETIRER",
     " RETIRER",
     WITH_LINE,
     PLAIN_AUTOEXEC,
     {"<none>", "<none>"},
     {"\\AUTOEXEC.BAT", "\\AUTOEXEC.QUO"}},
};

TEST(FaultSweep, EveryFailingCallOfTheInstallerLeavesTheOldStateOrTheNew) {
    for (const Sweep& s : SWEEPS) sweep(s);
}

}  // namespace installer

}  // namespace
