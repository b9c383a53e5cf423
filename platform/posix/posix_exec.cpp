// Running another program on Linux, as MS-DOS runs one (AX=4B00h) for the
// command interpreter: the DOS path is found on the host as the file
// services find names; a host file that is there runs with the words of the
// command tail as its arguments and the environment passed through, and the
// program waits until it has ended. Linux has no DOS command interpreter:
// for a COMMAND.COM that the host does not have, a small one of the
// platform's own runs "/C name args...".
//
// The terminal is handed over to the other program for the time it runs.
#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos_names.h"
#include "platform/platform.h"
#include "platform/posix/posix.h"
#include "platform/posix/posix_text.h"

namespace {

constexpr uint16_t ERR_BAD_ENVIRONMENT = 10;
constexpr uint16_t ERR_BAD_FORMAT = 11;

using dosname::same_name;

// The words of a command tail (count byte, characters, CR), split at blanks.
std::vector<std::string> words_of(const uint8_t* tail) {
    std::vector<std::string> words;
    std::string word;
    for (uint8_t i = 1; i <= tail[0]; ++i) {
        char c = static_cast<char>(tail[i]);
        if (c == ' ' || c == '\t' || c == '\r') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

// Whether the last component of a DOS path is COMMAND.COM, in any case.
bool names_command_com(const char* path) {
    const char* last = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') last = p + 1;
    return same_name(last, "COMMAND.COM");
}

// The DOS error code of a start that the host refused.
uint16_t dos_code(int e) {
    switch (e) {
    case ENOENT:
        return plat::ERR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return plat::ERR_PATH_NOT_FOUND;
    case ENOEXEC:
        return ERR_BAD_FORMAT;
    case ENOMEM:
    case EAGAIN:
        return plat::ERR_NOT_ENOUGH_MEMORY;
    case E2BIG:
        return ERR_BAD_ENVIRONMENT;
    case EMFILE:
    case ENFILE:
        return plat::ERR_TOO_MANY_OPEN;
    default:
        return plat::ERR_ACCESS_DENIED;  // EACCES, EPERM, ETXTBSY, ...
    }
}

// How the last program run ended, for child_exit_code.
uint16_t child_exit = 0;

// Runs the host file at `path` with `argv` and waits until it has ended.
// posix_spawn starts it without a copy of this process (the child shares
// its memory until the exec) and tells a failed exec as its answer.
// Answers 0 or the DOS error code of the refusal.
uint16_t run(const std::string& path, const std::vector<std::string>& argv) {
    // The terminal's interrupt keys are meant for the other program; this
    // one only waits.
    struct sigaction ignore = {};
    struct sigaction old_int = {};
    struct sigaction old_quit = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // The other program starts as from a shell: every handler of this one
    // goes back to its default (the C library does that in the child), and
    // so do a closed pipe and the interrupt keys, unless this program was
    // started with them ignored; no signal is held back.
    sigset_t defaults, none;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    if (old_int.sa_handler != SIG_IGN) sigaddset(&defaults, SIGINT);
    if (old_quit.sa_handler != SIG_IGN) sigaddset(&defaults, SIGQUIT);
    sigemptyset(&none);
    posix_spawnattr_t attributes;
    int error = posix_spawnattr_init(&attributes);
    if (error == 0) {
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        pid_t pid = 0;
        error = posix_spawn(&pid, path.c_str(), nullptr, &attributes, args.data(), environ);
        posix_spawnattr_destroy(&attributes);
        if (error == 0) {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
            child_exit = WIFEXITED(status) ? static_cast<uint16_t>(WEXITSTATUS(status)) : 0x0100;
        }
    }
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    return error ? dos_code(error) : uint16_t{plat::ERR_NONE};
}

// One query for a name that is not there: stat, and the access check only
// for a regular file.
bool executable_file(const std::string& path) {
    struct stat st = {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string with_case(std::string name, bool to_upper) {
    for (char& c : name)
        if (to_upper ? c >= 'a' && c <= 'z' : c >= 'A' && c <= 'Z') c = static_cast<char>(c ^ 0x20);
    return name;
}

// An executable in `folder` whose name is `name`: the exact name, then the
// name in lower case, then in upper case. With `any_case`, for the folder
// of the programs of this system, whose names the DOS build matches without
// regard to case, then the first such name in byte order of a listing of
// the folder; the folders of PATH are never listed (some hold thousands of
// names).
std::string find_in(const std::string& folder, const std::string& name, bool any_case) {
    std::string prefix = folder == "/" ? folder : folder + "/";
    const std::string lower = with_case(name, false), upper = with_case(name, true);
    if (executable_file(prefix + name)) return prefix + name;
    if (lower != name && executable_file(prefix + lower)) return prefix + lower;
    if (upper != name && upper != lower && executable_file(prefix + upper)) return prefix + upper;
    if (!any_case) return "";
    DIR* dir = opendir(folder.c_str());
    if (!dir) return "";
    std::string found;
    while (dirent* entry = readdir(dir)) {
        if (!same_name(entry->d_name, name.c_str())) continue;
        std::string path = prefix + entry->d_name;
        if (executable_file(path) && (found.empty() || path < found)) found = path;
    }
    closedir(dir);
    return found;
}

// The folder of the program now running ("" when the host does not say).
std::string own_folder() {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "";
    std::string path(self, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash ? slash : 1);
}

// The program a command names. A DOS path is found as the file services
// find it. A plain name is looked for first in the folder of the program
// that asks, where the programs of this system are installed side by side,
// then in each folder of PATH, and never in the current directory, unlike
// DOS: a program run by root must not run whatever another user left in
// the folder it was started in. For the same reason the folders of PATH
// that are not absolute ("", ".", "bin") are passed over: each of them is
// the current directory or a folder in it.
std::string find_program(const std::string& name) {
    if (name.find_first_of("\\:/") != std::string::npos) {
        std::string host;
        if (posix_host::host_file(name.c_str(), &host) == plat::ERR_NONE && executable_file(host))
            return host;
        return "";
    }
    std::string found;
    std::string folder = own_folder();
    if (!folder.empty()) found = find_in(folder, name, true);
    const char* p = std::getenv("PATH");
    while (found.empty() && p) {
        const char* end = std::strchr(p, ':');
        std::string entry = end ? std::string(p, end) : std::string(p);
        if (!entry.empty() && entry[0] == '/') found = find_in(entry, name, false);
        p = end ? end + 1 : nullptr;
    }
    return found;
}

// The platform's own command interpreter: "/C name args..." runs the
// program and waits for it; an unknown name is answered as a DOS
// interpreter answers it. Either way the interpreter itself has run.
void interpret(const std::vector<std::string>& words) {
    if (words.size() < 2 || !same_name(words[0].c_str(), "/C")) return;
    std::string program = find_program(words[1]);
    if (program.empty()) {
        // as the program's own redirected output: UTF-8 text ends its
        // lines with LF alone
        const char* bad = posix_host::utf8_locale() && !isatty(1) ? "Bad command or file name\n"
                                                                  : "Bad command or file name\r\n";
        ssize_t written = write(1, bad, strlen(bad));
        (void)written;
        return;
    }
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), words.begin() + 2, words.end());
    run(program, argv);
}

}  // namespace

namespace plat {

uint16_t exec_program(const char* path, const uint8_t* tail) {
    std::string host;
    uint16_t error = posix_host::host_file(path, &host);
    bool own_interpreter = error != ERR_NONE && names_command_com(path) &&
                           (error == ERR_FILE_NOT_FOUND || error == ERR_PATH_NOT_FOUND);
    if (error != ERR_NONE && !own_interpreter) return error;
    std::vector<std::string> words = words_of(tail);
    posix_host::hand_over_terminal();
    if (own_interpreter) {
        interpret(words);  // it has run, whatever became of the command
        error = ERR_NONE;
        child_exit = 0;
    } else {
        std::vector<std::string> argv{host};
        argv.insert(argv.end(), words.begin(), words.end());
        error = run(host, argv);
    }
    posix_host::take_back_terminal();
    return error;
}

uint16_t child_exit_code() { return child_exit; }

}  // namespace plat
