// Batch Benchmark Pi without computing: the three size families, and the
// trial loop of one size (when it stops, which trial's validation text it
// keeps) with a stand-in trial that returns scripted times.
#include <gtest/gtest.h>

#include <vector>

#include "bench/bench.h"
#include "frontend/frontend.h"
#include "settings/settings.h"

namespace {

TEST(BatchFamilies, OptionsSizesAndExpectedDigits) {
    const BatchFamily* standard = bench_batch_family(BATCH_STANDARD);
    EXPECT_EQ(standard->first_option, 1u);
    EXPECT_EQ(standard->last_option(), 12u);
    EXPECT_EQ(standard->digits(1), 25000000u);
    EXPECT_EQ(standard->expected(1), 6191884322);
    EXPECT_EQ(standard->digits(12), 100000000000u);
    EXPECT_EQ(standard->expected(12), 191295669);

    const BatchFamily* duopi = bench_batch_family(BATCH_DUOPI);
    EXPECT_EQ(duopi->first_option, 20u);
    EXPECT_EQ(duopi->last_option(), 37u);
    EXPECT_EQ(duopi->digits(20), 1048576u);
    EXPECT_EQ(duopi->expected(20), 1637429204);
    EXPECT_EQ(duopi->digits(37), 137438953472u);
    EXPECT_EQ(duopi->expected(37), 4195937134);

    const BatchFamily* dense = bench_batch_family(BATCH_DENSE);
    EXPECT_EQ(dense->first_option, 24u);
    EXPECT_EQ(dense->last_option(), 96u);
    const uint64_t dense_sizes[][2] = {{24, 10000},  {25, 12000},         {28, 25000},
                                       {29, 40000},  {31, 75000},         {55, 75000000},
                                       {32, 100000}, {96, 10000000000000}};
    for (const auto& c : dense_sizes)
        EXPECT_EQ(dense->digits((uint32_t)c[0]), c[1]) << c[0];
    EXPECT_EQ(dense->expected(24), -1);
}

// The stand-in trial: the next scripted time, and a text that records which
// trial made it (its digit field holds the trial number).
std::vector<double> script;
size_t next_trial;

double scripted_trial(ValidationText* text, uint64_t, uint32_t, int64_t) {
    *text = ValidationText{nullptr, nullptr, next_trial + 1};
    return script[next_trial++];
}

TEST(BatchTrials, StopRuleAndKeptText) {
    struct Case {
        uint64_t iterations, seconds;
        std::vector<double> times;
        uint64_t trials;
        double total, best;
        uint64_t kept; // trial whose text is kept, from 1
    };
    const Case cases[] = {
        // The total is 8 before the third: all three run.
        {3, 10, {4, 4, 4, 9}, 3, 12, 4, 1},
        // 12 is not below 10: no third trial.
        {3, 10, {6, 6, 9}, 2, 12, 6, 1},
        // One trial past the limit ends the size.
        {3, 10, {12, 1}, 1, 12, 12, 1},
        // A total exactly at the limit stops.
        {3, 10, {5, 5, 1}, 2, 10, 5, 1},
        // A strictly faster trial's text replaces the kept one; an equal
        // time later does not.
        {3, 10, {5, 4, 4}, 3, 13, 4, 2},
        {4, 100, {3, 2, 1, 2}, 4, 8, 1, 3},
        // One iteration, or 0 seconds: exactly one trial.
        {1, 10, {1, 1}, 1, 1, 1, 1},
        {3, 0, {1, 1}, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        script = c.times;
        next_trial = 0;
        BatchSettings b;
        bench_batch_defaults(&b);
        b.max_iterations = c.iterations;
        b.stop_seconds = c.seconds;
        ValidationText kept;
        BatchSizeResult r;
        SCOPED_TRACE(testing::Message() << "iterations " << c.iterations << " seconds " << c.seconds
                                        << " first time " << c.times[0]);
        ASSERT_TRUE(bench_batch_trials(&b, 1000, -1, scripted_trial, &kept, &r));
        EXPECT_EQ(r.trials, c.trials);
        EXPECT_EQ(next_trial, c.trials);
        EXPECT_DOUBLE_EQ(r.total_seconds, c.total);
        EXPECT_DOUBLE_EQ(r.best_seconds, c.best);
        EXPECT_EQ(kept.decimal_digits, c.kept);
    }
}

TEST(BatchTrials, RefusedTrialIsSkippedNotCounted) {
    BatchSettings b;
    bench_batch_defaults(&b);
    // The first trial refused: nothing is kept or reported.
    script = {-1.0};
    next_trial = 0;
    ValidationText kept;
    BatchSizeResult r;
    EXPECT_FALSE(bench_batch_trials(&b, 1000, -1, scripted_trial, &kept, &r));
    // A later refusal ends the size with the trials that ran.
    script = {2.0, -1.0, 1.0};
    next_trial = 0;
    ASSERT_TRUE(bench_batch_trials(&b, 1000, -1, scripted_trial, &kept, &r));
    EXPECT_EQ(r.trials, 1u);
    EXPECT_DOUBLE_EQ(r.total_seconds, 2.0);
    EXPECT_EQ(kept.decimal_digits, 1u);
}

// A trial whose setter refuses (here a size past Pi's limit) says so, runs
// nothing, leaves the text alone and marks the program's end as failed.
TEST(BatchTrials, RefusedSettingsAreReportedAndNotRun) {
    ValidationText text{nullptr, nullptr, 77};
    run_exit_code = 0;
    testing::internal::CaptureStdout();
    double seconds = bench_batch_run_one(&text, 1000000000000000000ull, 0, -1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_LT(seconds, 0);
    EXPECT_NE(out.find("# of digits is out of range"), std::string::npos) << out;
    EXPECT_NE(out.find("Skipping 1,000,000,000,000,000,000 digits."), std::string::npos) << out;
    EXPECT_EQ(out.find("Total Computation Time:"), std::string::npos) << out;
    EXPECT_EQ(text.decimal_digits, 77u);
    EXPECT_EQ(run_exit_code, 1);
    run_exit_code = 0;
}

} // namespace
