// The start line in AUTOEXEC.BAT: which lines run QUORVEL, where the
// installer puts its line and what taking such lines out leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "install/autoexec.h"
#include "tests/support/support.h"

namespace {

using install::Outcome;
using install::Place;

const std::string LINE = "C:\\QUORVEL\\QUORVEL\r\n";  // the line the installer puts in

std::string quote(const std::string& s) {
    std::string q;
    for (char c : s) {
        if (c == '\r')
            q += "\\r";
        else if (c == '\n')
            q += "\\n";
        else if (c == '\t')
            q += "\\t";
        else if (c == '\x1A')
            q += "^Z";
        else
            q += c;
    }
    return q.size() > 80 ? q.substr(0, 80) + "... (" + std::to_string(s.size()) + " bytes)" : q;
}

// One edit of a file into an output buffer of `capacity` bytes. The file's
// bytes are the new file's when it changed, otherwise the old file's; bytes
// of the buffer that the new file does not take must stay as they were.
struct Edit {
    install::Result result;
    std::string file;
};

using EditFunction = install::Result (*)(rt::Text, uint8_t*, uint16_t);

Edit edit(EditFunction f, const std::optional<std::string>& old, uint16_t capacity = 65535) {
    constexpr uint8_t UNTOUCHED = 0xEE;
    std::vector<uint8_t> out(capacity, UNTOUCHED);
    install::Result r = f(old ? support::text(*old) : rt::Text{nullptr, 0}, out.data(), capacity);
    size_t written = r.outcome == Outcome::Changed ? r.length : 0;
    for (size_t i = written; i < out.size(); ++i) {
        if (out[i] != UNTOUCHED) {
            ADD_FAILURE() << "byte " << i << " of the buffer written beyond the new file";
            break;
        }
    }
    std::string bytes = old.value_or("");
    if (r.outcome == Outcome::Changed) bytes.assign(out.begin(), out.begin() + r.length);
    // cppcheck-suppress returnDanglingLifetime ; a Result holds sizes and outcomes, no pointer
    return {r, bytes};
}

TEST(Autoexec, RunsQuorvel) {
    struct Case {
        std::string line;
        bool runs;
    };
    const Case cases[] = {
        {"QUORVEL", true},
        {"quorvel", true},
        {"QuorVel.Exe", true},
        {"C:\\QUORVEL\\QUORVEL", true},
        {"c:\\quorvel\\quorvel.exe", true},
        {"\\QUORVEL\\QUORVEL", true},
        {"C:QUORVEL", true},
        {"..\\QUORVEL", true},
        {"@quorvel", true},
        {" \t@ \tQUORVEL  ", true},
        // What ends the name: switches, redirections, a pipe, separators,
        // the line end.
        {"QUORVEL.EXE /x", true},
        {"QUORVEL/x", true},
        {"QUORVEL>NUL", true},
        {"QUORVEL <NUL", true},
        {"QUORVEL|MORE", true},
        {"QUORVEL;", true},
        {"QUORVEL,x", true},
        {"QUORVEL\r\nREM", true},
        {"QUORVEL\nREM", true},
        {"QUORVEL\x1A", true},
        // Other names, or QUORVEL not as the command.
        {"QUORVELX", false},
        {"QUORVE", false},
        {"QUORVEL.COM", false},
        {"QUORVEL.EXEX", false},
        {"QUORVEL.", false},
        {"C:\\QUORVEL\\ZOVEZ", false},
        {"C:\\QUORVEL\\", false},
        {"REM QUORVEL", false},
        {"ECHO QUORVEL", false},
        {"SET X=QUORVEL", false},
        {"CALL QUORVEL", false},
        {"C:\\QUORVEL\\ZOVEZ QUORVEL", false},
        {":QUORVEL", false},
        {"::QUORVEL", false},
        {" :QUORVEL", false},
        {"1:QUORVEL", false},
        {"C:D:QUORVEL", false},
        {"C:\\QUORVEL:", false},
        {"@@QUORVEL", false},
        {"\"QUORVEL\"", false},
        {"", false},
        {" \t", false},
        {"@", false},
        {"\r\nQUORVEL", false},
        {"\x1AQUORVEL", false},
        {std::string("QUOR\0VEL", 8), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(install::runs_quorvel(support::text(c.line)), c.runs)
            << "line \"" << quote(c.line) << "\"";
    }
}

// A large file, a third of it lines longer than COMMAND.COM reads.
std::string large_file() {
    std::string s;
    for (int i = 0; s.size() < 20000; ++i) {
        s += i % 3 ? "SET V" + std::to_string(i) + "=" + std::string(40, 'x') + "\r\n"
                   : "REM " + std::string(150, 'y') + "\r\n";
    }
    return s;
}

TEST(Autoexec, AddAndRemove) {
    struct Case {
        std::optional<std::string> old;  // nullopt: no file
        Place place;                     // None: a line runs QUORVEL, nothing is added
        std::string added;               // the file after add_start_line (when a line is added)
        unsigned removed = 0;            // lines that remove_start_lines takes out
        std::string left = {};           // the file it leaves (when it takes some out)
        bool line_end_added = false;     // add gives the last line a CR LF
    };
    const std::string long_line = "REM " + std::string(300, 'z') + "\r\n";
    const std::string large = large_file();
    const Case cases[] = {
        // No file, an empty one, one of a Ctrl-Z alone.
        {std::nullopt, Place::First, LINE},
        {"", Place::First, LINE},
        {"\x1A", Place::First, LINE + "\x1A"},
        // ECHO OFF first: the line goes second.
        {"ECHO OFF\r\nPATH C:\\DOS\r\n", Place::AfterEchoOff,
         "ECHO OFF\r\n" + LINE + "PATH C:\\DOS\r\n"},
        {"@echo off\r\nWIN\r\n", Place::AfterEchoOff, "@echo off\r\n" + LINE + "WIN\r\n"},
        {" \t@ Echo \t oFF \t\r\nWIN\r\n", Place::AfterEchoOff,
         " \t@ Echo \t oFF \t\r\n" + LINE + "WIN\r\n"},
        // Not ECHO OFF first: the line goes first.
        {"ECHO OFFX\r\nWIN\r\n", Place::First, LINE + "ECHO OFFX\r\nWIN\r\n"},
        {"ECHOOFF\r\n", Place::First, LINE + "ECHOOFF\r\n"},
        {"ECHO OFF X\r\n", Place::First, LINE + "ECHO OFF X\r\n"},
        {"REM\r\n@ECHO OFF\r\n", Place::First, LINE + "REM\r\n@ECHO OFF\r\n"},
        {"\r\nECHO OFF\r\n", Place::First, LINE + "\r\nECHO OFF\r\n"},
        // No line end at the end: the last line is given one.
        {"PATH C:\\DOS", Place::First, LINE + "PATH C:\\DOS\r\n", 0, {}, true},
        {"ECHO OFF\r\nWIN", Place::AfterEchoOff, "ECHO OFF\r\n" + LINE + "WIN\r\n", 0, {}, true},
        {"ECHO OFF", Place::AfterEchoOff, "ECHO OFF\r\n" + LINE, 0, {}, true},
        // A final Ctrl-Z, with and without a line end in front.
        {"PATH C:\\DOS\r\n\x1A", Place::First, LINE + "PATH C:\\DOS\r\n\x1A"},
        {"PATH C:\\DOS\x1A", Place::First, LINE + "PATH C:\\DOS\r\n\x1A", 0, {}, true},
        {"@ECHO OFF\r\n\x1A", Place::AfterEchoOff, "@ECHO OFF\r\n" + LINE + "\x1A"},
        {"@ECHO OFF\x1A", Place::AfterEchoOff, "@ECHO OFF\r\n" + LINE + "\x1A", 0, {}, true},
        // What follows a Ctrl-Z is not read, and kept.
        {"WIN\r\n\x1AQUORVEL\r\n", Place::First, LINE + "WIN\r\n\x1AQUORVEL\r\n"},
        // Lone LFs and lone CRs end lines too, and stay as they are.
        {"@ECHO OFF\nPATH C:\\DOS\n", Place::AfterEchoOff, "@ECHO OFF\n" + LINE + "PATH C:\\DOS\n"},
        {"@ECHO OFF\rPATH C:\\DOS\r", Place::AfterEchoOff, "@ECHO OFF\r" + LINE + "PATH C:\\DOS\r"},
        {"\n\n", Place::First, LINE + "\n\n"},
        {"\n\r", Place::First, LINE + "\n\r"},
        // QUORVEL only named, not run.
        {"REM QUORVEL\r\n:QUORVEL\r\nECHO QUORVEL\r\nSET Q=QUORVEL\r\nC:\\QUORVEL\\ZOVEZ\r\n",
         Place::First,
         LINE +
             "REM QUORVEL\r\n:QUORVEL\r\nECHO QUORVEL\r\nSET Q=QUORVEL\r\nC:\\QUORVEL\\ZOVEZ\r\n"},
        // A line runs it already, in a form of its own: nothing is added.
        {"@ECHO OFF\r\n" + LINE + "WIN\r\n", Place::None, {}, 1, "@ECHO OFF\r\nWIN\r\n"},
        {"PATH\r\n  c:\\quorvel\\quorvel.exe /x\r\n", Place::None, {}, 1, "PATH\r\n"},
        {"@quorvel>nul\nWIN\n", Place::None, {}, 1, "WIN\n"},
        {"WIN\r\n\\QUORVEL\\QUORVEL", Place::None, {}, 1, "WIN\r\n"},
        {"QUORVEL\rQUORVEL.EXE\r\nREM\nQUORVEL\n\x1A", Place::None, {}, 3, "REM\n\x1A"},
        {"QUORVEL\r\n", Place::None, {}, 1, ""},
        // Lines longer than 128 bytes.
        {long_line + "WIN\r\n", Place::First, LINE + long_line + "WIN\r\n"},
        {"QUORVEL " + long_line + long_line, Place::None, {}, 1, long_line},
        // A large file.
        {"@ECHO OFF\r\n" + large, Place::AfterEchoOff, "@ECHO OFF\r\n" + LINE + large},
        {large + LINE + large, Place::None, {}, 1, large + large},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.old ? "file \"" + quote(*c.old) + "\"" : std::string("no file"));
        const std::string old = c.old.value_or("");

        Edit add = edit(install::add_start_line, c.old);
        EXPECT_EQ(add.result.place, c.place);
        if (c.place == Place::None) {
            EXPECT_EQ(add.result.outcome, Outcome::Unchanged);
            EXPECT_EQ(add.result.length, old.size());
        } else {
            EXPECT_EQ(add.result.outcome, Outcome::Changed);
            EXPECT_EQ(add.file, c.added);
            // Once there, the line is found: a second add changes nothing.
            EXPECT_EQ(edit(install::add_start_line, add.file).result.outcome, Outcome::Unchanged);
            // Removing gives the old file back, the line end given to the
            // last line aside.
            std::string back = old;
            if (c.line_end_added) back.insert(std::min(old.find('\x1A'), old.size()), "\r\n");
            Edit removed = edit(install::remove_start_lines, add.file);
            EXPECT_EQ(removed.result.removed, 1u);
            EXPECT_EQ(removed.file, back);
        }

        Edit remove = edit(install::remove_start_lines, c.old);
        EXPECT_EQ(remove.result.removed, c.removed);
        EXPECT_EQ(remove.result.outcome, c.removed ? Outcome::Changed : Outcome::Unchanged);
        EXPECT_EQ(remove.result.length, remove.file.size());
        EXPECT_EQ(remove.file, c.removed ? c.left : old);
    }
}

// A buffer one byte short is refused and left alone; one of the exact size
// takes the new file. Also where the new file would pass 64 KB.
TEST(Autoexec, BufferTooSmall) {
    struct Case {
        EditFunction f;
        std::string old;
        size_t needed;  // the new file's size
    };
    const std::string big(65530, 'x');
    const Case cases[] = {
        {install::add_start_line, "", LINE.size()},
        {install::add_start_line, "ECHO OFF", 10 + LINE.size()},
        {install::add_start_line, "WIN\r\n", 5 + LINE.size()},
        {install::add_start_line, big, big.size() + LINE.size()},
        {install::remove_start_lines, "WIN\r\nQUORVEL\r\nDOSKEY\r\n", 13},
        {install::remove_start_lines, "QUORVEL\r\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("file \"" + quote(c.old) + "\"");
        if (c.needed > 0) {
            auto capacity = static_cast<uint16_t>(std::min<size_t>(c.needed - 1, 65535));
            Edit e = edit(c.f, c.old, capacity);
            EXPECT_EQ(e.result.outcome, Outcome::TooSmall);
            EXPECT_EQ(e.result.length, 0u);
        }
        if (c.needed <= 65535) {
            Edit e = edit(c.f, c.old, static_cast<uint16_t>(c.needed));
            EXPECT_EQ(e.result.outcome, Outcome::Changed);
            EXPECT_EQ(e.file.size(), c.needed);
        }
    }
}

}  // namespace
