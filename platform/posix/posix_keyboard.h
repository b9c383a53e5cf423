// The keyboard (posix_keyboard.cpp): the terminal's bytes into the key
// decoder, the BIOS keyboard services and the cursor query (posix_screen.h).
#pragma once
#include <stddef.h>
#include <stdint.h>

namespace posix_host {

// The bytes read from the terminal before they were asked for, oldest
// first: a ring of fixed size, so that the state needs no construction at
// start. A burst larger than it stays in the terminal until there is room.
class ByteQueue {
public:
    static constexpr size_t CAPACITY = 1 << 16;
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    size_t room() const { return CAPACITY - count_; }
    uint8_t front() const { return bytes_[head_]; }
    void pop_front() {
        head_ = (head_ + 1) % CAPACITY;
        --count_;
    }
    void clear() { head_ = count_ = 0; }
    // As many of the n bytes as there is room for, at the end.
    void append(const uint8_t* b, size_t n) {
        for (size_t i = 0; i < n && count_ < CAPACITY; ++i)
            bytes_[(head_ + count_++) % CAPACITY] = b[i];
    }
    // One byte before the one at `at` (at the end when `at` is the size).
    void insert(size_t at, uint8_t byte) {
        if (count_ == CAPACITY) return;
        if (at > count_) at = count_;
        for (size_t i = count_; i > at; --i)
            bytes_[(head_ + i) % CAPACITY] = bytes_[(head_ + i - 1) % CAPACITY];
        bytes_[(head_ + at) % CAPACITY] = byte;
        ++count_;
    }

private:
    uint8_t bytes_[CAPACITY] = {};
    size_t head_ = 0, count_ = 0;
};

// The character of the next key with one; -1 at the end of the input.
int keyboard_byte();

}  // namespace posix_host
