// The services the run-time stands on, shaped like the MS-DOS (INT 21h) and
// PC BIOS (INT 10h, INT 16h, display memory) services they stand for.
//
// One implementation per folder (platform/dos, platform/posix, platform/sim),
// chosen by which files the build links. Everything here must compile
// freestanding (g++ -m16): only the compiler's own stddef.h and stdint.h.
//
// Conventions:
//  * Services that can fail answer a DOS error code (0 = success), the value
//    INT 21h leaves in AX with the carry set. The run-time turns these codes
//    into run-time error numbers in one place (runtime/doserror.cpp).
//  * A critical error (INT 24h) met while a service runs is answered by the
//    platform itself with "fail": the service is abandoned and reports
//    19 + the device error code (19 write-protected ... 31 general failure),
//    as the extended error of DOS 3 and later names it. The platform's own
//    question to the user is never shown. Sharing and lock violations that
//    the platform raises this way report 32 and 33.
//  * Screen rows and columns are 0-based here, as the BIOS counts them.
//  * Names are ASCIIZ byte strings (code page 437).
#pragma once
#include <stddef.h>
#include <stdint.h>

namespace plat {

// ---- DOS error codes ----------------------------------------------------
enum : uint16_t {
    ERR_NONE = 0,
    ERR_INVALID_FUNCTION = 1,
    ERR_FILE_NOT_FOUND = 2,
    ERR_PATH_NOT_FOUND = 3,
    ERR_TOO_MANY_OPEN = 4,
    ERR_ACCESS_DENIED = 5,
    ERR_INVALID_HANDLE = 6,
    ERR_ARENA_TRASHED = 7,  // memory control blocks destroyed
    ERR_NOT_ENOUGH_MEMORY = 8,
    ERR_INVALID_BLOCK = 9,
    ERR_INVALID_DRIVE = 15,
    // critical errors: 19 + INT 24h error code
    ERR_WRITE_PROTECT = 19,
    ERR_UNKNOWN_UNIT = 20,
    ERR_NOT_READY = 21,
    ERR_UNKNOWN_COMMAND = 22,
    ERR_CRC = 23,
    ERR_BAD_REQUEST = 24,
    ERR_SEEK = 25,
    ERR_UNKNOWN_MEDIA = 26,
    ERR_SECTOR_NOT_FOUND = 27,
    ERR_OUT_OF_PAPER = 28,
    ERR_WRITE_FAULT = 29,
    ERR_READ_FAULT = 30,
    ERR_GENERAL_FAILURE = 31,
    ERR_SHARING_VIOLATION = 32,
    ERR_LOCK_VIOLATION = 33,
    ERR_FILE_EXISTS = 80,  // a create of a new file met one of that name
    ERR_CANNOT_MAKE = 82,  // directory entry cannot be made (directory full)
};

// ---- version, memory, start-up -------------------------------------------
// AH=30h: major version in the high byte, minor in the low byte (5.00 = 0x0500).
uint16_t dos_version();

// Start-up step "stack": the stack is placed in the program's data segment
// and the memory above it given back. False when the stack does not fit
// (R6000). On DOS the start-up code has done this before any C++ runs; the
// answer reports how that went.
bool place_stack();

// Start-up check that the program body can be given its stack; false gives
// "Out of stack space". Always true except where a test makes it fail.
bool body_stack_ok();

// Floating-point support for the year entry program (R6002 when false).
bool ready_floating_point();

// AH=4Ah on the program's own block: resize to `paragraphs`. Answers 0, or
// ERR_ARENA_TRASHED / ERR_NOT_ENOUGH_MEMORY / ERR_INVALID_BLOCK; on
// ERR_NOT_ENOUGH_MEMORY *largest gets the largest size that can be had.
uint16_t resize_memory(uint16_t paragraphs, uint16_t* largest);

// Start-up step "machine": on a PC/AT (model byte 0xFC) unmask IRQ 2 at the
// interrupt controller; tell whether the keyboard is an enhanced (101-key) one.
void machine_setup(bool* enhanced_keyboard);

// ---- handlers (INT 0, 4, 23h, 24h) ---------------------------------------
// Save the handlers of divide errors, the overflow trap and critical errors
// and put the frame's own in their place; Ctrl-C (INT 23h) gets a handler
// that does nothing. The frame's trap handlers call rt_trap (below).
void take_over_handlers();
// Put the saved handlers of divide errors, overflow and critical errors back.
void give_back_handlers();

// ---- handles, devices, break checking ------------------------------------
enum : uint16_t {
    DEV_CHAR = 0x80,         // the handle is a character device
    DEV_CONSOLE_IN = 0x01,   // ... and the console input
    DEV_CONSOLE_OUT = 0x02,  // ... and the console output
};
// AX=4400h: device information word of a handle.
uint16_t device_info(uint16_t handle, uint16_t* info);

// AX=3300h / 3301h: break checking (0 off, 1 on).
uint8_t get_break_check();
void set_break_check(uint8_t on);

// AH=06h: write one byte to standard output without waiting and without
// checking for Ctrl-C. On the console it is written at the BIOS cursor as
// the BIOS teletype writes (CR, LF, bell and backspace act, the screen
// scrolls on the last row); when standard output is redirected the byte goes
// there.
void direct_out(uint8_t byte);

// Empty the BIOS keyboard buffer (INT 16h, through the enhanced services on
// an enhanced keyboard); standard input is never read.
void flush_keyboard();
// AH=07h: wait for one key, without echo and without checking for Ctrl-C;
// answers its character code (0 for the first half of an extended key).
uint8_t wait_key();
// A short pause of about `ticks` timer ticks (18.2 a second).
void pause_ticks(uint16_t ticks);

// AH=4Ch: end the program. Never returns.
[[noreturn]] void exit_program(uint8_t code);

// The location the run-time shows in a report for a place in the program's
// code: segment in the high 16 bits, offset in the low 16 bits. On DOS the
// real CS:IP; elsewhere a fixed value of the build's choosing per place.
uint32_t code_location(const void* code_address);

// ---- BIOS display (INT 10h) and display memory ---------------------------
// AH=0Fh: video mode, number of columns, active page.
void get_video_state(uint8_t* mode, uint8_t* columns, uint8_t* page);
// Rows of the text screen (0040:0084 + 1; 25 where the BIOS keeps none).
uint8_t get_rows();
// AH=00h.
void set_video_mode(uint8_t mode);
// AH=05h: make `page` the active display page.
void set_active_page(uint8_t page);
// AH=03h: cursor row, column and shape (start line in the high byte, end
// line in the low byte; bit 13 of the start line set = hidden).
void get_cursor(uint8_t page, uint8_t* row, uint8_t* column, uint16_t* shape);
// AH=02h.
void set_cursor(uint8_t page, uint8_t row, uint8_t column);
// AH=01h.
void set_cursor_shape(uint16_t shape);
enum : uint16_t { CURSOR_HIDDEN = 0x2000 };
// AH=06h: scroll the rectangle up by `lines` (0 = clear it), new cells blank
// in `attr`.
void scroll_up(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
               uint8_t right);
// AH=09h: write `ch` with `attr` `count` times at the cursor of `page`
// (cursor not moved).
void write_char_attr(uint8_t page, uint8_t ch, uint8_t attr, uint16_t count);
// Display memory of the active text page: store a run of glyphs, all with
// `attr`, from (row, column) on; the run never passes the end of the row.
void put_cells(uint8_t row, uint8_t column, const uint8_t* chars, uint16_t count, uint8_t attr);

// ---- keyboard (INT 16h) -------------------------------------------------
// AH=01h/11h: is a key waiting?
bool key_ready(bool enhanced);
// AH=00h/10h: wait for a key: scan code in the high byte, character in the low.
uint16_t read_key(bool enhanced);

// ---- date (AH=2Ah / 2Bh) -------------------------------------------------
void get_date(uint16_t* year, uint8_t* month, uint8_t* day);
// True when the date was set; false when the platform refused it (the date
// stays as it was). The run-time checks the date before it asks.
bool set_date(uint16_t year, uint8_t month, uint8_t day);

// ---- files ---------------------------------------------------------------
// AH=19h: current drive, 0 = A:.
uint8_t current_drive();
// AH=47h: current directory of a drive (0 = current drive, 1 = A:), without
// the drive and without a leading or trailing backslash ("" for the root),
// into a buffer of 64 bytes. (DOS never fills more; the run-time's buffer
// holds 256, so a host with longer folder names may give up to 255.)
uint16_t current_directory(uint8_t drive, char* buffer64);
// AH=36h: free space of a drive (0 = current, 1 = A:): 0 when the drive is
// there, ERR_INVALID_DRIVE when not, or a critical error.
uint16_t free_space(uint8_t drive);
// AH=5Bh: create a new file with attributes; answers a handle, or
// ERR_FILE_EXISTS when a file of that name is there already (which is left
// untouched). DOS 2 has no such service: there the plain create (AH=3Ch)
// stands in, which empties a file that exists.
uint16_t create_new_file(const char* name, uint16_t attributes, uint16_t* handle);
// AH=3Dh: open with AL = access (0 read, 1 write, 2 both) | sharing bits.
uint16_t open_file(const char* name, uint8_t mode, uint16_t* handle);
// AH=3Eh.
uint16_t close_file(uint16_t handle);
// AH=42h: move the file position (whence 0 start, 1 current, 2 end).
uint16_t seek_file(uint16_t handle, int32_t offset, uint8_t whence, uint32_t* position);
// AH=3Fh / 40h: one transfer; *done gets the bytes moved.
uint16_t read_file(uint16_t handle, void* buffer, uint16_t count, uint16_t* done);
uint16_t write_file(uint16_t handle, const void* buffer, uint16_t count, uint16_t* done);
// AH=59h: extended error code of the last failed service (DOS 3 and later).
uint16_t extended_error();

// ---- the console handles ---------------------------------------------------
// Not called by the run-time: the contract between a platform's file
// services and its console, on a platform whose files are the host's (the
// Linux terminal, the simulated PC; DOS serves these handles itself).
// read_file and write_file hand the handles 0 to 4 (standard input, output
// and error, AUX, PRN) to console_io first: it answers false for any other
// handle; otherwise true, with *done the bytes moved and *error a DOS error
// code (0 on success). Standard output on the console is written at the
// BIOS cursor as the BIOS teletype writes (the Linux terminal also expands
// tabs to the next multiple of 8, as the DOS console device does); standard
// input on the console reads the keyboard up to the end of a line; a
// redirected handle reads or writes its bytes unchanged.
bool console_io(uint16_t handle, bool write, void* buffer, uint16_t count, uint16_t* done,
                uint16_t* error);

// ---- environment and programs -------------------------------------------
// The environment block: NAME=value strings, each ended by 0, the whole
// ended by an empty string.
const char* environment();

// The paragraphs (16 bytes each) of the program's memory block that its
// code, data and stack take: the size the block is shrunk to (AH=4Ah)
// while another program runs.
uint16_t paragraphs_in_use();

// Bits 4-5 of the BIOS equipment word (0040:0010): the initial display
// (1: 40-column colour, 2: 80-column colour, 3: monochrome).
uint8_t display_equipment();
// Puts those bits back (the rest of the word is left alone).
void set_display_equipment(uint8_t bits);

// AX=4B00h: load and run the program file `path` (ASCIIZ) with `tail`, a
// PSP command tail (count byte, that many characters, then CR), and a copy
// of this program's environment; return when it has ended. Answers 0, or
// the DOS error code of the refusal (2 file not found, 8 not enough memory,
// ...). The started program's exit code is not kept.
uint16_t exec_program(const char* path, const uint8_t* tail);

}  // namespace plat

// Called by the platform's trap handlers (divide error, overflow trap) with
// the location of the failing instruction and whether it lies in the
// program's own code rather than in the run-time support.
enum : uint8_t { TRAP_DIVIDE = 0, TRAP_OVERFLOW = 4 };
extern "C" void rt_trap(uint8_t kind, uint32_t location, bool in_program_code);
