// The full-name rules: which file a name given to open_binary means, and
// which names are refused before the platform opens anything.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sim/sim.h"
#include "runtime/fullname.h"
#include "runtime/messages.h"
#include "tests/support/support.h"

namespace {

struct Case {
    std::string name;
    char drive;             // the current drive
    const char* directory;  // its current directory ("" = root)
    std::string expected;   // the full name, or "#n" for run-time error n
};

// Drives C: and D: (current directory DATA), and A: with an empty floppy.
void check(const Case& c) {
    SCOPED_TRACE("name \"" + c.name + "\" in " + c.drive + ":\\" + c.directory);
    sim::reset();
    sim::Disk& disk = sim::pc().disk;
    disk.current_drive = c.drive;
    disk.add_drive('C');
    disk.add_drive('D').current_directory = "DATA";
    disk.add_drive('A').fault = 21;  // drive not ready
    disk.drives[c.drive].current_directory = c.directory;

    char out[rt::detail::FULL_NAME_SIZE];
    rt::Message error = rt::detail::full_name(support::text(c.name), out);
    std::string got = error != rt::detail::RTE_NONE
                          ? "#" + std::to_string(rt::detail::number_of(error))
                          : std::string(out);
    EXPECT_EQ(got, c.expected);
}

TEST(FullName, DriveAndDirectory) {
    const Case cases[] = {
        // The two names of the system.
        {"zovez.txt", 'C', "QUORVEL", "C:\\QUORVEL\\ZOVEZ.TXT"},
        {"zovez.txt", 'C', "", "C:\\ZOVEZ.TXT"},
        {"c:\\quorvel\\zovez.txt", 'D', "", "C:\\QUORVEL\\ZOVEZ.TXT"},
        // A drive without a root: that drive's own current directory.
        {"d:zovez.txt", 'C', "QUORVEL", "D:\\DATA\\ZOVEZ.TXT"},
        {"D:\\zovez.txt", 'C', "", "D:\\ZOVEZ.TXT"},
        {"zovez.txt", 'C', "A\\B", "C:\\A\\B\\ZOVEZ.TXT"},
        // '/' starts at the root too and is copied unchanged.
        {"/quorvel/zovez.txt", 'C', "X", "C:/QUORVEL/ZOVEZ.TXT"},
        // The drive answers no free space: missing, a letter that is none,
        // a drive that is not ready.
        {"q:zovez.txt", 'C', "", "#68"},
        {"1:zovez.txt", 'C', "", "#68"},
        {"a:zovez.txt", 'C', "", "#71"},
        {"", 'C', "", "#52"},
    };
    for (const Case& c : cases) check(c);
}

TEST(FullName, CharactersAndEightDotThree) {
    const Case cases[] = {
        {"Zovez.Txt", 'C', "", "C:\\ZOVEZ.TXT"},
        // Only a-z are upper-cased; other bytes pass unchanged.
        {"\x82t\x85 x.t~t", 'C', "", "C:\\\x82T\x85 X.T~T"},
        {"abcdefghijk", 'C', "", "C:\\ABCDEFGH.IJK"},
        {"abcdefghijklmno", 'C', "", "C:\\ABCDEFGH.IJK"},
        {"abcdefgh.txtx", 'C', "", "C:\\ABCDEFGH.TXT"},
        {"abcdefgh.", 'C', "", "C:\\ABCDEFGH."},
        {"longdirname\\file", 'C', "", "C:\\LONGDIRN.AME\\FILE"},
        // A second dot, the inserted one included.
        {"abcdefghi.txt", 'C', "", "#64"},
        {"a.b.c", 'C', "", "#64"},
        {"a.b\\c.d", 'C', "", "C:\\A.B\\C.D"},
        // Wildcards pass in a directory, not in the file's own name.
        {"a*\\b", 'C', "", "C:\\A*\\B"},
        {"a?b\\c", 'C', "", "C:\\A?B\\C"},
        {"a\\b*", 'C', "", "#64"},
        {"a\\?.txt", 'C', "", "#64"},
        {"a\\b.t*", 'C', "", "#64"},
        // A name longer than any full name can be.
        {std::string(140, 'a') + "\\" + std::string(140, 'b'), 'C', "",
         "C:\\AAAAAAAA.AAA\\BBBBBBBB.BBB"},
        {[] {
             std::string s;
             for (int i = 0; i < 130; ++i) s += "a\\";
             return s + "x";
         }(),
         'C', "", "#64"},
    };
    for (const Case& c : cases) check(c);
}

TEST(FullName, RefusedBytes) {
    std::string refused = "\"+,:;<=>[]|";
    refused += '\x01';
    refused += '\x1F';
    refused += '\t';
    for (char b : refused) check({std::string("ab") + b + "c", 'C', "", "#64"});
    // In a directory as much as in the file's name.
    check({"a<b\\zovez.txt", 'C', "", "#64"});
    check({"c:\\quorvel\\zovez.txt:", 'C', "", "#64"});
}

TEST(FullName, DotComponents) {
    const Case cases[] = {
        {".\\zovez.txt", 'C', "QUORVEL", "C:\\QUORVEL\\ZOVEZ.TXT"},
        {"..\\zovez.txt", 'C', "QUORVEL", "C:\\ZOVEZ.TXT"},
        {"x\\..\\y", 'C', "", "C:\\Y"},
        {"a\\b\\..\\..\\c", 'C', "QUORVEL", "C:\\QUORVEL\\C"},
        {"..\\..\\c", 'C', "A\\B", "C:\\C"},
        {"c:\\quorvel\\.", 'C', "", "C:\\QUORVEL"},
        {"c:\\quorvel\\..", 'C', "", "C:\\"},
        {"c:.", 'C', "", "C:\\"},
        {".", 'C', "QUORVEL", "C:\\QUORVEL"},
        // Above the root.
        {"..", 'C', "", "#64"},
        {"\\..\\a", 'C', "QUORVEL", "#64"},
        {"..\\..\\a", 'C', "QUORVEL", "#64"},
        // A component that begins with dots and goes on.
        {"...", 'C', "", "#64"},
        {".x", 'C', "", "#64"},
        {"..x\\y", 'C', "", "#64"},
        {"a\\.txt", 'C', "", "#64"},
    };
    for (const Case& c : cases) check(c);
}

TEST(FullName, AFailedDirectoryQueryRefusesTheDrive) {
    struct Query {
        const char* what;
        long fail_call;  // which platform call fails (1 = current drive)
        uint16_t error;
        const char* expected;
    };
    const Query queries[] = {
        {"free space, drive rejected", 2, plat::ERR_INVALID_DRIVE, "#68"},
        {"free space, disk fault", 2, plat::ERR_UNKNOWN_MEDIA, "#72"},
        {"current directory", 3, plat::ERR_INVALID_DRIVE, "#68"},
        {"current directory, unexpected answer", 3, plat::ERR_PATH_NOT_FOUND, "#68"},
    };
    for (const Query& q : queries) {
        SCOPED_TRACE(q.what);
        sim::reset();
        sim::PC& p = sim::pc();
        p.fail_call = q.fail_call;
        p.fault_error = q.error;
        char out[rt::detail::FULL_NAME_SIZE];
        rt::Message error = rt::detail::full_name(rt::T("zovez.txt"), out);
        EXPECT_EQ(rt::detail::class_of(error), rt::detail::CLASS_ERROR);
        EXPECT_EQ("#" + std::to_string(rt::detail::number_of(error)), q.expected);
        std::vector<std::string> expected_calls = {"current_drive()", "free_space(3)",
                                                   "current_directory(3)"};
        expected_calls.resize(q.fail_call);
        EXPECT_EQ(p.calls, expected_calls);
    }
}

}  // namespace
