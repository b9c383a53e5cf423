// The simulated disk and the DOS file services on it. Every service that
// can fail asks sim::fault() first, so a test can make any one of them fail.
#include "platform/sim/sim_disk.h"

#include <algorithm>
#include <cstring>

#include "platform/dos_names.h"
#include "platform/host_console.h"
#include "platform/platform.h"
#include "platform/sim/sim.h"

namespace sim {

namespace {

// Drives, directories and files are kept under names in this form, so lookups can compare plain
// strings: "c:/work/a.txt" becomes "C:\WORK\A.TXT". Only ASCII letters are changed.
std::string canonical(std::string s) {
    for (char& ch : s) {
        if (ch == '/') ch = '\\';
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 0x20);
    }
    return s;
}

// "\WORK\A.TXT" gives "\WORK", and "\A.TXT" gives the root. The root is its own parent, so a loop
// that climbs must stop there, and a listing of the root must leave the root itself out.
std::string parent_of(const std::string& path) {
    size_t cut = path.find_last_of('\\');
    return cut == 0 || cut == std::string::npos ? std::string("\\") : path.substr(0, cut);
}

}  // namespace

// Turns a name as a program writes it into a drive letter and a full path, the form in which the
// maps are searched. With drive C current and WORK its current directory, "a.txt" gives C and
// "\WORK\A.TXT". Whether the drive or the path exists is left to the callers.
Place place_of(const Disk& disk, const std::string& name) {
    std::string n = canonical(name);
    Place p{disk.current_drive, ""};
    if (n.size() >= 2 && n[1] == ':') {
        p.drive = n[0];
        n.erase(0, 2);
    }
    if (n.empty() || n[0] != '\\') {
        // A relative name starts from the current directory of the drive it names, not of the
        // current drive. An unknown drive counts as standing at its root, and the caller then
        // finds that the drive is missing.
        auto d = disk.drives.find(p.drive);
        std::string current = d == disk.drives.end() ? "" : d->second.current_directory;
        n = (current.empty() ? "\\" : "\\" + canonical(current) + "\\") + n;
    }
    while (n.size() > 1 && n.back() == '\\') n.pop_back();
    p.path = n;
    return p;
}

Disk::Disk() { add_drive('C'); }

// An existing drive is answered unchanged, and a missing one is made. The letter must be a
// capital, since place_of gives capitals and lookups would miss any other.
Drive& Disk::add_drive(char letter) { return drives[letter]; }

void Disk::add_directory(const std::string& full) {
    Place p = place_of(*this, full);
    Drive& d = add_drive(p.drive);
    // Every directory on the way up is added too: "C:\A\B" adds "\A\B" and "\A". The services
    // refuse a name whose parent is not in the set, so a gap would make the lower directory
    // unreachable.
    for (std::string path = p.path; path != "\\"; path = parent_of(path))
        d.directories.insert(path);
}

void Disk::add_file(const std::string& full, const std::string& bytes, bool read_only) {
    Place p = place_of(*this, full);
    // The parent is passed with its drive, so that it is not looked for on the current drive.
    add_directory(std::string(1, p.drive) + ":" + parent_of(p.path));
    drives[p.drive].files[p.path] = File{bytes, read_only};
}

// The pointer leads into the disk itself, so it shows later writes and must not be used after the
// file is deleted or renamed or the PC is reset.
const File* Disk::file(const std::string& full) const {
    Place p = place_of(*this, full);
    auto d = drives.find(p.drive);
    if (d == drives.end()) return nullptr;
    auto f = d->second.files.find(p.path);
    return f == d->second.files.end() ? nullptr : &f->second;
}

bool Disk::has_directory(const std::string& full) const {
    Place p = place_of(*this, full);
    auto d = drives.find(p.drive);
    return d != drives.end() && d->second.directories.contains(p.path);
}

int Disk::open_handles() const {
    return static_cast<int>(
        std::count_if(handles.begin(), handles.end(), [](const Handle& h) { return h.open; }));
}

}  // namespace sim

