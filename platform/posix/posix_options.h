// The command line of the Linux programs: --help and --version, and a
// refusal of anything else, before anything else is done.
#pragma once

namespace posix_host {

// Looks at the arguments. Without any it returns and the program runs.
// Otherwise it never returns: with --help or --version (and only these) it
// writes the help or "NAME VERSION" to standard output and exits 0; with
// any other argument it writes one line naming it to standard error and
// exits 2. The screen, the files, the clock and the terminal's settings are
// untouched either way. `help` is code page 437 text with LF line ends.
void take_options(int argc, char** argv, const char* name, const char* help);

}  // namespace posix_host
