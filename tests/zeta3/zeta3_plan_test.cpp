// The Zeta(3) series plan: term counts, the starting float depth, the
// invariants the summing code relies on, the swap modes' memory fields and
// the end of a pool too small for any product.
#include <gtest/gtest.h>

#include "constants/series/series_params.h"
#include "constants/zeta3/zeta3.h"
#include "pi/pi_test_util.h"

namespace {

typedef uint64_t (*PlanFn)(SeriesPlan*, uint64_t, uint64_t, int32_t, int32_t);
const PlanFn PLANS[2] = {zeta3_az1_series_plan, zeta3_az2_series_plan};

TEST(Zeta3Plan, TermCountsAndSingleSteps) {
    struct Case {
        int formula;
        uint64_t p, N;
    } cases[] = {
        {1, 0, 1},
        {2, 0, 1}, // p = 0: one step [0, 1)
        {1, 1, 4},
        {2, 1, 2},
        {1, 1000, 3201},
        {2, 1000, 1910},
        {1, 10416669, 33333341},
        {2, 10416669, 19894697},
    };
    for (const Case& c : cases) {
        SeriesPlan plan;
        EXPECT_EQ(PLANS[c.formula - 1](&plan, 0, c.p, 4, 1), c.N) << c.formula << " p=" << c.p;
        EXPECT_EQ(plan.steps[plan.count - 1].last, c.N);
        if (c.p == 0) {
            ASSERT_EQ(plan.count, 1u);
            EXPECT_EQ(plan.steps[0].first, 0u);
            EXPECT_EQ(plan.steps[0].float_level, 0u);
            EXPECT_EQ(plan.steps[0].split_depth, 1u);
        }
        series_plan_release(&plan);
    }
}

// With H twice the Hybrid NTT switch point and s = (p + 100) / 2 + 10: s < H
// starts at depth 1 whatever the threads; else 2 when L + 1 halvings of s
// (s / 2 + 10 each) bring it below H (L = 0 still halves once), else 1.
TEST(Zeta3Plan, StartingFloatDepth) {
    const uint64_t H = SERIES_MERGE_LARGE_WORDS;
    struct Case {
        uint64_t p;
        int32_t L;
        uint32_t depth;
    } cases[] = {
        {2 * H - 200, 9, 1},  // s = H - 40
        {2 * H + 1000, 0, 2}, // s = H + 560 -> H / 2 + 290
        {8 * H, 0, 1},        // s = 4H + 60 -> 2H + 40
        {8 * H, 1, 1},        //             -> H + 30
        {8 * H, 2, 2},        //             -> H / 2 + 25
    };
    for (const Case& c : cases) {
        SeriesPlan plan;
        zeta3_az1_series_plan(&plan, 0, c.p, c.L, 1);
        EXPECT_EQ(plan.steps[0].split_depth, c.depth) << c.p << " L=" << c.L;
        series_plan_release(&plan);
    }
}

TEST(Zeta3Plan, InvariantsOverPrecisions) {
    for (int f = 0; f < 2; f++) {
        for (uint64_t p : {5ull, 64ull, 999ull, 4097ull, 65537ull, 300000ull, 10000000ull})
            for (int32_t L : {0, 1, 4, 9})
                expect_plan_invariants(PLANS[f], p, L);
    }
}

// Swap modes: a roomy pool sets no memory field; a tight one halves the
// exact steps and marks them short; only exact steps are checked.
TEST(Zeta3Plan, SwapModeMemoryFields) {
    SeriesPlan plan;
    zeta3_az2_series_plan(&plan, uint64_t(1) << 40, 1000000, 3, 3);
    for (uint64_t i = 0; i < plan.count; i++) {
        const SeriesPlanStep& s = plan.steps[i];
        EXPECT_EQ(s.ram_depth + s.hntt_depth + s.swap_merge + s.hntt_overflow, 0u) << i;
    }
    series_plan_release(&plan);
    for (int32_t mode : {2, 3}) {
        zeta3_az2_series_plan(&plan, uint64_t(4) << 20, 1000000, 3, mode);
        const SeriesPlanStep& s = plan.steps[0];
        EXPECT_GT(s.ram_depth, 0u) << mode;
        EXPECT_EQ(s.swap_merge, 1u) << mode;
        EXPECT_EQ(s.hntt_overflow, mode == 3 ? 1u : 0u);
        for (uint64_t i = 0; i < plan.count; i++) {
            if (plan.steps[i].float_level > 0) {
                EXPECT_EQ(plan.steps[i].ram_depth, 0u) << i;
            }
        }
        series_plan_release(&plan);
    }
}

// A pool that cannot hold even the smallest products ends the run with a
// message instead of halving forever.
void plan_in_empty_pool(int32_t mode) {
    (void)!freopen("/dev/null", "r", stdin);    // the key wait ends at once
    (void)!freopen("/dev/stderr", "w", stdout); // the message where the death test reads
    SeriesPlan plan;
    zeta3_az1_series_plan(&plan, 0, 100000, 0, mode);
}

TEST(Zeta3Plan, PoolTooSmallForAnyProductEndsTheRun) {
    for (int32_t mode : {2, 3})
        EXPECT_EXIT(plan_in_empty_pool(mode), ::testing::ExitedWithCode(1), "Insufficient Memory");
}

} // namespace
