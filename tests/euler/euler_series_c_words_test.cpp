// Series C as an instance of the series template gives the words it gave as
// its own recursions: the fixture hashes were taken from those recursions
// (normalized T and Q, low zero words moved into the exponent) before they
// were replaced, over the short path, exact and truncated blocks and thread
// levels 0, 2 and 5.
#include <gtest/gtest.h>

#include "constants/euler/euler_internal.h"
#include "euler_test_util.h"

namespace {

// FNV-1a over the sign, the exponent and the words of x without its low zero
// words (the value, not its layout).
uint64_t value_hash(const BigFloat& x, uint64_t h = 14695981039346656037ull) {
    uint64_t lo = 0, n = x.mantissa.length;
    while (lo < n && x.mantissa.words[lo] == 0)
        lo++;
    auto mix = [&h](uint64_t v) {
        for (int i = 0; i < 8; i++) {
            h ^= (v >> (8 * i)) & 0xFF;
            h *= 1099511628211ull;
        }
    };
    mix(x.sign);
    mix((uint64_t)(x.exponent + (int64_t)lo));
    mix(n - lo);
    for (uint64_t i = lo; i < n; i++)
        mix(x.mantissa.words[i]);
    return h;
}

TEST(EulerSeriesCWords, SameWordsAsItsOwnRecursions) {
    struct Case {
        uint64_t p;
        uint32_t a;
        int32_t L;
        uint64_t hash;
    } cases[] = {
        {10, 0, 0, 0x5611717ad224c2c6ull},     {40, 5, 2, 0x5cd5093fda8a6ebdull},
        {200, 10, 0, 0x5a4cd96faad4a0cdull},   {5000, 16, 0, 0x2eae316cec27c9baull},
        {5000, 16, 5, 0x2eae316cec27c9baull},  {30000, 18, 2, 0xd07affde8aa5e9a7ull},
        {30000, 18, 5, 0xd07affde8aa5e9a7ull},
    };
    Heap* heap = pi_test_heap();
    for (const Case& c : cases) {
        BigFloat T, Q;
        euler_series_c_ram(heap, &T, &Q, c.p, c.a, c.L, 0);
        uint64_t h = value_hash(Q, value_hash(T));
        EXPECT_EQ(h, c.hash) << c.p << " " << c.a << " " << c.L;
        bigfloat_release(&T);
        bigfloat_release(&Q);
    }
    EXPECT_EQ(heap->live_blocks, 0u);
}

} // namespace
