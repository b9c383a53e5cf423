// Single-precision addition, comparison and rounding with integer operations.
#include "runtime/single.h"

namespace rt {

namespace {

constexpr uint32_t SIGN = 0x80000000u;
constexpr uint32_t MAGNITUDE = 0x7FFFFFFFu;
constexpr uint32_t INFINITY_BITS = 0x7F800000u;
constexpr uint32_t QUIET = 0x00400000u;
constexpr uint32_t DEFAULT_NAN = 0xFFC00000u;
constexpr uint32_t HIDDEN = 0x00800000u;
constexpr uint32_t FRACTION = 0x007FFFFFu;
constexpr int EXTRA = 3;  // guard, round and sticky bits below the significand

bool is_nan(uint32_t bits) { return (bits & MAGNITUDE) > INFINITY_BITS; }

// The biased exponent of a finite value, denormals and zero counted as 1,
// and its significand with the hidden bit, shifted up by the extra bits.
int32_t exponent_of(uint32_t bits) {
    int32_t e = static_cast<int32_t>(bits >> 23 & 0xFF);
    return e == 0 ? 1 : e;
}
uint32_t significand_of(uint32_t bits) {
    uint32_t f = bits & FRACTION;
    if (bits & INFINITY_BITS) f |= HIDDEN;
    return f << EXTRA;
}

// Shifts right, keeping in bit 0 whether any bit set was shifted out.
uint32_t shift_right_sticky(uint32_t m, int32_t count) {
    if (count <= 0) return m;
    if (count >= 31) return m != 0;
    return m >> count | ((m & ((1u << count) - 1)) != 0);
}

}  // namespace

uint32_t Single::add_bits(uint32_t a, uint32_t b) {
    uint32_t magnitude_a = a & MAGNITUDE, magnitude_b = b & MAGNITUDE;
    if (magnitude_a >= INFINITY_BITS || magnitude_b >= INFINITY_BITS) {
        if (magnitude_a > INFINITY_BITS) return a | QUIET;
        if (magnitude_b > INFINITY_BITS) return b | QUIET;
        if (magnitude_a != INFINITY_BITS) return b;
        return magnitude_b == INFINITY_BITS && a != b ? DEFAULT_NAN : a;
    }
    // The larger magnitude first: for finite values the bits order them.
    if (magnitude_a < magnitude_b) {
        uint32_t t = a;
        a = b;
        b = t;
    }
    uint32_t sign = a & SIGN;
    int32_t e = exponent_of(a);
    uint32_t m = significand_of(a);
    uint32_t small = shift_right_sticky(significand_of(b), e - exponent_of(b));

    if ((a ^ b) & SIGN) {
        m -= small;
        if (m == 0) return 0;  // an exact cancellation is +0
        // Normal again, or a denormal once the exponent is at its least.
        while (m < (HIDDEN << EXTRA) && e > 1) {
            m <<= 1;
            --e;
        }
    } else {
        m += small;
        if (m >= (HIDDEN << (EXTRA + 1))) {
            m = shift_right_sticky(m, 1);
            ++e;
        }
    }

    // To nearest, a tie to the even significand.
    uint32_t rest = m & ((1u << EXTRA) - 1);
    m >>= EXTRA;
    uint32_t half = 1u << (EXTRA - 1);
    if (rest > half || (rest == half && (m & 1))) ++m;
    if (e >= 0xFF) return sign | INFINITY_BITS;
    // The hidden bit adds one to the exponent field: a denormal (e = 1
    // without it) gets the field 0, one rounded up to the hidden bit 1, and
    // a significand rounded up to twice the hidden bit the next exponent (an
    // infinity after the largest).
    return sign | ((static_cast<uint32_t>(e - 1) << 23) + m);
}

Single::Order Single::compare(Single a, Single b) {
    if (is_nan(a.bits_) || is_nan(b.bits_)) return Order::Unordered;
    // The magnitude's bits order the values; a negative one is mirrored, and
    // -0 becomes the same key as +0.
    auto key = [](uint32_t bits) {
        int32_t magnitude = static_cast<int32_t>(bits & MAGNITUDE);
        return (bits & SIGN) ? -magnitude : magnitude;
    };
    int32_t ka = key(a.bits_), kb = key(b.bits_);
    return ka < kb ? Order::Less : ka == kb ? Order::Equal : Order::Greater;
}

int16_t Single::nearest_int16() const {
    int32_t e = static_cast<int32_t>(bits_ >> 23 & 0xFF);
    // From 2^16 up (infinities and NaNs included) nothing fits.
    if (e >= 127 + 16) return OUT_OF_RANGE;
    // Below 2^-2 everything rounds to 0 (denormals and zeros included).
    if (e < 127 - 2) return 0;
    uint32_t m = (bits_ & FRACTION) | HIDDEN;
    int32_t shift = 127 + 23 - e;  // 8 to 25: the bits below the units
    uint32_t whole = m >> shift;
    uint32_t rest = m & ((1u << shift) - 1);
    uint32_t half = 1u << (shift - 1);
    if (rest > half || (rest == half && (whole & 1))) ++whole;
    // -32768 fits, and is also the answer for what does not: one test for
    // both signs.
    if (whole > 32767) return OUT_OF_RANGE;
    return static_cast<int16_t>((bits_ & SIGN) ? -static_cast<int32_t>(whole) : whole);
}

}  // namespace rt
