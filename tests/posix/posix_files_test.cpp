// The Linux file services in a temporary folder that stands for drive C:.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/platform.h"

// The console is no part of these tests: no handle is a console handle.
namespace plat {
bool console_io(uint16_t, bool, void*, uint16_t, uint16_t*, uint16_t*) { return false; }
}  // namespace plat

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void spit(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// C: is a fresh folder holding QuorVel/Zovez.Txt; the process works in
// QuorVel.
class PosixFiles : public ::testing::Test {
protected:
    std::string root, saved_cwd;

    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        saved_cwd = cwd;
        char templ[] = "/tmp/dosdrive-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        char resolved[4096];
        ASSERT_NE(realpath(templ, resolved), nullptr);
        root = resolved;
        ASSERT_EQ(mkdir((root + "/QuorVel").c_str(), 0755), 0);
        spit(root + "/QuorVel/Zovez.Txt", "1999\r\n");
        setenv("DOSDRIVE_C", root.c_str(), 1);
        unsetenv("DOSDRIVE_D");
        ASSERT_EQ(chdir((root + "/QuorVel").c_str()), 0);
    }
    void TearDown() override {
        ASSERT_EQ(chdir(saved_cwd.c_str()), 0);
        unsetenv("DOSDRIVE_C");
        unsetenv("DOSDRIVE_D");
        std::string command = "rm -rf '" + root + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    static std::string directory(uint8_t drive, uint16_t* error) {
        char buffer[256] = "unset";
        *error = plat::current_directory(drive, buffer);
        return buffer;
    }
    static std::string read_all(uint16_t handle) {
        char buffer[64];
        uint16_t done = 0;
        EXPECT_EQ(plat::read_file(handle, buffer, sizeof buffer, &done), 0);
        return std::string(buffer, done);
    }
};

TEST_F(PosixFiles, DrivesAndTheCurrentDirectory) {
    uint16_t error;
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
    EXPECT_EQ(directory(4, &error), "");
    // Deeper folders keep their host names, long ones included.
    ASSERT_EQ(mkdir("A long folder name", 0755), 0);
    ASSERT_EQ(chdir("A long folder name"), 0);
    EXPECT_EQ(directory(0, &error), "QuorVel\\A long folder name");
    // Outside C:'s folder the query fails (the run-time shows 68).
    ASSERT_EQ(chdir("/"), 0);
    directory(0, &error);
    EXPECT_NE(error, 0);
    // Without DOSDRIVE_C, C: is the host's root.
    unsetenv("DOSDRIVE_C");
    ASSERT_EQ(chdir((root + "/QuorVel").c_str()), 0);
    std::string expected = (root + "/QuorVel").substr(1);
    for (char& c : expected)
        if (c == '/') c = '\\';
    EXPECT_EQ(directory(0, &error), expected);
}

TEST_F(PosixFiles, NamesMatchWithoutRegardToCase) {
    uint16_t h = 0;
    ASSERT_EQ(plat::open_file("C:\\QUORVEL\\ZOVEZ.TXT", 2, &h), 0);
    EXPECT_GE(h, 5);  // never one of the DOS handles 0 to 4
    EXPECT_EQ(read_all(h), "1999\r\n");
    EXPECT_EQ(plat::close_file(h), 0);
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
    EXPECT_EQ(plat::open_file("C:\\QUORVEL\\MISSING.TXT", 2, &h), plat::ERR_FILE_NOT_FOUND);
    EXPECT_EQ(plat::open_file("C:\\GONE\\ZOVEZ.TXT", 2, &h), plat::ERR_PATH_NOT_FOUND);
    EXPECT_EQ(plat::open_file("C:\\QUORVEL", 2, &h), plat::ERR_ACCESS_DENIED);
    // Nothing leads out of the drive's folder.
    EXPECT_EQ(plat::open_file("C:\\QUORVEL\\..\\QUORVEL\\ZOVEZ.TXT", 0, &h),
              plat::ERR_PATH_NOT_FOUND);
}

TEST_F(PosixFiles, NewFilesAreLowerCase) {
    uint16_t h = 0;
    ASSERT_EQ(plat::create_new_file("C:\\QUORVEL\\NEW.TXT", 0, &h), 0);
    uint16_t done = 0;
    EXPECT_EQ(plat::write_file(h, "2024", 4, &done), 0);
    EXPECT_EQ(done, 4);
    EXPECT_EQ(plat::close_file(h), 0);
    EXPECT_EQ(slurp(root + "/QuorVel/new.txt"), "2024");
    // A create meets an existing file, in any case, and leaves it alone.
    EXPECT_EQ(plat::create_new_file("C:\\QUORVEL\\ZOVEZ.TXT", 0, &h), plat::ERR_FILE_EXISTS);
    EXPECT_EQ(slurp(root + "/QuorVel/Zovez.Txt"), "1999\r\n");
    struct stat st;
    EXPECT_NE(stat((root + "/QuorVel/zovez.txt").c_str(), &st), 0);
}

TEST_F(PosixFiles, TransfersAtAPosition) {
    uint16_t h = 0;
    ASSERT_EQ(plat::open_file("C:\\QUORVEL\\ZOVEZ.TXT", 2, &h), 0);
    uint32_t at = 99;
    EXPECT_EQ(plat::seek_file(h, 0, 0, &at), 0);
    EXPECT_EQ(at, 0u);
    uint16_t done = 0;
    EXPECT_EQ(plat::write_file(h, "2024", 4, &done), 0);
    EXPECT_EQ(plat::seek_file(h, 4, 0, &at), 0);
    char buffer[8];
    EXPECT_EQ(plat::read_file(h, buffer, 8, &done), 0);
    EXPECT_EQ(std::string(buffer, done), "\r\n");
    plat::close_file(h);
    EXPECT_EQ(slurp(root + "/QuorVel/Zovez.Txt"), "2024\r\n");
}

TEST_F(PosixFiles, ReadOnlyFilesRefuseWritingEvenToRoot) {
    ASSERT_EQ(chmod((root + "/QuorVel/Zovez.Txt").c_str(), 0444), 0);
    uint16_t h = 0;
    EXPECT_EQ(plat::open_file("C:\\QUORVEL\\ZOVEZ.TXT", 2, &h), plat::ERR_ACCESS_DENIED);
    EXPECT_EQ(plat::extended_error(), plat::ERR_ACCESS_DENIED);
    EXPECT_EQ(plat::open_file("C:\\QUORVEL\\ZOVEZ.TXT", 1, &h), plat::ERR_ACCESS_DENIED);
    EXPECT_EQ(plat::create_new_file("C:\\QUORVEL\\ZOVEZ.TXT", 0, &h), plat::ERR_FILE_EXISTS);
    ASSERT_EQ(plat::open_file("C:\\QUORVEL\\ZOVEZ.TXT", 0, &h), 0);
    uint16_t done = 9;
    EXPECT_EQ(plat::write_file(h, "2024", 4, &done), plat::ERR_ACCESS_DENIED);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(read_all(h), "1999\r\n");
    plat::close_file(h);
}

}  // namespace
