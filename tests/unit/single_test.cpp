// Single-precision arithmetic without a coprocessor, against the host's own
// float (IEEE binary32, round to nearest even, denormals kept).
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "runtime/single.h"

namespace {

using rt::Single;

enum class Op { FromInteger, Add, Compare, Round };

struct Case {
    Op op;
    uint32_t a;      // bits; for FromInteger the integer
    uint32_t b = 0;  // bits of the second operand
};

constexpr uint32_t F(float f) { return std::bit_cast<uint32_t>(f); }
constexpr uint32_t I(int16_t n) { return static_cast<uint16_t>(n); }

constexpr uint32_t POS_ZERO = 0x00000000, NEG_ZERO = 0x80000000;
constexpr uint32_t INF = 0x7F800000, NEG_INF = 0xFF800000, NAN_BITS = 0x7FC00001;
constexpr uint32_t MAX = 0x7F7FFFFF, MIN_NORMAL = 0x00800000, MIN_DENORMAL = 0x00000001;
constexpr uint32_t MAX_DENORMAL = 0x007FFFFF;
constexpr uint32_t TWO_24 = 0x4B800000;  // 16777216: the units are the last bit

std::string hex(uint32_t bits) {
    char s[16];
    std::snprintf(s, sizeof s, "%08X", bits);
    return s;
}

// The coprocessor's rounding conversion to a 16-bit integer, as the host
// does it: nearest, ties to even; what does not fit gives 8000h.
int16_t host_nearest_int16(float f) {
    float r = std::nearbyint(f);
    if (std::isnan(r) || r < -32768.0f || r > 32767.0f) return -32768;
    return static_cast<int16_t>(r);
}

// Empty when rt::Single answers as the host's float does, else what differs.
std::string mismatch(const Case& c) {
    float fa = std::bit_cast<float>(c.a), fb = std::bit_cast<float>(c.b);
    Single sa = Single::from_bits(c.a), sb = Single::from_bits(c.b);
    std::string operands = hex(c.a) + ", " + hex(c.b) + ": ";
    switch (c.op) {
    case Op::FromInteger: {
        int16_t n = static_cast<int16_t>(c.a);
        uint32_t want = F(static_cast<float>(n)), got = Single(n).bits();
        if (got == want) return "";
        return "from " + std::to_string(n) + ": " + hex(got) + ", host " + hex(want);
    }
    case Op::Add: {
        uint32_t want = F(fa + fb), got = (sa + sb).bits();
        // A NaN's payload depends on the order the host's compiler picks.
        bool both_nan = std::isnan(fa + fb) && std::isnan(std::bit_cast<float>(got));
        if (got == want || both_nan) return "";
        return operands + "sum " + hex(got) + ", host " + hex(want);
    }
    case Op::Compare: {
        const char* names[] = {"==", "!=", "<", "<=", ">", ">="};
        bool want[] = {fa == fb, fa != fb, fa<fb, fa <= fb, fa> fb, fa >= fb};
        bool got[] = {sa == sb, sa != sb, sa<sb, sa <= sb, sa> sb, sa >= sb};
        std::string wrong;
        for (int i = 0; i < 6; ++i)
            if (got[i] != want[i]) wrong += std::string(" ") + names[i];
        return wrong.empty() ? "" : operands + "wrong" + wrong;
    }
    case Op::Round: {
        int16_t want = host_nearest_int16(fa), got = sa.nearest_int16();
        if (got == want) return "";
        return hex(c.a) + " rounds to " + std::to_string(got) + ", host " + std::to_string(want);
    }
    }
    return "unknown operation";
}

TEST(Single, AgainstTheHostsFloat) {
    using enum Op;
    const Case cases[] = {
        // Exact integers: every bit length, both signs.
        {FromInteger, I(0)},
        {FromInteger, I(1)},
        {FromInteger, I(4)},
        {FromInteger, I(5)},
        {FromInteger, I(-1)},
        {FromInteger, I(255)},
        {FromInteger, I(256)},
        {FromInteger, I(12345)},
        {FromInteger, I(32767)},
        {FromInteger, I(-32768)},
        {FromInteger, I(-32767)},
        // The digit test's steps, and small exact sums.
        {Add, F(0), F(1)},
        {Add, F(1), F(1)},
        {Add, F(3), F(1)},
        {Add, F(4), F(1)},
        {Add, F(-7), F(3)},
        {Add, F(3), F(-7)},
        {Add, F(1.5f), F(0.25f)},
        // Fractions that round.
        {Add, F(0.1f), F(0.2f)},
        {Add, F(1), F(1e-8f)},
        {Add, F(1), F(0.3f)},
        {Add, F(1e7f), F(0.3f)},
        {Add, 0x3FFFFFFF, 0x34000000},  // carry into 2.0
        // Ties to even: half a unit above 2^24, and above 2^24 + 2.
        {Add, TWO_24, F(1)},
        {Add, TWO_24 + 1, F(1)},
        {Add, F(1), 0x33800000},
        {Add, F(1), 0x33800001},  // a hair above the half: up
        {Add, F(1), 0xB3000000},  // 1 - 2^-25: a tie below 1, to 1
        {Add, F(1), 0xB3000001},  // just more: down to the float below 1
        // Cancellation: exactly to +0, or far down.
        {Add, F(1.5f), F(-1.5f)},
        {Add, F(-2.25f), F(2.25f)},
        {Add, F(1), 0xBF7FFFFF},
        {Add, 0x3F800001, F(-1)},
        {Add, F(1e38f), F(-1e38f)},
        // Signed zeros.
        {Add, POS_ZERO, POS_ZERO},
        {Add, NEG_ZERO, NEG_ZERO},
        {Add, NEG_ZERO, POS_ZERO},
        {Add, POS_ZERO, NEG_ZERO},
        {Add, NEG_ZERO, F(5)},
        {Add, F(-3), NEG_ZERO},
        {Add, 0x80000003, NEG_ZERO},
        // Large exponents: overflow to infinity, a tie at the top.
        {Add, MAX, MAX},
        {Add, MAX | NEG_ZERO, MAX | NEG_ZERO},
        {Add, MAX, F(1)},
        {Add, MAX, 0x73000000},
        {Add, MAX, 0x72800000},
        {Add, MAX, MAX | NEG_ZERO},
        // Denormals: among themselves, into and out of the normal range.
        {Add, MIN_DENORMAL, MIN_DENORMAL},
        {Add, MAX_DENORMAL, MIN_DENORMAL},
        {Add, MIN_NORMAL, MIN_DENORMAL | NEG_ZERO},
        {Add, 0x00C00000, MIN_NORMAL | NEG_ZERO},
        {Add, MAX_DENORMAL, MAX_DENORMAL},
        {Add, F(1), MIN_DENORMAL},
        {Add, MIN_DENORMAL, MIN_DENORMAL | NEG_ZERO},
        // Infinities and NaNs.
        {Add, INF, F(1)},
        {Add, F(1), NEG_INF},
        {Add, INF, INF},
        {Add, INF, NEG_INF},
        {Add, NAN_BITS, F(1)},
        {Add, F(1), 0x7F800001},
        {Add, NEG_INF, NAN_BITS},
        // Comparisons: the loop's bound and the count's test, zeros, signs.
        {Compare, F(1), F(4)},
        {Compare, F(4), F(4)},
        {Compare, F(5), F(4)},
        {Compare, F(3), F(4)},
        {Compare, POS_ZERO, NEG_ZERO},
        {Compare, F(-1), F(1)},
        {Compare, F(-2), F(-1)},
        {Compare, F(-1), F(-2)},
        {Compare, MIN_DENORMAL, POS_ZERO},
        {Compare, MIN_DENORMAL | NEG_ZERO, POS_ZERO},
        {Compare, INF, MAX},
        {Compare, NEG_INF, MAX | NEG_ZERO},
        {Compare, NAN_BITS, F(1)},
        {Compare, F(1), NAN_BITS},
        {Compare, NAN_BITS, NAN_BITS},
        // Rounding to a 16-bit integer: the digit test's positions, ties to
        // even, just off the half, the ends of the range and beyond.
        {Round, F(1)},
        {Round, F(4)},
        {Round, F(5)},
        {Round, F(0.5f)},
        {Round, F(1.5f)},
        {Round, F(2.5f)},
        {Round, F(-0.5f)},
        {Round, F(-1.5f)},
        {Round, F(-2.5f)},
        {Round, 0x3EFFFFFF},
        {Round, 0x3F000001},
        {Round, F(3.4999998f)},
        {Round, F(0.3f)},
        {Round, F(0.25f)},
        {Round, F(0.2f)},
        {Round, F(-0.7f)},
        {Round, F(1995.75f)},
        {Round, F(32767)},
        {Round, F(32767.49f)},
        {Round, F(32767.5f)},
        {Round, F(-32768)},
        {Round, F(-32768.5f)},
        {Round, F(-32768.52f)},
        {Round, F(-32769)},
        {Round, F(65535)},
        {Round, F(65536)},
        {Round, F(1e10f)},
        {Round, POS_ZERO},
        {Round, NEG_ZERO},
        {Round, MAX_DENORMAL},
        {Round, INF},
        {Round, NEG_INF},
        {Round, NAN_BITS},
    };
    for (const Case& c : cases) EXPECT_EQ(mismatch(c), "");
}

// Many finite operands with a fixed seed: exponents spread over the whole
// range, the second operand often close in exponent (so that the sum keeps
// its bits and rounds) or the first one negated with a changed last bit (so
// that it cancels); rounding on values around the 16-bit range.
TEST(Single, RandomOperandsAgainstTheHostsFloat) {
    std::mt19937 generator(19960101);
    auto random = [&] { return static_cast<uint32_t>(generator()); };
    auto bits = [&](uint32_t exponent) {
        return (random() & 0x80000000u) | exponent << 23 | (random() & 0x007FFFFFu);
    };
    auto exponent_near = [&](uint32_t e, int spread) {
        int n = static_cast<int>(e) + static_cast<int>(random() % (2 * spread + 1)) - spread;
        return static_cast<uint32_t>(n < 0 ? 0 : n > 254 ? 254 : n);
    };
    for (int i = 0; i < 300000; ++i) {
        uint32_t ea = random() % 8 == 0 ? random() % 3 * 127 : random() % 255;  // 0, 127, 254 often
        uint32_t a = bits(ea), b;
        switch (random() % 4) {
        case 0:
            b = bits(random() % 255);
            break;
        case 1:
            b = (a ^ 0x80000000u) ^ (random() & 0xFF);
            break;
        default:
            b = bits(exponent_near(ea, 26));
            break;
        }
        ASSERT_EQ(mismatch({Op::Add, a, b}), "");
        ASSERT_EQ(mismatch({Op::Compare, a, b}), "");
        ASSERT_EQ(mismatch({Op::Round, bits(exponent_near(127 + 8, 10))}), "");
    }
}

}  // namespace
