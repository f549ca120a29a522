// The series memory plan: the worked examples, its invariants over many
// precisions, and the growth of the step list.
#include <gtest/gtest.h>

#include "pi_test_util.h"

namespace {

// The expected values of one plan step, covering terms first up to but not including last; the
// remaining depth and flag fields are checked against zero instead.
struct StepRow {
    uint64_t first, last, precision;
    uint32_t split_depth, float_level;
};

// The count is asserted first because the loop indexes plan.steps by the expected rows. A failed
// assertion leaves only this helper, so the caller still goes on to release the plan.
void expect_plan(const SeriesPlan& plan, const std::vector<StepRow>& rows) {
    ASSERT_EQ(plan.count, rows.size());
    for (size_t i = 0; i < rows.size(); i++) {
        const SeriesPlanStep& s = plan.steps[i];
        EXPECT_EQ(s.first, rows[i].first) << "step " << i;
        EXPECT_EQ(s.last, rows[i].last) << "step " << i;
        EXPECT_EQ(s.precision, rows[i].precision) << "step " << i;
        EXPECT_EQ(s.split_depth, rows[i].split_depth) << "step " << i;
        EXPECT_EQ(s.float_level, rows[i].float_level) << "step " << i;
        EXPECT_EQ(s.ram_depth + s.hntt_depth + s.swap_merge + s.hntt_overflow, 0u);
    }
}

// The worked examples at p = 1000 words, L = 0, Ram Only (any free memory).
TEST(SeriesPlan, ThousandWordExamples) {
    // In the first table the precisions follow from about 1.4722 words gained per term: the step
    // at 266 has 1000 - 391.6, cut to 608, and the one at 679 has 0.38 left, cut to 0. Each row
    // starts where the previous one ends, and the last row ends at N.
    struct Example {
        bool ramanujan;
        uint64_t memory, N;
        std::vector<StepRow> rows;
    } examples[] = {
        {false, 0, 680, {{0, 266, 1000, 1, 0},
                         {266, 421, 608, 1, 0},
                         {421, 517, 380, 1, 0},
                         {517, 577, 238, 0, 0},
                         {577, 632, 150, 0, 1},
                         {632, 658, 69, 0, 1},
                         {658, 673, 31, 0, 2},
                         {673, 678, 9, 0, 3},
                         {678, 679, 1, 0, 5},
                         {679, 680, 0, 0, 7}}},
        {true, 12345, 1207, {{0, 401, 1000, 1, 0},
                             {401, 652, 667, 1, 0},
                             {652, 822, 459, 1, 0},
                             {822, 939, 318, 0, 0},
                             {939, 1020, 221, 0, 0},
                             {1020, 1107, 154, 0, 1},
                             {1107, 1153, 82, 0, 1},
                             {1153, 1187, 44, 0, 2},
                             {1187, 1202, 16, 0, 3},
                             {1202, 1206, 3, 0, 4},
                             {1206, 1207, 0, 0, 6}}},
    };
    for (const Example& e : examples) {
        SeriesPlan plan;
        uint64_t N = e.ramanujan ? pi_ramanujan_plan(&plan, e.memory, 1000, 0, 1)
                                 : pi_chudnovsky_plan(&plan, e.memory, 1000, 0, 1);
        EXPECT_EQ(N, e.N);
        expect_plan(plan, e.rows);
        series_plan_release(&plan);
    }
}

// The counts are where the terms' gain first reaches the precision: at 1.4722004 words per term,
// 679255 terms fall just short of 1000000 words and 679256 pass it. The plan variable is reused,
// so each plan is released before the next is built.
TEST(SeriesPlan, TermCounts) {
    SeriesPlan plan;
    EXPECT_EQ(pi_chudnovsky_plan(&plan, 0, 1000000, 4, 1), 679256u);
    series_plan_release(&plan);
    EXPECT_EQ(pi_ramanujan_plan(&plan, 0, 1000000, 4, 1), 1206754u);
    series_plan_release(&plan);
}

// Contiguous, non-empty, precision and split depth non-increasing, float
// level non-decreasing; Ram Only ignores the free memory argument.
TEST(SeriesPlan, InvariantsOverPrecisions) {
    // Two formulas, eight precisions and four thread levels make 64 combinations, from 5 words,
    // where few terms are needed, up to ten million.
    for (int formula = 0; formula < 2; formula++) {
        for (uint64_t p : {5ull, 7ull, 64ull, 999ull, 4097ull, 65537ull, 300000ull, 10000000ull})
            for (int32_t L : {0, 1, 4, 9})
                expect_plan_invariants(formula ? pi_ramanujan_plan : pi_chudnovsky_plan, p, L);
    }
}

TEST(SeriesPlan, PushGrowsAndKeepsSteps) {
    SeriesPlan plan;
    series_plan_init(pi_test_heap(), &plan, 0, 100);
    // The plan must hold no heap here even though a pool was passed to the init call.
    EXPECT_EQ(plan.heap, nullptr);
    EXPECT_EQ(plan.capacity, 4u);
    // Five pushes are one more than the starting capacity of 4, so the last one forces the growth
    // to 8.
    for (uint64_t i = 0; i < 5; i++) {
        SeriesPlanStep s = {};
        s.first = i * 10;
        s.last = i * 10 + 10;
        s.precision = 100 - i;
        series_plan_push(&plan, &s);
    }
    EXPECT_EQ(plan.capacity, 8u);
    EXPECT_EQ(plan.count, 5u);
    // Start and precision differ from step to step, so an entry lost or misplaced while the array
    // grew would be noticed.
    for (uint64_t i = 0; i < 5; i++) {
        EXPECT_EQ(plan.steps[i].first, i * 10);
        EXPECT_EQ(plan.steps[i].precision, 100 - i);
    }
    series_plan_release(&plan);
    series_plan_release(&plan);  // a null array is passed over
}

}  // namespace
