// Plan shapes and the three/five-step choice: the worked figures, the rules'
// limits (k < 4, k < 6, block caps, rounding to the outer dimension) and the
// choice against the I/O target, checked on a table of cases.
#include <gtest/gtest.h>

#include "multiply/swap/swapmul_plan.h"

namespace {

constexpr uint64_t MiB = 1ull << 20;

TEST(SwapMulShape, WorkedThreeStepFigures) {
    SwapMulPlan plan;
    ASSERT_EQ(swapmul_multiply_plan_solve(24, 258, 128, 1ull << 20, 2, 2 * MiB, &plan), 0);
    EXPECT_EQ(plan.steps, 3u);
    EXPECT_EQ(plan.inner_levels, 18u);
    EXPECT_EQ(plan.outer_levels, 6u);
    EXPECT_EQ(plan.pointwise_levels, 20u);
    EXPECT_EQ(plan.block_elements, 1048576u);
    EXPECT_EQ(plan.buffer_bytes, 1623270528u);
    EXPECT_EQ(plan.sequential_io_bytes, 4194304u);
}

TEST(SwapMulShape, ShortOneLevelReadsGiveFiveSteps) {
    SwapMulPlan one, plan;
    ASSERT_EQ(swapmul_multiply_3step_check(20, 1028, 513, 65536, 0, &one), 0);
    EXPECT_EQ(one.sequential_io_bytes, 1050624u);
    ASSERT_EQ(swapmul_multiply_plan_solve(20, 1028, 513, 65536, 0, 2 * MiB, &plan), 0);
    EXPECT_EQ(plan.steps, 5u);
    EXPECT_EQ(plan.outer_levels, 3u);
    EXPECT_EQ(plan.middle_levels, 3u);
    EXPECT_EQ(plan.inner_levels, 14u);
    EXPECT_EQ(plan.sequential_io_bytes, 8404992u);
}

TEST(SwapMulShape, SmallTransformsAlwaysTakeThreeSteps) {
    SwapMulPlan plan;
    // k = 5: no two-level shape even with an unreachable target.
    EXPECT_EQ(swapmul_multiply_plan_solve(5, 8, 3, 32, 0, ~0ull, &plan), 0);
    EXPECT_EQ(plan.steps, 3u);
    EXPECT_EQ(swapmul_multiply_3step_check(3, 8, 3, 8, 0, &plan), 1);
    EXPECT_EQ(swapmul_square_5step_check(5, 8, 3, 8, 0, &plan), 1);
}

TEST(SwapMulShape, NeitherReachesTargetLongerOneLevelBlockWins) {
    // The one-level read of a full block is longer than the two-level one
    // whose block is capped at 2^(k-2): five steps with the one-level block.
    SwapMulPlan one, two, plan;
    const uint32_t k = 10;
    ASSERT_EQ(swapmul_multiply_3step_check(k, 8, 3, 1024, 0, &one), 0);
    ASSERT_EQ(swapmul_multiply_5step_check(k, 8, 3, 1024, 0, &two), 0);
    ASSERT_GT(one.sequential_io_bytes, two.sequential_io_bytes);
    ASSERT_EQ(swapmul_multiply_plan_solve(k, 8, 3, 1024, 0, ~0ull, &plan), 0);
    EXPECT_EQ(plan.steps, 5u);
    EXPECT_EQ(plan.block_elements, one.block_elements);
    EXPECT_EQ(plan.outer_levels, one.outer_levels);
}

TEST(SwapMulShape, RulesCapRoundAndRefuse) {
    struct Case {
        bool square, two;
        uint32_t k;
        uint64_t S;
        int answer;
        uint64_t block;
    };
    const Case cases[] = {
        {false, false, 12, 1ull << 20, 0, 1ull << 12}, // capped at 2^k
        {true, false, 12, 1ull << 20, 0, 1ull << 11},  // square: 2^(k-1)
        {false, true, 12, 1ull << 20, 0, 1ull << 10},  // two levels: 2^(k-2)
        {true, true, 12, 1ull << 20, 0, 1ull << 9},    // square, two levels: 2^(k-3)
        // 1000 elements: c = 10, inner 7, outer 5: down to a multiple of 32.
        {false, false, 12, 1000, 0, 992},
        // 100 elements: c = 7, inner 4, outer 8 > c - 2.
        {false, false, 12, 100, 1, 0},
        // two levels, 100 elements: r = 8, middle 4 <= 5: multiple of 16.
        {false, true, 12, 100, 0, 96},
        {false, true, 12, 40, 1, 0},
    };
    for (const Case& c : cases) {
        SwapMulPlan plan;
        int got = c.square ? (c.two ? swapmul_square_5step_check(c.k, 8, 3, c.S, 1, &plan)
                                    : swapmul_square_3step_check(c.k, 8, 3, c.S, 1, &plan))
                           : (c.two ? swapmul_multiply_5step_check(c.k, 8, 3, c.S, 1, &plan)
                                    : swapmul_multiply_3step_check(c.k, 8, 3, c.S, 1, &plan));
        SCOPED_TRACE(testing::Message()
                     << "k " << c.k << " S " << c.S << " square " << c.square << " two " << c.two);
        EXPECT_EQ(got, c.answer);
        if (got == 0) {
            EXPECT_EQ(plan.block_elements, c.block);
            EXPECT_EQ(plan.outer_levels + plan.middle_levels + plan.inner_levels, c.k);
            EXPECT_LE(1ull << plan.pointwise_levels, plan.block_elements);
        }
    }
}

TEST(SwapMulShape, PassFileBytes) {
    EXPECT_EQ(swapmul_pass_file_bytes(258, 24), 17652779192ull);
    EXPECT_EQ(swapmul_pass_file_bytes(8, 4) % 8, 0u);
    EXPECT_GE(swapmul_pass_file_bytes(8, 4), 4u * 9 * 16);
}

} // namespace
