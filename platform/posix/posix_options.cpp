// The command line of the Linux programs.
#include "platform/posix/posix_options.h"

#include <string.h>
#include <unistd.h>

#include <string>

#include "platform/posix/posix_text.h"

namespace posix_host {

void take_options(int argc, char** argv, const char* name, const char* help) {
    if (argc < 2) return;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "--version") == 0) continue;
        // the argument as it was given, the rest in the program's own text
        std::string head = std::string(name) + ": argument refus\x82 \xAE ";
        std::string tail = std::string(" \xAF (voir \xAE ") + name + " --help \xAF)\n";
        write_message(2, head.c_str());
        if (write(2, argv[i], strlen(argv[i])) < 0) { /* stderr is gone: the exit code says it */
        }
        write_message(2, tail.c_str());
        _exit(2);
    }
    // The first option decides.
    if (strcmp(argv[1], "--help") == 0) {
        write_message(1, help);
    } else {
        write_message(1, (std::string(name) + " " + QUORVEL_VERSION + "\n").c_str());
    }
    _exit(0);
}

}  // namespace posix_host
