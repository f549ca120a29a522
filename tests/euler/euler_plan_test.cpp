// Term counts and plans of series A, B and C against the worked examples:
// the steps cover their range without gap or overlap, exact steps come
// before truncated ones, and the Basic Swap depth ends with a clear error
// when even single terms do not fit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "constants/euler/euler_internal.h"
#include "settings/settings.h"

namespace {

std::vector<SeriesPlanStep> steps_of(SeriesPlan* plan) {
    std::vector<SeriesPlanStep> v(plan->steps, plan->steps + plan->count);
    series_plan_release(plan);
    return v;
}

// The steps in list order cover (first, last] contiguously, rising (part 1,
// series C) or falling (part 2).
void expect_cover(const std::vector<SeriesPlanStep>& v, uint64_t first, uint64_t last,
                  bool rising) {
    ASSERT_FALSE(v.empty());
    for (size_t i = 0; i < v.size(); i++) {
        EXPECT_LT(v[i].first, v[i].last);
        if (i > 0) {
            EXPECT_EQ(rising ? v[i].first : v[i].last, rising ? v[i - 1].last : v[i - 1].first);
        }
    }
    EXPECT_EQ(rising ? v.front().first : v.back().first, first);
    EXPECT_EQ(rising ? v.back().last : v.front().last, last);
}

TEST(EulerPlan, SeriesABTermCounts) {
    struct Case {
        uint32_t a;
        uint64_t p;
        int64_t R;
        uint64_t N;
    } cases[] = {{5, 7, 2, 130}, {9, 107, 45, 1976}, {19, 103814, 47273, 1961888}};
    for (const Case& c : cases) {
        int64_t R = euler_ab_term_size(c.a, (uint64_t)1 << c.a);
        EXPECT_EQ(R, c.R) << c.a;
        EXPECT_EQ(euler_series_ab_term_count(c.p, c.a, R), c.N) << c.a;
    }
}

TEST(EulerPlan, PartOneSteps) {
    SeriesPlan plan;
    EXPECT_EQ(euler_series_ab_part1_plan(&plan, 0, 107, 9, 45, 0, 1), 1976u);
    std::vector<SeriesPlanStep> v = steps_of(&plan);
    expect_cover(v, 512, 1976, true);
    ASSERT_EQ(v.size(), 36u);
    EXPECT_EQ(v[0].last, 636u);
    EXPECT_EQ(v[0].precision, 107u);
    for (size_t i = 0; i < v.size(); i++) {
        EXPECT_EQ(v[i].float_level == 0, i < 20) << i;
        if (v[i].float_level > 0) {
            EXPECT_EQ(v[i].split_depth, 0u);
        }
    }
    EXPECT_EQ(v.back().float_level, 5u);
    EXPECT_EQ(v.back().last - v.back().first, 1u);
    EXPECT_EQ(v.back().precision, 0u);

    EXPECT_EQ(euler_series_ab_part1_plan(&plan, 0, 7, 5, 2, 0, 1), 130u);
    v = steps_of(&plan);
    expect_cover(v, 32, 130, true);
    ASSERT_EQ(v.size(), 16u);
    EXPECT_EQ(v[0].last, 47u);
    EXPECT_EQ(v.back().first, 128u);
    for (const SeriesPlanStep& s : v)
        EXPECT_EQ(s.float_level, 0u);
}

TEST(EulerPlan, PartTwoSteps) {
    SeriesPlan plan;
    euler_series_ab_part2_plan(&plan, 0, 107, 9, 45, 0, 1);
    std::vector<SeriesPlanStep> v = steps_of(&plan);
    expect_cover(v, 0, 512, false);
    std::vector<uint64_t> bounds;
    for (const SeriesPlanStep& s : v)
        bounds.push_back(s.first);
    EXPECT_EQ(bounds, (std::vector<uint64_t>{384, 253, 118, 0}));
    euler_series_ab_part2_plan(&plan, 0, 7, 6, euler_ab_term_size(6, 64), 0, 1);
    v = steps_of(&plan);
    bounds.clear();
    for (const SeriesPlanStep& s : v)
        bounds.push_back(s.first);
    EXPECT_EQ(bounds, (std::vector<uint64_t>{51, 38, 24, 10, 0}));
    // Thread-split levels: two only when the halved products stay above twice
    // the Hybrid NTT switch point M after t + 1 halvings (M = 65,538 words in
    // tessary-sse41: s = 1 up to p = 130,955; 2 at p = 200,000 with t = 1).
    const uint64_t M = SERIES_MERGE_LARGE_WORDS;
    EXPECT_EQ(euler_plan_split_levels(2 * M - 121, 2), 1);
    EXPECT_EQ(euler_plan_split_levels(2 * M - 120, 2), 2);
    EXPECT_EQ(euler_plan_split_levels(12 * M, 2), 1);
}

TEST(EulerPlan, SeriesCBlocks) {
    struct Case {
        uint32_t a;
        uint64_t p, N;
    } cases[] = {{0, 50, 2}, {10, 200, 2048}, {16, 5000, 18872}, {22, 450000, 0}};
    for (const Case& c : cases) {
        SeriesPlan plan;
        uint64_t N = euler_series_c_plan(&plan, 0, c.p, c.a, 3, 1);
        if (c.N) {
            EXPECT_EQ(N, c.N) << c.a;
        }
        EXPECT_LE(N, (uint64_t)2 << c.a);
        std::vector<SeriesPlanStep> v = steps_of(&plan);
        expect_cover(v, 0, N, true);
        EXPECT_EQ(v[0].precision, c.p);
        bool truncated = false;
        for (const SeriesPlanStep& s : v) {
            if (truncated) {
                EXPECT_GT(s.float_level, 0u);
            }
            truncated = s.float_level > 0;
            if (truncated) {
                EXPECT_EQ(s.split_depth, 0u);
            }
        }
    }
}

// Basic Swap, 50,000,000 digits without refinement on 2 threads (a = 25,
// p = 5,190,516 words) in the pool of its estimate: the first truncated step
// holds numbers of over half a million words in each of its threaded
// quarters, so it halves or merges in swap like the exact steps before it
// (run and merged whole in RAM it ended the run in "Memory Allocation
// Failure." at 9%); the short steps of the tail still run whole in RAM.
TEST(EulerPlan, TruncatedStepsGoToSwapWhenThePoolIsShort) {
    const uint64_t words = settings_precision_of(50000000);
    const uint64_t pool = mulsize_hntt_bytes(words, 1) + POOL_OVERHEAD_BYTES;
    const uint32_t a = 25;
    SeriesPlan plan;
    euler_series_ab_part1_plan(&plan, pool, words + 2, a, euler_ab_term_size(a, 1ull << a), 2, 2);
    std::vector<SeriesPlanStep> v = steps_of(&plan);
    auto first =
        std::find_if(v.begin(), v.end(), [](const SeriesPlanStep& s) { return s.float_level > 0; });
    ASSERT_NE(first, v.end());
    EXPECT_TRUE(first->ram_depth > 0 || first->swap_merge) << first->first;
    EXPECT_EQ(v.back().ram_depth, 0u);
    EXPECT_EQ(v.back().swap_merge, 0u);
}

// Basic Swap: the first series C block (w = p = 100 words) needs
// m = floor(100 * 17) * 4 = 6800 bytes and one product's scratch.
TEST(EulerPlan, SwapDepthAndNothingFits) {
    const uint64_t a = mulsize_multiply_memory(100, 0),
                   b = mulsize_multiply_memory_mt(100, 0, 1, 1);
    const uint64_t m = 6800 + (a > b ? a : b);
    struct Case {
        uint64_t free_bytes;
        uint32_t depth, in_swap;
    } cases[] = {{2 * m, 0, 0}, {m, 0, 1}, {m / 2, 1, 1}};
    for (const Case& c : cases) {
        SeriesPlan plan;
        euler_series_c_plan(&plan, c.free_bytes, 100, 10, 0, 2);
        std::vector<SeriesPlanStep> v = steps_of(&plan);
        EXPECT_EQ(v[0].ram_depth, c.depth) << c.free_bytes;
        EXPECT_EQ(v[0].swap_merge, c.in_swap) << c.free_bytes;
    }
    EXPECT_EQ(euler_plan_swap_depth(1000, 999, 2), 1);
    // No free byte: halving the step down to single terms cannot help. The
    // program ends with a message instead of shifting without end.
    EXPECT_EXIT(
        {
            std::freopen("/dev/null", "r", stdin);
            SeriesPlan plan;
            euler_series_ab_part1_plan(&plan, 0, 5000, 12, euler_ab_term_size(12, 4096), 0, 2);
        },
        testing::ExitedWithCode(1), "");
}

} // namespace
