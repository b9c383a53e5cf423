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
    ERR_CURRENT_DIRECTORY = 16,  // a removal of the current directory of a drive
    ERR_NOT_SAME_DEVICE = 17,    // a rename from one drive to another
    ERR_NO_MORE_FILES = 18,      // a search found nothing (more)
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

// AH=4Ah on the program's own block: resize to `paragraphs`. Answers 0, or
// ERR_ARENA_TRASHED / ERR_NOT_ENOUGH_MEMORY / ERR_INVALID_BLOCK; on
// ERR_NOT_ENOUGH_MEMORY *largest gets the largest size that can be had.
uint16_t resize_memory(uint16_t paragraphs, uint16_t* largest);

// Start-up step "machine": on a PC/AT (model byte 0xFC) unmask IRQ 2 at the
// interrupt controller; tell whether the keyboard is an enhanced (101-key) one.
void machine_setup(bool* enhanced_keyboard);

// ---- handlers (INT 0, 4, 23h, 24h) ---------------------------------------
// The run-time's handler of a divide error or an overflow trap, called with
// the location of the failing instruction and whether it lies in the
// program's own code rather than in the run-time support. Should it return
// from a divide error (going back would divide again), the platform ends
// the program: DOS and the simulated PC with exit code 255 after giving the
// handlers back, Linux by the signal (SIGFPE).
enum : uint8_t { TRAP_DIVIDE = 0, TRAP_OVERFLOW = 4 };
using TrapHandler = void (*)(uint8_t kind, uint32_t location, bool in_program_code);
// Save the handlers of divide errors, the overflow trap and critical errors
// and put the frame's own in their place: a trap in the program goes to
// `on_trap`, a critical error is answered "fail" (see the conventions
// above), and Ctrl-C (INT 23h) gets a handler that does nothing.
void take_over_handlers(TrapHandler on_trap);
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
// line in the low byte; bit 13 of the start line set = hidden). Row and
// column may both be null: only the shape is wanted, and a platform that
// must ask a terminal where its cursor is does not ask.
void get_cursor(uint8_t page, uint8_t* row, uint8_t* column, uint16_t* shape);
// AH=02h.
void set_cursor(uint8_t page, uint8_t row, uint8_t column);
// AH=01h.
void set_cursor_shape(uint16_t shape);
// Shapes: the underline a text mode sets (lines 6-7 of a colour mode's
// 8-line cells, 11-12 of monochrome's 14) and the half block of the line
// input's insert mode.
enum : uint16_t {
    CURSOR_HIDDEN = 0x2000,
    CURSOR_UNDERLINE = 0x0607,
    CURSOR_UNDERLINE_MONO = 0x0B0C,
    CURSOR_HALF_BLOCK = 0x0407,
    CURSOR_HALF_BLOCK_MONO = 0x070C,
};
// AH=06h: scroll the rectangle up by `lines` (0 = clear it), new cells blank
// in `attr`.
void scroll_up(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
               uint8_t right);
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
// AH=3Fh / 40h: one transfer; *done gets the bytes moved. (Where the files
// are the host's, the handles 0 to 4 are the console's: host_console.h.)
uint16_t read_file(uint16_t handle, void* buffer, uint16_t count, uint16_t* done);
uint16_t write_file(uint16_t handle, const void* buffer, uint16_t count, uint16_t* done);
// AH=59h: extended error code of the last failed service (DOS 3 and later).
uint16_t extended_error();

// ---- folders, names and attributes ----------------------------------------
// Full or relative names, without wildcards but in the search (Linux and
// the simulated PC take a '*' or '?' elsewhere as a character of the
// name). Each service that touches a disk answers 0, a DOS error code, or a
// critical error met there. The codes named are those of Linux and the
// simulated PC, and of DOS as far as DOSBox shows it (its test tries
// each service once); a DOS may differ where its versions do.

