// The year entry program on the simulated PC: which answers it accepts and
// what it writes, the year file as it finds it, and what happens around the
// start of the date correction program.
#include <gtest/gtest.h>

#include <string>

#include "platform/sim/sim.h"
#include "tests/support/sim_support.h"
#include "zovez/zovez.h"

namespace {

const char* const YEAR_FILE = "C:\\QUORVEL\\ZOVEZ.TXT";
const std::string QUESTION =
    "En quelle ann\x82"
    "e sommes-nous? ";

void type(const std::string& keys) {
    for (unsigned char c : keys) sim::pc().keys.push_back(c == '\r' ? 0x1C0D : c);
}

std::string year_file() {
    const sim::File* f = sim::pc().disk.file(YEAR_FILE);
    return f ? f->bytes : "(none)";
}

class Zovez : public ::testing::Test {
protected:
    void SetUp() override {
        sim::reset();
        sim::PC& p = sim::pc();
        p.disk.add_directory("C:\\QUORVEL");
        p.disk.drives['C'].current_directory = "QUORVEL";
        p.on_key_wait = [] {};  // a wait with no key left ends the run (0xEE)
    }
};

// The first four characters of the answer, after the line input has taken
// its blanks off, must be digits; anything else is asked again on a cleared
// screen (here the second answer, 1996, is then accepted).
TEST_F(Zovez, AcceptsAnAnswerThatBeginsWithFourDigits) {
    struct Case {
        const char* name;
        std::string answer;
        std::string written;  // "1996": the answer was refused, the next taken
    };
    const Case cases[] = {
        {"four digits", "2024", "2024"},
        {"blanks before", "   2024", "2024"},
        {"five digits", "20245", "2024"},
        {"letters after", "2024abc", "2024"},
        {"0000", "0000", "0000"},
        {"9999", "9999", "9999"},
        {"three digits", "202", "1996"},
        {"a blank inside", "20 24", "1996"},
        {"a letter O", "2O24", "1996"},
        {"Enter alone", "", "1996"},
        {"a slash, just below 0", "/024", "1996"},
        {"a colon, just above 9", "202:", "1996"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        type(c.answer + "\r1996\r");
        EXPECT_EQ(sim::run(zovez::program), 0);
        EXPECT_EQ(year_file(), c.written);
        // each attempt starts on a cleared screen: only the last answer shows
        EXPECT_EQ(sim::row(1), "");
        EXPECT_EQ(sim::row(2), QUESTION + (c.written == "1996" ? "1996" : c.answer));
        EXPECT_EQ(sim::row(3), "");
        ASSERT_EQ(sim::pc().execs.size(), 1u);
        EXPECT_EQ(sim::pc().execs[0].path, "\\COMMAND.COM");
        EXPECT_EQ(sim::pc().execs[0].tail, std::string("\x0A/C Quorvel\r"));
    }
}

// A malformed line is asked again on the same screen.
TEST_F(Zovez, AMalformedLineIsAskedAgainWithoutClearing) {
    type("2024,\r1996\r");
    EXPECT_EQ(sim::run(zovez::program), 0);
    EXPECT_EQ(year_file(), "1996");
    EXPECT_EQ(sim::row(2), QUESTION + "2024,");
    EXPECT_EQ(sim::row(3), "");
    EXPECT_EQ(sim::row(4), "Redo from start");
    EXPECT_EQ(sim::row(5), QUESTION + "1996");
}

// The year file: four bytes at its start, the rest of an existing one kept,
// in the current directory; a failure to write it stops the program before
// the date correction program runs.
TEST_F(Zovez, WritesTheYearFile) {
    struct Case {
        const char* name;
        void (*setup)(sim::PC&);
        const char* file;
        std::string bytes;  // what the file holds afterwards
        uint8_t exit_code;
        size_t starts;  // of the interpreter
    };
    const Case cases[] = {
        {"new", [](sim::PC&) {}, YEAR_FILE, "2024", 0, 1},
        {"longer, kept from the fifth byte",
         [](sim::PC& p) { p.disk.add_file(YEAR_FILE, "1990\r\n"); }, YEAR_FILE, "2024\r\n", 0, 1},
        {"another current directory", [](sim::PC& p) { p.disk.drives['C'].current_directory = ""; },
         "C:\\ZOVEZ.TXT", "2024", 0, 1},
        {"read-only", [](sim::PC& p) { p.disk.add_file(YEAR_FILE, "1990", true); }, YEAR_FILE,
         "1990", 255, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        sim::PC& p = sim::pc();
        c.setup(p);
        p.stdout_redirected = true;  // a report is plain bytes, no key awaited
        p.stdin_redirected = true;
        p.stdin_bytes = "2024\r";
        EXPECT_EQ(sim::run(zovez::program), c.exit_code);
        const sim::File* f = p.disk.file(c.file);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->bytes, c.bytes);
        EXPECT_EQ(p.execs.size(), c.starts);
        if (c.exit_code) {
            EXPECT_NE(p.stdout_bytes.find("Path/File access error in module VUVO"),
                      std::string::npos)
                << p.stdout_bytes;
        }
    }
}

// A break while the answer is typed writes nothing and starts nothing.
TEST_F(Zovez, ABreakWritesNoYear) {
    type("19");
    sim::pc().keys.push_back(0x2E03);  // Ctrl-C
    support::answer_key_prompt();
    EXPECT_EQ(sim::run(zovez::program), 0);
    EXPECT_EQ(sim::row(2), QUESTION + "19*Break*");
    EXPECT_EQ(year_file(), "(none)");
    EXPECT_TRUE(sim::pc().execs.empty());
}

// COMSPEC names the interpreter (capitals only); one that cannot be started
// leaves the year written and ends with "Illegal function call".
TEST_F(Zovez, StartsTheInterpreterThatComspecNames) {
    struct Case {
        const char* name;
        std::vector<std::string> environment;
        uint16_t start_error;
        std::string path;
        uint8_t exit_code;
    };
    const Case cases[] = {
        {"COMSPEC", {"PATH=C:\\DOS", "COMSPEC=C:\\DOS\\COMMAND.COM"}, 0, "C:\\DOS\\COMMAND.COM", 0},
        {"comspec in small letters", {"comspec=C:\\DOS\\COMMAND.COM"}, 0, "\\COMMAND.COM", 0},
        {"a file that does not exist", {"COMSPEC=C:\\NONE.COM"}, 2, "C:\\NONE.COM", 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        sim::PC& p = sim::pc();
        p.environment = c.environment;
        p.stdout_redirected = true;
        p.stdin_redirected = true;
        p.stdin_bytes = "2024\r";
        uint16_t answer = c.start_error;
        p.on_exec = [answer](const sim::PC::Exec&) { return answer; };
        EXPECT_EQ(sim::run(zovez::program), c.exit_code);
        ASSERT_EQ(p.execs.size(), 1u);
        EXPECT_EQ(p.execs[0].path, c.path);
        EXPECT_EQ(year_file(), "2024");
        EXPECT_EQ(p.stdout_bytes.find("Illegal function call in module VUVO") != std::string::npos,
                  c.exit_code == 255)
            << p.stdout_bytes;
    }
}

}  // namespace
