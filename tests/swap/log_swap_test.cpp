// Log(2) and Log(10) in Basic Swap mode against Ram Only at 6000 words, every
// formula, with a pool small enough that the ArcCoth plans halve steps in
// swap and merge them there: the result back in RAM with no swap copy as the
// only block left, no swap file left, and the same words as Ram Only down to
// the precision asked for. Below it, in the two guard words, they may differ:
// a cut product of two swap-held operands (the Hybrid NTT from the stores)
// may keep a lowest word one off the RAM product's, and a series step merged
// in swap carries that into the guard words of the result (ArcCoth(26) does).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "constants/log/log_internal.h"
#include "swap/swap_test_util.h"

namespace {

struct Formula {
    const char* name;
    void (*ram)(Heap*, BigFloat*, uint64_t, uint32_t, int32_t);
    void (*swap)(Heap*, BigFloat*, uint64_t, uint32_t, int32_t);
    uint32_t k;
};

constexpr uint64_t WORDS = 6000;
constexpr uint64_t POOL = 320 << 10;

TEST(LogSwap, SameWordsAsRamOnly) {
    LowSwapRoutes low;
    SwapDisks disks(2);
    run_thread_exponent = 2;
    // Every ArcCoth of the formulas halves a step in swap and merges steps in
    // swap at this pool (its first evaluation sees the whole pool).
    for (uint32_t n : {26u, 99u, 251u, 449u, 4801u, 8749u}) {
        SeriesPlan plan;
        arccoth_series_plan(&plan, POOL, WORDS + 2, std::log((double)n) * ARCCOTH_WORDS_PER_LN_N,
                            3, 2);
        bool halved = false, merged = false;
        for (uint64_t i = 0; i < plan.count; i++) {
            halved |= plan.steps[i].ram_depth > 0;
            merged |= plan.steps[i].swap_merge != 0;
        }
        series_plan_release(&plan);
        EXPECT_TRUE(halved) << n;
        EXPECT_TRUE(merged) << n;
    }
    const Formula formulas[] = {
        {"Log(2) Machin 1", log_log2_machin1_compute_ram, log_log2_machin1_compute_swap, 2},
        {"Log(2) Machin 2", log_log2_machin2_compute_ram, log_log2_machin2_compute_swap, 0},
        {"Log(10) Machin 1", log_log10_machin1_compute_ram, log_log10_machin1_compute_swap, 1},
        {"Log(10) Machin 2", log_log10_machin2_compute_ram, log_log10_machin2_compute_swap, 3},
    };
    for (const Formula& f : formulas) {
        Heap big, small;
        ASSERT_EQ(heap_init(nullptr, &big, 64 << 20), 0);
        ASSERT_EQ(heap_init(nullptr, &small, POOL), 0);
        BigFloat a, b;
        f.ram(&big, &a, WORDS, f.k, 0);
        const uint64_t before = swap_bytes_written;
        f.swap(&small, &b, WORDS, f.k, 0);
        EXPECT_GT(swap_bytes_written, before) << f.name;
        EXPECT_NE(b.mantissa.words, nullptr) << f.name << ": the result is in RAM";
        EXPECT_EQ(b.mantissa.swap_store, nullptr) << f.name << ": with no swap copy";
        EXPECT_EQ(small.live_blocks, 1u) << f.name;
        EXPECT_EQ(a.sign, b.sign) << f.name;
        EXPECT_EQ(a.exponent + int64_t(a.mantissa.length), b.exponent + int64_t(b.mantissa.length))
            << f.name;
        std::vector<uint32_t> wa = words_of(a.mantissa), wb = words_of(b.mantissa);
        ASSERT_GE(wa.size(), WORDS);
        ASSERT_GE(wb.size(), WORDS);
        EXPECT_TRUE(std::equal(wa.end() - WORDS, wa.end(), wb.end() - WORDS)) << f.name;
        bigfloat_release(&a);
        bigfloat_release(&b);
        EXPECT_EQ(small.live_blocks, 0u) << f.name;
        EXPECT_TRUE(disks.files().empty()) << f.name;
        heap_destroy(&big);
        heap_destroy(&small);
    }
}

} // namespace
