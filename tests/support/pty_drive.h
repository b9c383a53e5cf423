// Drive C: of a terminal test: a temporary folder with C:\QUORVEL, the
// working directory, and the log of the virtual clock beside the drive. A
// program runs inside a user namespace, where the system refuses to set the
// clock, with the test-only virtual clock preloaded; quorvel is found through
// PATH. The virtual clock starts on 15 March 1994. For the tests of
// tests/pty, whose build gives BIN_DIR and BUILD_DIR.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/pty/pty_harness.h"

namespace support {

struct Drive {
    std::filesystem::path root;
    std::filesystem::path folder;  // C:\QUORVEL
    std::filesystem::path clock_log;
    bool bin_on_path = true;  // else quorvel is found beside zovez

    // The temporary folder is /tmp/NAME-XXXXXX.
    explicit Drive(const std::string& name) {
        std::string pattern = "/tmp/" + name + "-XXXXXX";
        root = mkdtemp(pattern.data());
        folder = root / "c" / "QUORVEL";
        std::filesystem::create_directories(folder);
        clock_log = root / "clock.log";
    }
    ~Drive() { std::filesystem::remove_all(root); }
    Drive(const Drive&) = delete;
    Drive& operator=(const Drive&) = delete;

    // The command (a program's path and its arguments) under the namespace
    // and the clock.
    std::vector<std::string> command(const std::vector<std::string>& run) const {
        std::vector<std::string> argv = {
            "/usr/bin/unshare",
            "--user",
            "--map-root-user",
            "/usr/bin/env",
            "LD_PRELOAD=" + std::string(BUILD_DIR) + "/tests/libvclock.so",
            "VCLOCK_START=1994-03-15 10:20:30",
            "VCLOCK_LOG=" + clock_log.string()};
        argv.insert(argv.end(), run.begin(), run.end());
        return argv;
    }
    std::vector<std::string> environment() const {
        const char* path = getenv("PATH");
        std::string host_path = path ? path : "/usr/bin:/bin";
        return {"DOSDRIVE_C=" + (root / "c").string(), "TZ=UTC",
                "PATH=" + (bin_on_path ? std::string(BIN_DIR) + ":" + host_path : host_path)};
    }
    // Names that would change the run if the test's own environment had them.
    static std::vector<std::string> unset() {
        return {"LD_PRELOAD", "VCLOCK_START", "VCLOCK_LOG", "COMSPEC", "NO87"};
    }

    // A run of the command at the terminal, in C:\QUORVEL.
    pty::Options run(const std::vector<std::string>& run) const {
        pty::Options o;
        o.argv = command(run);
        o.env = environment();
        o.unset_env = unset();
        o.directory = folder.string();
        return o;
    }

    void put_year_file(const std::string& bytes) const {
        std::ofstream(folder / "ZOVEZ.TXT", std::ios::binary) << bytes;
    }

    // The names in C:\QUORVEL.
    std::set<std::string> files() const {
        std::set<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            names.insert(e.path().filename().string());
        return names;
    }
};

// A drive for runs of the build's programs by name, in a UTF-8 locale, with
// C:\QUORVEL\ZOVEZ.TXT holding `year_file` when it is not empty.
struct ProgramDrive : Drive {
    ProgramDrive(const std::string& name, const std::string& year_file) : Drive(name) {
        if (!year_file.empty()) put_year_file(year_file);
    }

    pty::Options run(const std::string& program, const std::vector<std::string>& env) const {
        pty::Options o = Drive::run({std::string(BIN_DIR) + "/" + program});
        o.env.push_back("LC_ALL=C.UTF-8");
        o.env.insert(o.env.end(), env.begin(), env.end());
        return o;
    }
};

}  // namespace support
