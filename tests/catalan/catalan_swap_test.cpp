// Catalan's constant in the swap modes against Ram Only, below the front end
// with pools small enough that the series plans halve steps in swap and merge
// in swap and the swap product routes start at a few hundred words: Basic
// Swap (both formulas) in every word asked for, Advanced Swap (Lupas) digit
// for digit, no pool block and no swap file left. Also the digits of a run
// past the Hybrid NTT switch point against the hash of the reference's first
// 100,000 digits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "advswap_run/advswap_run_util.h"
#include "bench/sha_hex.h"
#include "constants/catalan/catalan.h"
#include "multiply/fft/fft.h"
#include "pi/pi_test_util.h"

namespace {

typedef void (*Compute)(Heap*, BigFloat*, uint64_t, uint32_t, int32_t);

// Whether a plan has a step halved in swap (or, in Advanced Swap, for its
// products) and one merged in swap.
struct PlanShape {
    bool halved = false, merged = false;
};

PlanShape shape_of(const SeriesPlan& plan) {
    PlanShape s;
    for (uint64_t i = 0; i < plan.count; i++) {
        s.halved |= plan.steps[i].ram_depth > 0 || plan.steps[i].hntt_depth > 0;
        s.merged |= plan.steps[i].swap_merge != 0;
    }
    return s;
}

TEST(CatalanSwap, BasicSwapSameWordsAsRamOnly) {
    LowSwapRoutes low;
    // One disk: every transfer starts one thread per disk, the cost that
    // dominates at these sizes.
    SwapDisks disks(1);
    fft_twiddles_ensure(1 << 16);
    run_thread_exponent = 2;
    struct Case {
        const char* name;
        Compute ram, swap;
        uint64_t words, pool;
        uint32_t k;
    };
    const Case cases[] = {
        {"Lupas", catalan_lupas_compute_ram, catalan_lupas_compute_swap, 6000, 384 << 10, 2},
        {"Ramanujan", catalan_ramanujan_compute_ram, catalan_ramanujan_compute_swap, 6000,
         512 << 10, 2},
    };
    for (const Case& c : cases) {
        Heap big, small;
        ASSERT_EQ(heap_init(nullptr, &big, 64 << 20), 0);
        ASSERT_EQ(heap_init(nullptr, &small, c.pool), 0);
        // The pool makes the plan halve steps in swap and merge them there.
        SeriesPlan plan;
        const uint32_t levels = c.k + 1;
        if (c.ram == catalan_lupas_compute_ram)
            series_plan_build(&CATALAN_LUPAS, &plan, heap_free_bytes(&small), c.words + 2,
                              (int32_t)levels, 2);
        else
            catalan_ramanujan_series_plan(&plan, heap_free_bytes(&small), c.words + 2, levels, 2);
        PlanShape s = shape_of(plan);
        series_plan_release(&plan);
        EXPECT_TRUE(s.halved) << c.name;
        EXPECT_TRUE(s.merged) << c.name;

        BigFloat a, b;
        c.ram(&big, &a, c.words, c.k, 0);
        const uint64_t before = swap_bytes_written;
        c.swap(&small, &b, c.words, c.k, 0);
        EXPECT_GT(swap_bytes_written, before) << c.name;
        // The w words asked for. The guard words below them may differ: a
        // Basic Swap plan leaves the steps after an in-swap step as exact and
        // as deep as that step, where Ram Only truncates them sooner.
        std::vector<uint32_t> wa = words_of(a.mantissa), wb = words_of(b.mantissa);
        ASSERT_GE(wa.size(), c.words);
        ASSERT_GE(wb.size(), c.words);
        EXPECT_EQ(a.exponent + int64_t(wa.size()), b.exponent + int64_t(wb.size())) << c.name;
        EXPECT_TRUE(std::equal(wa.end() - c.words, wa.end(), wb.end() - c.words)) << c.name;
        bigfloat_release(&a);
        bigfloat_release(&b);
        EXPECT_EQ(small.live_blocks, 0u) << c.name;
        EXPECT_TRUE(disks.files().empty()) << c.name;
        heap_destroy(&big);
        heap_destroy(&small);
    }
}

// The Lupas series in Advanced Swap mode: the pool makes the plan halve steps
// and merge them in swap, and the finals run on swap numbers.
TEST(CatalanSwap, AdvancedSwapSameDigitsAsRamOnly) {
    SwapDisks disks(1);
    StagingBuffer staging(RAIDFILE_STRIPE_BYTES);
    fft_twiddles_ensure(1 << 16);
    run_thread_exponent = 2;
    const uint64_t words = 3000, pool = 320 << 10;
    const uint32_t k = 2;
    const uint64_t digits = uint64_t(double(words) * 9.632959861247397);
    Heap big, small, convert;
    ASSERT_EQ(heap_init(nullptr, &big, 64 << 20), 0);
    ASSERT_EQ(heap_init(nullptr, &small, pool), 0);
    ASSERT_EQ(heap_init(nullptr, &convert, 8 << 20), 0);
    SeriesPlan plan;
    series_plan_build(&CATALAN_LUPAS, &plan, heap_free_bytes(&small), words + 2, k + 1, 3);
    PlanShape s = shape_of(plan);
    series_plan_release(&plan);
    EXPECT_TRUE(s.halved);
    EXPECT_TRUE(s.merged);

    BigFloat a;
    SwapFloat b;
    catalan_lupas_compute_ram(&big, &a, words, k, 0);
    const uint64_t before = swap_bytes_written;
    catalan_lupas_compute_advswap(&small, &b, words, k, 0);
    EXPECT_GT(swap_bytes_written, before);
    EXPECT_EQ(small.live_blocks, 0u);
    EXPECT_EQ(a.exponent + int64_t(a.mantissa.length), b.exponent + int64_t(b.length));
    int64_t ea, eb;
    std::vector<uint32_t> da = ram_decimal_words(&big, &a, digits, k, 0, &ea);
    std::vector<uint32_t> db = advswap_decimal_words(&convert, &b, digits, k, 0, &eb);
    EXPECT_EQ(ea + int64_t(da.size()), eb + int64_t(db.size()));
    EXPECT_EQ(leading_digits(da, digits), leading_digits(db, digits));
    EXPECT_EQ(convert.live_blocks, 0u);
    EXPECT_TRUE(disks.files().empty());
    heap_destroy(&big);
    heap_destroy(&small);
    heap_destroy(&convert);
}

// A pool that cannot hold even the smallest products of the Lupas plan ends
// the run with a clear message (the swap plans would halve forever).
void lupas_plan_without_memory(int32_t mode) {
    (void)!freopen("/dev/null", "r", stdin);
    (void)!freopen("/dev/stderr", "w", stdout);
    SeriesPlan plan;
    series_plan_build(&CATALAN_LUPAS, &plan, 1000, 100000, 3, mode);
}

TEST(CatalanSwap, PoolTooSmallForThePlanIsAClearError) {
    for (int32_t mode : {2, 3})
        EXPECT_EXIT(lupas_plan_without_memory(mode), ::testing::ExitedWithCode(1),
                    "Insufficient Memory: the pool cannot hold the smallest series products.")
            << mode;
}

// The Lupas series on 8 threads at 250,000 digits (26,000 words): its top
// merges and the finals multiply by the Hybrid NTT, the merges below them on
// threads side by side. The first 100,000 digits against the reference's
// hash.
TEST(CatalanDigits, HybridNttSizesAgainstReferenceHash) {
    const uint64_t digits = 100000, w = settings_precision_of(250000);
    run_thread_exponent = 3;
    Heap heap;
    ASSERT_EQ(heap_init(nullptr, &heap, 32 << 20), 0);
    BigFloat g;
    catalan_lupas_compute_ram(&heap, &g, w, 3, 0);
    bigfloat_compact1(&g);
    std::vector<uint32_t> d = ram_decimal_words(&heap, &g, digits + 9, 3);
    const std::string dec = leading_digits(d, digits);
    ASSERT_EQ(dec.size(), digits);
    EXPECT_EQ(dec.substr(0, 12000), fixture_text("catalan_dec_12000.txt"));
    EXPECT_NE(fixture_text("catalan_dec_sha256.txt").find("100000 " + sha_hex(dec) + "\n"),
              std::string::npos);
    EXPECT_EQ(heap.live_blocks, 0u);
    heap_destroy(&heap);
}

} // namespace
