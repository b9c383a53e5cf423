// Platform error codes become run-time error numbers here and nowhere else.
#include "platform/platform.h"
#include "runtime/internal.h"

namespace rt::detail {

namespace {

enum : uint8_t {
    DEVICE_FAULT = 25,
    BAD_RECORD_NUMBER = 63,
    FILE_NOT_FOUND = 53,
    DEVICE_IO_ERROR = 57,
    TOO_MANY_FILES = 67,
    DEVICE_UNAVAILABLE = 68,
    PERMISSION_DENIED = 70,
    DISK_NOT_READY = 71,
    DISK_MEDIA_ERROR = 72,
    PATH_FILE_ACCESS_ERROR = 75,
    PATH_NOT_FOUND = 76,
};

// The extended error exists from version 3 on; before it there is nothing
// to ask.
bool has_extended_error() { return (dos_version() >> 8) >= 3; }

bool is_sharing(uint16_t code) {
    return code == plat::ERR_SHARING_VIOLATION || code == plat::ERR_LOCK_VIOLATION;
}

// A critical error or a sharing violation, whatever the operation.
uint8_t fault_error(uint16_t code) {
    switch (code) {
    case plat::ERR_WRITE_PROTECT: return PERMISSION_DENIED;
    case plat::ERR_UNKNOWN_UNIT: return DEVICE_UNAVAILABLE;
    case plat::ERR_NOT_READY: return DISK_NOT_READY;
    case plat::ERR_UNKNOWN_MEDIA: return DISK_MEDIA_ERROR;
    case plat::ERR_WRITE_FAULT: return DEVICE_FAULT;
    case plat::ERR_SHARING_VIOLATION:
    case plat::ERR_LOCK_VIOLATION: return PERMISSION_DENIED;
    default: return DEVICE_IO_ERROR;
    }
}

// A refused access: 70 when the extended error names a sharing or lock
// violation, 75 otherwise.
uint8_t access_error() {
    if (has_extended_error() && is_sharing(plat::extended_error())) return PERMISSION_DENIED;
    return PATH_FILE_ACCESS_ERROR;
}

}  // namespace

bool is_disk_fault(uint16_t code) {
    return (code >= plat::ERR_WRITE_PROTECT && code <= plat::ERR_GENERAL_FAILURE) ||
           is_sharing(code);
}

uint8_t file_error(uint16_t code, FileOp op) {
    if (is_disk_fault(code)) return fault_error(code);
    switch (op) {
    case FileOp::FreeSpace:
    case FileOp::Directory:
        return DEVICE_UNAVAILABLE;
    case FileOp::Open:
        if (code == plat::ERR_PATH_NOT_FOUND) return PATH_NOT_FOUND;
        if (code == plat::ERR_TOO_MANY_OPEN) return TOO_MANY_FILES;
        return PATH_FILE_ACCESS_ERROR;
    case FileOp::Create:
        if (code == plat::ERR_ACCESS_DENIED) {
            // Without an extended error a refused create is taken for a
            // full directory.
            if (!has_extended_error() || plat::extended_error() == plat::ERR_CANNOT_MAKE)
                return TOO_MANY_FILES;
            return PATH_FILE_ACCESS_ERROR;
        }
        if (code == plat::ERR_FILE_NOT_FOUND) return FILE_NOT_FOUND;
        return PATH_FILE_ACCESS_ERROR;
    case FileOp::Reopen:
        if (code == plat::ERR_FILE_NOT_FOUND) return FILE_NOT_FOUND;
        return PATH_FILE_ACCESS_ERROR;
    case FileOp::Access:
        return access_error();
    case FileOp::Seek:
        return BAD_RECORD_NUMBER;
    }
    return PATH_FILE_ACCESS_ERROR;
}

}  // namespace rt::detail
