// The DOS file, folder and search services. Each one that touches a disk
// reports a critical error met meanwhile as 19 + its device error code (the
// handler answered "fail", or "ignore" on DOS 2, and the service ended at
// once).
#include "platform/dos/dos.h"
#include "platform/platform.h"

using namespace dos;

namespace plat {

uint8_t current_drive() {
    Regs r;
    r.ax = 0x1900;
    int21(r);
    return static_cast<uint8_t>(r.ax);
}

uint16_t current_directory(uint8_t drive, char* buffer64) {
    Regs r;
    r.ax = 0x4700;
    r.dx = drive;
    r.si = offset_of(buffer64);
    return int21_checked(r);
}

uint16_t free_space(uint8_t drive) {
    Regs r;
    r.ax = 0x3600;
    r.dx = drive;
    uint16_t error = int21_checked(r);
    if (error) return error;
    return r.ax == 0xFFFF ? ERR_INVALID_DRIVE : ERR_NONE;
}

uint16_t create_new_file(const char* name, uint16_t attributes, uint16_t* handle) {
    Regs r;
    r.ax = dos_major >= 3 ? 0x5B00 : 0x3C00;
    r.cx = attributes;
    r.dx = offset_of(name);
    uint16_t error = int21_checked(r);
    if (!error) *handle = r.ax;
    return error;
}

uint16_t open_file(const char* name, uint8_t mode, uint16_t* handle) {
    Regs r;
    r.ax = 0x3D00u | mode;
    r.dx = offset_of(name);
    uint16_t error = int21_checked(r);
    if (!error) *handle = r.ax;
    return error;
}

uint16_t close_file(uint16_t handle) {
    Regs r;
    r.ax = 0x3E00;
    r.bx = handle;
    return int21_checked(r);
}

uint16_t seek_file(uint16_t handle, int32_t offset, uint8_t whence, uint32_t* position) {
    Regs r;
    r.ax = 0x4200u | whence;
    r.bx = handle;
    r.cx = static_cast<uint16_t>(static_cast<uint32_t>(offset) >> 16);
    r.dx = static_cast<uint16_t>(offset);
    uint16_t error = int21_checked(r);
    if (!error && position) *position = static_cast<uint32_t>(r.dx) << 16 | r.ax;
    return error;
}

namespace {
// AH=3Fh or 40h: one transfer between the handle and near memory.
uint16_t transfer(uint16_t function, uint16_t handle, const void* buffer, uint16_t count,
                  uint16_t* done) {
    Regs r;
    r.ax = function;
    r.bx = handle;
    r.cx = count;
    r.dx = offset_of(buffer);
    uint16_t error = int21_checked(r);
    *done = error ? 0 : r.ax;
    return error;
}
}  // namespace

uint16_t read_file(uint16_t handle, void* buffer, uint16_t count, uint16_t* done) {
    return transfer(0x3F00, handle, buffer, count, done);
}

uint16_t write_file(uint16_t handle, const void* buffer, uint16_t count, uint16_t* done) {
    return transfer(0x4000, handle, buffer, count, done);
}

uint16_t extended_error() {
    if (dos_major < 3) return ERR_NONE;  // DOS 2 keeps none
    Regs r;  // clobbers CX, DX, SI, DI, DS, ES and BP: int21 keeps the last three
    r.ax = 0x5900;
    r.bx = 0;
    int21(r);
    return r.ax;
}

namespace {
// A service that takes a name in DS:DX (and CX).
uint16_t with_name(uint16_t function, const char* name, uint16_t cx = 0) {
    Regs r;
    r.ax = function;
    r.cx = cx;
    r.dx = offset_of(name);
    return int21_checked(r);
}

// AH=1Ah: the disk transfer area at DS:DX.
void set_transfer_area(const void* area) {
    Regs r;
    r.ax = 0x1A00;
    r.dx = offset_of(area);
    int21(r);
}

// AH=4Eh or 4Fh with the result as the disk transfer area, which goes
// back to the PSP's afterwards.
uint16_t search(Regs& r, FindResult* result) {
    set_transfer_area(result);
    uint16_t error = int21_checked(r);
    set_transfer_area(reinterpret_cast<const void*>(0x80));
    return error;
}

char program_name[128];
}  // namespace

uint16_t set_current_drive(uint8_t drive) {
    Regs r;
    r.ax = 0x0E00;
    r.dx = drive;
    int21(r);
    return current_drive() == drive ? uint16_t{ERR_NONE} : uint16_t{ERR_INVALID_DRIVE};
}

uint16_t make_directory(const char* name) { return with_name(0x3900, name); }

uint16_t remove_directory(const char* name) { return with_name(0x3A00, name); }

uint16_t change_directory(const char* name) { return with_name(0x3B00, name); }

uint16_t delete_file(const char* name) { return with_name(0x4100, name); }

uint16_t rename_file(const char* old_name, const char* new_name) {
    Regs r;  // DS:DX the old name, ES:DI the new one (ES = DS)
    r.ax = 0x5600;
    r.dx = offset_of(old_name);
    r.di = offset_of(new_name);
    return int21_checked(r);
}

uint16_t get_attributes(const char* name, uint8_t* attributes) {
    Regs r;
    r.ax = 0x4300;
    r.dx = offset_of(name);
    uint16_t error = int21_checked(r);
    if (!error) *attributes = static_cast<uint8_t>(r.cx);
    return error;
}

uint16_t set_attributes(const char* name, uint8_t attributes) {
    return with_name(0x4301, name, attributes);
}

uint16_t find_first(const char* pattern, uint8_t attributes, FindResult* result) {
    Regs r;
    r.ax = 0x4E00;
    r.cx = attributes;
    r.dx = offset_of(pattern);
    return search(r, result);
}

uint16_t find_next(FindResult* result) {
    Regs r;
    r.ax = 0x4F00;
    return search(r, result);
}

// DOS 3 and later: after the environment's strings and the empty one that
// ends them, a count of further strings (1), then the program's name.
const char* program_file() {
    if (dos_major == 0) dos_version();
    uint16_t segment = peek16(code_segment(), 0x2C);
    program_name[0] = 0;
    if (dos_major < 3 || segment == 0) return program_name;
    uint16_t at = 0;
    // Each string up to its 0; an empty one ends them (a block of no
    // strings is that empty string alone).
    while (at < 0x7FF0 && peek8(segment, at) != 0) {
        while (at < 0x7FF0 && peek8(segment, at) != 0) ++at;
        ++at;
    }
    ++at;
    if (at >= 0x7FF0 || peek16(segment, at) == 0) return program_name;
    at = static_cast<uint16_t>(at + 2);
    for (uint16_t i = 0; i + 1u < sizeof program_name; ++i) {
        char c = static_cast<char>(peek8(segment, static_cast<uint16_t>(at + i)));
        program_name[i] = c;
        if (c == 0) return program_name;
    }
    program_name[0] = 0;  // longer than a DOS name can be
    return program_name;
}

}  // namespace plat
