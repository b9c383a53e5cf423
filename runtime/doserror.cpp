// Platform error codes become run-time errors here and nowhere else.
#include "platform/platform.h"
#include "runtime/for_operations.h"
#include "runtime/messages.h"

namespace rt::detail {

namespace {

// The extended error exists from version 3 on; before it there is nothing
// to ask.
bool has_extended_error() { return (dos_version() >> 8) >= 3; }

bool is_sharing(uint16_t code) {
    return code == plat::ERR_SHARING_VIOLATION || code == plat::ERR_LOCK_VIOLATION;
}

// A critical error or a sharing violation, whatever the operation.
Message fault_error(uint16_t code) {
    switch (code) {
    case plat::ERR_WRITE_PROTECT:
        return RTE_PERMISSION_DENIED;
    case plat::ERR_UNKNOWN_UNIT:
        return RTE_DEVICE_UNAVAILABLE;
    case plat::ERR_NOT_READY:
        return RTE_DISK_NOT_READY;
    case plat::ERR_UNKNOWN_MEDIA:
        return RTE_DISK_MEDIA_ERROR;
    case plat::ERR_WRITE_FAULT:
        return RTE_DEVICE_FAULT;
    case plat::ERR_SHARING_VIOLATION:
    case plat::ERR_LOCK_VIOLATION:
        return RTE_PERMISSION_DENIED;
    default:
        return RTE_DEVICE_IO_ERROR;
    }
}

// A refused access: 70 when the extended error names a sharing or lock
// violation, 75 otherwise.
Message access_error() {
    if (has_extended_error() && is_sharing(plat::extended_error())) return RTE_PERMISSION_DENIED;
    return RTE_PATH_FILE_ACCESS_ERROR;
}

}  // namespace

bool is_disk_fault(uint16_t code) {
    return (code >= plat::ERR_WRITE_PROTECT && code <= plat::ERR_GENERAL_FAILURE) ||
           is_sharing(code);
}

Message file_error(uint16_t code, FileOp op) {
    if (is_disk_fault(code)) return fault_error(code);
    switch (op) {
    case FileOp::FreeSpace:
    case FileOp::Directory:
        return RTE_DEVICE_UNAVAILABLE;
    case FileOp::Open:
        if (code == plat::ERR_PATH_NOT_FOUND) return RTE_PATH_NOT_FOUND;
        if (code == plat::ERR_TOO_MANY_OPEN) return RTE_TOO_MANY_FILES;
        return RTE_PATH_FILE_ACCESS_ERROR;
    case FileOp::Create:
        if (code == plat::ERR_ACCESS_DENIED) {
            // Without an extended error a refused create is taken for a
            // full directory.
            if (!has_extended_error() || plat::extended_error() == plat::ERR_CANNOT_MAKE)
                return RTE_TOO_MANY_FILES;
            return RTE_PATH_FILE_ACCESS_ERROR;
        }
        if (code == plat::ERR_FILE_NOT_FOUND) return RTE_FILE_NOT_FOUND;
        return RTE_PATH_FILE_ACCESS_ERROR;
    case FileOp::Reopen:
        if (code == plat::ERR_FILE_NOT_FOUND) return RTE_FILE_NOT_FOUND;
        return RTE_PATH_FILE_ACCESS_ERROR;
    case FileOp::Access:
        return access_error();
    case FileOp::Seek:
        return RTE_BAD_RECORD_NUMBER;
    }
    return RTE_PATH_FILE_ACCESS_ERROR;
}

}  // namespace rt::detail
