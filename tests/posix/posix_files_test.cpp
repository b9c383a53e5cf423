// The Linux file services in a temporary folder that stands for drive C:.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"

// The console is no part of these tests: no handle is a console handle.
namespace plat {
// This definition stands outside the unnamed namespace below so that it keeps external linkage;
// inside it, a call to plat::console_io from another source could not link to it. It writes none
// of its out-parameters.
bool console_io(uint16_t, bool, void*, uint16_t, uint16_t*, uint16_t*) { return false; }
}  // namespace plat

namespace {

// Returns the whole file as bytes. A file that cannot be opened gives an empty string, not an
// error, so a comparison with text also shows that the file is there, but a comparison with
// nothing would not.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Makes the file or replaces what it held. The stream is a temporary that dies at the end of the
// statement, so the bytes are flushed and the file is closed before a test opens it through plat.
void spit(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// C: is a fresh folder holding QuorVel/Zovez.Txt; the process works in
// QuorVel.
class PosixFiles : public ::testing::Test {
protected:
    // The working directory and the environment belong to the whole process, so what SetUp changes
    // has to be undone for the next test; saved_cwd is the way back.
    std::string root, saved_cwd;

    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        saved_cwd = cwd;
        // mkdtemp writes the folder's real name over the X's, so this must be a writable array and
        // not a pointer to a literal.
        char templ[] = "/tmp/dosdrive-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        // getcwd answers with links resolved. The root is resolved too, so that it is a true
        // prefix of the working directory even where /tmp is itself a link; PosixNames::cwd() cuts
        // it off by length.
        char resolved[4096];
        ASSERT_NE(realpath(templ, resolved), nullptr);
        root = resolved;
        ASSERT_EQ(mkdir((root + "/QuorVel").c_str(), 0755), 0);
        spit(root + "/QuorVel/Zovez.Txt", "1999\r\n");
        setenv("DOSDRIVE_C", root.c_str(), 1);
        // A value inherited from the shell would give the tests a D: they do not expect.
        unsetenv("DOSDRIVE_D");
        ASSERT_EQ(chdir((root + "/QuorVel").c_str()), 0);
    }
    void TearDown() override {
        // Leave the folder before it is removed: with a deleted working directory, getcwd in the
        // next SetUp would fail.
        ASSERT_EQ(chdir(saved_cwd.c_str()), 0);
        unsetenv("DOSDRIVE_C");
        unsetenv("DOSDRIVE_D");
        std::string command = "rm -rf '" + root + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    // Returns the text and hands out the error beside it, so that a test can check both from a
    // single call.
    static std::string directory(uint8_t drive, uint16_t* error) {
        // The filler makes an empty answer meaningful: "" can come only from the call having
        // written it, which the check of a drive's top folder relies on.
        char buffer[256] = "unset";
        *error = plat::current_directory(drive, buffer);
        return buffer;
    }
    // Makes a single read of at most 64 bytes from the handle's present position, so it suits the
    // short files used here. The buffer is not terminated; the length comes from done. The check
    // is an EXPECT because an ASSERT cannot be used in a function that returns a value.
    static std::string read_all(uint16_t handle) {
        char buffer[64];
        uint16_t done = 0;
        EXPECT_EQ(plat::read_file(handle, buffer, sizeof buffer, &done), 0);
        return std::string(buffer, done);
    }
};

TEST_F(PosixFiles, DrivesAndTheCurrentDirectory) {
    uint16_t error;
    // Two ways of counting meet here. current_drive and set_current_drive count from 0, so C: is
    // 2; current_directory and free_space count from 1, so C: is 3 and D: is 4, and 0 means the
    // current drive.
    EXPECT_EQ(plat::current_drive(), 2);
    EXPECT_EQ(directory(0, &error), "QuorVel");
    EXPECT_EQ(error, 0);
    EXPECT_EQ(directory(3, &error), "QuorVel");
    EXPECT_EQ(plat::free_space(3), 0);
    // No variable, no drive.
    EXPECT_EQ(plat::free_space(4), plat::ERR_INVALID_DRIVE);
    directory(4, &error);
    EXPECT_EQ(error, plat::ERR_INVALID_DRIVE);
    setenv("DOSDRIVE_D", (root + "/QuorVel").c_str(), 1);
    EXPECT_EQ(plat::free_space(4), 0);
    // At the top of a drive the answer is empty, and deeper down it has no leading backslash. The
    // same host folder is "QuorVel" on C: and "" on D:.
    EXPECT_EQ(directory(4, &error), "");
    // The folder found follows the variable, never the one found before.
    setenv("DOSDRIVE_D", (root + "/gone").c_str(), 1);
    EXPECT_EQ(plat::free_space(4), plat::ERR_INVALID_DRIVE);
    setenv("DOSDRIVE_D", (root + "/QuorVel").c_str(), 1);
    // Deeper folders keep their host names, long ones included.
    ASSERT_EQ(mkdir("A long folder name", 0755), 0);
    ASSERT_EQ(chdir("A long folder name"), 0);
    // The move was made with chdir, behind plat's back, so the answer has to follow the process's
    // real working directory and not a remembered one.
    EXPECT_EQ(directory(0, &error), "QuorVel\\A long folder name");
    // Outside C:'s folder the query fails (the run-time shows 68).
    ASSERT_EQ(chdir("/"), 0);
    directory(0, &error);
    EXPECT_NE(error, 0);
    // Without DOSDRIVE_C, C: is the host's root.
    unsetenv("DOSDRIVE_C");
    ASSERT_EQ(chdir((root + "/QuorVel").c_str()), 0);
    // With C: at the host's root, the DOS form is the host path without its first slash:
    // /tmp/x/QuorVel becomes tmp\x\QuorVel.
    std::string expected = (root + "/QuorVel").substr(1);
    for (char& c : expected)
        if (c == '/') c = '\\';
    EXPECT_EQ(directory(0, &error), expected);
}

TEST_F(PosixFiles, NamesMatchWithoutRegardToCase) {
    uint16_t h = 0;
    // The second argument is the DOS access mode: 0 reads, 1 writes, 2 does both. Neither QUORVEL
    // nor ZOVEZ.TXT is on the disk in this spelling, so both the folder and the file are found by
    // the match without case.
    ASSERT_EQ(plat::open_file("C:\\QUORVEL\\ZOVEZ.TXT", 2, &h), 0);
    EXPECT_GE(h, 5);  // never one of the DOS handles 0 to 4
    EXPECT_EQ(read_all(h), "1999\r\n");
    EXPECT_EQ(plat::close_file(h), 0);
    // h still holds the old number, but the first close has given the handle up, so a second close
    // must be refused.
    EXPECT_EQ(plat::close_file(h), plat::ERR_INVALID_HANDLE);
    // The exact name first, when both are there.
    spit(root + "/QuorVel/ZOVEZ.TXT", "2000");
    ASSERT_EQ(plat::open_file("C:\\QUORVEL\\ZOVEZ.TXT", 0, &h), 0);
    EXPECT_EQ(read_all(h), "2000");
    plat::close_file(h);
    // Relative to the working directory, with '/' as well.
    ASSERT_EQ(plat::open_file("C:zovez.txt", 0, &h), 0);
    plat::close_file(h);
    ASSERT_EQ(plat::open_file("C:/quorvel/Zovez.Txt", 0, &h), 0);
    plat::close_file(h);
    // Three failures that must stay apart: a missing last name is a file not found, a missing
    // folder on the way is a path not found, and a name that is itself a folder is access denied.
    EXPECT_EQ(plat::open_file("C:\\QUORVEL\\MISSING.TXT", 2, &h), plat::ERR_FILE_NOT_FOUND);
    EXPECT_EQ(plat::open_file("C:\\GONE\\ZOVEZ.TXT", 2, &h), plat::ERR_PATH_NOT_FOUND);
    EXPECT_EQ(plat::open_file("C:\\QUORVEL", 2, &h), plat::ERR_ACCESS_DENIED);
    // Nothing leads out of the drive's folder.
    EXPECT_EQ(plat::open_file("C:\\QUORVEL\\..\\QUORVEL\\ZOVEZ.TXT", 0, &h),
              plat::ERR_PATH_NOT_FOUND);
    // A folder's exact name first as well; an exact name that is a file
    // leads nowhere, even with a folder beside it that differs in case alone.
    ASSERT_EQ(mkdir((root + "/QUORVEL").c_str(), 0755), 0);
    // The contents tell which folder was taken: QuorVel holds only "1999" and "2000". The file's
    // name is lower case here, so an exact match of the folder is followed by a match without case
    // inside it.
    spit(root + "/QUORVEL/zovez.txt", "2001");
    ASSERT_EQ(plat::open_file("C:\\QUORVEL\\ZOVEZ.TXT", 0, &h), 0);
    EXPECT_EQ(read_all(h), "2001");
    plat::close_file(h);
    spit(root + "/OLD", "a file");
    ASSERT_EQ(mkdir((root + "/old").c_str(), 0755), 0);
    spit(root + "/old/zovez.txt", "1990");
    // A lookup that fell back to the folder "old" would succeed here and read "1990".
    EXPECT_EQ(plat::open_file("C:\\OLD\\ZOVEZ.TXT", 0, &h), plat::ERR_PATH_NOT_FOUND);
}

TEST_F(PosixFiles, NewFilesAreLowerCase) {
    uint16_t h = 0;
    ASSERT_EQ(plat::create_new_file("C:\\QUORVEL\\NEW.TXT", 0, &h), 0);
    uint16_t done = 0;
    EXPECT_EQ(plat::write_file(h, "2024", 4, &done), 0);
    EXPECT_EQ(done, 4);
    EXPECT_EQ(plat::close_file(h), 0);
    // slurp asks the case-sensitive host for this very spelling, so the text also proves that
    // NEW.TXT was made as new.txt.
    EXPECT_EQ(slurp(root + "/QuorVel/new.txt"), "2024");
    // A create meets an existing file, in any case, and leaves it alone.
    EXPECT_EQ(plat::create_new_file("C:\\QUORVEL\\ZOVEZ.TXT", 0, &h), plat::ERR_FILE_EXISTS);
    EXPECT_EQ(slurp(root + "/QuorVel/Zovez.Txt"), "1999\r\n");
    struct stat st;
    // The refused create must not leave a second, lower-case file beside Zovez.Txt.
    EXPECT_NE(stat((root + "/QuorVel/zovez.txt").c_str(), &st), 0);
}

TEST_F(PosixFiles, TransfersAtAPosition) {
    uint16_t h = 0;
    ASSERT_EQ(plat::open_file("C:\\QUORVEL\\ZOVEZ.TXT", 2, &h), 0);
    // The 99 is a value the seek cannot give, so the 0 checked below shows that the call stored
    // the position.
    uint32_t at = 99;
    EXPECT_EQ(plat::seek_file(h, 0, 0, &at), 0);
    EXPECT_EQ(at, 0u);
    uint16_t done = 0;
    // Four bytes go over "1999" and the file is not cut, so the "\r\n" at offsets 4 and 5 remains.
    EXPECT_EQ(plat::write_file(h, "2024", 4, &done), 0);
    EXPECT_EQ(plat::seek_file(h, 4, 0, &at), 0);
    char buffer[8];
    // Eight bytes are asked for at offset 4 of a six-byte file. A short read at the end is a
    // success that reports the two bytes it got.
    EXPECT_EQ(plat::read_file(h, buffer, 8, &done), 0);
    EXPECT_EQ(std::string(buffer, done), "\r\n");
    plat::close_file(h);
    EXPECT_EQ(slurp(root + "/QuorVel/Zovez.Txt"), "2024\r\n");
}

TEST_F(PosixFiles, ReadOnlyFilesRefuseWritingEvenToRoot) {
    // The kernel's permission checks do not stop root from writing to a 0444 file, so in a run by
    // root the refusals below can come only from plat looking at the write bits itself.
    ASSERT_EQ(chmod((root + "/QuorVel/Zovez.Txt").c_str(), 0444), 0);
    uint16_t h = 0;
    EXPECT_EQ(plat::open_file("C:\\QUORVEL\\ZOVEZ.TXT", 2, &h), plat::ERR_ACCESS_DENIED);
    EXPECT_EQ(plat::extended_error(), plat::ERR_ACCESS_DENIED);
    EXPECT_EQ(plat::open_file("C:\\QUORVEL\\ZOVEZ.TXT", 1, &h), plat::ERR_ACCESS_DENIED);
    // That the file exists is reported before its being read-only matters.
    EXPECT_EQ(plat::create_new_file("C:\\QUORVEL\\ZOVEZ.TXT", 0, &h), plat::ERR_FILE_EXISTS);
    ASSERT_EQ(plat::open_file("C:\\QUORVEL\\ZOVEZ.TXT", 0, &h), 0);
    // The 9 shows that a refused write sets the count to 0 and does not just leave it alone.
    uint16_t done = 9;
    EXPECT_EQ(plat::write_file(h, "2024", 4, &done), plat::ERR_ACCESS_DENIED);
    EXPECT_EQ(done, 0);
    // The read starts at the first byte, so the refused write has not moved the position either.
    EXPECT_EQ(read_all(h), "1999\r\n");
    plat::close_file(h);
}

// Run by root, a symbolic link is followed only when it belongs to root or
// to the owner of the folder that holds it, at the end of a name as among
// its folders: a link that another user put where they may write never
// leads root's writes to a file of that user's choosing. Each case opens
// C:\QUORVEL\<name> for reading and writing and writes "2024" over the
// start of "secret"; the bytes are looked for where the links lead.
TEST_F(PosixFiles, LinksOfOtherUsersAreNotFollowed) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
    namespace fs = std::filesystem;
    // OTHER need only differ from root: lchown and chown take a number and ask for no account
    // behind it.
    constexpr uid_t ROOT = 0, OTHER = 65534;
    struct Link {
        const char* name;  // in C:\QUORVEL
        uid_t owner;
        std::string target;
    };
    const std::string target = root + "/Target.Txt", other = root + "/Other";
    const struct Case {
        const char* what;
        // This decides between cases with the same link: OTHER's link to Target.Txt is refused in
        // root's folder and followed in OTHER's own.
        uid_t folder_owner;  // of C:\QUORVEL
        // An empty list has a meaning of its own: the loop then puts a plain zovez.txt owned by
        // OTHER in the folder.
        std::vector<Link> links;
        const char* name;  // opened
        uint16_t answer;
        const char* file;    // under C:, "secret" before the open
        const char* bytes;   // there after it
        const char* create;  // made beside it, when not null
    } cases[] = {
        {"another user's link",
         ROOT,
         {{"zovez.txt", OTHER, target}},
         "ZOVEZ.TXT",
         plat::ERR_ACCESS_DENIED,
         "Target.Txt",
         "secret",
         nullptr},
        {"another user's link to nothing",
         ROOT,
         {{"zovez.txt", OTHER, root + "/none.txt"}},
         "ZOVEZ.TXT",
         plat::ERR_ACCESS_DENIED,
         "Target.Txt",
         "secret",
         nullptr},
        {"a link of the folder's owner",
         OTHER,
         {{"zovez.txt", OTHER, target}},
         "ZOVEZ.TXT",
         0,
         "Target.Txt",
         "2024et",
         nullptr},
        {"root's own link in another user's folder",
         OTHER,
         {{"zovez.txt", ROOT, target}},
         "ZOVEZ.TXT",
         0,
         "Target.Txt",
         "2024et",
         nullptr},
        {"root's own link, relative",
         ROOT,
         {{"zovez.txt", ROOT, "../Target.Txt"}},
         "ZOVEZ.TXT",
         0,
         "Target.Txt",
         "2024et",
         nullptr},
        {"root's own link to nothing",
         ROOT,
         {{"zovez.txt", ROOT, root + "/none.txt"}},
         "ZOVEZ.TXT",
         plat::ERR_FILE_NOT_FOUND,
         "Target.Txt",
         "secret",
         nullptr},
        {"root's link to another user's link",
         ROOT,
         {{"zovez.txt", ROOT, "hop"}, {"hop", OTHER, target}},
         "ZOVEZ.TXT",
         plat::ERR_ACCESS_DENIED,
         "Target.Txt",
         "secret",
         nullptr},
        {"another user's link as a folder",
         ROOT,
         {{"sub", OTHER, other}},
         "SUB\\ZOVEZ.TXT",
         plat::ERR_ACCESS_DENIED,
         "Other/zovez.txt",
         "secret",
         "SUB\\NEW.TXT"},
        {"root's own link as a folder",
         ROOT,
         {{"sub", ROOT, other}},
         "SUB\\ZOVEZ.TXT",
         0,
         "Other/zovez.txt",
         "2024et",
         "SUB\\NEW.TXT"},
        {"a file of another user in that user's folder",
         OTHER,
         {},
         "ZOVEZ.TXT",
         0,
         "QuorVel/zovez.txt",
         "2024et",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = root + "/QuorVel";
        // This removes links themselves and not what they lead to, so Target.Txt outlives the case
        // and is written afresh below. The process may still stand in the folder removed here, so
        // the paths are absolute until the chdir.
        fs::remove_all(folder);
        fs::remove_all(other);
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        ASSERT_EQ(mkdir(other.c_str(), 0755), 0);
        // The new folder has the old one's name but is another directory. Without this step the
        // process would stay in the deleted one, and the relative names in the cases would find
        // nothing.
        ASSERT_EQ(chdir(folder.c_str()), 0);
        spit(target, "secret");
        spit(other + "/zovez.txt", "secret");
        if (c.links.empty()) {
            spit(folder + "/zovez.txt", "secret");
            ASSERT_EQ(chown((folder + "/zovez.txt").c_str(), OTHER, OTHER), 0);
        }
        for (const Link& l : c.links) {
            const std::string path = folder + "/" + l.name;
            // A link can be made before its target exists, so the order of a case's links does not
            // matter: zovez.txt points to "hop" before hop is there.
            ASSERT_EQ(symlink(l.target.c_str(), path.c_str()), 0);
            // lchown changes the owner of the link; chown would follow it and change the target,
            // or fail on a link to nothing.
            ASSERT_EQ(lchown(path.c_str(), l.owner, l.owner), 0);
        }
        ASSERT_EQ(chown(folder.c_str(), c.folder_owner, c.folder_owner), 0);

        uint16_t h = 0;
        EXPECT_EQ(plat::open_file(c.name, 2, &h), c.answer);
        if (c.answer == 0) {
            uint16_t done = 0;
            EXPECT_EQ(plat::write_file(h, "2024", 4, &done), 0);
            EXPECT_EQ(plat::close_file(h), 0);
        } else {
            EXPECT_EQ(plat::extended_error(), c.answer);
            // the run-time's fall-backs, reading or writing alone, fare no better
            EXPECT_EQ(plat::open_file(c.name, 1, &h), c.answer);
            EXPECT_EQ(plat::open_file(c.name, 0, &h), c.answer);
        }
        // After a successful open the four bytes cover the start of "secret" and give "2024et",
        // which also shows that the open did not cut the file. After a refusal the text must be
        // untouched.
        EXPECT_EQ(slurp(root + "/" + c.file), c.bytes);
        // No case may bring the missing target into being, whether its link is followed or not.
        EXPECT_FALSE(fs::exists(root + "/none.txt"));
        if (c.create) {
            // A create through the linked folder must be judged as the open was: it answers the
            // same, and new.txt appears in Other only when the link may be followed.
            EXPECT_EQ(plat::create_new_file(c.create, 0, &h), c.answer);
            if (c.answer == 0) plat::close_file(h);
            EXPECT_EQ(fs::exists(other + "/new.txt"), c.answer == 0);
        }
    }
    // A link of another user where a new file would be: it counts as a
    // file that is there, and nothing is made where it leads.
    ASSERT_EQ(symlink((root + "/none.txt").c_str(), "new.txt"), 0);
    // The working directory is still the last case's folder, which belongs to OTHER. The link is
    // therefore one of the folder's owner, the kind an open follows, and a create must refuse it
    // all the same.
    ASSERT_EQ(lchown("new.txt", OTHER, OTHER), 0);
    uint16_t h = 0;
    EXPECT_EQ(plat::create_new_file("NEW.TXT", 0, &h), plat::ERR_FILE_EXISTS);
    EXPECT_FALSE(fs::exists(root + "/none.txt"));
}

// The folder, name and attribute services, each case on a fresh tree:
// C: holds AUTOEXEC.BAT, the read-only Ro.Txt, Dos/Command.Com and
// QuorVel/ with Zovez.Txt and the empty Old/; D: is C:'s Dos folder.
class PosixNames : public PosixFiles {
protected:
    // Brings disk, working directory, D: and the current drive back to one known state, so that no
    // case depends on those before it. It does not reset a directory chosen on D:.
    void fresh() {
        namespace fs = std::filesystem;
        // Step out of QuorVel first, as it is about to be removed.
        ASSERT_EQ(chdir(root.c_str()), 0);
        for (const auto& entry : fs::directory_iterator(root)) {
            // Emptying a folder needs write permission on it, so the bit is added in case a test
            // took it away.
            fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add);
            fs::remove_all(entry.path());
        }
        ASSERT_EQ(mkdir((root + "/QuorVel").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((root + "/QuorVel/Old").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((root + "/Dos").c_str(), 0755), 0);
        spit(root + "/QuorVel/Zovez.Txt", "1999\r\n");
        spit(root + "/AUTOEXEC.BAT", "PATH C:\\DOS\r\n");
        spit(root + "/Dos/Command.Com", "MZ");
        spit(root + "/Ro.Txt", "keep");
        ASSERT_EQ(chmod((root + "/Ro.Txt").c_str(), 0444), 0);
        ASSERT_EQ(chdir((root + "/QuorVel").c_str()), 0);
        // D: overlaps C:, so D:\A.BAT and C:\DOS\A.BAT are the same host file; the checks look for
        // D:'s files under Dos.
        setenv("DOSDRIVE_D", (root + "/Dos").c_str(), 1);
        ASSERT_EQ(plat::set_current_drive(2), 0);
    }
    void TearDown() override {
        // The current drive outlives a test in the same process, and PosixFiles tests expect C:.
        // It is set while DOSDRIVE_C still names the folder, before the base class clears it.
        plat::set_current_drive(2);
        PosixFiles::TearDown();
    }
    // The test for a regular file comes first because slurp gives "" for a missing one. The path
    // must match the host's spelling exactly.
    bool host_is(const std::string& path, const char* bytes) {
        struct stat st;
        return stat((root + "/" + path).c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
               slurp(root + "/" + path) == bytes;
    }
    bool host_folder(const std::string& path) {
        struct stat st;
        return stat((root + "/" + path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    // Speaks of one exact spelling: gone("quorvel") holds while QuorVel is there, which is how the
    // cases show that no twin in another case was made. lstat counts a link to nothing as present.
    bool gone(const std::string& path) {
        struct stat st;
        return lstat((root + "/" + path).c_str(), &st) != 0;
    }
    // The working directory relative to C:'s folder: "" for the root itself, "/QuorVel" below it.
    // It must lie inside root, since the prefix is cut by length without being compared.
    std::string cwd() {
        char buffer[4096];
        return getcwd(buffer, sizeof buffer) ? std::string(buffer).substr(root.size()) : "?";
    }
};

TEST_F(PosixNames, FoldersNamesAndDrives) {
    using namespace plat;
    // Both functions run only in the loop below, after fresh(). Some of the after functions make
    // further plat calls themselves, so they are a second half of the case and not just a look at
    // the disk.
    struct Case {
        const char* what;
        std::function<uint16_t()> call;
        uint16_t answer;
        std::function<bool()> after;
    };
    const Case cases[] = {
        {"make a folder", [] { return make_directory("C:\\NEW"); }, 0,
         [&] { return host_folder("new"); }},
        {"make one that is there in another case", [] { return make_directory("c:\\quorvel"); },
         ERR_ACCESS_DENIED, [&] { return gone("quorvel"); }},
        {"make one in a missing folder", [] { return make_directory("C:\\GONE\\X"); },
         ERR_PATH_NOT_FOUND, [&] { return gone("gone"); }},
        {"remove an empty folder", [] { return remove_directory("OLD"); }, 0,
         [&] { return gone("QuorVel/Old"); }},
        {"remove one that is not empty", [] { return remove_directory("C:\\DOS"); },
         ERR_ACCESS_DENIED, [&] { return host_is("Dos/Command.Com", "MZ"); }},
        {"remove the current directory", [] { return remove_directory("C:\\QUORVEL"); },
         ERR_CURRENT_DIRECTORY, [&] { return host_folder("QuorVel"); }},
        {"remove the root", [] { return remove_directory("C:\\"); }, ERR_ACCESS_DENIED,
         [] { return true; }},
        {"remove a file", [] { return remove_directory("ZOVEZ.TXT"); }, ERR_PATH_NOT_FOUND,
         [&] { return host_is("QuorVel/Zovez.Txt", "1999\r\n"); }},
        {"change to a folder", [] { return change_directory("old"); }, 0,
         [&] {
             char buffer[256];
             // The order of the terms matters: the buffer is filled by current_directory before it
             // is compared. The folder was asked for as "old" but is reported in the host's
             // spelling, "Old".
             return cwd() == "/QuorVel/Old" && current_directory(0, buffer) == 0 &&
                    std::string(buffer) == "QuorVel\\Old";
         }},
        {"change to the root", [] { return change_directory("\\"); }, 0,
         [&] { return cwd().empty(); }},
        {"change to a missing folder", [] { return change_directory("C:\\NONE"); },
         ERR_PATH_NOT_FOUND, [&] { return cwd() == "/QuorVel"; }},
        {"delete a file", [] { return delete_file("zovez.TXT"); }, 0,
         [&] { return gone("QuorVel/Zovez.Txt"); }},
        {"delete a read-only file", [] { return delete_file("C:\\RO.TXT"); }, ERR_ACCESS_DENIED,
         [&] { return host_is("Ro.Txt", "keep"); }},
        {"delete a folder", [] { return delete_file("OLD"); }, ERR_ACCESS_DENIED,
         [&] { return host_folder("QuorVel/Old"); }},
        {"delete a missing file", [] { return delete_file("NONE.TXT"); }, ERR_FILE_NOT_FOUND,
         [] { return true; }},
        {"rename", [] { return rename_file("ZOVEZ.TXT", "YEAR.BAK"); }, 0,
         [&] { return gone("QuorVel/Zovez.Txt") && host_is("QuorVel/year.bak", "1999\r\n"); }},
        {"rename onto an existing file in another case",
         [] { return rename_file("C:\\AUTOEXEC.BAT", "zovez.txt"); }, ERR_ACCESS_DENIED,
         [&] {
             return host_is("AUTOEXEC.BAT", "PATH C:\\DOS\r\n") &&
                    host_is("QuorVel/Zovez.Txt", "1999\r\n") && gone("QuorVel/zovez.txt");
         }},
        {"rename into another folder",
         [] { return rename_file("C:\\AUTOEXEC.BAT", "C:\\DOS\\AUTOEXEC.OLD"); }, 0,
         [&] { return gone("AUTOEXEC.BAT") && host_is("Dos/autoexec.old", "PATH C:\\DOS\r\n"); }},
        {"rename a read-only file", [] { return rename_file("C:\\RO.TXT", "C:\\RO2.TXT"); }, 0,
         [&] { return host_is("ro2.txt", "keep"); }},
        {"rename to another drive", [] { return rename_file("C:\\AUTOEXEC.BAT", "D:\\A.BAT"); },
         ERR_NOT_SAME_DEVICE, [&] { return gone("Dos/a.bat"); }},
        {"rename a folder", [] { return rename_file("OLD", "NEW"); }, ERR_ACCESS_DENIED,
         [&] { return host_folder("QuorVel/Old"); }},
        {"make D: current", [] { return set_current_drive(3); }, 0,
         [&] {
             uint8_t a = 0;
             // Names without a drive must now go to D:, so COMMAND.COM is found in Dos and SUB is
             // made there.
             return current_drive() == 3 && get_attributes("COMMAND.COM", &a) == 0 &&
                    make_directory("SUB") == 0 && host_folder("Dos/sub");
         }},
        {"change D:'s directory", [] { return change_directory("D:\\"); }, 0,
         [&] {
             char buffer[256];
             // D: keeps a directory of its own while C: stays current, and that directory is
             // protected from removal just as the current drive's is.
             bool kept = make_directory("D:\\SUB") == 0 && change_directory("D:\\sub") == 0 &&
                         current_directory(4, buffer) == 0 && std::string(buffer) == "sub" &&
                         remove_directory("D:\\SUB") == ERR_CURRENT_DIRECTORY;
             // The process's working directory must not have moved with D:'s. The last call takes
             // D: back to its top, because fresh() does not.
             return kept && cwd() == "/QuorVel" && change_directory("D:\\") == 0;
         }},
        {"make a missing drive current", [] { return set_current_drive(16); }, ERR_INVALID_DRIVE,
         [] { return current_drive() == 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        EXPECT_EQ(c.call(), c.answer);
        if (c.answer) {
            // Asked before after() runs, since the calls made there could replace the last error.
            EXPECT_EQ(extended_error(), c.answer);
        }
        EXPECT_TRUE(c.after());
    }
}

TEST_F(PosixNames, ReadOnlyIsTheWriteBits) {
    fresh();
    // Fixes which write bits a cleared file gets back below, whatever mask the test was started
    // with.
    umask(022);
    uint8_t a = 0;
    EXPECT_EQ(plat::get_attributes("zovez.txt", &a), 0);
    EXPECT_EQ(a, plat::ATTR_ARCHIVE);
    EXPECT_EQ(plat::get_attributes("C:\\ro.txt", &a), 0);
    EXPECT_EQ(a, plat::ATTR_ARCHIVE | plat::ATTR_READ_ONLY);
    EXPECT_EQ(plat::get_attributes("OLD", &a), 0);
    EXPECT_EQ(a, plat::ATTR_DIRECTORY);
    EXPECT_EQ(plat::get_attributes("NONE", &a), plat::ERR_FILE_NOT_FOUND);
    EXPECT_EQ(plat::get_attributes("C:\\NONE\\X", &a), plat::ERR_PATH_NOT_FOUND);

    const std::string year = root + "/QuorVel/Zovez.Txt";
    ASSERT_EQ(chmod(year.c_str(), 0664), 0);
    ASSERT_EQ(plat::set_attributes("ZOVEZ.TXT", plat::ATTR_READ_ONLY | plat::ATTR_ARCHIVE), 0);
    struct stat st;
    ASSERT_EQ(stat(year.c_str(), &st), 0);
    // Setting read-only takes away the three write bits and leaves the others: 0664 without 0222
    // is 0444.
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    uint16_t h = 0;
    EXPECT_EQ(plat::open_file("ZOVEZ.TXT", 1, &h), plat::ERR_ACCESS_DENIED);
    EXPECT_EQ(plat::delete_file("ZOVEZ.TXT"), plat::ERR_ACCESS_DENIED);
    // Cleared: the write bits of a new file (umask 022), the hidden bit
    // accepted and not kept.
    ASSERT_EQ(plat::set_attributes("ZOVEZ.TXT", plat::ATTR_HIDDEN), 0);
    ASSERT_EQ(stat(year.c_str(), &st), 0);
    // The earlier mode is not remembered. Of the write bits 0222, the mask 022 leaves 0200, and
    // 0444 with 0200 is 0644, so the group's write bit from 0664 does not return.
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(plat::get_attributes("ZOVEZ.TXT", &a), 0);
    EXPECT_EQ(a, plat::ATTR_ARCHIVE);
    // The directory bit cannot be set on a file, and a folder is refused even when no bit is asked
    // for.
    EXPECT_EQ(plat::set_attributes("ZOVEZ.TXT", plat::ATTR_DIRECTORY), plat::ERR_ACCESS_DENIED);
    EXPECT_EQ(plat::set_attributes("OLD", 0), plat::ERR_ACCESS_DENIED);
    EXPECT_EQ(plat::delete_file("ZOVEZ.TXT"), 0);
}

// All that a search finds, in order; "3" or "18" when find_first fails so.
std::vector<std::string> found(const char* pattern, uint8_t attributes) {
    plat::FindResult r{};
    std::vector<std::string> names;
    uint16_t e = plat::find_first(pattern, attributes, &r);
    // Only an unexpected failure leaves here, as its number in text. An empty search goes on, so
    // that the checks of its end below are made for it too.
    if (e != 0 && e != plat::ERR_NO_MORE_FILES) return {std::to_string(e)};
    for (; e == 0; e = plat::find_next(&r)) names.push_back(r.name);
    EXPECT_EQ(e, plat::ERR_NO_MORE_FILES);
    // A finished search must stay finished, also when find_first itself found nothing.
    EXPECT_EQ(plat::find_next(&r), plat::ERR_NO_MORE_FILES);
    return names.empty() ? std::vector<std::string>{"18"} : names;
}

TEST_F(PosixNames, SearchesFindDosNamesOnce) {
    fresh();
    // ZOVEZ.TXT in capitals beside Zovez.Txt: found once, as the name
    // lookup takes it; names no DOS program can give are left out.
    spit(root + "/QuorVel/ZOVEZ.TXT", "2000");
    for (const char* name : {"QUORVEL.EXE", "zovez.exe", "readme", "Long name.txt",
                             "toolongname.txt", "a.b.c", "end.", ".hidden"})
        spit(root + "/QuorVel/" + name, "");
    // FIFO is a good DOS name, but it is neither a file nor a folder, so it must be missing from
    // every list below.
    ASSERT_EQ(mkfifo((root + "/QuorVel/FIFO").c_str(), 0644), 0);
    using V = std::vector<std::string>;
    const struct {
        const char* pattern;
        uint8_t attributes;
        V names;
    } searches[] = {
        {"*.*", 0, V{"QUORVEL.EXE", "README", "ZOVEZ.EXE", "ZOVEZ.TXT"}},
        {"c:\\quorvel\\zovez.*", 0, V{"ZOVEZ.EXE", "ZOVEZ.TXT"}},
        {"*", 0, V{"README"}},
        {"*.*", plat::ATTR_DIRECTORY,
         V{".", "..", "OLD", "QUORVEL.EXE", "README", "ZOVEZ.EXE", "ZOVEZ.TXT"}},
        {"C:\\*.*", plat::ATTR_DIRECTORY, V{"AUTOEXEC.BAT", "DOS", "QUORVEL", "RO.TXT"}},
        {"D:*.COM", 0, V{"COMMAND.COM"}},
        {"*.COM", 0, V{"18"}},
        {"C:\\GONE\\*.*", 0, V{"3"}},
    };
    for (const auto& s : searches) EXPECT_EQ(found(s.pattern, s.attributes), s.names) << s.pattern;

    plat::FindResult r{};
    ASSERT_EQ(plat::find_first("ZOVEZ.TXT", 0, &r), 0);
    // The size tells the twins apart: ZOVEZ.TXT holds the four bytes "2000", Zovez.Txt the six of
    // "1999\r\n".
    EXPECT_EQ(uint32_t{r.size}, 4u);
    EXPECT_EQ(r.attributes, plat::ATTR_ARCHIVE);
    ASSERT_EQ(plat::find_first("C:\\RO.TXT", 0, &r), 0);
    EXPECT_EQ(r.attributes, plat::ATTR_ARCHIVE | plat::ATTR_READ_ONLY);
    // The time of the last change, packed as DOS packs it: 2024-03-15
    // 12:34:56 local time.
    setenv("TZ", "UTC0", 1);
    // Makes the C library take up the new TZ, so that local time is UTC and the packed values do
    // not depend on the machine.
    tzset();
    struct timeval times[2] = {{1710506096, 0}, {1710506096, 0}};
    ASSERT_EQ(utimes((root + "/Ro.Txt").c_str(), times), 0);
    ASSERT_EQ(plat::find_first("C:\\RO.TXT", 0, &r), 0);
    // Hour, minute and half the seconds: 56 seconds are stored as 28, since the field counts in
    // steps of two.
    EXPECT_EQ(uint16_t{r.time}, 12 << 11 | 34 << 5 | 28);
    // Years count from 1980, so 2024 is 44, followed by the month and the day.
    EXPECT_EQ(uint16_t{r.date}, 44 << 9 | 3 << 5 | 15);
}

// Removing what a search finds, entry by entry, as an uninstall does.
TEST_F(PosixNames, SearchesGoOnWhileTheirFilesGo) {
    fresh();
    for (const char* name : {"a.txt", "B.TXT", "c.Txt", "D.txt"})
        spit(root + "/QuorVel/Old/" + name, "x");
    plat::FindResult r{};
    std::vector<std::string> removed;
    for (uint16_t e = plat::find_first("OLD\\*.TXT", 0, &r); e == 0; e = plat::find_next(&r)) {
        removed.push_back(r.name);
        // The result holds a bare name in capitals, so the folder has to be put before it, and the
        // lookup without case leads from A.TXT to a.txt.
        EXPECT_EQ(plat::delete_file((std::string("OLD\\") + r.name).c_str()), 0);
    }
    // The names come in order without regard to the host's case, and deleting the entry just found
    // neither skips nor repeats another.
    EXPECT_EQ(removed, (std::vector<std::string>{"A.TXT", "B.TXT", "C.TXT", "D.TXT"}));
    // Succeeds only on an empty folder, so it confirms that the files are gone from the disk as
    // well.
    EXPECT_EQ(plat::remove_directory("OLD"), 0);
}

// The program's own file, as a name on the drive whose folder holds it.
TEST_F(PosixFiles, ProgramFileOnTheDeepestDrive) {
    char exe[4096];
    // readlink adds no terminating null, so the string below is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    std::string path(exe, static_cast<size_t>(n));
    std::string folder = path.substr(0, path.rfind('/'));
    std::string file = path.substr(path.rfind('/') + 1);
    EXPECT_EQ(std::string(plat::program_file()), "");  // C: is a folder elsewhere
    setenv("DOSDRIVE_D", folder.c_str(), 1);
    EXPECT_EQ(std::string(plat::program_file()), "D:\\" + file);
    unsetenv("DOSDRIVE_C");  // C: is / and holds it too, less deep
    EXPECT_EQ(std::string(plat::program_file()), "D:\\" + file);
    unsetenv("DOSDRIVE_D");
    std::string dos = path.substr(1);
    for (char& c : dos)
        if (c == '/') c = '\\';
    // With C: at the host's root, the name is the whole path without its first slash: /a/b/prog
    // gives C:\a\b\prog, in the host's spelling.
    EXPECT_EQ(std::string(plat::program_file()), "C:\\" + dos);
}

}  // namespace
