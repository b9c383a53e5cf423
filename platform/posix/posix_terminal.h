// The Linux terminal, in parts, a file each, that keep their own state
// and tell in their own header what the others may see of it:
//   posix_screen.h    the screen parts, which know of the terminal only
//                     what that header says:
//     posix_draw.cpp      the drawing: the display memory brought onto the
//                         terminal with ANSI sequences, only what changed
//     posix_display.cpp   the BIOS display services on the display memory
//   posix_tty.h       posix_tty.cpp: the terminal itself: finding it, its
//                     settings, writing to it, giving it back and taking
//                     it back
//   posix_signals.h   posix_signals.cpp: what ends, stops or traps the
//                     program
//   posix_keyboard.h  posix_keyboard.cpp: the byte pump into the key
//                     decoder, the cursor query, the BIOS keyboard services
//   posix_console.h   posix_console.cpp: which of handles 0 to 2 are the
//                     console, the console device, redirected output;
//                     posix_input.cpp: the reads of a redirected standard
//                     input
//   posix_start.cpp   the platform's start and end
// Another console (a Windows one, say) takes the screen parts as they are
// and replaces the others.
//
// Everything a signal handler touches lives in fixed storage, so that the
// handlers can give the terminal back at any moment. Every part's state
// starts at zero, so that it takes no room in the program (it is in .bss,
// not in .data); the few fields whose start is another value get it at
// start, from the part itself (find_terminal, start_display, forget_shown).
#pragma once
#include "platform/posix/posix_console.h"
#include "platform/posix/posix_keyboard.h"
#include "platform/posix/posix_keys.h"
#include "platform/posix/posix_screen.h"
#include "platform/posix/posix_signals.h"
#include "platform/posix/posix_tty.h"
