// The simulated PC's disk: drives, directories and files in memory, with
// open handles and the failures a DOS file service can answer.
//
// Paths are kept in capitals without the drive: "\\" is the root,
// "\\QUORVEL" a directory, "\\QUORVEL\\ZOVEZ.TXT" a file. The helpers take
// full names with the drive ("C:\\QUORVEL\\ZOVEZ.TXT", any case, '/' or '\\').
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace sim {

struct File {
    std::string bytes;
    bool read_only = false;
    uint8_t flags = 0x20;  // the other attributes: hidden 02h, system 04h, archive 20h
};

struct Drive {
    std::set<std::string> directories{"\\"};
    std::map<std::string, File> files;
    std::string current_directory;  // "" = root, else e.g. "QUORVEL" (no leading '\')
    long free_bytes = 1 << 20;      // a write that needs more is short (disk full)
    bool directory_full = false;    // a create of a new file is refused (extended error 82)
    // A critical error (19..31) that every service on this drive but
    // current_directory answers (free_space, create, open, close, read,
    // write, the folder, name and attribute services and the searches),
    // e.g. 21 for an empty floppy drive.
    uint16_t fault = 0;
};

struct Handle {
    int drive = 'C';     // the drive letter
    std::string path;    // "\\QUORVEL\\ZOVEZ.TXT"
    uint8_t access = 2;  // 0 read, 1 write, 2 both
    uint32_t position = 0;
    bool open = false;
};

struct Disk {
    std::map<char, Drive> drives;  // 'C' -> drive
    char current_drive = 'C';
    int max_open = 8;             // file handles (beyond 0-4) that can be open at once
    std::vector<Handle> handles;  // index = handle - 5
    uint16_t last_error = 0;      // what extended_error answers
    // Answers that a test forces, by full name in capitals
    // ("C:\\QUORVEL\\ZOVEZ.TXT"): for the create, and for every open of the
    // file once it exists.
    std::map<std::string, uint16_t> open_error, create_error;
    // Answers that a test forces for every read, write, close or seek of a
    // file handle. A refused close frees its handle all the same.
    uint16_t read_error = 0, write_error = 0, close_error = 0, seek_error = 0;
    // The extended error that follows an answer "access denied" (32 sharing,
    // 33 lock violation); 0: access denied itself (5).
    uint16_t sharing_error = 0;
    int creates = 0;  // files created (or, on DOS 2, emptied) by create_new_file
    // The directories that searches went through ("C:\\QUORVEL"): a
    // search keeps its directory's number here.
    std::vector<std::string> searched;

    Disk();  // drive C: with its root directory
    Drive& add_drive(char letter);
    // Adds the directory and the ones above it (and the drive).
    void add_directory(const std::string& full);
    // Adds or replaces a file; its directory is made when missing.
    void add_file(const std::string& full, const std::string& bytes, bool read_only = false);
    const File* file(const std::string& full) const;  // nullptr when absent
    bool has_directory(const std::string& full) const;
    int open_handles() const;
};

// A full name split into its drive letter and its path ("\\A\\B") in
// capitals; relative names are taken from the current drive and directory.
struct Place {
    char drive;
    std::string path;
};
Place place_of(const Disk& disk, const std::string& name);

}  // namespace sim
