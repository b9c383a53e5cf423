// The channels: files opened for binary transfer under a number from 1 to
// 255, and the four operations on them.
//
// A binary channel has no buffer: every transfer is one position setting and
// one read or write on the platform, and a close flushes nothing.
#include "platform/platform.h"
#include "runtime/fullname.h"
#include "runtime/for_operations.h"
#include "runtime/messages.h"

namespace rt {

namespace {

enum : uint8_t { ACCESS_READ = 0, ACCESS_WRITE = 1, ACCESS_BOTH = 2 };
enum : uint16_t { NORMAL_ATTRIBUTES = 0 };

enum class Mode : uint8_t { Binary };

struct Channel {
    uint8_t number;  // 0: the entry is free
    uint16_t handle;
    Mode mode;
    uint32_t position;  // zero-based offset of the next transfer
};

// The table of open channels; its size is all the memory channels get.
constexpr int TABLE_SIZE = 16;
Channel table[TABLE_SIZE];

void fail(Message error) { detail::raise(error); }

Channel* find(int number) {
    if (number < 1 || number > 255) return nullptr;
    for (Channel& c : table)
        if (c.number == number) return &c;
    return nullptr;
}

Channel* free_entry() {
    for (Channel& c : table)
        if (c.number == 0) return &c;
    return nullptr;
}

// Asks for write access alone, then read access alone, after the platform
// refused reading and writing together.
Message fall_back(const char* name, uint16_t* handle) {
    uint16_t e = plat::open_file(name, ACCESS_WRITE, handle);
    if (e == 0) return detail::RTE_NONE;
    if (detail::is_disk_fault(e)) return detail::file_error(e, detail::FileOp::Access);
    e = plat::open_file(name, ACCESS_READ, handle);
    if (e == 0) return detail::RTE_NONE;
    if (detail::is_disk_fault(e)) return detail::file_error(e, detail::FileOp::Access);
    return detail::file_error(plat::ERR_ACCESS_DENIED, detail::FileOp::Access);
}

// Opens the file by its full name for reading and writing, creating it
// empty when it is missing. Answers RTE_NONE or the run-time error.
//
// The create makes a new file only: when the platform answered "not found"
// for a file that is there after all, the create meets it and the file is
// opened as it is, never emptied.
Message open_or_create(const char* name, uint16_t* handle) {
    uint16_t e = plat::open_file(name, ACCESS_BOTH, handle);
    if (e == 0) return detail::RTE_NONE;
    if (e == plat::ERR_FILE_NOT_FOUND) {
        uint16_t created;
        e = plat::create_new_file(name, NORMAL_ATTRIBUTES, &created);
        if (e == 0) {
            e = plat::close_file(created);
            if (e) return detail::file_error(e, detail::FileOp::Access);
        } else if (e != plat::ERR_FILE_EXISTS) {
            return detail::file_error(e, detail::FileOp::Create);
        }
        e = plat::open_file(name, ACCESS_BOTH, handle);
        if (e == 0) return detail::RTE_NONE;
        if (e != plat::ERR_ACCESS_DENIED) return detail::file_error(e, detail::FileOp::Reopen);
    } else if (e != plat::ERR_ACCESS_DENIED) {
        return detail::file_error(e, detail::FileOp::Open);
    }
    return fall_back(name, handle);
}

// Frees the entry before its handle is closed, so that a refused close
// leaves the channel free all the same.
uint16_t close_entry(Channel* c) {
    uint16_t handle = c->handle;
    c->number = 0;
    return plat::close_file(handle);
}

// The checks and the position setting that both transfers start with.
Channel* ready_transfer(int number, int32_t position) {
    if (position < 1) {
        fail(detail::RTE_BAD_RECORD_NUMBER);
        return nullptr;
    }
    Channel* c = find(number);
    if (!c) {
        fail(detail::RTE_BAD_FILE_NAME_OR_NUMBER);
        return nullptr;
    }
    if (c->mode != Mode::Binary) {
        fail(detail::RTE_BAD_FILE_MODE);
        return nullptr;
    }
    uint32_t at = 0;
    if (uint16_t e = plat::seek_file(c->handle, position - 1, 0, &at)) {
        fail(detail::file_error(e, detail::FileOp::Seek));
        return nullptr;
    }
    return c;
}

}  // namespace

RT_PUBLIC void open_binary(Text name, int channel) {
    RT_ENTER();
    if (channel > 255) {
        fail(detail::RTE_BAD_FILE_NAME_OR_NUMBER);
        return;
    }
    char full[detail::FULL_NAME_SIZE];
    if (Message e = detail::full_name(name, full); e != detail::RTE_NONE) {
        fail(e);
        return;
    }
    if (channel < 1) {
        fail(detail::RTE_BAD_FILE_NAME_OR_NUMBER);
        return;
    }
    if (find(channel)) {
        fail(detail::RTE_FILE_ALREADY_OPEN);
        return;
    }
    uint16_t handle = 0;
    if (Message e = open_or_create(full, &handle); e != detail::RTE_NONE) {
        fail(e);
        return;
    }
    // A file needs nothing more; the answer only tells a device from a file.
    uint16_t info = 0;
    (void)plat::device_info(handle, &info);
    Channel* c = free_entry();
    if (!c) {
        (void)plat::close_file(handle);
        fail(detail::RTE_OUT_OF_MEMORY);
        return;
    }
    *c = Channel{static_cast<uint8_t>(channel), handle, Mode::Binary, 0};
}

RT_PUBLIC void put_field_bytes(int channel, int32_t position, const uint8_t* bytes,
                               uint16_t width) {
    RT_ENTER();
    Channel* c = ready_transfer(channel, position);
    if (!c) return;
    uint16_t done = 0;
    uint16_t e = plat::write_file(c->handle, bytes, width, &done);
    if (e) done = 0;
    c->position = static_cast<uint32_t>(position - 1) + done;
    if (e) {
        fail(detail::file_error(e, detail::FileOp::Access));
        return;
    }
    if (done < width) {
        (void)close_entry(c);
        fail(detail::RTE_DISK_FULL);
    }
}

RT_PUBLIC void get_field_bytes(int channel, int32_t position, uint8_t* bytes, uint16_t width) {
    RT_ENTER();
    Channel* c = ready_transfer(channel, position);
    if (!c) return;
    uint16_t done = 0;
    uint16_t e = plat::read_file(c->handle, bytes, width, &done);
    if (e || done > width) done = 0;
    c->position = static_cast<uint32_t>(position - 1) + done;
    if (e) {
        fail(detail::file_error(e, detail::FileOp::Access));
        return;
    }
    // Where the file ends, the field gets 0x00 bytes.
    for (uint16_t i = done; i < width; ++i) bytes[i] = 0;
}

RT_PUBLIC void close_channels(const int* channels, int count) {
    RT_ENTER();
    for (int i = 0; i < (count == 0 ? TABLE_SIZE : count); ++i) {
        Channel* c = count == 0 ? (table[i].number ? &table[i] : nullptr) : find(channels[i]);
        if (!c) continue;
        if (uint16_t e = close_entry(c)) {
            fail(detail::file_error(e, detail::FileOp::Access));
            return;
        }
    }
}

namespace detail {

void reset_channels() {
    for (Channel& c : table) c = Channel{};
}

void close_all_channels() {
    for (Channel& c : table)
        if (c.number) (void)close_entry(&c);
}

}  // namespace detail

}  // namespace rt
