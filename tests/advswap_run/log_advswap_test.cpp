// Log(2) and Log(10) in Advanced Swap mode against Ram Only at 3000 words,
// every formula, with a pool small enough that each ArcCoth plan merges steps
// out of core and halves a step in swap: the same words down to the
// precision asked for (the coefficient multiples are full word products
// here and cut products in Ram Only, so the two guard words may differ), no
// pool block and no swap file left.
#include <gtest/gtest.h>

#include <algorithm>

#include "advswap_run/advswap_run_util.h"
#include "constants/log/log_internal.h"

namespace {

struct Formula {
    const char* name;
    void (*ram)(Heap*, BigFloat*, uint64_t, uint32_t, int32_t);
    void (*adv)(Heap*, SwapFloat*, uint64_t, uint32_t, int32_t);
    uint32_t k;
};

constexpr uint64_t WORDS = 3000;
constexpr uint64_t POOL = 200 << 10;

TEST(LogAdvswap, SameWordsAsRamOnly) {
    SwapDisks disks(1);
    StagingBuffer staging(RAIDFILE_STRIPE_BYTES);
    fft_twiddles_ensure(1 << 16);
    run_thread_exponent = 2;
    for (uint32_t n : {26u, 99u, 251u, 449u, 4801u, 8749u}) {
        SeriesPlan plan;
        arccoth_series_plan(&plan, POOL, WORDS + 2, arccoth_words_per_term(n), 3, 3);
        bool halved = false, merged = false;
        for (uint64_t i = 0; i < plan.count; i++) {
            halved |= plan.steps[i].ram_depth > 0 || plan.steps[i].hntt_depth > 0;
            merged |= plan.steps[i].swap_merge != 0;
        }
        series_plan_release(&plan);
        EXPECT_TRUE(halved) << n;
        EXPECT_TRUE(merged) << n;
    }
    const Formula formulas[] = {
        {"Log(2) Machin 1", log_log2_machin1_compute_ram, log_log2_machin1_compute_advswap, 2},
        {"Log(2) Machin 2", log_log2_machin2_compute_ram, log_log2_machin2_compute_advswap, 0},
        {"Log(10) Machin 1", log_log10_machin1_compute_ram, log_log10_machin1_compute_advswap, 1},
        {"Log(10) Machin 2", log_log10_machin2_compute_ram, log_log10_machin2_compute_advswap, 1},
    };
    for (const Formula& f : formulas) {
        Heap big, small;
        ASSERT_EQ(heap_init(nullptr, &big, 64 << 20), 0);
        ASSERT_EQ(heap_init(nullptr, &small, POOL), 0);
        BigFloat a;
        SwapFloat b;
        f.ram(&big, &a, WORDS, f.k, 0);
        const uint64_t before = swap_bytes_written;
        f.adv(&small, &b, WORDS, f.k, 0);
        EXPECT_GT(swap_bytes_written, before) << f.name;
        EXPECT_EQ(small.live_blocks, 0u) << f.name;
        EXPECT_EQ(a.sign, b.sign) << f.name;
        EXPECT_EQ(a.exponent + int64_t(a.mantissa.length), b.exponent + int64_t(b.length))
            << f.name;
        std::vector<uint32_t> wa = ram_words(a), wb = swap_words(b);
        ASSERT_GE(wa.size(), WORDS);
        ASSERT_GE(wb.size(), WORDS);
        EXPECT_TRUE(std::equal(wa.end() - WORDS, wa.end(), wb.end() - WORDS)) << f.name;
        bigfloat_release(&a);
        swapnum_release_advswap(&b);
        EXPECT_TRUE(disks.files().empty()) << f.name;
        heap_destroy(&big);
        heap_destroy(&small);
    }
}

} // namespace
