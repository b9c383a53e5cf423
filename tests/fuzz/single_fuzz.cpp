// The software single precision against the host's own float: addition
// (bit for bit, NaNs by the documented rule), every comparison, and the
// rounding to a 16-bit integer as the coprocessor's conversion rounds.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/single.h"

namespace {

float as_float(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
uint32_t bits_of(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}
bool is_nan(uint32_t bits) { return (bits & 0x7FFFFFFFu) > 0x7F800000u; }

[[noreturn]] void fail(const char* what, uint32_t a, uint32_t b, long got, long want) {
    std::fprintf(stderr, "%s: a=%08X b=%08X got %lX, want %lX\n", what, a, b, got, want);
    std::abort();
}

// The sum's bits. The host rounds to nearest even and keeps denormals; for
// NaNs it does not say which operand wins, so the documented rule stands
// in: the first NaN made quiet, the default NaN for +inf + -inf.
uint32_t model_sum(uint32_t a, uint32_t b) {
    if (is_nan(a)) return a | 0x00400000u;
    if (is_nan(b)) return b | 0x00400000u;
    float sum = as_float(a) + as_float(b);
    if (std::isnan(sum)) return 0xFFC00000u;
    return bits_of(sum);
}

// The nearest 16-bit integer, ties to even; 8000h for everything that does
// not fit.
int16_t model_int16(uint32_t bits) {
    float f = as_float(bits);
    if (!std::isfinite(f)) return -32768;
    double r = std::nearbyint(static_cast<double>(f));  // the default mode: ties to even
    if (r < -32768.0 || r > 32767.0) return -32768;
    return static_cast<int16_t>(r);
}

void check_pair(uint32_t a, uint32_t b) {
    rt::Single x = rt::Single::from_bits(a), y = rt::Single::from_bits(b);
    uint32_t sum = (x + y).bits();
    if (sum != model_sum(a, b)) fail("a + b", a, b, sum, model_sum(a, b));

    float fa = as_float(a), fb = as_float(b);
    struct {
        const char* name;
        bool got, want;
    } const comparisons[] = {
        {"==", x == y, fa == fb}, {"!=", x != y, fa != fb}, {"<", x < y, fa < fb},
        {">", x > y, fa > fb},    {"<=", x <= y, fa <= fb}, {">=", x >= y, fa >= fb},
    };
    for (const auto& c : comparisons)
        if (c.got != c.want) fail(c.name, a, b, c.got, c.want);

    int16_t n = x.nearest_int16();
    if (n != model_int16(a)) fail("nearest_int16", a, 0, n, model_int16(a));
}

uint32_t word(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

// Eight bytes: two values, little-endian. A ninth byte, when there, moves
// the second value close to the first (same exponent region), where the
// cancellations and the ties of the addition lie.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    uint32_t a = word(data), b = word(data + 4);
    if (size > 8)
        b = (a & 0xFF800000u) ^ (b & 0x807FFFFFu) ^ (static_cast<uint32_t>(data[8] & 0x7) << 23);
    check_pair(a, b);
    check_pair(b, a);
    // 16-bit integers are exact, and so are their small sums.
    int16_t i = static_cast<int16_t>(a), j = static_cast<int16_t>(b);
    rt::Single si(i), sj(j);
    if (si.bits() != bits_of(static_cast<float>(i)))
        fail("Single(int16)", a, 0, si.bits(), bits_of(static_cast<float>(i)));
    if (si.nearest_int16() != i) fail("nearest_int16 of an integer", a, 0, si.nearest_int16(), i);
    check_pair(si.bits(), sj.bits());
    return 0;
}
