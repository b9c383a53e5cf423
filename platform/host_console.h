// The console handles of a platform whose files are the host's (the Linux
// terminal, the simulated PC): what its file services ask of its console.
// DOS serves these handles itself; the run-time never asks for them.
//
// read_file and write_file (platform.h) hand the handles 0 to 4 (standard
// input, output and error, AUX, PRN) to console_io first: it answers false
// for any other handle; otherwise true, with *done the bytes moved and
// *error a DOS error code (0 on success). Standard output on the console is
// written at the BIOS cursor as the BIOS teletype writes (the Linux terminal
// also expands tabs to the next multiple of 8, as the DOS console device
// does); standard input on the console reads the keyboard up to the end of
// a line; a redirected handle reads or writes its bytes unchanged.
#pragma once
#include <stdint.h>

namespace plat {

bool console_io(uint16_t handle, bool write, void* buffer, uint16_t count, uint16_t* done,
                uint16_t* error);

}  // namespace plat
