// The year file and its channel on the simulated PC: what the two programs'
// calls leave on the disk and in the field, the errors they meet, and what
// the platform sees.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sim/sim.h"
#include "runtime/for_operations.h"
#include "runtime/messages.h"

namespace {

using rt::T;

const char* const WRITER_FILE = "C:\\QUORVEL\\ZOVEZ.TXT";  // "zovez.txt" run in C:\QUORVEL
const char* const READER_NAME = "c:\\quorvel\\zovez.txt";

// The message text of a run-time error, as its report shows it.
std::string message(uint8_t number) {
    rt::Text t = rt::detail::message_text(rt::detail::message(number, rt::detail::CLASS_ERROR));
    return std::string(reinterpret_cast<const char*>(t.bytes), t.length);
}

struct Outcome {
    uint8_t exit_code;
    std::string error;  // the message of the report, "" when none
};

// Runs a body that ends in order when it returns, with standard output
// redirected so that a report is plain bytes and no key is awaited.
Outcome run_body(std::function<void()> body) {
    sim::pc().stdout_redirected = true;
    uint8_t code = sim::run_body(std::move(body));
    const std::string& out = sim::pc().stdout_bytes;
    size_t in = out.find(" in module ");
    std::string error;
    if (in != std::string::npos) {
        size_t start = out.rfind("\r\n", in);
        start = start == std::string::npos ? 0 : start + 2;
        error = out.substr(start, in - start);
    }
    return {code, error};
}

// The year entry program's steps and the date correction program's.
void write_year() {
    rt::FixedText<4> year;
    year.assign(T("2024"));
    rt::open_binary(T("zovez.txt"), 1);
    rt::put_field(1, 1, year);
    rt::close_channel(1);
}
std::string field_read;
void read_year() {
    rt::FixedText<4> year;
    year.assign(T("????"));  // whatever the field held, the missing bytes become 0x00
    rt::open_binary(T("c:\\quorvel\\zovez.txt"), 1);
    rt::get_field(1, 1, year);
    rt::close_channel(1);
    field_read.assign(reinterpret_cast<const char*>(year.bytes), 4);
}

std::optional<std::string> file_bytes(const char* name = WRITER_FILE) {
    const sim::File* f = sim::pc().disk.file(name);
    return f ? std::optional<std::string>(f->bytes) : std::nullopt;
}

// A PC with C:\QUORVEL as the current directory.
void fresh_pc() {
    sim::reset();
    sim::pc().disk.add_directory("C:\\QUORVEL");
    sim::pc().disk.drives['C'].current_directory = "QUORVEL";
}

// Errors that an error hook took, in order; the body goes on after each.
std::vector<int> hooked;
void hook(rt::Message error) { hooked.push_back(rt::detail::number_of(error)); }

struct Case {
    const char* what;
    std::function<void(sim::PC&)> setup;
    int error;                         // 0: none
    std::optional<std::string> after;  // the year file afterwards; nullopt: absent
};

void check_write(const Case& c) {
    SCOPED_TRACE(c.what);
    fresh_pc();
    c.setup(sim::pc());
    Outcome o = run_body(write_year);
    EXPECT_EQ(o.error, c.error ? message(static_cast<uint8_t>(c.error)) : "");
    EXPECT_EQ(o.exit_code, c.error ? 255 : 0);
    EXPECT_EQ(file_bytes(), c.after);
    EXPECT_EQ(sim::pc().disk.open_handles(), 0);
}

TEST(YearFile, WriterKeepsTheTailAndNeverShortens) {
    const Case cases[] = {
        {"six bytes keep their line end",
         [](sim::PC& p) { p.disk.add_file(WRITER_FILE, "1999\r\n"); }, 0, "2024\r\n"},
        {"two bytes grow to four", [](sim::PC& p) { p.disk.add_file(WRITER_FILE, "96"); }, 0,
         "2024"},
        {"a new file is exactly four bytes", [](sim::PC&) {}, 0, "2024"},
        {"a full directory does not matter to an existing file",
         [](sim::PC& p) {
             p.disk.add_file(WRITER_FILE, "1999");
             p.disk.drives['C'].directory_full = true;
         },
         0, "2024"},
    };
    for (const Case& c : cases) check_write(c);
}

TEST(YearFile, WriterFailures) {
    const Case cases[] = {
        {"read-only: opened for reading, refused at the write",
         [](sim::PC& p) { p.disk.add_file(WRITER_FILE, "1999", true); }, 75, "1999"},
        {"disk full: the created file stays empty",
         [](sim::PC& p) { p.disk.drives['C'].free_bytes = 0; }, 61, ""},
        {"too many files", [](sim::PC& p) { p.disk.max_open = 0; }, 67, std::nullopt},
        {"directory full", [](sim::PC& p) { p.disk.drives['C'].directory_full = true; }, 67,
         std::nullopt},
        {"missing directory", [](sim::PC& p) { p.disk.drives['C'].current_directory = "GONE"; }, 76,
         std::nullopt},
        {"missing drive", [](sim::PC& p) { p.disk.current_drive = 'Q'; }, 68, std::nullopt},
        {"open refused, a sharing violation",
         [](sim::PC& p) {
             p.disk.add_file(WRITER_FILE, "1999");
             p.disk.open_error[WRITER_FILE] = plat::ERR_ACCESS_DENIED;
             p.disk.sharing_error = plat::ERR_SHARING_VIOLATION;
         },
         70, "1999"},
        {"open refused, access denied",
         [](sim::PC& p) {
             p.disk.add_file(WRITER_FILE, "1999");
             p.disk.open_error[WRITER_FILE] = plat::ERR_ACCESS_DENIED;
         },
         75, "1999"},
        {"open answers something unexpected",
         [](sim::PC& p) {
             p.disk.add_file(WRITER_FILE, "1999");
             p.disk.open_error[WRITER_FILE] = plat::ERR_INVALID_HANDLE;
         },
         75, "1999"},
        {"create refused, access denied",
         [](sim::PC& p) { p.disk.create_error[WRITER_FILE] = plat::ERR_ACCESS_DENIED; }, 75,
         std::nullopt},
        {"create answers file not found",
         [](sim::PC& p) { p.disk.create_error[WRITER_FILE] = plat::ERR_FILE_NOT_FOUND; }, 53,
         std::nullopt},
        {"create answers something else",
         [](sim::PC& p) { p.disk.create_error[WRITER_FILE] = plat::ERR_PATH_NOT_FOUND; }, 75,
         std::nullopt},
        {"the open after the create is refused: no fall-back left",
         [](sim::PC& p) {
             p.disk.open_error[WRITER_FILE] = plat::ERR_ACCESS_DENIED;  // once it exists
             p.disk.sharing_error = plat::ERR_LOCK_VIOLATION;
         },
         70, ""},
        {"the write refused, a lock violation",
         [](sim::PC& p) {
             p.disk.add_file(WRITER_FILE, "1999");
             p.disk.write_error = plat::ERR_ACCESS_DENIED;
             p.disk.sharing_error = plat::ERR_LOCK_VIOLATION;
         },
         70, "1999"},
        {"the close refused",
         [](sim::PC& p) {
             p.disk.add_file(WRITER_FILE, "1999");
             p.disk.close_error = plat::ERR_INVALID_HANDLE;
         },
         75, "2024"},
    };
    for (const Case& c : cases) check_write(c);
}

TEST(YearFile, ReaderFillsTheFieldWithZerosWhereTheFileEnds) {
    struct Read {
        const char* what;
        std::optional<std::string> file;  // nullopt: missing
        bool read_only;
        std::string field;
    };
    const Read cases[] = {
        {"empty file", "", false, std::string(4, '\0')},
        {"\"96\"", "96", false, std::string("96\0\0", 4)},
        {"1996 CR LF", "1996\r\n", false, "1996"},
        {"read-only", "1996", true, "1996"},
        {"missing: created empty", std::nullopt, false, std::string(4, '\0')},
    };
    for (const Read& r : cases) {
        SCOPED_TRACE(r.what);
        fresh_pc();
        sim::pc().disk.drives['C'].current_directory = "";
        if (r.file) sim::pc().disk.add_file(READER_NAME, *r.file, r.read_only);
        field_read = "unset";
        Outcome o = run_body(read_year);
        EXPECT_EQ(o.error, "");
        EXPECT_EQ(field_read, r.field);
        EXPECT_EQ(file_bytes(READER_NAME), r.file ? *r.file : "");
        EXPECT_EQ(sim::pc().disk.creates, r.file ? 0 : 1);
    }
}

TEST(YearFile, ReaderFailures) {
    const Case cases[] = {
        {"no c:\\quorvel", [](sim::PC& p) { p.disk = sim::Disk(); }, 76, std::nullopt},
        {"no drive C:", [](sim::PC& p) { p.disk.drives.erase('C'); }, 68, std::nullopt},
        {"the read refused",
         [](sim::PC& p) {
             p.disk.add_file(READER_NAME, "1996");
             p.disk.read_error = plat::ERR_ACCESS_DENIED;
         },
         75, "1996"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_pc();
        c.setup(sim::pc());
        Outcome o = run_body(read_year);
        EXPECT_EQ(o.error, message(static_cast<uint8_t>(c.error)));
        EXPECT_EQ(file_bytes(READER_NAME), c.after);
        EXPECT_EQ(sim::pc().disk.creates, 0);
    }
}

// A disk fault is never retried: the operation is abandoned with the
// fault's own error, and the year file is as it was.
TEST(YearFile, DiskFaults) {
    struct Fault {
        uint16_t code;
        int error;
    };
    const Fault faults[] = {
        {plat::ERR_WRITE_PROTECT, 70},     {plat::ERR_UNKNOWN_UNIT, 68},
        {plat::ERR_NOT_READY, 71},         {plat::ERR_UNKNOWN_MEDIA, 72},
        {plat::ERR_WRITE_FAULT, 25},       {plat::ERR_CRC, 57},
        {plat::ERR_SECTOR_NOT_FOUND, 57},  {plat::ERR_GENERAL_FAILURE, 57},
        {plat::ERR_SHARING_VIOLATION, 70}, {plat::ERR_LOCK_VIOLATION, 70},
    };
    struct Stage {
        const char* what;
        std::function<void(sim::PC&, uint16_t)> inject;
        bool writer;
        std::string after;
    };
    const Stage stages[] = {
        {"free space", [](sim::PC& p, uint16_t f) { p.disk.drives['C'].fault = f; }, true, "1999"},
        {"first open", [](sim::PC& p, uint16_t f) { p.disk.open_error[WRITER_FILE] = f; }, true,
         "1999"},
        {"write", [](sim::PC& p, uint16_t f) { p.disk.write_error = f; }, true, "1999"},
        {"seek", [](sim::PC& p, uint16_t f) { p.disk.seek_error = f; }, true, "1999"},
        {"read", [](sim::PC& p, uint16_t f) { p.disk.read_error = f; }, false, "1999"},
        {"close", [](sim::PC& p, uint16_t f) { p.disk.close_error = f; }, false, "1999"},
    };
    for (const Stage& s : stages) {
        for (const Fault& f : faults) {
            SCOPED_TRACE(std::string(s.what) + ", fault " + std::to_string(f.code));
            fresh_pc();
            sim::pc().disk.add_file(WRITER_FILE, "1999");
            s.inject(sim::pc(), f.code);
            Outcome o = run_body(s.writer ? write_year : read_year);
            EXPECT_EQ(o.error, message(static_cast<uint8_t>(f.error)));
            EXPECT_EQ(file_bytes(), s.after);
            EXPECT_EQ(sim::pc().disk.creates, 0);
        }
    }
}

// The fall-back and the create answers where the platform is older than
// version 3 and has no extended error to ask.
TEST(YearFile, VersionsWithoutExtendedError) {
    struct Version {
        const char* what;
        std::function<void(sim::PC&)> setup;
        int error_v2, error_v5;
    };
    const Version cases[] = {
        {"open refused with a sharing violation",
         [](sim::PC& p) {
             p.disk.add_file(WRITER_FILE, "1999");
             p.disk.open_error[WRITER_FILE] = plat::ERR_ACCESS_DENIED;
             p.disk.sharing_error = plat::ERR_SHARING_VIOLATION;
         },
         75, 70},
        {"create refused with access denied",
         [](sim::PC& p) { p.disk.create_error[WRITER_FILE] = plat::ERR_ACCESS_DENIED; }, 67, 75},
        {"write refused with a lock violation",
         [](sim::PC& p) {
             p.disk.add_file(WRITER_FILE, "1999");
             p.disk.write_error = plat::ERR_ACCESS_DENIED;
             p.disk.sharing_error = plat::ERR_LOCK_VIOLATION;
         },
         75, 70},
    };
    for (const Version& v : cases) {
        for (uint16_t version : {uint16_t{0x020B}, uint16_t{0x0500}}) {
            SCOPED_TRACE(std::string(v.what) + ", version " + std::to_string(version >> 8));
            fresh_pc();
            sim::pc().version = version;
            v.setup(sim::pc());
            Outcome o = run_body(write_year);
            bool old = version < 0x0300;
            EXPECT_EQ(o.error, message(static_cast<uint8_t>(old ? v.error_v2 : v.error_v5)));
            const auto& calls = sim::pc().calls;
            bool asked = std::find(calls.begin(), calls.end(), "extended_error()") != calls.end();
            EXPECT_EQ(asked, !old);
        }
    }
}

// What the platform sees, in order, for the two programs' calls.
TEST(YearFile, PlatformCallsInOrder) {
    struct Calls {
        const char* what;
        bool file_exists;
        void (*body)();
        std::vector<std::string> expected;
    };
    const std::string F = WRITER_FILE;
    const Calls cases[] = {
        {"writer, file missing",
         false,
         write_year,
         {"current_drive()", "free_space(3)", "current_directory(3)", "open_file(" + F + ",2)",
          "create_new_file(" + F + ",0)", "close_file(5)", "open_file(" + F + ",2)",
          "device_info(5)", "seek_file(5,0,0)", "write_file(5,4)", "close_file(5)"}},
        {"writer, file there",
         true,
         write_year,
         {"current_drive()", "free_space(3)", "current_directory(3)", "open_file(" + F + ",2)",
          "device_info(5)", "seek_file(5,0,0)", "write_file(5,4)", "close_file(5)"}},
        {"reader",
         true,
         read_year,
         {"free_space(3)", "open_file(" + F + ",2)", "device_info(5)", "seek_file(5,0,0)",
          "read_file(5,4)", "close_file(5)"}},
    };
    for (const Calls& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_pc();
        if (c.file_exists) sim::pc().disk.add_file(WRITER_FILE, "1999");
        static size_t first;
        static void (*body)();
        body = c.body;
        run_body([] {
            first = sim::pc().calls.size();
            body();
            sim::pc().calls.push_back("-- end of body");
        });
        const auto& calls = sim::pc().calls;
        auto end = std::find(calls.begin(), calls.end(), "-- end of body");
        EXPECT_EQ(std::vector<std::string>(calls.begin() + static_cast<long>(first), end),
                  c.expected);
    }
}

// Transfers and opens whose errors leave the body running under an error
// hook, so that what they leave behind can be seen.
class Channels : public ::testing::Test {
protected:
    void SetUp() override {
        fresh_pc();
        sim::pc().disk.add_file(WRITER_FILE, "1999");
        hooked.clear();
    }
    // Runs the body with the hook set; answers the errors it took.
    static std::vector<int> run_hooked(void (*body)()) {
        static void (*the)();
        the = body;
        Outcome o = run_body([] {
            rt::set_error_hook(hook);
            the();
            rt::set_error_hook(nullptr);
        });
        EXPECT_EQ(o.error, "");
        EXPECT_EQ(sim::pc().disk.open_handles(), 0);  // the end closed what was left
        return hooked;
    }
};

TEST_F(Channels, PositionIsCheckedBeforeTheChannel) {
    EXPECT_EQ(run_hooked([] {
                  rt::FixedText<4> f;
                  rt::put_field(1, 0, f);  // nothing open: 63 all the same
                  rt::get_field(1, -1, f);
                  rt::put_field(1, 1, f);  // now the channel counts
                  rt::get_field(2, 1, f);
                  rt::get_field(300, 1, f);
              }),
              (std::vector<int>{63, 63, 52, 52, 52}));
    EXPECT_EQ(file_bytes(), "1999");
}

TEST_F(Channels, ChannelNumbers) {
    EXPECT_EQ(run_hooked([] {
                  rt::open_binary(T("zovez.txt"), 0);
                  rt::open_binary(T("zovez.txt"), 256);
                  rt::open_binary(T("zov<ez.txt"), 0);  // the name is looked at first
                  rt::open_binary(T("zovez.txt"), 255);
                  rt::close_channel(255);
                  rt::close_channel(7);  // not open: nothing happens
              }),
              (std::vector<int>{52, 52, 64}));
}

TEST_F(Channels, ReopeningAnOpenChannelLeavesItOpen) {
    static std::string field;
    EXPECT_EQ(run_hooked([] {
                  rt::FixedText<4> f;
                  rt::open_binary(T("zovez.txt"), 1);
                  rt::open_binary(T("c:\\quorvel\\zovez.txt"), 1);
                  EXPECT_EQ(sim::pc().disk.open_handles(), 1);
                  rt::get_field(1, 1, f);
                  field.assign(reinterpret_cast<const char*>(f.bytes), 4);
                  rt::close_channel();
              }),
              (std::vector<int>{55}));
    EXPECT_EQ(field, "1999");
}

TEST_F(Channels, ADiskFullWriteClosesTheChannel) {
    sim::pc().disk.drives['C'].free_bytes = 1;
    EXPECT_EQ(run_hooked([] {
                  rt::FixedText<4> f;
                  f.assign(T("20245"));
                  rt::open_binary(T("zovez.txt"), 1);
                  rt::put_field(1, 4, f);  // needs 3 bytes beyond the end, 1 fits: 2 written
                  rt::put_field(1, 1, f);  // the channel is gone
              }),
              (std::vector<int>{61, 52}));
    EXPECT_EQ(file_bytes(), "19920");
}

TEST_F(Channels, ARefusedCloseStillFreesTheChannel) {
    sim::pc().disk.close_error = plat::ERR_NOT_READY;
    EXPECT_EQ(run_hooked([] {
                  rt::open_binary(T("zovez.txt"), 1);
                  rt::close_channel();
                  rt::open_binary(T("zovez.txt"), 1);  // free again: no 55
                  rt::close_channel(1);
              }),
              (std::vector<int>{71, 71}));
}

TEST_F(Channels, AccessFallBack) {
    // The first open is refused: write access alone is granted, so the
    // field can be written but not read.
    sim::PC& p = sim::pc();
    static long open_call;
    EXPECT_EQ(run_hooked([] {
                  rt::FixedText<4> f;
                  f.assign(T("2024"));
                  open_call = sim::pc().fallible_calls + 4;  // after drive, space, directory
                  sim::pc().fail_call = open_call;
                  sim::pc().fault_error = plat::ERR_ACCESS_DENIED;
                  rt::open_binary(T("zovez.txt"), 1);
                  rt::put_field(1, 1, f);
                  rt::get_field(1, 1, f);
                  rt::close_channel(1);
              }),
              (std::vector<int>{75}));
    EXPECT_EQ(file_bytes(), "2024");
    const auto& calls = p.calls;
    EXPECT_EQ(calls[static_cast<size_t>(open_call)],
              "open_file(" + std::string(WRITER_FILE) + ",1)");
}

TEST_F(Channels, AFaultDuringTheFallBackEndsIt) {
    // Read-only: the open for both is refused, and the open for writing
    // alone meets a drive that is not ready; reading alone is never tried.
    sim::pc().disk.add_file(WRITER_FILE, "1999", true);
    EXPECT_EQ(run_hooked([] {
                  rt::FixedText<4> f;
                  sim::pc().fail_call = sim::pc().fallible_calls + 5;
                  sim::pc().fault_error = plat::ERR_NOT_READY;
                  rt::open_binary(T("zovez.txt"), 1);
                  rt::get_field(1, 1, f);
              }),
              (std::vector<int>{71, 52}));
    const auto& calls = sim::pc().calls;
    EXPECT_EQ(
        std::count(calls.begin(), calls.end(), "open_file(" + std::string(WRITER_FILE) + ",0)"), 0);
}

TEST_F(Channels, TheTableHasRoomForSixteen) {
    sim::pc().disk.max_open = 20;
    EXPECT_EQ(run_hooked([] {
                  for (int n = 1; n <= 17; ++n) rt::open_binary(T("zovez.txt"), n);
                  EXPECT_EQ(sim::pc().disk.open_handles(), 16);
              }),
              (std::vector<int>{7}));
}

}  // namespace
