// Series C as an instance of the series template gives the words it gave as
// its own recursions: the fixture hashes were taken from those recursions
// (normalized T and Q, low zero words moved into the exponent) before they
// were replaced, over the short path, exact and truncated blocks and thread
// levels 0, 2 and 5. Its Basic Swap form, the template's, gives them too with
// a pool that makes the plan halve blocks and merge them in swap.
#include <gtest/gtest.h>

#include "constants/euler/euler_internal.h"
#include "euler_test_util.h"
#include "swap/swap_test_util.h"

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

    LowSwapRoutes low;
    SwapDisks disks(2);
    const uint64_t pool = 1 << 20;
    SeriesPlan plan;
    euler_series_c_plan(&plan, pool - (64 << 10), 30000, 18, 4, 2);
    auto [halved, merged] = plan_swap_use(&plan);
    EXPECT_TRUE(halved);
    EXPECT_TRUE(merged);
    for (const Case& c : cases) {
        Heap small;
        ASSERT_EQ(heap_init(nullptr, &small, pool), 0);
        BigFloat T, Q;
        // The thread exponent whose levels are c.L (0, 2, k + 2).
        const int32_t k = c.L == 0 ? 0 : c.L == 2 ? 1 : c.L - 2;
        euler_series_c_swap_entry(&small, &T, &Q, c.p, c.a, k, 0);
        bigfloat_strip_low_zeros(&small, &T);
        bigfloat_strip_low_zeros(&small, &Q);
        EXPECT_EQ(value_hash(Q, value_hash(T)), c.hash) << "swap " << c.p << " " << c.a;
        bigfloat_release(&T);
        bigfloat_release(&Q);
        EXPECT_EQ(small.live_blocks, 0u);
        heap_destroy(&small);
    }
    EXPECT_TRUE(disks.files().empty());
}

} // namespace
