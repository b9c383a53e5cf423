// The DOS file services on Linux.
//
// Drive X: is the folder that the environment variable DOSDRIVE_X names
// (DOSDRIVE_C=/srv/dos/c); C: is / when DOSDRIVE_C is not set, and other
// letters without a variable do not exist. The current drive is C: until
// set_current_drive makes another one current. C:'s current directory is
// the working directory of the process, relative to C:'s folder, with the
// host's own names; the other drives' are kept here, from their roots on.
// A DOS name is found on the host component by component, each matched
// without regard to case (an exact match first); files and directories
// that do not exist yet are made in lower case.
//
// A file is opened or made through a symbolic link only when the link
// belongs to the user the program runs as or to the owner of the folder
// that holds it (Linux's fs.protected_symlinks rule for the world-writable
// folders, here in every folder): run by root, the programs never open a
// file through a link that another user put in a folder where they write.
//
// Handles are the host's file descriptors, moved to 5 or above so that they
// never meet the DOS handles 0 to 4, which go to the console.
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <array>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos_names.h"
#include "platform/host_console.h"
#include "platform/platform.h"
#include "platform/posix/posix.h"

namespace plat {

namespace {

constexpr int FIRST_FILE_HANDLE = 5;

// A value kept for the whole run and never destroyed (the programs end with
// _exit), made at its first use: nothing runs for it at start or at exit,
// and its memory stays untouched until then.
template <class T>
class Lasting {
public:
    T& operator*() {
        if (!made_) {
            new (bytes_) T();
            made_ = true;
        }
        return *std::launder(reinterpret_cast<T*>(bytes_));
    }
    T* operator->() { return &**this; }

private:
    alignas(T) unsigned char bytes_[sizeof(T)] = {};
    bool made_ = false;
};

uint16_t last_error = 0;

// The current drive, and the current directories of the drives other than
// C: ("" the root, else the host's names with '\' between).
char current_letter = 'C';
POSIX_LARGE_DATA constinit Lasting<std::array<std::string, 26>> other_directories;

// The files this platform opened, by handle, with the access each was
// opened for, and whether the handle still stands at the start of a regular
// file where it was opened: nothing has read, written or moved it since,
// and no other process holds the descriptor (it closes on exec).
struct OpenFile {
    bool open;
    uint8_t access;
    bool at_start;
};
// The first handles, those a program uses, lie with the small state; the
// rest of the 65536 apart.
constexpr uint16_t FIRST_HANDLES = 32;
OpenFile first_files[FIRST_HANDLES];
POSIX_LARGE_DATA OpenFile more_files[0x10000 - FIRST_HANDLES];

OpenFile& open_file_of(uint16_t handle) {
    return handle < FIRST_HANDLES ? first_files[handle] : more_files[handle - FIRST_HANDLES];
}

struct DosError {
    uint16_t code;      // what the service answers
    uint16_t extended;  // what extended_error answers afterwards
};

// What part of a service failed: finding a directory of the name, the
// file itself, or a transfer on a handle.
enum class Where { Directory, File, Handle };

// Host errors sorted into the DOS error classes.
DosError dos_error(int e, Where where) {
    switch (e) {
    case ENOENT:
        if (where == Where::File) return {ERR_FILE_NOT_FOUND, ERR_FILE_NOT_FOUND};
        if (where == Where::Directory) return {ERR_PATH_NOT_FOUND, ERR_PATH_NOT_FOUND};
        return {ERR_INVALID_HANDLE, ERR_INVALID_HANDLE};
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return {ERR_PATH_NOT_FOUND, ERR_PATH_NOT_FOUND};
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
    case ENOTEMPTY:
        return {ERR_ACCESS_DENIED, ERR_ACCESS_DENIED};
    case EXDEV:
        return {ERR_NOT_SAME_DEVICE, ERR_NOT_SAME_DEVICE};
    case ETXTBSY:
    case EBUSY:
        return {ERR_ACCESS_DENIED, ERR_SHARING_VIOLATION};
    case EAGAIN:
        return {ERR_ACCESS_DENIED, ERR_LOCK_VIOLATION};
    case EMFILE:
    case ENFILE:
        return {ERR_TOO_MANY_OPEN, ERR_TOO_MANY_OPEN};
    case ENOSPC:
    case EDQUOT:
        // No room for a new entry; a write that runs out of room is short
        // instead, and never gets here.
        return {ERR_ACCESS_DENIED, ERR_CANNOT_MAKE};
    case EROFS:
        // A read-only mount refuses writing only: opening for writing is
        // denied, so the open falls back to reading.
        return {ERR_ACCESS_DENIED, ERR_ACCESS_DENIED};
    case EBADF:
        return {ERR_INVALID_HANDLE, ERR_INVALID_HANDLE};
    case EINVAL:
    case ESPIPE:
        return {ERR_INVALID_FUNCTION, ERR_INVALID_FUNCTION};
    case ENODEV:
    case ENXIO:
        return {ERR_UNKNOWN_UNIT, ERR_UNKNOWN_UNIT};
    case ENOMEM:
        return {ERR_NOT_ENOUGH_MEMORY, ERR_NOT_ENOUGH_MEMORY};
    default:  // EIO and whatever else the host may say
        return {ERR_GENERAL_FAILURE, ERR_GENERAL_FAILURE};
    }
}

uint16_t fail(DosError e) {
    last_error = e.extended;
    return e.code;
}
uint16_t fail(uint16_t code) { return fail(DosError{code, code}); }
uint16_t fail_errno(Where where) { return fail(dos_error(errno, where)); }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c; }

// A path that realpath would give back as it is, unless a link is met on
// the way: absolute, and without "." or ".." or an empty name.
bool plain_path(const std::string& path) {
    if (path.size() < 2 || path[0] != '/' || path.back() == '/') return false;
    // each name starts after a '/' and ends before the next one or the end
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '/') continue;
        size_t end = path.find('/', i + 1);
        size_t length = (end == std::string::npos ? path.size() : end) - i - 1;
        if (length == 0 || (length <= 2 && path.compare(i + 1, length, "..", length) == 0))
            return false;
    }
    return true;
}

