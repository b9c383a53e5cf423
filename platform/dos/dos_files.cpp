// The DOS file services. Each one that touches a disk reports a critical
// error met meanwhile as 19 + its device error code (the handler answered
// "fail", or "ignore" on DOS 2, and the service ended at once).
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

}  // namespace plat
