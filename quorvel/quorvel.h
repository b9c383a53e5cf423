// The date correction program: it keeps the month and the day of the system
// date, takes the year from c:\quorvel\zovez.txt and sets the date to the
// result, showing it before and after.
#pragma once
#include "runtime/runtime.h"

namespace quorvel {

// The program as the frame runs it (module "QUORVEL ").
extern const rt::Program program;

// The system date as ten characters mm-dd-yyyy, read anew at every call. The
// text lives in one buffer that the next call overwrites.
rt::Text date_text();

// Sets the system date from a text of the form m[m]{-|/}d[d]{-|/}year, where
// the year is nothing, one or two digits (1900 + them) at the end of the text,
// or four digits followed by anything. Every form error and every date the
// platform refuses raises error 5, "Illegal function call"; the time of day
// is left alone.
void set_date_text(rt::Text text);

}  // namespace quorvel
