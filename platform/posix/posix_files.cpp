// The DOS file services on Linux.
//
// Drive X: is the folder that the environment variable DOSDRIVE_X names
// (DOSDRIVE_C=/srv/dos/c); C: is / when DOSDRIVE_C is not set, and other
// letters without a variable do not exist. The current drive is C:; its
// current directory is the working directory of the process, relative to
// C:'s folder, with the host's own names. A DOS name is found on the host
// component by component, each matched without regard to case (an exact
// match first); files that do not exist yet are created in lower case.
//
// Handles are the host's file descriptors, moved to 5 or above so that they
// never meet the DOS handles 0 to 4, which go to the console.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/posix.h"

namespace plat {

namespace {

constexpr int FIRST_FILE_HANDLE = 5;

uint16_t last_error = 0;

// The files this platform opened, by handle, with the access each was
// opened for.
struct OpenFile {
    bool open;
    uint8_t access;
};
OpenFile open_files[0x10000];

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
        return {ERR_ACCESS_DENIED, ERR_ACCESS_DENIED};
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

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c; }

bool same_name(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

// The folder of a drive letter (upper case), resolved; none when the drive
// does not exist.
std::optional<std::string> drive_folder(char letter) {
    std::string variable = std::string("DOSDRIVE_") + letter;
    const char* value = std::getenv(variable.c_str());
    std::string folder = value && *value ? value : letter == 'C' ? "/" : "";
    if (folder.empty()) return std::nullopt;
    char resolved[PATH_MAX];
    if (!realpath(folder.c_str(), resolved)) return std::nullopt;
    struct stat st;
    if (stat(resolved, &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    return std::string(resolved);
}

char letter_of(uint8_t drive) { return drive == 0 ? 'C' : static_cast<char>('A' + drive - 1); }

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

// The entry of a host folder that a DOS component names: the exact name
// when it exists, else the first name (in byte order) equal to it without
// regard to case. The name in capitals, the first of them in byte order, is
// asked for by name before the folder is listed; a folder that may be
// searched but not listed is asked for the name in small letters as well.
// When the name found is no link, *st gets what stat would say of it and
// *known becomes true, which saves asking again.
std::optional<std::string> match(const std::string& folder, const std::string& component,
                                 struct stat* st, bool* known) {
    *known = false;
    auto there = [&](const std::string& name) {
        if (lstat((folder + "/" + name).c_str(), st) != 0) return false;
        *known = !S_ISLNK(st->st_mode);
        return true;
    };
    if (there(component)) return component;
    std::string capitals = component, small = component;
    for (char& c : capitals) c = upper(c);
    for (char& c : small) c = lower(c);
    if (capitals != component && there(capitals)) return capitals;
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        if (small != component && there(small)) return small;
        return std::nullopt;
    }
    std::optional<std::string> found;
    while (dirent* entry = readdir(dir)) {
        if (!same_name(component, entry->d_name)) continue;
        if (!found || std::strcmp(entry->d_name, found->c_str()) < 0) found = entry->d_name;
    }
    closedir(dir);
    return found;
}

// A DOS name on the host: the folder path of its directory and the host
// name of the file (the lower-case DOS name when `create` and it is
// missing). Answers 0 or a DOS error code.
struct HostName {
    std::string path;
    bool exists = false;
    bool known = false;  // `st` holds what stat says of an existing file
    struct stat st = {};
};
uint16_t host_name(const char* name, bool create, HostName* out) {
    std::string n = name;
    char letter = 'C';
    if (n.size() >= 2 && n[1] == ':') {
        letter = upper(n[0]);
        n.erase(0, 2);
    }
    std::optional<std::string> folder = drive_folder(letter);
    if (!folder) return fail(ERR_PATH_NOT_FOUND);
    if (n.empty() || (n[0] != '\\' && n[0] != '/')) {
        std::optional<std::string> dir = letter == 'C' ? c_directory(*folder) : std::string();
        if (!dir) return fail(ERR_PATH_NOT_FOUND);
        n = "\\" + *dir + (dir->empty() ? "" : "\\") + n;
    }
    std::vector<std::string> components;
    std::string part;
    for (size_t i = 1; i <= n.size(); ++i) {
        if (i == n.size() || n[i] == '\\' || n[i] == '/') {
            components.push_back(part);
            part.clear();
        } else {
            part += n[i];
        }
    }
    std::string path = *folder == "/" ? "" : *folder;
    for (size_t i = 0; i < components.size(); ++i) {
        const std::string& c = components[i];
        bool last = i + 1 == components.size();
        // Never a way out of the drive's folder.
        if (c.empty() || c == "." || c == "..") return fail(ERR_PATH_NOT_FOUND);
        struct stat st;
        bool known = false;
        std::optional<std::string> entry = match(path.empty() ? "/" : path, c, &st, &known);
        if (!last) {
            if (!entry || (!known && stat((path + "/" + *entry).c_str(), &st) != 0) ||
                !S_ISDIR(st.st_mode))
                return fail(ERR_PATH_NOT_FOUND);
            path += "/" + *entry;
            continue;
        }
        out->exists = entry.has_value();
        out->known = known;
        out->st = st;
        if (entry) {
            path += "/" + *entry;
        } else if (create) {
            std::string lowered = c;
            for (char& ch : lowered) ch = lower(ch);
            path += "/" + lowered;
        } else {
            return fail(ERR_FILE_NOT_FOUND);
        }
    }
    out->path = path;
    return ERR_NONE;
}

// The read-only attribute: a file that nobody may write. The host would let
// root write it; DOS would not.
bool read_only(const struct stat& st) { return (st.st_mode & 0222) == 0; }

// A file's DOS handle is its descriptor moved past the DOS handles 0 to 4,
// so no descriptor has to be copied.
int fd_of(uint16_t handle) { return handle - FIRST_FILE_HANDLE; }

uint16_t adopt(int fd, uint8_t access, uint16_t* handle) {
    if (fd > 0xFFFF - FIRST_FILE_HANDLE) {
        close(fd);
        return fail(ERR_TOO_MANY_OPEN);
    }
    *handle = static_cast<uint16_t>(fd + FIRST_FILE_HANDLE);
    open_files[*handle] = OpenFile{true, access};
    return ERR_NONE;
}

// One of this platform's files, or none.
const uint8_t* access_of(uint16_t handle) {
    return open_files[handle].open ? &open_files[handle].access : nullptr;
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

uint8_t current_drive() { return 'C' - 'A'; }

uint16_t current_directory(uint8_t drive, char* buffer64) {
    char letter = letter_of(drive);
    std::optional<std::string> folder = drive_folder(letter);
    if (!folder) return fail(ERR_INVALID_DRIVE);
    std::optional<std::string> dir = letter == 'C' ? c_directory(*folder) : std::string();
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
    int fd = open(host.path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
    if (fd < 0) {
        if (errno == EEXIST) return fail(ERR_FILE_EXISTS);
        return fail_errno(Where::File);
    }
    return adopt(fd, 2, handle);
}

uint16_t open_file(const char* name, uint8_t mode, uint16_t* handle) {
    uint8_t access = mode & 7;
    if (access > 2) return fail(ERR_INVALID_FUNCTION);
    HostName host;
    if (uint16_t e = host_name(name, false, &host)) return e;
    struct stat st = host.st;
    if (!host.known && stat(host.path.c_str(), &st) != 0) return fail_errno(Where::File);
    if (S_ISDIR(st.st_mode)) return fail(ERR_ACCESS_DENIED);
    if (access != 0 && read_only(st)) return fail(ERR_ACCESS_DENIED);
    // The open never waits: a FIFO would wait there for its other end.
    static const int flags[] = {O_RDONLY, O_WRONLY, O_RDWR};
    int fd = open(host.path.c_str(), flags[access] | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return fail_errno(Where::File);
    // A FIFO or a socket leads to another process, which may never come: no
    // such unit, as the host says (ENXIO) for a FIFO opened for writing
    // with no reader.
    if (fstat(fd, &st) != 0 || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
        close(fd);
        return fail(ERR_UNKNOWN_UNIT);
    }
    int status = fcntl(fd, F_GETFL);
    if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        close(fd);
        return fail_errno(Where::File);
    }
    return adopt(fd, access, handle);
}

uint16_t close_file(uint16_t handle) {
    if (!access_of(handle)) return fail(ERR_INVALID_HANDLE);
    open_files[handle] = OpenFile{};
    if (close(fd_of(handle)) != 0 && errno != EINTR) return fail_errno(Where::Handle);
    return ERR_NONE;
}

uint16_t seek_file(uint16_t handle, int32_t offset, uint8_t whence, uint32_t* position) {
    if (!access_of(handle)) return fail(ERR_INVALID_HANDLE);
    if (whence > 2) return fail(ERR_INVALID_FUNCTION);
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

}  // namespace plat