// The folder of a drive letter (upper case), resolved; none when the drive
// does not exist. A plain path that the host opens as a folder with no link
// on the way is its own resolution, found without asking for each name.
// A drive's folder as it was last found, with the value of its variable
// then: it is found again only when the variable changes. The opens on it
// check every name on the way again, links included.
struct FoundDrive {
    bool found = false;
    std::string value;
    std::string folder;
};
constinit Lasting<std::array<FoundDrive, 26>> found_drives;

std::optional<std::string> find_drive_folder(const std::string& folder) {
    if (plain_path(folder)) {
        open_how how = {};
        how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
        how.resolve = RESOLVE_NO_SYMLINKS;
        long fd = syscall(SYS_openat2, AT_FDCWD, folder.c_str(), &how, sizeof how);
        if (fd >= 0) {
            close(static_cast<int>(fd));
            return folder;
        }
    }
    char resolved[PATH_MAX];
    if (!realpath(folder.c_str(), resolved)) return std::nullopt;
    struct stat st;
    if (stat(resolved, &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    return std::string(resolved);
}

// The folder of a drive, as drive_folder finds it for a letter outside
// A to Z: found again at each call.
constinit Lasting<std::string> odd_drive;

// The drive's folder, or none: the folder found last for it, which stays
// until the drive is looked up again.
const std::string* drive_folder(char letter) {
    char variable[] = "DOSDRIVE_?";
    variable[sizeof variable - 2] = letter;
    const char* value = std::getenv(variable);
    if (!value || !*value) value = letter == 'C' ? "/" : nullptr;
    if (!value) return nullptr;
    if (letter < 'A' || letter > 'Z') {
        std::optional<std::string> found = find_drive_folder(value);
        if (!found) return nullptr;
        *odd_drive = std::move(*found);
        return &*odd_drive;
    }
    FoundDrive& known = (*found_drives)[letter - 'A'];
    if (known.found && known.value == value) return &known.folder;
    std::optional<std::string> found = find_drive_folder(value);
    if (!found) return nullptr;
    known = FoundDrive{true, value, std::move(*found)};
    return &known.folder;
}

char letter_of(uint8_t drive) {
    return drive == 0 ? current_letter : static_cast<char>('A' + drive - 1);
}

// The working directory relative to C:'s folder, with '\' between the
// names; none when it lies outside.
std::optional<std::string> c_directory(const std::string& folder) {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return std::nullopt;
    std::string here = cwd;
    std::string inside;
    if (folder == "/") {
        inside = here.substr(1);
    } else if (here == folder) {
        inside = "";
    } else if (here.size() > folder.size() && here.compare(0, folder.size(), folder) == 0 &&
               here[folder.size()] == '/') {
        inside = here.substr(folder.size() + 1);
    } else {
        return std::nullopt;
    }
    for (char& c : inside)
        if (c == '/') c = '\\';
    return inside;
}

// The current directory of a drive whose folder is `folder`.
std::optional<std::string> directory_of(char letter, const std::string& folder) {
    if (letter == 'C') return c_directory(folder);
    if (letter < 'A' || letter > 'Z') return std::nullopt;
    return (*other_directories)[letter - 'A'];
}

// A host descriptor, closed with the value.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(other.release()) {}
    Fd& operator=(Fd&& other) noexcept {
        if (fd_ >= 0) close(fd_);
        fd_ = other.release();
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) close(fd_);
    }
    int get() const { return fd_; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// Opens a host path (relative to the folder `at`, as openat takes it) none
// of whose components is a symbolic link, as the lookup mostly finds them;
// ELOOP when one of them is one. A kernel without openat2 (before Linux
// 5.6) checks the last component alone.
int open_without_links_at(int at, const char* path, int flags, mode_t mode = 0) {
    open_how how = {};
    how.flags = static_cast<uint64_t>(flags);
    how.mode = (flags & O_CREAT) ? mode : 0;
    how.resolve = RESOLVE_NO_SYMLINKS;
    long fd = syscall(SYS_openat2, at, path, &how, sizeof how);
    if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return static_cast<int>(fd);
    return openat(at, path, flags | O_NOFOLLOW, mode);
}
int open_without_links(const std::string& path, int flags, mode_t mode = 0) {
    return open_without_links_at(AT_FDCWD, path.c_str(), flags, mode);
}

// The next entries of an open folder's listing, as getdents64 gives them.
// Through syscall, which the opens above have already made ready: the
// listing is read in every run, and this is one library call less to bind
// at its first use.
ssize_t read_listing(int dir, char* listing, size_t size) {
    return syscall(SYS_getdents64, dir, listing, size);
}

// Whether name `a` comes before `b` in byte order.
bool before(const char* a, const char* b) {
    const auto *p = reinterpret_cast<const unsigned char*>(a),
               *q = reinterpret_cast<const unsigned char*>(b);
    while (*p && *p == *q) ++p, ++q;
    return *p < *q;
}

// The entry of the open folder `dir` that a DOS component names, as match
// finds it, from the folder's listing; *regular tells that the listing has
// it as a regular file.
std::optional<std::string> listed_match(int dir, const std::string& component, bool* regular) {
    *regular = false;
    std::optional<std::string> found;
    bool exact = false;
    alignas(dirent64) char listing[4096];
    for (ssize_t n; !exact && (n = read_listing(dir, listing, sizeof listing)) > 0;) {
        for (ssize_t at = 0; at < n;) {
            const auto* entry = reinterpret_cast<const dirent64*>(listing + at);
            at += entry->d_reclen;
            if (!dosname::same_name(component.c_str(), entry->d_name)) continue;
            exact = component == entry->d_name;
            if (exact || !found || before(entry->d_name, found->c_str())) {
                found = entry->d_name;
                *regular = entry->d_type == DT_REG;
            }
            if (exact) break;
        }
    }
    return found;
}

// The entry of a host folder that a DOS component names: the exact name
// when it exists, else the first name (in byte order) equal to it without
// regard to case. The name in capitals, the first of them in byte order, is
// asked for by name before the folder is listed; a folder that may be
// searched but not listed is asked for the name in small letters as well.
// When the name found is no link, *st gets what stat would say of it and
// *known becomes true, which saves asking again.
//
// With `listed`, the folder is listed first, and the listing tells the
// exact name as well: the last name of a path, which the programs write in
// capitals and find in small letters, is found without asking for each
// form. *regular then tells that the listing has it as a regular file.
// `missing` tells that the name as it is given is known not to be there.
std::optional<std::string> match(const std::string& folder, const std::string& component,
                                 struct stat* st, bool* known, bool* regular = nullptr,
                                 bool missing = false) {
    *known = false;
    if (regular) {
        Fd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
        if (dir.get() >= 0) return listed_match(dir.get(), component, regular);
        *regular = false;
    }
    auto there = [&](const std::string& name) {
        if (lstat((folder + "/" + name).c_str(), st) != 0) return false;
        *known = !S_ISLNK(st->st_mode);
        return true;
    };
    if (!missing && there(component)) return component;
    std::string capitals = component, small = component;
    for (char& c : capitals) c = dosname::capital(c);
    for (char& c : small) c = lower(c);
    if (capitals != component && there(capitals)) return capitals;
    Fd dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
    if (dir.get() < 0) {
        if (small != component && there(small)) return small;
        return std::nullopt;
    }
    bool listed_regular = false;  // only the name is wanted here
    return listed_match(dir.get(), component, &listed_regular);
}

// A DOS name split: its drive, the drive's folder, and the names from the
// drive's root on (none for the root itself).
struct DosPath {
    char letter;
    std::string folder;
    std::vector<std::string> components;
};
uint16_t split(const char* name, DosPath* out) {
    out->letter = current_letter;
    if (name[0] && name[1] == ':') {
        out->letter = dosname::capital(name[0]);
        name += 2;
    }
    const std::string* folder = drive_folder(out->letter);
    if (!folder) return fail(ERR_PATH_NOT_FOUND);
    out->folder = *folder;
    std::string relative;
    if (name[0] != '\\' && name[0] != '/') {
        std::optional<std::string> dir = directory_of(out->letter, *folder);
        if (!dir) return fail(ERR_PATH_NOT_FOUND);
        relative = "\\" + *dir + (dir->empty() ? "" : "\\") + name;
        name = relative.c_str();
    }
    out->components.clear();
    if (!name[1]) return ERR_NONE;
    // each name between two separators, or behind the last one
    for (const char* start = name + 1;; ++start) {
        const char* end = start;
        while (*end && *end != '\\' && *end != '/') ++end;
        out->components.emplace_back(start, end);
        if (!*end) return ERR_NONE;
        start = end;
    }
}

// "/" for the host's root, which the paths here hold as "".
std::string or_root(const std::string& path) { return path.empty() ? "/" : path; }

// A component that names no entry: empty, "." or "..", never a way out of
// the drive's folder.
bool no_way(const std::string& c) { return c.empty() || c == "." || c == ".."; }

// One name of the walk: the folder that component `c` names in the host
// folder `*path`, added to it; its host name in *name. `missing` when the
// name as it is given is known not to be there.
uint16_t walk_into(std::string* path, const std::string& c, std::string* name,
                   bool missing = false) {
    if (no_way(c)) return fail(ERR_PATH_NOT_FOUND);
    struct stat st;
    bool known = false;
    std::optional<std::string> entry = match(or_root(*path), c, &st, &known, nullptr, missing);
    if (!entry || (!known && stat((*path + "/" + *entry).c_str(), &st) != 0) ||
        !S_ISDIR(st.st_mode))
        return fail(ERR_PATH_NOT_FOUND);
    *path += "/" + *entry;
    *name = *entry;
    return ERR_NONE;
}

// The host path of the directory that the first `count` components name
// ("" for the host's root), and the host names found on the way when
// `found` is given.
uint16_t walk(const DosPath& dos, size_t count, std::string* path,
              std::vector<std::string>* found = nullptr) {
    *path = dos.folder == "/" ? "" : dos.folder;
    for (size_t i = 0; i < count; ++i) {
        std::string name;
        if (uint16_t e = walk_into(path, dos.components[i], &name)) return e;
        if (found) found->push_back(name);
    }
    return ERR_NONE;
}

// A DOS name on the host: the folder path of its directory and the host
// name of the file (the lower-case DOS name when `create` and it is
// missing). Answers 0 or a DOS error code.
struct HostName {
    std::string path;
    bool exists = false;
    bool known = false;    // `st` holds what stat says of an existing file
    bool regular = false;  // the folder's listing has it as a regular file
    struct stat st = {};
    // The folder, opened with no link on the way (closed when it could not
    // be opened so), and the file's name in it.
    Fd folder;
    std::string entry;
};

// The host path of the folder that holds a DOS name's file, walked to as
// `walk` finds it, and the folder opened for listing. The file's own
// folder, when it is there under the name given, as a folder with no link
// on the way, is found and opened in one open. *folder stays closed when
// the folder cannot be opened so (a link on the way, no right to list it):
// `match` then looks into it by its path.
uint16_t file_folder(const DosPath& dos, std::string* path, Fd* folder) {
    constexpr int LISTING = O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC;
    size_t folders = dos.components.size() - 1;
    if (uint16_t e = walk(dos, folders == 0 ? 0 : folders - 1, path)) return e;
    if (folders > 0) {
        const std::string& c = dos.components[folders - 1];
        if (no_way(c)) return fail(ERR_PATH_NOT_FOUND);
        int fd = open_without_links(*path + "/" + c, LISTING);
        if (fd >= 0) {
            *folder = Fd(fd);
            *path += "/" + c;
            return ERR_NONE;
        }
        bool missing = errno == ENOENT;
        std::string name;
        if (uint16_t e = walk_into(path, c, &name, missing)) return e;
    }
    *folder = Fd(open_without_links(or_root(*path), LISTING));
    return ERR_NONE;
}

uint16_t host_name(const char* name, bool create, HostName* out) {
    DosPath dos;
    if (uint16_t error = split(name, &dos)) return error;
    if (dos.components.empty()) return fail(ERR_PATH_NOT_FOUND);
    std::string path;
    if (uint16_t error = file_folder(dos, &path, &out->folder)) return error;
    const std::string& c = dos.components.back();
    if (no_way(c)) return fail(ERR_PATH_NOT_FOUND);
    struct stat st;
    bool known = false;
    std::optional<std::string> entry = out->folder.get() >= 0
                                           ? listed_match(out->folder.get(), c, &out->regular)
                                           : match(or_root(path), c, &st, &known, &out->regular);
    out->exists = entry.has_value();
    out->known = known;
    out->st = st;
    if (entry) {
        out->entry = *entry;
        path += "/" + *entry;
    } else if (create) {
        std::string lowered = c;
        for (char& ch : lowered) ch = lower(ch);
        path += "/" + lowered;
    } else {
        return fail(ERR_FILE_NOT_FOUND);
    }
    out->path = path;
    return ERR_NONE;
}

// What stat says of an existing file that host_name found.
bool stat_of(HostName& host) {
    if (host.known) return true;
    host.known = stat(host.path.c_str(), &host.st) == 0;
    return host.known;
}

// The read-only attribute: a file that nobody may write. The host would let
// root write it; DOS would not.
bool read_only(const struct stat& st) { return (st.st_mode & 0222) == 0; }

// A file's DOS handle is its descriptor moved past the DOS handles 0 to 4,
// so no descriptor has to be copied.
int fd_of(uint16_t handle) { return handle - FIRST_FILE_HANDLE; }

uint16_t adopt(int fd, uint8_t access, bool regular, uint16_t* handle) {
    if (fd > 0xFFFF - FIRST_FILE_HANDLE) {
        close(fd);
        return fail(ERR_TOO_MANY_OPEN);
    }
    *handle = static_cast<uint16_t>(fd + FIRST_FILE_HANDLE);
    open_file_of(*handle) = OpenFile{true, access, regular};
    return ERR_NONE;
}

// One of this platform's files, or none.
const uint8_t* access_of(uint16_t handle) {
    return open_file_of(handle).open ? &open_file_of(handle).access : nullptr;
}

// The drive letter a name goes to.
char letter_in(const char* name) {
    return name[0] && name[1] == ':' ? dosname::capital(name[0]) : current_letter;
}

// The host path of a drive's current directory.
std::optional<std::string> current_host_directory(char letter) {
    if (letter == 'C') {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) return std::nullopt;
        return std::string(cwd);
    }
    const std::string* folder = drive_folder(letter);
    if (!folder || letter < 'A' || letter > 'Z') return std::nullopt;
    std::string dir = (*other_directories)[letter - 'A'];
    for (char& c : dir)
        if (c == '\\') c = '/';
    return *folder + (dir.empty() ? "" : "/" + dir);
}

bool same_file(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// The directories searches went through: a search keeps the number of its
// directory, and whether that is the root of its drive (which has no "."
// and "..").
struct Searched {
    std::string path;
    bool root;
};
constinit Lasting<std::vector<Searched>> searched;

// A time packed as DOS packs the time and the date of a directory entry,
// kept within the years DOS can hold (1980 to 2107).
void dos_time(time_t t, uint16_t* time, uint16_t* date) {
    struct tm tm = {};
    if (!localtime_r(&t, &tm) || tm.tm_year < 80) {
        *time = 0;
        *date = 1 << 5 | 1;
        return;
    }
    if (tm.tm_year > 207) {
        *time = 23 << 11 | 59 << 5 | 29;
        *date = 127 << 9 | 12 << 5 | 31;
        return;
    }
    *time = static_cast<uint16_t>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
    *date = static_cast<uint16_t>((tm.tm_year - 80) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
}

// The entries of a host directory that DOS can name, each DOS name once:
// of the host names it stands for, the one in capitals, else the first in
// byte order, as the name lookup picks it. Files, and folders as
// ATTR_DIRECTORY; whatever else the host keeps there is left out.
std::vector<dosname::Candidate> entries_of(const Searched& dir) {
    struct Named {
        dosname::Candidate c;
        bool capitals;
        std::string host;
    };
    std::vector<Named> named;
    if (!dir.root)
        for (const char* dots : {".", ".."}) {
            Named n{};
            dosname::entry_of(dots, &n.c.entry);
            n.c.attributes = ATTR_DIRECTORY;
            dos_time(0, &n.c.time, &n.c.date);
            named.push_back(n);
        }
    if (DIR* d = opendir(or_root(dir.path).c_str())) {
        while (dirent* e = readdir(d)) {
            std::string host = e->d_name;
            Named n{};
            if (host == "." || host == ".." || !dosname::entry_of(host, &n.c.entry)) continue;
            struct stat st;
            if (stat((dir.path + "/" + host).c_str(), &st) != 0) continue;
            if (S_ISDIR(st.st_mode)) {
                n.c.attributes = ATTR_DIRECTORY;
            } else if (S_ISREG(st.st_mode)) {
                n.c.attributes = ATTR_ARCHIVE | (read_only(st) ? ATTR_READ_ONLY : 0);
                n.c.size =
                    st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
            } else {
                continue;
            }
            dos_time(st.st_mtime, &n.c.time, &n.c.date);
            n.capitals = host == dosname::name_of(n.c.entry);
            n.host = host;
            named.push_back(n);
        }
        closedir(d);
    }
    std::sort(named.begin(), named.end(), [](const Named& a, const Named& b) {
        if (!(a.c.entry == b.c.entry)) return a.c.entry < b.c.entry;
        if (a.capitals != b.capitals) return a.capitals;
        return a.host < b.host;
    });
    std::vector<dosname::Candidate> out;
    for (const Named& n : named)
        if (out.empty() || !(out.back().entry == n.c.entry)) out.push_back(n.c);
    return out;
}

uint16_t answer(uint16_t error) { return error ? fail(error) : uint16_t{ERR_NONE}; }

// The most links followed on the way to a file, as Linux follows them.
constexpr int MOST_LINKS = 40;

// Where a file is: the folder that holds it, opened to look names up in,
// and its name there, which was no symbolic link when found.
struct Place {
    Fd folder;
    std::string name;
};

// A link may be followed: it belongs to the user the program runs as or to
// the owner of the folder that holds it.
bool may_follow(int folder, const struct stat& link) {
    struct stat holder;
    return link.st_uid == geteuid() ||
           (fstat(folder, &holder) == 0 && link.st_uid == holder.st_uid);
}

// The place of what `path` names, relative to the folder `at` unless it
// starts with '/', each component looked up in the folder found before it,
// never by its name again: every link met on the way is checked and then
// followed by the text of the very link checked, so none can be put in its
// place meanwhile. The last component's link is followed too when
// `follow_last`. False with errno set otherwise, EACCES for a link that may
// not be followed.
bool locate(int at, const std::string& path, bool follow_last, int* links, Place* out) {
    Fd folder(path[0] == '/' ? open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)
                             : openat(at, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) return false;
    std::vector<std::string> names;
    std::string part;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') {
            part += path[i];
        } else if (!part.empty()) {
            names.push_back(part);
            part.clear();
        }
    }
    if (names.empty()) names.emplace_back(".");
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        bool last = i + 1 == names.size();
        Fd entry(openat(folder.get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat st;
        if (entry.get() < 0 || fstat(entry.get(), &st) != 0) {
            // what is missing at the end is the caller's to find missing
            if (last && errno == ENOENT) break;
            return false;
        }
        if (S_ISLNK(st.st_mode) && (follow_last || !last)) {
            if (!may_follow(folder.get(), st)) {
                errno = EACCES;
                return false;
            }
            if (++*links > MOST_LINKS) {
                errno = ELOOP;
                return false;
            }
            std::string target(PATH_MAX, '\0');
            ssize_t n = readlinkat(entry.get(), "", target.data(), target.size());
            if (n <= 0 || static_cast<size_t>(n) >= target.size()) {
                if (n >= 0) errno = ENAMETOOLONG;
                return false;
            }
            target.resize(static_cast<size_t>(n));
            Place next;
            if (!locate(folder.get(), target, true, links, &next)) return false;
            if (last) {
                *out = std::move(next);
                return true;
            }
            entry = Fd(openat(next.folder.get(), next.name.c_str(),
                              O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (entry.get() < 0) return false;
        } else if (last) {
            break;
        } else if (!S_ISDIR(st.st_mode)) {
            errno = ENOTDIR;
            return false;
        }
        folder = std::move(entry);
    }
    out->folder = std::move(folder);
    out->name = names.back();
    return true;
}

// Why an existing file may not be opened with `access`, as DOS refuses it:
// a folder, or a read-only file opened for writing. 0 when it may.
uint16_t refusal(const struct stat& st, uint8_t access) {
    if (S_ISDIR(st.st_mode)) return ERR_ACCESS_DENIED;
    if (access != 0 && read_only(st)) return ERR_ACCESS_DENIED;
    return ERR_NONE;
}

}  // namespace

}  // namespace plat

namespace posix_host {
bool is_open_file(uint16_t handle) { return plat::access_of(handle) != nullptr; }

uint16_t host_file(const char* dos_name, std::string* host_path) {
    plat::HostName host;
    if (uint16_t error = plat::host_name(dos_name, false, &host)) return error;
    *host_path = host.path;
    return plat::ERR_NONE;
}
}  // namespace posix_host

namespace plat {

uint8_t current_drive() { return static_cast<uint8_t>(current_letter - 'A'); }

uint16_t current_directory(uint8_t drive, char* buffer64) {
    char letter = letter_of(drive);
    const std::string* folder = drive_folder(letter);
    if (!folder) return fail(ERR_INVALID_DRIVE);
    std::optional<std::string> dir = directory_of(letter, *folder);
    // The run-time's buffer holds 256 bytes (DOS fills at most 64).
    if (!dir || dir->size() > 255) return fail(ERR_PATH_NOT_FOUND);
    std::memcpy(buffer64, dir->c_str(), dir->size() + 1);
    return ERR_NONE;
}

uint16_t free_space(uint8_t drive) {
    if (!drive_folder(letter_of(drive))) return fail(ERR_INVALID_DRIVE);
    return ERR_NONE;
}

uint16_t create_new_file(const char* name, uint16_t attributes, uint16_t* handle) {
    HostName host;
    if (uint16_t e = host_name(name, true, &host)) return e;
    struct stat st = host.st;
    if (host.exists) {
        if ((host.known || stat(host.path.c_str(), &st) == 0) && S_ISDIR(st.st_mode))
            return fail(ERR_ACCESS_DENIED);
        return fail(ERR_FILE_EXISTS);
    }
    // Only a new file: one that the name lookup could not see is never
    // emptied.
    mode_t mode = (attributes & 1) ? 0444 : 0666;
    const int flags = O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY;
    int fd = open_without_links(host.path, flags, mode);
    if (fd < 0 && errno == ELOOP) {
        // A link among the folders on the way; O_EXCL never follows one
        // at the end.
        Place place;
        int links = 0;
        if (!locate(AT_FDCWD, host.path, false, &links, &place)) return fail_errno(Where::File);
        fd = openat(place.folder.get(), place.name.c_str(), flags, mode);
    }
    if (fd < 0) {
        if (errno == EEXIST) return fail(ERR_FILE_EXISTS);
        return fail_errno(Where::File);
    }
    // a new file, made here: a regular one
    return adopt(fd, 2, true, handle);
}

uint16_t open_file(const char* name, uint8_t mode, uint16_t* handle) {
    uint8_t access = mode & 7;
    if (access > 2) return fail(ERR_INVALID_FUNCTION);
    HostName host;
    if (uint16_t e = host_name(name, false, &host)) return e;
    // The open never waits: a FIFO would wait there for its other end.
    static const int modes[] = {O_RDONLY, O_WRONLY, O_RDWR};
    const int flags = modes[access] | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    struct stat st = host.st;
    int fd = -1;
    if (host.regular) {
        // A regular file, as the folder's listing says: opened at once with
        // no link followed; what it is, and whether it may be opened so, is
        // asked of the open file.
        fd = host.folder.get() >= 0
                 ? open_without_links_at(host.folder.get(), host.entry.c_str(), flags)
                 : open_without_links(host.path, flags);
        if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            if (uint16_t e = refusal(st, access)) {
                close(fd);
                return fail(e);
            }
            return adopt(fd, access, true, handle);
        }
        if (fd >= 0) close(fd);  // something else by now: looked at as below
        fd = -1;
        host.folder = Fd();
    }
    if (!host.known && lstat(host.path.c_str(), &st) != 0) return fail_errno(Where::File);
    if (!S_ISLNK(st.st_mode)) {
        if (uint16_t e = refusal(st, access)) return fail(e);
        fd = open_without_links(host.path, flags);
    }
    if (S_ISLNK(st.st_mode) || (fd < 0 && errno == ELOOP)) {
        // Through the links on the way, each checked where it is.
        Place place;
        int links = 0;
        if (!locate(AT_FDCWD, host.path, true, &links, &place) ||
            fstatat(place.folder.get(), place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return fail_errno(Where::File);
        if (uint16_t e = refusal(st, access)) return fail(e);
        fd = openat(place.folder.get(), place.name.c_str(), flags | O_NOFOLLOW);
    }
    if (fd < 0) return fail_errno(Where::File);
    // A FIFO or a socket leads to another process, which may never come: no
    // such unit, as the host says (ENXIO) for a FIFO opened for writing
    // with no reader.
    if (fstat(fd, &st) != 0 || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
        close(fd);
        return fail(ERR_UNKNOWN_UNIT);
    }
    // Reads and writes wait again: on anything but a regular file, which
    // no read or write waits for anyway. Of the flags the open was given,
    // Linux lets F_SETFL change O_NONBLOCK alone, so the others need not be
    // asked first.
    if (!S_ISREG(st.st_mode) && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return fail_errno(Where::File);
    }
    return adopt(fd, access, S_ISREG(st.st_mode), handle);
}

uint16_t close_file(uint16_t handle) {
    if (!access_of(handle)) return fail(ERR_INVALID_HANDLE);
    open_file_of(handle) = OpenFile{};
    if (close(fd_of(handle)) != 0 && errno != EINTR) return fail_errno(Where::Handle);
    return ERR_NONE;
}

uint16_t seek_file(uint16_t handle, int32_t offset, uint8_t whence, uint32_t* position) {
    if (!access_of(handle)) return fail(ERR_INVALID_HANDLE);
    if (whence > 2) return fail(ERR_INVALID_FUNCTION);
    // To the start of a regular file that the handle has not left: there
    // already, as the host would answer.
    if (whence == 0 && offset == 0 && open_file_of(handle).at_start) {
        if (position) *position = 0;
        return ERR_NONE;
    }
    open_file_of(handle).at_start = false;
    static const int host_whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    off_t at = lseek(fd_of(handle), offset, host_whence[whence]);
    if (at < 0) return fail_errno(Where::Handle);
    if (position) *position = static_cast<uint32_t>(at);
    return ERR_NONE;
}

uint16_t read_file(uint16_t handle, void* buffer, uint16_t count, uint16_t* done) {
    uint16_t error = 0;
    if (plat::console_io(handle, false, buffer, count, done, &error)) return error;
    *done = 0;
    const uint8_t* access = access_of(handle);
    if (!access) return fail(ERR_INVALID_HANDLE);
    if (*access == 1) return fail(ERR_ACCESS_DENIED);
    open_file_of(handle).at_start = false;
    ssize_t n;
    do n = read(fd_of(handle), buffer, count);
    while (n < 0 && errno == EINTR);
    if (n < 0) return fail_errno(Where::Handle);
    *done = static_cast<uint16_t>(n);
    return ERR_NONE;
}

uint16_t write_file(uint16_t handle, const void* buffer, uint16_t count, uint16_t* done) {
    uint16_t error = 0;
    if (plat::console_io(handle, true, const_cast<void*>(buffer), count, done, &error))
        return error;
    *done = 0;
    const uint8_t* access = access_of(handle);
    if (!access) return fail(ERR_INVALID_HANDLE);
    if (*access == 0) return fail(ERR_ACCESS_DENIED);
    open_file_of(handle).at_start = false;
    if (count == 0) {
        // A write of no bytes cuts the file at the position.
        off_t at = lseek(fd_of(handle), 0, SEEK_CUR);
        if (at < 0 || ftruncate(fd_of(handle), at) != 0) return fail_errno(Where::Handle);
        return ERR_NONE;
    }
    ssize_t n;
    do n = write(fd_of(handle), buffer, count);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        // A full disk makes a short write, as on DOS.
        if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG) return ERR_NONE;
        return fail_errno(Where::Handle);
    }
    *done = static_cast<uint16_t>(n);
    return ERR_NONE;
}

uint16_t extended_error() { return last_error; }

uint16_t set_current_drive(uint8_t drive) {
    char letter = static_cast<char>('A' + drive);
    if (drive > 25 || !drive_folder(letter)) return fail(ERR_INVALID_DRIVE);
    current_letter = letter;
    return ERR_NONE;
}

uint16_t make_directory(const char* name) {
    HostName host;
    if (uint16_t e = host_name(name, true, &host)) return e;
    if (host.exists) return fail(ERR_ACCESS_DENIED);
    if (mkdir(host.path.c_str(), 0777) != 0) return fail_errno(Where::Directory);
    return ERR_NONE;
}

uint16_t remove_directory(const char* name) {
    DosPath dos;
    if (uint16_t e = split(name, &dos)) return e;
    if (dos.components.empty()) return fail(ERR_ACCESS_DENIED);  // the root
    HostName host;
    if (host_name(name, false, &host) != 0 || !stat_of(host) || !S_ISDIR(host.st.st_mode))
        return fail(ERR_PATH_NOT_FOUND);
    std::optional<std::string> current = current_host_directory(dos.letter);
    if (current && same_file(host.path, *current)) return fail(ERR_CURRENT_DIRECTORY);
    if (rmdir(host.path.c_str()) != 0) return fail_errno(Where::Directory);
    return ERR_NONE;
}

uint16_t change_directory(const char* name) {
    DosPath dos;
    if (uint16_t e = split(name, &dos)) return e;
    std::string path;
    std::vector<std::string> found;
    if (uint16_t e = walk(dos, dos.components.size(), &path, &found)) return e;
    if (dos.letter == 'C') {
        if (chdir(or_root(path).c_str()) != 0) return fail_errno(Where::Directory);
        return ERR_NONE;
    }
    std::string& dir = (*other_directories)[dos.letter - 'A'];
    dir.clear();
    for (const std::string& f : found) dir += (dir.empty() ? "" : "\\") + f;
    return ERR_NONE;
}

uint16_t delete_file(const char* name) {
    HostName host;
    if (uint16_t e = host_name(name, false, &host)) return e;
    if (!stat_of(host)) return fail_errno(Where::File);
    if (S_ISDIR(host.st.st_mode) || read_only(host.st)) return fail(ERR_ACCESS_DENIED);
    if (unlink(host.path.c_str()) != 0) return fail_errno(Where::File);
    return ERR_NONE;
}

uint16_t rename_file(const char* old_name, const char* new_name) {
    if (letter_in(old_name) != letter_in(new_name)) return fail(ERR_NOT_SAME_DEVICE);
    HostName from, to;
    if (uint16_t e = host_name(old_name, false, &from)) return e;
    if (uint16_t e = host_name(new_name, true, &to)) return e;
    if (!stat_of(from)) return fail_errno(Where::File);
    if (S_ISDIR(from.st.st_mode) || to.exists) return fail(ERR_ACCESS_DENIED);
    // Never onto a file that the name lookup could not see.
    if (renameat2(AT_FDCWD, from.path.c_str(), AT_FDCWD, to.path.c_str(), RENAME_NOREPLACE) == 0)
        return ERR_NONE;
    if (errno != EINVAL && errno != ENOSYS) return fail_errno(Where::File);
    // A file system that cannot promise that: the lookup has to do.
    if (rename(from.path.c_str(), to.path.c_str()) != 0) return fail_errno(Where::File);
    return ERR_NONE;
}

uint16_t get_attributes(const char* name, uint8_t* attributes) {
    HostName host;
    if (uint16_t e = host_name(name, false, &host)) return e;
    if (!stat_of(host)) return fail_errno(Where::File);
    if (S_ISDIR(host.st.st_mode))
        *attributes = ATTR_DIRECTORY;
    else
        *attributes = ATTR_ARCHIVE | (read_only(host.st) ? ATTR_READ_ONLY : 0);
    return ERR_NONE;
}

uint16_t set_attributes(const char* name, uint8_t attributes) {
    constexpr uint8_t settable = ATTR_READ_ONLY | ATTR_HIDDEN | ATTR_SYSTEM | ATTR_ARCHIVE;
    if (attributes & ~settable) return fail(ERR_ACCESS_DENIED);
    HostName host;
    if (uint16_t e = host_name(name, false, &host)) return e;
    if (!stat_of(host)) return fail_errno(Where::File);
    if (S_ISDIR(host.st.st_mode)) return fail(ERR_ACCESS_DENIED);
    mode_t mode = host.st.st_mode & 07777;
    if (attributes & ATTR_READ_ONLY) {
        mode &= ~0222;
    } else if (read_only(host.st)) {
        mode_t mask = umask(0);
        umask(mask);
        mode |= 0200 | (0222 & ~mask);
    }
    if (mode != (host.st.st_mode & 07777) && chmod(host.path.c_str(), mode) != 0)
        return fail_errno(Where::File);
    return ERR_NONE;
}

uint16_t find_first(const char* pattern, uint8_t attributes, FindResult* result) {
    DosPath dos;
    if (uint16_t e = split(pattern, &dos)) return e;
    size_t folders = dos.components.empty() ? 0 : dos.components.size() - 1;
    Searched dir;
    if (uint16_t e = walk(dos, folders, &dir.path)) return e;
    dir.root = folders == 0;
    size_t number = 0;
    while (number < searched->size() && (*searched)[number].path != dir.path) ++number;
    if (number == searched->size()) searched->push_back(dir);
    std::string last = dos.components.empty() ? "" : dos.components.back();
    dosname::Search s{dosname::pattern_of(last), attributes, static_cast<uint16_t>(number), true};
    return answer(dosname::step(entries_of(dir), s, nullptr, result));
}

uint16_t find_next(FindResult* result) {
    dosname::Search s;
    dosname::Entry after;
    if (!dosname::resume(*result, &s, &after) || s.directory >= searched->size())
        return fail(ERR_NO_MORE_FILES);
    return answer(dosname::step(entries_of((*searched)[s.directory]), s, &after, result));
}

const char* program_file() {
    static std::string name;
    name.clear();
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return "";
    exe[n] = 0;
    std::string path = exe;
    size_t deepest = 0;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::string* folder = drive_folder(letter);
        if (!folder) continue;
        std::string inside;
        if (*folder == "/") {
            inside = path.substr(1);
        } else if (path.size() > folder->size() && path.compare(0, folder->size(), *folder) == 0 &&
                   path[folder->size()] == '/') {
            inside = path.substr(folder->size() + 1);
        } else {
            continue;
        }
        if (!name.empty() && folder->size() <= deepest) continue;
        deepest = folder->size();
        for (char& c : inside)
            if (c == '/') c = '\\';
        name = std::string(1, letter) + ":\\" + inside;
    }
    return name.c_str();
}

}  // namespace plat
