// Sqrt(2), the Golden Ratio and Pi (both series) computed in Advanced Swap
// mode against Ram Only at a few thousand words. The computing pool is small
// enough that the inverse square root makes Newton steps on swap numbers and
// the Pi plan merges steps in swap; the converting pool holds only the lower
// levels of the conversion table, so the top levels are squared, inverted
// and split in swap. The same digits, no pool block and no swap file left.
#include <gtest/gtest.h>

#include "advswap_run/advswap_run_util.h"
#include "constants/pi/pi.h"
#include "constants/sqrt/sqrt.h"
#include "multiply/fft/fft.h"

namespace {

typedef void (*ComputeRam)(Heap* heap, BigFloat* out, uint64_t p, uint32_t k, int32_t status);
typedef void (*ComputeAdv)(Heap* heap, SwapFloat* out, uint64_t p, uint32_t k, int32_t status);

void sqrt2_ram(Heap* heap, BigFloat* out, uint64_t p, uint32_t k, int32_t status) {
    sqrtn_ram(heap, 2, out, p, k, status);
}
void sqrt2_advswap(Heap* heap, SwapFloat* out, uint64_t p, uint32_t k, int32_t status) {
    sqrtn_advswap(heap, 2, out, p, k, status);
}

TEST(AdvswapConstants, SameDigitsAsRamOnly) {
    // One disk: every transfer starts one thread per disk, the cost that
    // dominates at these sizes.
    SwapDisks disks(1);
    StagingBuffer staging(RAIDFILE_STRIPE_BYTES);
    fft_twiddles_ensure(1 << 16);
    struct Case {
        const char* name;
        ComputeRam ram;
        ComputeAdv adv;
        uint64_t words, pool;
        uint32_t k;
    };
    const Case cases[] = {
        {"Sqrt(2)", sqrt2_ram, sqrt2_advswap, 3000, 200 << 10, 2},
        {"Golden Ratio", golden_ram, golden_advswap, 2500, 200 << 10, 0},
        {"Pi Chudnovsky", pi_chudnovsky_ram, pi_chudnovsky_advswap, 3000, 400 << 10, 3},
        {"Pi Ramanujan", pi_ramanujan_ram, pi_ramanujan_advswap, 3000, 400 << 10, 1},
    };
    run_thread_exponent = 2;
    // The Pi pool makes the plan halve steps in swap.
    for (auto plan_fn : {pi_chudnovsky_plan, pi_ramanujan_plan}) {
        SeriesPlan plan;
        plan_fn(&plan, 400 << 10, 3002, 4, 3);
        bool halved = false;
        for (uint64_t i = 0; i < plan.count; i++)
            halved |= plan.steps[i].ram_depth > 0 || plan.steps[i].hntt_depth > 0;
        series_plan_release(&plan);
        EXPECT_TRUE(halved);
    }
    for (const Case& c : cases) {
        const uint64_t digits = uint64_t(double(c.words) * 9.632959861247397);
        Heap big, small, convert;
        ASSERT_EQ(heap_init(nullptr, &big, 64 << 20), 0);
        ASSERT_EQ(heap_init(nullptr, &small, c.pool), 0);
        BigFloat a;
        SwapFloat b;
        c.ram(&big, &a, c.words, c.k, 0);
        const uint64_t before = swap_bytes_written;
        c.adv(&small, &b, c.words, c.k, 0);
        EXPECT_GT(swap_bytes_written, before) << c.name;
        EXPECT_EQ(small.live_blocks, 0u) << c.name;
        EXPECT_EQ(a.exponent + int64_t(a.mantissa.length), b.exponent + int64_t(b.length))
            << c.name;
        uint64_t base;
        uint32_t levels;
        ASSERT_TRUE(basetable_levels(b.length, &base, &levels));
        // The converting pool: the smallest that holds two table levels, so
        // the levels above them are built and split in swap.
        uint64_t convert_pool = 1 << 20;
        while (basetable_ram_levels_advswap(convert_pool, base, levels, c.k) < 2)
            convert_pool += 16 << 10;
        ASSERT_LT(basetable_ram_levels_advswap(convert_pool, base, levels, c.k), levels - 1);
        ASSERT_EQ(heap_init(nullptr, &convert, convert_pool), 0);
        int64_t ea, eb;
        std::vector<uint32_t> da = ram_decimal_words(&big, &a, digits, c.k, 0, &ea);
        std::vector<uint32_t> db = advswap_decimal_words(&convert, &b, digits, c.k, 0, &eb);
        // The same value: the same power of the top word, the same digits.
        EXPECT_EQ(ea + int64_t(da.size()), eb + int64_t(db.size())) << c.name;
        EXPECT_EQ(leading_digits(da, digits), leading_digits(db, digits)) << c.name;
        EXPECT_EQ(convert.live_blocks, 0u) << c.name;
        EXPECT_TRUE(disks.files().empty()) << c.name;
        heap_destroy(&big);
        heap_destroy(&small);
        heap_destroy(&convert);
    }
}

} // namespace
