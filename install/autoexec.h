// The start line in AUTOEXEC.BAT: how the installer has DOS correct the year
// at every start, finds a line that does it already and takes such lines out
// again, on the file's bytes alone.
//
// The file is read as COMMAND.COM reads a batch file: its text ends at the
// first Ctrl-Z (1Ah), and a line ends at CR LF, at a lone LF or at a lone CR.
// What stands from the Ctrl-Z on is never looked at and is kept as it is. A
// line may be of any length. Bytes that no rule changes are copied exactly,
// line ends included.
//
// Freestanding: no heap, no library; the caller gives the buffers.
#pragma once
#include <stdint.h>

#include "runtime/runtime.h"

namespace install {

// The command the installer puts in; its line ends with CR LF.
inline constexpr char START_COMMAND[] = "C:\\QUORVEL\\QUORVEL";

// Whether `line` runs QUORVEL: its first word, behind leading blanks (spaces,
// tabs) and an optional '@', is QUORVEL or QUORVEL.EXE in any case, with or
// without a drive ("C:") and a path ("\QUORVEL\") in front. A word ends at a
// blank, at one of / < > | , ; = or at the end of the line; the line ends at
// its first CR, LF or Ctrl-Z, so it may be given with its line end. Only the
// first word counts: "CALL QUORVEL" or "IF ... QUORVEL" are not taken for it.
bool runs_quorvel(rt::Text line);

enum class Outcome : uint8_t {
    Changed,    // `out` holds the new file
    Unchanged,  // there is nothing to change: `out` was not written
    TooSmall,   // the new file would not fit in `out`: nothing was written
};

// Where add_start_line put the line.
enum class Place : uint8_t {
    None,          // nowhere: a line runs QUORVEL already; always for remove_start_lines
    First,         // as the first line
    AfterEchoOff,  // as the second line, behind a first line ECHO OFF
};

struct Result {
    Outcome outcome = Outcome::Unchanged;
    uint16_t length = 0;        // bytes of the new file when Changed, of the old one when
                                // Unchanged; 0 when TooSmall
    Place place = Place::None;  // add_start_line: where the line went (or would have gone)
    uint16_t removed = 0;       // remove_start_lines: the lines that ran QUORVEL
};

// Puts START_COMMAND CR LF in as a line of its own, unless some line runs
// QUORVEL already: behind the first line when that is ECHO OFF or @ECHO OFF
// (any case, blanks around and between), otherwise in front of everything, so
// that no later line (a CALL, a menu, a program that never returns) can skip
// it. A last line without a line end is given CR LF (before a Ctrl-Z that
// ends the text), so that nothing added after it is glued to it; every other
// byte stays as it is. No file at all (`old.bytes` null) is the empty file:
// the new file is the line alone. `out` must not overlap `old`.
Result add_start_line(rt::Text old, uint8_t* out, uint16_t capacity);

// Takes out every line that runs QUORVEL, each with its own line end; all
// other bytes stay as they are. `out` must not overlap `old`.
//
// After add_start_line this gives the old file back, but for the line end
// that a last line without one was given.
Result remove_start_lines(rt::Text old, uint8_t* out, uint16_t capacity);

}  // namespace install
