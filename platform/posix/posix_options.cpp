// The command line of the Linux programs, read by the C library's
// getopt_long.
#include "platform/posix/posix_options.h"

#include <errno.h>
#include <getopt.h>
#include <stdint.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "platform/posix/posix_text.h"

namespace posix_host {

namespace {

// Whether text for `fd` goes out as UTF-8: the choice of write_message.
bool utf8_for(int fd) { return utf8_locale() || isatty(fd); }

// Code page 437 text, as UTF-8 or as it is.
void add_text(std::string& out, const std::string& cp437, bool utf8) {
    for (char c : cp437) {
        char bytes[3] = {c};
        out.append(bytes, utf8 ? utf8_of(static_cast<uint8_t>(c), bytes) : 1);
    }
}

// The length of the well-formed UTF-8 character at `p` (1 to 4 bytes), or 0
// when none begins there (a stray byte, an overlong form, a surrogate, a
// character cut short by the end).
size_t utf8_length(const uint8_t* p) {
    uint8_t lead = p[0], low = 0x80, high = 0xBF;
    size_t n = 0;
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (p[1] < low || p[1] > high) return 0;
    for (size_t i = 2; i < n; ++i)
        if ((p[i] & 0xC0) != 0x80) return 0;  // the string's NUL ends the loop too
    return n;
}

// An argument as the user gave it, in the encoding the line goes out in,
// but safe for a terminal: each byte of a control character (C0, DEL, C1)
// and each byte that is no UTF-8 (when the line is UTF-8) as a backslash and
// three octal digits (ESC is \033), a backslash doubled, the rest as it is.
// Outside UTF-8 each byte is a character of an 8-bit code set: 0x80 to 0x9F
// are its C1 controls.
void add_argument(std::string& out, const char* arg, bool utf8) {
    const auto* p = reinterpret_cast<const uint8_t*>(arg);
    while (*p) {
        size_t n = utf8 ? utf8_length(p) : 1;
        bool shown = n > 0 && *p >= 0x20 && *p != 0x7F &&
                     (utf8 ? !(p[0] == 0xC2 && p[1] < 0xA0) : !(*p >= 0x80 && *p < 0xA0));
        if (n == 0) n = 1;
        if (*p == '\\') {
            out += "\\\\";
        } else if (shown) {
            out.append(reinterpret_cast<const char*>(p), n);
        } else {
            for (size_t i = 0; i < n; ++i) {
                const char octal[] = {'\\', static_cast<char>('0' + (p[i] >> 6)),
                                      static_cast<char>('0' + (p[i] >> 3 & 7)),
                                      static_cast<char>('0' + (p[i] & 7))};
                out.append(octal, sizeof octal);
            }
        }
        p += n;
    }
}

// Writes all of `text`; false, with errno telling why, when it cannot.
bool write_all(int fd, const std::string& text) {
    const char* p = text.data();
    size_t n = text.size();
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) return false;
        if (w == 0) {
            errno = EIO;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Why a write failed, in the program's French (code page 437); the system's
// own text for a reason the standard output hardly meets.
std::string reason(int error) {
    switch (error) {
    case ENOSPC:
        return "plus de place sur le p\x82riph\x82rique";
    case EDQUOT:
        return "quota de disque d\x82pass\x82";
    case EFBIG:
        return "fichier trop grand";
    case EIO:
        return "erreur d'entr\x82"
               "e-sortie";
    case EBADF:
        return "descripteur ferm\x82 ou ouvert en lecture seule";
    case EPIPE:
        return "tube ferm\x82 \x85 l'autre bout";
    case EAGAIN:
        return "sortie non bloquante momentan\x82ment pleine";
    default:
        return strerror(error);
    }
}

[[noreturn]] void refuse(const std::string& name, const char* arg) {
    bool utf8 = utf8_for(2);
    std::string line;
    add_text(line, name + ": argument refus\x82 \xAE ", utf8);
    add_argument(line, arg, utf8);
    add_text(line, " \xAF (voir \xAE " + name + " --help \xAF)\n", utf8);
    if (!write_all(2, line)) { /* standard error is gone: the exit code says it */
    }
    _exit(2);
}

}  // namespace

void take_options(int argc, char** argv, const char* name, const char* help) {
    if (argc < 2) return;
    static const option LONG_OPTIONS[] = {{"help", no_argument, nullptr, 'h'},
                                          {"version", no_argument, nullptr, 'v'},
                                          {nullptr, 0, nullptr, 0}};
    // "+": the first operand ends the options, nothing is reordered; ":" and
    // opterr: getopt_long says nothing itself. Every call takes one whole
    // argument (there are no short options, no values), so the one that
    // was refused is the one `optind` named before the call.
    opterr = 0;
    int first = 0;
    for (;;) {
        int at = optind;
        int option = getopt_long(argc, argv, "+:", LONG_OPTIONS, nullptr);
        if (option == -1) break;
        if (option != 'h' && option != 'v') refuse(name, argv[at]);
        if (!first) first = option;
    }
    if (optind < argc) refuse(name, argv[optind]);  // an operand: neither program takes any
    if (!first) return;                             // only "--": the program runs

    std::string text;
    add_text(text,
             first == 'h' ? std::string(help) : std::string(name) + " " + QUORVEL_VERSION + "\n",
             utf8_for(1));
    if (!write_all(1, text)) {
        int error = errno;
        std::string line;
        add_text(line,
                 std::string(name) +
                     ": \x82"
                     "criture impossible sur la sortie standard : " +
                     reason(error) + "\n",
                 utf8_for(2));
        if (!write_all(2, line)) { /* standard error is gone too: the exit code says it */
        }
        _exit(1);
    }
    _exit(0);
}

}  // namespace posix_host
