// The command line of the Linux programs: --help and --version, and a
// refusal of anything else, before anything else is done.
#pragma once

namespace posix_host {

// Reads the arguments the GNU way (getopt_long). Without any, or with "--"
// alone, it returns and the program runs. Otherwise it never returns, and
// the screen, the files, the clock and the terminal's settings are left
// untouched:
// - --help or --version, or any unambiguous abbreviation of them (--he,
//   --v), writes the help or "NAME VERSION" to standard output and exits 0;
//   of several, the first decides. When the standard output cannot take it
//   (full, closed), one line on standard error says why and the exit is 1.
// - anything else exits 2 after one line on standard error naming the first
//   argument refused, as the user gave it: an unknown or short option (-h),
//   an option with a value (--help=x), an operand (neither program takes
//   any, also after "--"). Its control characters, its backslashes and,
//   when the line goes out as UTF-8, its bytes that are no UTF-8, are
//   written as backslash escapes (ESC as \033), so nothing in it can drive
//   the terminal.
// getopt_long itself prints nothing and reorders nothing. `help` is code
// page 437 text with LF line ends; the messages are written as
// write_message writes them.
void take_options(int argc, char** argv, const char* name, const char* help);

}  // namespace posix_host
