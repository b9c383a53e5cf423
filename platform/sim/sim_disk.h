// The simulated PC's disk: drives, directories and files in memory, with
// open handles and the failures a DOS file service can answer.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sim {

struct File {
    std::string bytes;
    bool read_only = false;
};

struct Drive {
    // Directories and files by full upper-case path without the drive:
    // "\\" is the root, "\\QUORVEL" a directory, "\\QUORVEL\\ZOVEZ.TXT" a file.
    std::map<std::string, bool> directories;
    std::map<std::string, File> files;
    std::string current_directory;   // "" = root, else "QUORVEL" (no leading '\')
    long free_bytes = 1 << 20;       // a write past this is short (disk full)
    bool directory_full = false;     // no room for a new entry
    uint16_t fault = 0;              // a critical error (19..31) every service on it meets
};

struct Handle {
    int drive;
    std::string path;
    uint8_t access;   // 0 read, 1 write, 2 both
    uint32_t position = 0;
    bool open = false;
};

struct Disk {
    std::map<char, Drive> drives;    // 'C' -> drive
    char current_drive = 'C';
    int max_open = 8;                // handles beyond 0-4 that the platform gives
    std::vector<Handle> handles;     // index = handle - 5
    uint16_t last_error = 0;         // what extended_error answers
    // Per-path answers that a test forces: "C:\\QUORVEL\\ZOVEZ.TXT" -> error
    // for open / create / read / write / close / seek.
    std::map<std::string, uint16_t> open_error, create_error;
    uint16_t read_error = 0, write_error = 0, close_error = 0, seek_error = 0;
    uint16_t sharing_error = 0;      // extended error after an access denied (32, 33)

    Disk();  // drive C: with its root directory
    void add_directory(const std::string& full);               // "C:\\QUORVEL"
    void add_file(const std::string& full, const std::string& bytes, bool read_only = false);
    const File* file(const std::string& full) const;           // nullptr when absent
    int open_handles() const;
};

}  // namespace sim
