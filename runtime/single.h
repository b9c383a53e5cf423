// Single-precision arithmetic without a coprocessor: an IEEE 754 binary32
// value held as its 32 bits, added, compared and rounded with integer
// operations only, so that the year entry program runs on a PC without a
// maths coprocessor.
//
// Addition rounds to nearest, ties to even, and keeps denormals (no flush to
// zero); an exact cancellation gives +0, the sum of two -0 gives -0, a result
// beyond the largest finite value becomes an infinity. Infinities and NaNs
// are carried through: a NaN operand gives that NaN made quiet (the first
// one when both are), +inf + -inf gives the default NaN FFC00000h, and every
// comparison with a NaN is false except !=.
//
// Freestanding: no library, no 64-bit arithmetic.
#pragma once
#include <stdint.h>

namespace rt {

class Single {
public:
    // +0.
    constexpr Single() = default;

    // The value of a 16-bit integer, exactly (every one has 24 bits to spare).
    constexpr explicit Single(int16_t value) : bits_(bits_of(value)) {}

    static constexpr Single from_bits(uint32_t bits) {
        Single s;
        s.bits_ = bits;
        return s;
    }
    constexpr uint32_t bits() const { return bits_; }

    friend Single operator+(Single a, Single b) { return from_bits(add_bits(a.bits_, b.bits_)); }

    friend bool operator==(Single a, Single b) { return compare(a, b) == Order::Equal; }
    friend bool operator!=(Single a, Single b) { return compare(a, b) != Order::Equal; }
    friend bool operator<(Single a, Single b) { return compare(a, b) == Order::Less; }
    friend bool operator>(Single a, Single b) { return compare(a, b) == Order::Greater; }
    friend bool operator<=(Single a, Single b) {
        Order o = compare(a, b);
        return o == Order::Less || o == Order::Equal;
    }
    friend bool operator>=(Single a, Single b) {
        Order o = compare(a, b);
        return o == Order::Greater || o == Order::Equal;
    }

    // The nearest 16-bit integer, a tie going to the even one, as the
    // coprocessor's conversion rounds in its default mode. A value whose
    // rounded result lies outside -32768..32767, an infinity and a NaN all
    // give -32768 (8000h), the coprocessor's answer for an integer it cannot
    // store.
    int16_t nearest_int16() const;

    static constexpr int16_t OUT_OF_RANGE = -32768;

private:
    enum class Order : uint8_t { Less, Equal, Greater, Unordered };

    static Order compare(Single a, Single b);
    static uint32_t add_bits(uint32_t a, uint32_t b);

    static constexpr uint32_t bits_of(int16_t value) {
        if (value == 0) return 0;
        uint32_t sign = value < 0 ? 0x80000000u : 0;
        uint32_t magnitude = value < 0 ? static_cast<uint32_t>(-static_cast<int32_t>(value))
                                       : static_cast<uint32_t>(value);
        // The highest bit set becomes the hidden bit, bit 23.
        int32_t top = 0;
        while ((magnitude >> top) > 1) ++top;
        uint32_t fraction = (magnitude << (23 - top)) & 0x007FFFFFu;
        return sign | static_cast<uint32_t>(127 + top) << 23 | fraction;
    }

    uint32_t bits_ = 0;
};

}  // namespace rt
