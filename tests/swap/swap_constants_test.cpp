// Sqrt(2), the Golden Ratio and Pi (both series) computed in Basic Swap mode
// against Ram Only at a few thousand words: the same result words, and the
// same decimal words from the Basic Swap conversion as from the Ram Only one.
// The pool is small enough for the series plan to halve steps in swap and
// merge in swap, and the swap product routes start at a few hundred words.
#include <gtest/gtest.h>

#include "constants/pi/pi.h"
#include "constants/sqrt/sqrt.h"
#include "multiply/fft/fft.h"
#include "output/output.h"
#include "swap/swap_test_util.h"

namespace {

typedef void (*Compute)(Heap* heap, BigFloat* out, uint64_t p, uint32_t k, int32_t status);

void sqrt2_ram(Heap* heap, BigFloat* out, uint64_t p, uint32_t k, int32_t status) {
    sqrtn_ram(heap, 2, out, p, k, status);
}
void sqrt2_swap(Heap* heap, BigFloat* out, uint64_t p, uint32_t k, int32_t status) {
    sqrtn_swap(heap, 2, out, p, k, status);
}

// The decimal words of x (consumed) by the conversion of its mode.
std::vector<uint32_t> decimal_words(Heap* heap, BigFloat* x, uint64_t digits, uint32_t k,
                                    bool swap) {
    BaseConversionTable t;
    DecimalWords d;
    if (swap) {
        bigfloat_move_to_swap(x);
        basetable_build_swap(heap, x, &t, k, 0);
        baseconv_to_decimal_swap(heap, &d, x, digits, &t, 0, k, 0);
    } else {
        basetable_build_ram(heap, x, &t, k, 0);
        baseconv_to_decimal_ram(heap, &d, x, digits, &t, 0, k, 0);
    }
    std::vector<uint32_t> w(d.words, d.words + d.length);
    text_release(&d);
    basetable_release_ram(&t);
    return w;
}

TEST(SwapConstants, SameWordsAndDigitsAsRamOnly) {
    LowSwapRoutes low;
    SwapDisks disks(2);
    fft_twiddles_ensure(1 << 16);
    struct Case {
        const char* name;
        Compute ram, swap;
        uint64_t words, pool;
        uint32_t k;
    };
    const Case cases[] = {
        {"Sqrt(2)", sqrt2_ram, sqrt2_swap, 3000, 4 << 20, 2},
        {"Golden Ratio", golden_ram, golden_swap, 2500, 4 << 20, 0},
        {"Pi Chudnovsky", pi_chudnovsky_ram, pi_chudnovsky_swap, 8000, 512 << 10, 3},
        {"Pi Ramanujan", pi_ramanujan_ram, pi_ramanujan_swap, 8000, 512 << 10, 3},
    };
    run_thread_exponent = 2;
    // The pool of the Pi cases makes the plan halve steps in swap and merge
    // them there.
    for (auto plan_fn : {pi_chudnovsky_plan, pi_ramanujan_plan}) {
        SeriesPlan plan;
        plan_fn(&plan, 500 << 10, 8002, 4, 2);
        auto [halved, merged] = plan_swap_use(&plan);
        EXPECT_TRUE(halved);
        EXPECT_TRUE(merged);
    }
    for (const Case& c : cases) {
        const uint64_t digits = uint64_t(double(c.words) * 9.632959861247397);
        Heap big, small;
        ASSERT_EQ(heap_init(nullptr, &big, 64 << 20), 0);
        ASSERT_EQ(heap_init(nullptr, &small, c.pool), 0);
        BigFloat a, b;
        c.ram(&big, &a, c.words, c.k, 0);
        const uint64_t before = swap_bytes_written;
        c.swap(&small, &b, c.words, c.k, 0);
        EXPECT_GT(swap_bytes_written, before) << c.name;
        EXPECT_EQ(a.exponent, b.exponent) << c.name;
        EXPECT_EQ(words_of(a.mantissa), words_of(b.mantissa)) << c.name;
        std::vector<uint32_t> da = decimal_words(&big, &a, digits, c.k, false);
        const uint64_t converted = swap_bytes_written;
        std::vector<uint32_t> db = decimal_words(&small, &b, digits, c.k, true);
        EXPECT_GT(swap_bytes_written, converted) << c.name;
        EXPECT_EQ(da, db) << c.name;
        EXPECT_EQ(small.live_blocks, 0u) << c.name;
        EXPECT_TRUE(disks.files().empty()) << c.name;
        heap_destroy(&big);
        heap_destroy(&small);
    }
}

} // namespace
