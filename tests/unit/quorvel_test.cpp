// The date correction program on the simulated PC: the two date operations,
// whole runs with their screens, and runs in which a platform call fails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/sim.h"
#include "tests/support/support.h"
#include "quorvel/quorvel.h"

namespace {

const char* const kYearFile = "C:\\QUORVEL\\ZOVEZ.TXT";
// The high byte is the scan code of the Enter key and the low byte its character, carriage return.
const uint16_t kEnter = 0x1C0D;

// Uses the same YYYY-MM-DD form as the entries of dates_set, so the simulated clock and the log of
// set dates can be checked against the same strings.
std::string date_of(uint16_t y, int m, int d) {
    char b[16];
    snprintf(b, sizeof b, "%04u-%02d-%02d", y, m, d);
    return b;
}

// Any key the program waits for is there.
void keys_on_demand() {
    // An error report waits for a key before the run ends, so the key is supplied at the moment of
    // the wait. Every caller installs this hook after sim::reset, and tests that expect only a
    // normal end do without it.
    sim::pc().on_key_wait = [] { sim::pc().keys.push_back(kEnter); };
}

// ---- set_date_text ---------------------------------------------------------

std::string g_text;
// The body handed to sim::run has no parameters, so the text comes in through g_text, which has to
// be set before the run. Reaching end_program gives exit code 0; an error inside set_date_text
// ends the run with 255 instead.
void set_body() {
    quorvel::set_date_text(support::text(g_text));
    rt::end_program();
}

// The text is a std::string because some cases hold NUL bytes, which a plain C string would cut
// short.
struct SetCase {
    std::string text;
    const char* date;  // "YYYY-MM-DD" set, or nullptr: error 5 and nothing set
};

TEST(SetDateText, AcceptsTheDocumentedFormsAndRefusesEverythingElse) {
    using namespace std::string_literals;
    // A two-digit year counts from 1900 and must end the text: 96 gives 1996, while 7 gives 1907,
    // which is below 1980 and refused. After a four-digit year any tail is ignored, be it blanks,
    // CR LF or a NUL. The separators may be mixed, but a month or day of three digits is refused.
    const SetCase cases[] = {
        {"03/15/96", "1996-03-15"},
        {"3-5-1996", "1996-03-05"},
        {"03-15/1996", "1996-03-15"},
        {"03-15-1996", "1996-03-15"},
        {"03-15-1996   ", "1996-03-15"},
        {"03-15-1996\r\n"s, "1996-03-15"},
        {"03-15-1996\0\xFFz"s, "1996-03-15"},
        {"1/1/80", "1980-01-01"},
        {"12-31-2099", "2099-12-31"},
        {"02-29-1996", "1996-02-29"},
        {"02-29-2000", "2000-02-29"},
        // form errors
        {"", nullptr},
        {"03-15-96 ", nullptr},
        {" 03-15-1996", nullptr},
        {"03-15-199", nullptr},
        {"03-15-199 ", nullptr},
        {"03-15-19a6", nullptr},
        {"03.15.1996", nullptr},
        {"03-15", nullptr},
        {"03-15-", nullptr},   // year 1900
        {"03-15-7", nullptr},  // year 1907
        {"03-15-7x", nullptr},
        {"123-01-1996", nullptr},
        {"03-123-1996", nullptr},
        {"-03-15-1996", nullptr},
        {"03-15-\0\0\0\0"s, nullptr},
        {"03-15-96\0\0"s, nullptr},
        // the service refuses
        {"13-01-1996", nullptr},
        {"00-01-1996", nullptr},
        {"01-00-1996", nullptr},
        {"02-30-1996", nullptr},
        {"02-29-1997", nullptr},
        {"02-29-2100", nullptr},
        {"04-31-1996", nullptr},
        {"03-15-79", nullptr},
        {"03-15-1979", nullptr},
        {"03-15-2100", nullptr},
        {"99-99-9999", nullptr},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        // A reset for each case brings the clock back to 1994-03-15, the date that the refused
        // cases expect to find untouched.
        sim::reset();
        keys_on_demand();
        g_text = c.text;
        uint8_t code = sim::run(set_body);
        if (c.date) {
            EXPECT_EQ(code, 0);
            EXPECT_EQ(sim::pc().dates_set, std::vector<std::string>{c.date});
            EXPECT_EQ(date_of(sim::pc().year, sim::pc().month, sim::pc().day), c.date);
        } else {
            EXPECT_EQ(code, 255);
            EXPECT_TRUE(sim::pc().dates_set.empty());
            EXPECT_EQ(date_of(sim::pc().year, sim::pc().month, sim::pc().day), "1994-03-15");
            // Searching backwards from position 0 can only match at the start of the row, so this
            // is a prefix test that leaves the address open. The module name is padded to eight
            // characters, hence the run of blanks after TEST.
            EXPECT_EQ(sim::row(2).rfind("Illegal function call in module TEST     at address ", 0),
                      0u)
                << sim::screen_text();
        }
    }
}

// The text itself is a valid date, so the error can only come from the platform's refusal. It must
// look the same as an error in the text, and the clock must keep its old date.
TEST(SetDateText, APlatformThatRefusesTheDateRaisesError5) {
    sim::reset();
    keys_on_demand();
    sim::pc().refuse_set_date = true;
    g_text = "03-15-1996";
    EXPECT_EQ(sim::run(set_body), 255);
    EXPECT_EQ(sim::row(2).rfind("Illegal function call in module TEST ", 0), 0u);
    EXPECT_EQ(date_of(sim::pc().year, sim::pc().month, sim::pc().day), "1994-03-15");
}

// ---- date_text -------------------------------------------------------------

void date_twice_body() {
    // Two separate calls, each on its own row, so that a change of the clock between them can be
    // seen.
    rt::print_line(quorvel::date_text());
    rt::print_line(quorvel::date_text());
    rt::end_program();
}

TEST(DateText, GivesMonthDayAndYearWithLeadingZeros) {
    struct Case {
        uint16_t y;
        uint8_t m, d;
        const char* text;
    } const cases[] = {
        {2003, 1, 5, "01-05-2003"},  {1999, 12, 31, "12-31-1999"}, {1980, 1, 1, "01-01-1980"},
        {2000, 2, 29, "02-29-2000"}, {2099, 10, 10, "10-10-2099"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        sim::reset();
        sim::pc().year = c.y;
        sim::pc().month = c.m;
        sim::pc().day = c.d;
        ASSERT_EQ(sim::run(date_twice_body), 0);
        EXPECT_EQ(sim::row(1), c.text);
        EXPECT_EQ(sim::row(2), c.text);
    }
}

// The clock passes midnight after the first reading, so the two rows must differ: 12-31-1999, then
// 01-01-2000. A date_text that kept its first result would fail here.
TEST(DateText, ReadsTheClockAtEveryCall) {
    sim::reset();
    sim::pc().year = 1999;
    sim::pc().month = 12;
    sim::pc().day = 31;
    sim::pc().midnight_after_reads = 1;
    ASSERT_EQ(sim::run(date_twice_body), 0);
    EXPECT_EQ(sim::row(1), "12-31-1999");
    EXPECT_EQ(sim::row(2), "01-01-2000");
}

// ---- whole runs ------------------------------------------------------------

const char* const kBanner = "--=={ Quorvel " QUORVEL_VERSION " }==--";
// The literals are split after an escape where the next letter is a hexadecimal digit: written in
// one piece, \x82 followed by e would be read as a single, longer escape.
const char* const kCredits =
    "Correction de l'ann\x82"
    "e de l'horloge syst\x8A"
    "me";
const char* const kFormatNote =
    "Les dates indiqu\x82"
    "es dans ce programme sont sous la forme mm-jj-aaaa";
const char* const kBefore =
    "Date indiqu\x82"
    "e par votre ordinateur:  ";
const char* const kAfter =
    "La date corrig\x82"
    "e est:  ";
const char* const kYearAdvice =
    "Si l'ann\x82"
    "e est incorrecte, ex\x82"
    "cutez le programme ZOVEZ.EXE";
const char* const kDayAdvice =
    "Pour corriger le jour et le mois, il suffit de taper DATE \x85 l'invite MS-DOS";

// The fifteen lines of a run that shows `before` and then `after`.
std::vector<std::string> screen_lines(const std::string& before, const std::string& after) {
    // Row r of the screen is element r - 1, so the two dates are elements 8 and 9. The empty
    // strings at the end count too: with redirected output each one is a line of its own.
    return {"",
            "",
            kBanner,
            "",
            kCredits,
            "",
            kFormatNote,
            "",
            kBefore + before,
            kAfter + after,
            "",
            kYearAdvice,
            kDayAdvice,
            "",
            ""};
}

// The defaults are the worked example: a clock at 03-15-1994 and a year file with 1996, which
// together give 03-15-1996. Each test changes only what its case is about.
struct PcSetup {
    uint16_t y = 1994;
    uint8_t m = 3, d = 15;
    bool drive_c = true;
    bool directory = true;
    bool file = true;
    std::string bytes = "1996\r\n";
    bool read_only = false;
    int midnight_after_reads = 0;
};

// The reset comes first because it would wipe out the settings made below. A year file is added
// only along with its directory, so directory = false also means no file.
void set_up_pc(const PcSetup& s) {
    sim::reset();
    keys_on_demand();
    sim::PC& pc = sim::pc();
    pc.year = s.y;
    pc.month = s.m;
    pc.day = s.d;
    pc.midnight_after_reads = s.midnight_after_reads;
    if (!s.drive_c) pc.disk.drives.erase('C');
    if (s.directory) pc.disk.add_directory("C:\\QUORVEL");
    if (s.directory && s.file) pc.disk.add_file(kYearFile, s.bytes, s.read_only);
}

std::string year_file_bytes() {
    const sim::File* f = sim::pc().disk.file(kYearFile);
    return f ? f->bytes : "<none>";
}

TEST(QuorvelRun, WorkedExampleSetsTheYearAndLeavesFifteenRows) {
    set_up_pc({});
    ASSERT_EQ(sim::run(quorvel::program), 0);
    std::vector<std::string> expected = screen_lines("03-15-1994", "03-15-1996");
    // Rows 16 to 25 are compared with an empty string, which proves that nothing is printed below
    // the fifteen lines and keeps the index inside the vector.
    for (int r = 1; r <= 25; ++r)
        EXPECT_EQ(sim::row(r), r <= 15 ? expected[r - 1] : "") << "row " << r;
    EXPECT_EQ(sim::pc().dates_set, std::vector<std::string>{"1996-03-15"});
    EXPECT_EQ(sim::pc().screen.cursor_row, 15);  // row 16, column 1
    EXPECT_EQ(sim::pc().screen.cursor_column, 0);
    EXPECT_EQ(year_file_bytes(), "1996\r\n");
    EXPECT_FALSE(sim::pc().handlers_taken);
    EXPECT_EQ(sim::pc().disk.open_handles(), 0);
}

TEST(QuorvelRun, RedirectedOutputGetsTheSameLinesEndedByCrLf) {
    set_up_pc({});
    sim::pc().stdout_redirected = true;
    ASSERT_EQ(sim::run(quorvel::program), 0);
    std::string expected;
    for (const std::string& line : screen_lines("03-15-1994", "03-15-1996"))
        expected += line + "\r\n";
    EXPECT_EQ(sim::pc().stdout_bytes, expected);
    EXPECT_EQ(sim::screen_text(), "");  // the screen was only cleared
    EXPECT_EQ(sim::pc().dates_set, std::vector<std::string>{"1996-03-15"});
}

// Runs that end normally, and runs that stop with a report under row 9.
struct RunCase {
    const char* name;
    PcSetup setup;
    const char* before;      // the date of row 9
    const char* after;       // the date of row 10; nullptr when a report follows row 9
    const char* error;       // the report's message
    std::string file_after;  // the year file afterwards ("<none>" when absent)
};

// Rows 1 to 9 are the same for both outcomes, since the first date is shown before the year file
// can cause an error. After that come either the rest of the normal screen and one date set, or a
// report from row 10 on and a clock left as it was.
void check_run(const RunCase& c) {
    SCOPED_TRACE(c.name);
    set_up_pc(c.setup);
    uint8_t code = sim::run(quorvel::program);
    std::vector<std::string> lines = screen_lines(c.before, c.after ? c.after : "");
    for (int r = 1; r <= 9; ++r) EXPECT_EQ(sim::row(r), lines[r - 1]) << "row " << r;
    const sim::PC& pc = sim::pc();
    if (c.after) {
        EXPECT_EQ(code, 0);
        for (int r = 10; r <= 16; ++r)
            EXPECT_EQ(sim::row(r), r <= 15 ? lines[r - 1] : "") << "row " << r;
        std::string a = c.after;
        // Turns the screen form into the logged form: 03-15-1996 is split into 1996 and 03-15 and
        // joined as 1996-03-15.
        EXPECT_EQ(pc.dates_set, std::vector<std::string>{a.substr(6) + "-" + a.substr(0, 5)});
    } else {
        EXPECT_EQ(code, 255);
        EXPECT_EQ(sim::row(10).rfind(std::string(c.error) + " in module QUORVEL  at address ", 0),
                  0u)
            << sim::screen_text();
        // The fixed words and the padded module name take 31 characters and the address nine, so
        // "Path not found" with its 14 makes a row of 54. This checks the length of the address
        // without fixing its value.
        EXPECT_EQ(sim::row(10).size(), std::string(c.error).size() + 40);
        EXPECT_EQ(sim::row(11), "");
        EXPECT_EQ(sim::row(12), "Hit any key to return to system");
        for (int r = 13; r <= 16; ++r) EXPECT_EQ(sim::row(r), "") << "row " << r;
        EXPECT_TRUE(pc.dates_set.empty());
        EXPECT_EQ(date_of(pc.year, pc.month, pc.day), date_of(c.setup.y, c.setup.m, c.setup.d));
    }
    EXPECT_EQ(year_file_bytes(), c.file_after);
    EXPECT_EQ(pc.disk.open_handles(), 0);
}

PcSetup with_file(std::string bytes, uint16_t y = 1994, uint8_t m = 3, uint8_t d = 15) {
    PcSetup s;
    s.bytes = std::move(bytes);
    s.y = y;
    s.m = m;
    s.d = d;
    return s;
}

TEST(QuorvelRun, YearFileCases) {
    using namespace std::string_literals;
    PcSetup no_drive;
    // The directory is switched off as well, so that set_up_pc does not add one to the drive it
    // has just erased.
    no_drive.drive_c = no_drive.directory = false;
    PcSetup no_directory;
    no_directory.directory = false;
    PcSetup no_file;
    no_file.file = false;
    PcSetup read_only = with_file("2024");
    read_only.read_only = true;
    // Month and day come from the second reading: 02-28-1994 is shown, the clock moves on to
    // 03-01-1994, and the year 1996 makes it 03-01-1996. The day after 28 February is found in the
    // clock's own year, so no leap day appears.
    PcSetup midnight = with_file("1996", 1994, 2, 28);
    midnight.midnight_after_reads = 1;  // the second reading is a day later
    // The year must be four digits from the first byte of the file. A file with just 96 is
    // refused, although set_date_text takes 03-15-96. A file that exists is left unchanged in
    // every case, and a missing one is created empty and then fails for want of a year.
    const RunCase cases[] = {
        {"year already in force", with_file("1994"), "03-15-1994", "03-15-1994", nullptr, "1994"},
        {"longer file", with_file("2001 and more"), "03-15-1994", "03-15-2001", nullptr,
         "2001 and more"},
        {"read-only file", read_only, "03-15-1994", "03-15-2024", nullptr, "2024"},
        {"leap day kept", with_file("2000", 1996, 2, 29), "02-29-1996", "02-29-2000", nullptr,
         "2000"},
        {"midnight between the readings", midnight, "02-28-1994", "03-01-1996", nullptr, "1996"},
        {"no drive C:", no_drive, "03-15-1994", nullptr, "Device unavailable", "<none>"},
        {"missing directory", no_directory, "03-15-1994", nullptr, "Path not found", "<none>"},
        {"missing file is created empty", no_file, "03-15-1994", nullptr, "Illegal function call",
         ""},
        {"empty file", with_file(""), "03-15-1994", nullptr, "Illegal function call", ""},
        {"two digits", with_file("96"), "03-15-1994", nullptr, "Illegal function call", "96"},
        {"two digits and a line end", with_file("96\r\n"), "03-15-1994", nullptr,
         "Illegal function call", "96\r\n"},
        {"leading blank", with_file(" 1996"), "03-15-1994", nullptr, "Illegal function call",
         " 1996"},
        {"letters", with_file("abcd"), "03-15-1994", nullptr, "Illegal function call", "abcd"},
        {"year 2100", with_file("2100"), "03-15-1994", nullptr, "Illegal function call", "2100"},
        {"year 1979", with_file("1979"), "03-15-1994", nullptr, "Illegal function call", "1979"},
        {"leap day in a common year", with_file("1997", 1996, 2, 29), "02-29-1996", nullptr,
         "Illegal function call", "1997"},
        {"NUL bytes", with_file("19\0\0"s), "03-15-1994", nullptr, "Illegal function call",
         "19\0\0"s},
    };
    for (const RunCase& c : cases) check_run(c);
}

TEST(QuorvelRun, SecondRunOpensTheFileTheFirstCreated) {
    PcSetup no_file;
    no_file.file = false;
    set_up_pc(no_file);
    ASSERT_EQ(sim::run(quorvel::program), 255);
    ASSERT_EQ(year_file_bytes(), "");
    ASSERT_EQ(sim::pc().disk.creates, 1);
    // a fresh machine state around the same disk
    sim::Disk disk = sim::pc().disk;
    set_up_pc(no_file);
    sim::pc().disk = disk;
    // The log is emptied so that the check below sees the calls of the second run alone.
    sim::pc().calls.clear();
    ASSERT_EQ(sim::run(quorvel::program), 255);
    for (const std::string& call : sim::pc().calls)
        EXPECT_EQ(call.rfind("create_new_file(", 0), std::string::npos) << call;
    EXPECT_EQ(year_file_bytes(), "");
}

}  // namespace
