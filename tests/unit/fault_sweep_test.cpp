// Whole runs of both programs on the simulated PC in which one platform call
// fails: the N-th fallible call of the run, for every N up to the first run
// that makes fewer calls, and for each kind of failure the platform answers.
// Every such run must end, with a report or in order, give back what the
// start took over, and leave the year file either as it was or holding the
// new four bytes in front of its old tail: never shorter, never emptied.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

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

}  // namespace