namespace plat {

namespace {

using sim::fault;

sim::Disk& disk() { return sim::pc().disk; }

// A failed service: its answer, and the extended error that follows it.
uint16_t fail(uint16_t code, uint16_t extended = 0) {
    // Keeps the two answers of DOS apart: the code goes back to the caller, and last_error waits
    // for extended_error. They can differ, as when a full directory answers ERR_ACCESS_DENIED but
    // leaves ERR_CANNOT_MAKE, or when a test sets sharing_error. A service that succeeds leaves
    // last_error alone.
    sim::Disk& d = disk();
    if (extended)
        d.last_error = extended;
    else
        d.last_error = code == ERR_ACCESS_DENIED && d.sharing_error ? d.sharing_error : code;
    return code;
}

sim::Drive* drive_of(uint8_t number) {
    sim::Disk& d = disk();
    // Number 0 is the current drive and 1 is A, so 3 is C. set_current_drive and current_drive
    // count from 0 for A instead.
    char letter = number == 0 ? d.current_drive : static_cast<char>('A' + number - 1);
    auto it = d.drives.find(letter);
    return it == d.drives.end() ? nullptr : &it->second;
}

sim::Handle* handle_of(uint16_t handle) {
    sim::Disk& d = disk();
    size_t index = handle - 5u;
    // The test for handles below 5 is needed because their index has wrapped round to a huge
    // number. A slot that was closed counts as no handle.
    if (handle < 5 || index >= d.handles.size() || !d.handles[index].open) return nullptr;
    return &d.handles[index];
}

// A handle holds the path of its file, not a pointer, and the file is looked up on each use. That
// is why rename_file must correct open handles, and why a handle on a deleted file finds null,
// which reads and writes answer with ERR_ACCESS_DENIED.
sim::File* file_of(const sim::Handle& h) {
    auto& drives = disk().drives;
    auto d = drives.find(static_cast<char>(h.drive));
    if (d == drives.end()) return nullptr;
    auto f = d->second.files.find(h.path);
    return f == d->second.files.end() ? nullptr : &f->second;
}

// The lowest free handle from 5 on, or 0 when the platform has none left.
uint16_t new_handle(const sim::Place& p, uint8_t access) {
    sim::Disk& d = disk();
    // check_name has made the same test before a file is touched, so its callers do not meet the
    // 0. Closed slots are used again: with 5 and 7 open, the next handle is 6, at position 0.
    if (d.open_handles() >= d.max_open) return 0;
    size_t index = 0;
    while (index < d.handles.size() && d.handles[index].open) ++index;
    if (index == d.handles.size()) d.handles.emplace_back();
    d.handles[index] = sim::Handle{p.drive, p.path, access, 0, true};
    return static_cast<uint16_t>(index + 5);
}

std::string describe(const char* service, const std::string& arguments) {
    return std::string(service) + "(" + arguments + ")";
}

// What open and create check alike: the drive, its fault, a handle to
// give, the directory. Answers 0 when the name may be served.
uint16_t check_name(const sim::Place& p, sim::Drive** drive) {
    // The order of the checks decides which error a name with several troubles gets: a drive fault
    // comes before a missing directory. The handle limit is checked here, before create_new_file
    // changes anything, so no file is made that cannot be given a handle.
    sim::Disk& d = disk();
    auto it = d.drives.find(p.drive);
    if (it == d.drives.end()) return fail(ERR_PATH_NOT_FOUND);
    *drive = &it->second;
    if ((*drive)->fault) return fail((*drive)->fault);
    if (d.open_handles() >= d.max_open) return fail(ERR_TOO_MANY_OPEN);
    if (!(*drive)->directories.contains(sim::parent_of(p.path))) return fail(ERR_PATH_NOT_FOUND);
    if ((*drive)->directories.contains(p.path)) return fail(ERR_ACCESS_DENIED);
    return 0;
}

// What the folder, name and attribute services check first: the drive,
// its fault, the directory the name lies in.
uint16_t reach(const sim::Place& p, sim::Drive** drive) {
    auto it = disk().drives.find(p.drive);
    if (it == disk().drives.end()) return fail(ERR_PATH_NOT_FOUND);
    *drive = &it->second;
    if ((*drive)->fault) return fail((*drive)->fault);
    if (!(*drive)->directories.contains(sim::parent_of(p.path))) return fail(ERR_PATH_NOT_FOUND);
    return 0;
}

// The same for a service on `name`, after the fault a test may put on the
// call (`call`, the call as the record describes it).
uint16_t reach_name(const std::string& call, const char* name, sim::Place* p, sim::Drive** drive) {
    // The fault is asked for before the name is looked at, so the call is counted and recorded
    // even when the name leads nowhere.
    if (uint16_t e = fault(call)) return fail(e);
    *p = sim::place_of(disk(), name);
    return reach(*p, drive);
}

// "\WORK\A.TXT" gives "A.TXT", and the root gives an empty string.
std::string last_part(const std::string& path) { return path.substr(path.find_last_of('\\') + 1); }

// The entries of a directory as a search sees them: its files, its
// directories, and "." and ".." below the root.
std::vector<dosname::Candidate> entries_of(const sim::Drive& d, const std::string& folder) {
    std::vector<dosname::Candidate> out;
    dosname::Candidate c{};
    auto add = [&](const std::string& name, uint8_t attributes, size_t size) {
        // A name that entry_of does not accept is left out of the listing.
        if (!dosname::entry_of(name, &c.entry)) return;
        c.attributes = attributes;
        c.size = static_cast<uint32_t>(size);
        out.push_back(c);
    };
    if (folder != "\\") {
        add(".", ATTR_DIRECTORY, 0);
        add("..", ATTR_DIRECTORY, 0);
    }
    // Only direct children are listed. The root is its own parent, so without the first test it
    // would appear as an entry of itself.
    for (const std::string& dir : d.directories)
        if (dir != "\\" && sim::parent_of(dir) == folder) add(last_part(dir), ATTR_DIRECTORY, 0);
    // The read-only mark is kept apart from the other attributes and joined to them here as bit 0.
    for (const auto& [path, file] : d.files)
        if (sim::parent_of(path) == folder)
            add(last_part(path), static_cast<uint8_t>(file.flags | (file.read_only ? 1 : 0)),
                file.bytes.size());
    return out;
}

// Passes on what a search step answers, and records a failure so that extended_error can report
// it.
uint16_t answer(uint16_t error) { return error ? fail(error) : uint16_t{ERR_NONE}; }

}  // namespace

uint8_t current_drive() {
    (void)fault("current_drive()");  // cannot fail
    return static_cast<uint8_t>(disk().current_drive - 'A');
}

uint16_t current_directory(uint8_t drive, char* buffer64) {
    if (uint16_t e = fault(describe("current_directory", std::to_string(drive)))) return fail(e);
    sim::Drive* d = drive_of(drive);
    if (!d) return fail(ERR_INVALID_DRIVE);
    // 63 characters and the closing zero fill the caller's 64 bytes. The text has no leading
    // backslash, so the root is an empty string.
    std::string dir = d->current_directory.substr(0, 63);
    std::memcpy(buffer64, dir.c_str(), dir.size() + 1);
    return ERR_NONE;
}

// Answers only whether the drive can be asked, and gives no figure.
uint16_t free_space(uint8_t drive) {
    if (uint16_t e = fault(describe("free_space", std::to_string(drive)))) return fail(e);
    sim::Drive* d = drive_of(drive);
    if (!d) return fail(ERR_INVALID_DRIVE);
    if (d->fault) return fail(d->fault);
    return ERR_NONE;
}

uint16_t create_new_file(const char* name, uint16_t attributes, uint16_t* handle) {
    if (uint16_t e = fault(
            describe("create_new_file", std::string(name) + "," + std::to_string(attributes))))
        return fail(e);
    sim::Disk& d = disk();
    // Looked up by the name as the program passes it, with capitals and backslashes but no drive
    // or directory added, so a test must write the key the same way. It comes before any check of
    // the path.
    auto forced = d.create_error.find(sim::canonical(name));
    if (forced != d.create_error.end()) return fail(forced->second);
    sim::Place p = sim::place_of(d, name);
    sim::Drive* drive = nullptr;
    if (uint16_t e = check_name(p, &drive)) return e;
    auto f = drive->files.find(p.path);
    if (f != drive->files.end()) {
        // From DOS 3 on the create-new service leaves an existing file
        // alone; DOS 2's plain create empties it.
        if (sim::pc().version >= 0x0300) return fail(ERR_FILE_EXISTS);
        if (f->second.read_only) return fail(ERR_ACCESS_DENIED);
        // Given back before the clear, while the old size is still known.
        drive->free_bytes += static_cast<long>(f->second.bytes.size());
        f->second.bytes.clear();
        f->second.read_only = attributes & 1;
    } else {
        if (drive->directory_full) return fail(ERR_ACCESS_DENIED, ERR_CANNOT_MAKE);
        drive->files[p.path] = sim::File{"", (attributes & 1) != 0};
    }
    // Access 2 is reading and writing. Writes look at the handle's access and not at the file's
    // mark, so a file created read-only can still be filled through this handle.
    ++d.creates;
    *handle = new_handle(p, 2);
    return ERR_NONE;
}

uint16_t open_file(const char* name, uint8_t mode, uint16_t* handle) {
    if (uint16_t e = fault(describe("open_file", std::string(name) + "," + std::to_string(mode))))
        return fail(e);
    sim::Disk& d = disk();
    sim::Place p = sim::place_of(d, name);
    sim::Drive* drive = nullptr;
    if (uint16_t e = check_name(p, &drive)) return e;
    auto f = drive->files.find(p.path);
    if (f == drive->files.end()) return fail(ERR_FILE_NOT_FOUND);
    // Asked for after the file was found, so a missing file answers ERR_FILE_NOT_FOUND even when
    // the test has set an error for its name.
    auto forced = d.open_error.find(sim::canonical(name));
    if (forced != d.open_error.end()) return fail(forced->second);
    // The low three bits are the access: 0 reads, 1 writes, 2 does both. Higher bits, the sharing
    // mode, are ignored: 0x42 counts as 2.
    uint8_t access = mode & 7;
    if (access > 2) return fail(ERR_INVALID_FUNCTION);
    if (f->second.read_only && access != 0) return fail(ERR_ACCESS_DENIED);
    *handle = new_handle(p, access);
    return ERR_NONE;
}

uint16_t close_file(uint16_t handle) {
    // Kept and not returned at once, because the handle is freed even when the close reports an
    // error. A failed close therefore leaves no handle open, and closing again gives
    // ERR_INVALID_HANDLE.
    uint16_t e = fault(describe("close_file", std::to_string(handle)));
    sim::Handle* h = handle_of(handle);
    if (!h) return fail(e ? e : static_cast<uint16_t>(ERR_INVALID_HANDLE));
    h->open = false;
    if (e) return fail(e);
    if (disk().close_error) return fail(disk().close_error);
    if (uint16_t f = disk().drives[static_cast<char>(h->drive)].fault) return fail(f);
    return ERR_NONE;
}

uint16_t seek_file(uint16_t handle, int32_t offset, uint8_t whence, uint32_t* position) {
    if (uint16_t e =
            fault(describe("seek_file", std::to_string(handle) + "," + std::to_string(offset) +
                                            "," + std::to_string(whence))))
        return fail(e);
    sim::Handle* h = handle_of(handle);
    if (!h) return fail(ERR_INVALID_HANDLE);
    if (disk().seek_error) return fail(disk().seek_error);
    sim::File* f = file_of(*h);
    // The base is the start, the position or the end of the file. In a file of 100 bytes, whence 2
    // with offset -10 leads to 90. A file that is gone counts as empty.
    int64_t base = whence == 0 ? 0 : whence == 1 ? h->position : f ? f->bytes.size() : 0;
    if (whence > 2) return fail(ERR_INVALID_FUNCTION);
    // Added in 64 bits so that the sum cannot overflow. A place before the start is refused and
    // the position stays, but one past the end is allowed and does not change the file.
    int64_t at = base + offset;
    if (at < 0) return fail(ERR_INVALID_FUNCTION);
    h->position = static_cast<uint32_t>(at);
    if (position) *position = h->position;
    return ERR_NONE;
}

uint16_t read_file(uint16_t handle, void* buffer, uint16_t count, uint16_t* done) {
    uint16_t error = 0;
    // The standard handles are served first. console_io asks for its own fault, so a read counts
    // as one fallible call whichever way it goes.
    if (plat::console_io(handle, false, buffer, count, done, &error)) return error;
    *done = 0;
    if (uint16_t e =
            fault(describe("read_file", std::to_string(handle) + "," + std::to_string(count))))
        return fail(e);
    sim::Handle* h = handle_of(handle);
    if (!h) return fail(ERR_INVALID_HANDLE);
    if (h->access == 1) return fail(ERR_ACCESS_DENIED);
    if (uint16_t f = disk().drives[static_cast<char>(h->drive)].fault) return fail(f);
    if (disk().read_error) return fail(disk().read_error);
    sim::File* f = file_of(*h);
    if (!f) return fail(ERR_ACCESS_DENIED);
    size_t size = f->bytes.size();
    // At or past the end the read gives 0 bytes and no error. With 10 bytes in the file, position
    // 8 and a count of 5, it gives 2.
    size_t n = h->position >= size ? 0 : std::min<size_t>(count, size - h->position);
    if (n) std::memcpy(buffer, f->bytes.data() + h->position, n);
    h->position += static_cast<uint32_t>(n);
    *done = static_cast<uint16_t>(n);
    return ERR_NONE;
}

uint16_t write_file(uint16_t handle, const void* buffer, uint16_t count, uint16_t* done) {
    uint16_t error = 0;
    if (plat::console_io(handle, true, const_cast<void*>(buffer), count, done, &error))
        return error;
    *done = 0;
    if (uint16_t e =
            fault(describe("write_file", std::to_string(handle) + "," + std::to_string(count))))
        return fail(e);
    sim::Handle* h = handle_of(handle);
    if (!h) return fail(ERR_INVALID_HANDLE);
    if (h->access == 0) return fail(ERR_ACCESS_DENIED);
    sim::Drive& drive = disk().drives[static_cast<char>(h->drive)];
    if (drive.fault) return fail(drive.fault);
    if (disk().write_error) return fail(disk().write_error);
    sim::File* f = file_of(*h);
    if (!f) return fail(ERR_ACCESS_DENIED);
    long size = static_cast<long>(f->bytes.size());
    long at = static_cast<long>(h->position);
    // With 100 bytes in the file and the position at 40, 60 bytes go back to the free space. At
    // position 130 the file grows by 30 zero bytes, and the free space shrinks by as much. The
    // position itself stays.
    if (count == 0) {
        // A write of no bytes cuts the file at the position (or stretches it).
        drive.free_bytes += size - at;
        f->bytes.resize(static_cast<size_t>(at), '\0');
        return ERR_NONE;
    }
    // What fits: the bytes inside the file, plus as many beyond its end as
    // the disk has room for.
    long room = std::max(0L, size + drive.free_bytes - at);
    // With 100 bytes in the file, 20 free and the position at 90, there is room for 30, so a write
    // of 50 stores 30. A full disk is no error here: the caller must compare *done with the count.
    long n = std::min<long>(count, room);
    if (n > 0) {
        long end = at + n;
        // Overwriting costs no free space; only growth does. The file is resized before the copy
        // so that the bytes have a place, and a gap between the old end and the position becomes
        // zeros.
        if (end > size) {
            drive.free_bytes -= end - size;
            f->bytes.resize(static_cast<size_t>(end), '\0');
        }
        std::memcpy(&f->bytes[static_cast<size_t>(at)], buffer, static_cast<size_t>(n));
        h->position += static_cast<uint32_t>(n);
    }
    *done = static_cast<uint16_t>(n);
    return ERR_NONE;
}

uint16_t extended_error() {
    (void)fault("extended_error()");  // cannot fail
    // Reading the error does not clear it. The call counts as fallible all the same, so it shifts
    // the number that fail_call needs for later calls.
    return disk().last_error;
}

uint16_t set_current_drive(uint8_t drive) {
    if (uint16_t e = fault(describe("set_current_drive", std::to_string(drive)))) return fail(e);
    char letter = static_cast<char>('A' + drive);
    if (!disk().drives.contains(letter)) return fail(ERR_INVALID_DRIVE);
    disk().current_drive = letter;
    return ERR_NONE;
}

uint16_t make_directory(const char* name) {
    sim::Place p{};
    sim::Drive* drive = nullptr;
    if (uint16_t e = reach_name(describe("make_directory", name), name, &p, &drive)) return e;
    // One set holds the directories and one map the files, so both must be searched to keep a name
    // from standing for two things. A missing parent was refused by reach_name and is not made
    // here.
    if (drive->directories.contains(p.path) || drive->files.contains(p.path))
        return fail(ERR_ACCESS_DENIED);
    if (drive->directory_full) return fail(ERR_ACCESS_DENIED, ERR_CANNOT_MAKE);
    drive->directories.insert(p.path);
    return ERR_NONE;
}

uint16_t remove_directory(const char* name) {
    sim::Place p{};
    sim::Drive* drive = nullptr;
    if (uint16_t e = reach_name(describe("remove_directory", name), name, &p, &drive)) return e;
    if (!drive->directories.contains(p.path)) return fail(ERR_PATH_NOT_FOUND);
    if (p.path == "\\") return fail(ERR_ACCESS_DENIED);
    // The current directory is kept without its leading backslash, so "WORK" is compared as
    // "\WORK". Removing it would leave relative names on this drive without a directory.
    if ("\\" + sim::canonical(drive->current_directory) == p.path)
        return fail(ERR_CURRENT_DIRECTORY);
    // A directory that still holds anything is refused. Looking at direct children is enough,
    // since whatever lies deeper has its own parent among them.
    for (const std::string& dir : drive->directories)
        if (dir != "\\" && sim::parent_of(dir) == p.path) return fail(ERR_ACCESS_DENIED);
    for (const auto& entry : drive->files)
        if (sim::parent_of(entry.first) == p.path) return fail(ERR_ACCESS_DENIED);
    drive->directories.erase(p.path);
    return ERR_NONE;
}

uint16_t change_directory(const char* name) {
    sim::Place p{};
    sim::Drive* drive = nullptr;
    if (uint16_t e = reach_name(describe("change_directory", name), name, &p, &drive)) return e;
    if (!drive->directories.contains(p.path)) return fail(ERR_PATH_NOT_FOUND);
    // Each drive keeps its own current directory, and the current drive does not change. "\WORK"
    // is kept as "WORK" and the root as an empty string, the form that place_of and
    // current_directory expect.
    drive->current_directory = p.path.substr(1);
    return ERR_NONE;
}

uint16_t delete_file(const char* name) {
    sim::Place p{};
    sim::Drive* drive = nullptr;
    if (uint16_t e = reach_name(describe("delete_file", name), name, &p, &drive)) return e;
    if (drive->directories.contains(p.path)) return fail(ERR_ACCESS_DENIED);
    auto f = drive->files.find(p.path);
    if (f == drive->files.end()) return fail(ERR_FILE_NOT_FOUND);
    if (f->second.read_only) return fail(ERR_ACCESS_DENIED);
    // The size must be added before the erase, which ends the entry that f points to.
    drive->free_bytes += static_cast<long>(f->second.bytes.size());
    drive->files.erase(f);
    return ERR_NONE;
}

uint16_t rename_file(const char* old_name, const char* new_name) {
    if (uint16_t e = fault(describe("rename_file", std::string(old_name) + "," + new_name)))
        return fail(e);
    sim::Place from = sim::place_of(disk(), old_name), to = sim::place_of(disk(), new_name);
    if (from.drive != to.drive) return fail(ERR_NOT_SAME_DEVICE);
    sim::Drive* drive = nullptr;
    if (uint16_t e = reach(from, &drive)) return e;
    // Both names are on the same drive, so this finds the same one again; what it adds is the
    // check of the new name's directory. That directory may be another one, which makes the rename
    // a move.
    if (uint16_t e = reach(to, &drive)) return e;
    if (drive->directories.contains(from.path)) return fail(ERR_ACCESS_DENIED);
    auto f = drive->files.find(from.path);
    if (f == drive->files.end()) return fail(ERR_FILE_NOT_FOUND);
    // An existing target is refused and not replaced. This also covers a rename to the same name,
    // which the copy and erase below would otherwise turn into a loss of the file.
    if (drive->directories.contains(to.path) || drive->files.contains(to.path))
        return fail(ERR_ACCESS_DENIED);
    drive->files[to.path] = f->second;
    drive->files.erase(from.path);
    // A handle open on the file stays on it.
    for (sim::Handle& h : disk().handles)
        if (h.open && h.drive == from.drive && h.path == from.path) h.path = to.path;
    return ERR_NONE;
}

uint16_t get_attributes(const char* name, uint8_t* attributes) {
    sim::Place p{};
    sim::Drive* drive = nullptr;
    if (uint16_t e = reach_name(describe("get_attributes", name), name, &p, &drive)) return e;
    if (p.path == "\\") return fail(ERR_PATH_NOT_FOUND);
    if (drive->directories.contains(p.path)) {
        *attributes = ATTR_DIRECTORY;
        return ERR_NONE;
    }
    auto f = drive->files.find(p.path);
    if (f == drive->files.end()) return fail(ERR_FILE_NOT_FOUND);
    *attributes = static_cast<uint8_t>(f->second.flags | (f->second.read_only ? 1 : 0));
    return ERR_NONE;
}

uint16_t set_attributes(const char* name, uint8_t attributes) {
    sim::Place p{};
    sim::Drive* drive = nullptr;
    if (uint16_t e = reach_name(
            describe("set_attributes", std::string(name) + "," + std::to_string(attributes)), name,
            &p, &drive))
        return e;
    if (drive->directories.contains(p.path)) return fail(ERR_ACCESS_DENIED);
    auto f = drive->files.find(p.path);
    if (f == drive->files.end()) return fail(ERR_FILE_NOT_FOUND);
    constexpr uint8_t settable = ATTR_READ_ONLY | ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCHIVE;
    // Any bit outside the four, such as the directory bit, refuses the whole call before anything
    // is changed.
    if (attributes & ~settable) return fail(ERR_ACCESS_DENIED);
    // Read-only goes to its own field, which open, delete and create look at, and the rest to
    // flags. get_attributes joins them again.
    f->second.read_only = attributes & ATTR_READ_ONLY;
    f->second.flags = attributes & (settable & ~ATTR_READ_ONLY);
    return ERR_NONE;
}

uint16_t find_first(const char* pattern, uint8_t attributes, FindResult* result) {
    if (uint16_t e =
            fault(describe("find_first", std::string(pattern) + "," + std::to_string(attributes))))
        return fail(e);
    sim::Place p = sim::place_of(disk(), pattern);
    sim::Drive* drive = nullptr;
    if (uint16_t e = reach(p, &drive)) return e;
    std::string folder = sim::parent_of(p.path);
    std::string full = std::string(1, p.drive) + ":" + folder;
    std::vector<std::string>& searched = disk().searched;
    // A search keeps only the index of its directory in this list, so entries must not be removed
    // or moved while a search may go on. A directory searched before is found again, which keeps
    // repeated searches from making the list longer.
    auto known = std::find(searched.begin(), searched.end(), full);
    if (known == searched.end()) known = searched.insert(searched.end(), full);
    dosname::Search s{dosname::pattern_of(last_part(p.path)), attributes,
                      static_cast<uint16_t>(known - searched.begin()), true};
    return answer(dosname::step(entries_of(*drive, folder), s, nullptr, result));
}

uint16_t find_next(FindResult* result) {
    if (uint16_t e = fault("find_next()")) return fail(e);
    dosname::Search s;
    dosname::Entry after;
    const std::vector<std::string>& searched = disk().searched;
    // The search is taken up from what the caller's result holds, not from a state kept here, so
    // several searches can run in turn. The index is checked because the result comes from the
    // program.
    if (!dosname::resume(*result, &s, &after) || s.directory >= searched.size())
        return fail(ERR_NO_MORE_FILES);
    sim::Place p = sim::place_of(disk(), searched[s.directory]);
    sim::Drive& drive = disk().drives[p.drive];
    if (drive.fault) return fail(drive.fault);
    if (!drive.directories.contains(p.path)) return fail(ERR_NO_MORE_FILES);
    // The directory is listed anew at each step, so files made or deleted since the last one are
    // taken into account. Its kept name includes the drive, so a change of drive or directory in
    // between does not matter.
    return answer(dosname::step(entries_of(drive, p.path), s, &after, result));
}

const char* program_file() {
    (void)fault("program_file()");  // cannot fail
    return sim::pc().program_file.c_str();
}

}  // namespace plat