// AH=0Eh: make `drive` (0 = A:) the current drive. DOS answers nothing but
// the number of drives there may be, whatever the drive: the service asks
// AH=19h afterwards and answers ERR_INVALID_DRIVE when the current drive is
// not the one asked for (it stays as it was).
uint16_t set_current_drive(uint8_t drive);
// AH=39h: make a directory. ERR_PATH_NOT_FOUND when the directory it goes
// in is missing, ERR_ACCESS_DENIED when a file or directory of that name is
// there or the directory cannot take another entry.
uint16_t make_directory(const char* name);
// AH=3Ah: remove an empty directory. ERR_PATH_NOT_FOUND when there is no
// directory of that name, ERR_ACCESS_DENIED when it is not empty or is the
// root, ERR_CURRENT_DIRECTORY when it is the current directory of its drive.
uint16_t remove_directory(const char* name);
// AH=3Bh: make a directory the current directory of its drive (of the
// current drive when the name has none; the current drive stays).
// ERR_PATH_NOT_FOUND when there is no such directory.
uint16_t change_directory(const char* name);
// AH=41h: delete a file. ERR_FILE_NOT_FOUND / ERR_PATH_NOT_FOUND when the
// file / its directory is missing; ERR_ACCESS_DENIED for a read-only file
// or a directory.
uint16_t delete_file(const char* name);
// AH=56h: rename a file, or move it to another directory of the same
// drive. ERR_NOT_SAME_DEVICE when the drives differ; ERR_ACCESS_DENIED when
// the new name is taken (by a file or a directory: nothing is replaced, as
// DOS never replaces), and on Linux and the simulated PC when the old name
// is a directory (what DOS then does depends on its version). A read-only
// file may be renamed.
uint16_t rename_file(const char* old_name, const char* new_name);

enum : uint8_t {
    ATTR_READ_ONLY = 0x01,
    ATTR_HIDDEN = 0x02,
    ATTR_SYSTEM = 0x04,
    ATTR_VOLUME = 0x08,
    ATTR_DIRECTORY = 0x10,
    ATTR_ARCHIVE = 0x20,
};
// AX=4300h: the attributes of a file or directory. On Linux a file is
// read-only when nobody may write it (no write bit at all), every file
// counts as changed since its last backup (archive) and nothing is hidden
// or system; a directory is ATTR_DIRECTORY.
uint16_t get_attributes(const char* name, uint8_t* attributes);
// AX=4301h: set the read-only, hidden, system and archive bits of a file.
// ERR_ACCESS_DENIED for the volume or directory bit, and on Linux and the
// simulated PC for a directory. On Linux only read-only is kept: setting it
// takes every write bit away, clearing it gives back the write bits a new
// file gets (those the umask allows, the owner's at least); the other bits
// are accepted and not kept.
uint16_t set_attributes(const char* name, uint8_t attributes);

// The disk transfer area of DOS's search services (43 bytes): find_first
// fills it, find_next continues from it, so a search needs it kept as the
// last call left it (the name found included).
struct FindResult {
    uint8_t search[21];   // what find_next continues from
    uint8_t attributes;   // of the entry found
    uint16_t time, date;  // of its last change, packed as DOS packs them
    uint32_t size;
    char name[13];  // "NAME.EXT" (no dot without an extension), ASCIIZ
} __attribute__((packed));
static_assert(sizeof(FindResult) == 43, "the disk transfer area of a search");
// AH=4Eh: the first entry that `pattern` names, a name whose last part may
// hold wildcards as DOS takes them (up to 8 characters, a dot, up to 3;
// '?' stands for any character or none at the end, '*' fills the rest of
// its part with '?'). Files are found whatever their read-only and archive
// bits; hidden and system files and directories ("." and ".." included,
// below the root) only when `attributes` holds those bits. Answers
// ERR_NO_MORE_FILES when nothing matches, ERR_PATH_NOT_FOUND when the
// directory is missing. Linux lists only the host names that are DOS names
// (8.3, in any case: found in capitals), each once, in the order of their
// DOS names; DOS in the order of its directory, the simulated PC in
// that of the names. On DOS the service points the disk transfer area at
// the result (AH=1Ah) for the call and back at the PSP's (offset 80h)
// after.
uint16_t find_first(const char* pattern, uint8_t attributes, FindResult* result);
// AH=4Fh: the next entry of the search; ERR_NO_MORE_FILES at the end.
uint16_t find_next(FindResult* result);

// The full name of the program's own file ("C:\QUORVEL\INSTALL.EXE"),
// or "" when the platform cannot tell. DOS 3 and later put it after the
// environment block (after its empty string, a word of 1, then the name);
// DOS 2 keeps none. On Linux it is the host file of the running program as
// a name on the drive whose folder holds it (the deepest such folder, host
// names kept as they are), "" when no drive's folder does.
const char* program_file();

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
// ...). The started program's exit code is kept for child_exit_code.
uint16_t exec_program(const char* path, const uint8_t* tail);

// AH=4Dh: how the program that exec_program last ran ended: its exit code
// in the low byte, in the high byte 0 for an end of its own, 1 for Ctrl-C,
// 2 for a critical error, 3 for staying resident (Linux: 1 for a signal).
// Asked once after each run; the answer for a start that was refused is
// not defined.
uint16_t child_exit_code();

// The program's own command tail as the PSP holds it (offset 80h): a count
// byte, that many characters, then CR. Linux and the simulated PC give the
// same shape (Linux an empty tail: its programs take no operands).
const uint8_t* command_tail();

}  // namespace plat
