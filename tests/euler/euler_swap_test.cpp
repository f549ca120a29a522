// The constant in Basic Swap mode against Ram Only, below the front end with
// a pool small enough that the plans halve steps in swap and merge in swap,
// and the swap product routes start at a few hundred words: the same words
// with and without the refinement and for compute and verify, steps really in
// swap, no pool block and no swap file left; a forced mismatch of compute
// and verify is a failed run.
#include <gtest/gtest.h>

#include <cstdlib>

#include "constants/euler/euler_internal.h"
#include "euler_test_util.h"
#include "settings/settings.h"
#include "swap/swap_test_util.h"

namespace {

typedef void (*Compute)(Heap* heap, uint32_t a, BigFloat* out, uint64_t words, uint32_t k,
                        int32_t status);

// 20,000 digits: a = 13, series A and B in 41,000 terms, series C in 13,000.
constexpr uint64_t DIGITS = 20000;
constexpr uint64_t POOL = 640 << 10;

uint32_t parameter_of(uint64_t digits) {
    ComputeSettings s;
    settings_init(nullptr, &s);
    settings_set_constant(nullptr, &s, CONSTANT_EULER);
    EXPECT_EQ(settings_set_digits(&s, digits), nullptr);
    uint32_t a = s.parameter;
    settings_destroy(&s);
    return a;
}

// Some step of each plan of series A and B at this size halves in swap or
// merges there (series C's: EulerSeriesCWords).
TEST(EulerSwap, PlansPutStepsInSwap) {
    const uint32_t a = parameter_of(DIGITS);
    const uint64_t p = settings_precision_of(DIGITS) + 2;
    const int64_t R = euler_ab_term_size(a, (uint64_t)1 << a);
    SeriesPlan plans[2];
    euler_series_ab_part1_plan(&plans[0], POOL, p, a, R, 3, 2);
    euler_series_ab_part2_plan(&plans[1], POOL, p, a, R, 3, 2);
    for (SeriesPlan& plan : plans) {
        auto [halved, merged] = plan_swap_use(&plan);
        EXPECT_TRUE(halved || merged) << &plan - plans;
    }
}

TEST(EulerSwap, SameWordsAsRamOnly) {
    LowSwapRoutes low;
    SwapDisks disks(2);
    run_thread_exponent = 2;
    const uint32_t a = parameter_of(DIGITS);
    const uint64_t words = settings_precision_of(DIGITS);
    struct Case {
        const char* name;
        Compute ram, swap;
        uint32_t a, k;
    } cases[] = {
        {"refined", euler_bmr_compute_ram, euler_bmr_compute_swap, a, 2},
        {"plain", euler_bm_compute_ram, euler_bm_compute_swap, a + 1, 1},
    };
    for (const Case& c : cases) {
        Heap big, small;
        ASSERT_EQ(heap_init(nullptr, &big, 64 << 20), 0);
        ASSERT_EQ(heap_init(nullptr, &small, POOL), 0);
        BigFloat x, y;
        c.ram(&big, c.a, &x, words, c.k, 0);
        const uint64_t before = swap_bytes_written;
        c.swap(&small, c.a, &y, words, c.k, 0);
        EXPECT_GT(swap_bytes_written, before) << c.name;
        mantissa_make_resident(&small, &y.mantissa, 0);
        EXPECT_EQ(x.exponent, y.exponent) << c.name;
        EXPECT_EQ(words_of(x.mantissa), words_of(y.mantissa)) << c.name;
        bigfloat_release(&x);
        bigfloat_release(&y);
        EXPECT_EQ(small.live_blocks, 0u) << c.name;
        EXPECT_TRUE(disks.files().empty()) << c.name;
        heap_destroy(&big);
        heap_destroy(&small);
    }
}

// Compute and verify of 20,000 digits into `dir` in either mode; returns the
// settings' failure flag.
uint32_t verify_into(const std::string& dir, Heap* heap, bool swap) {
    ComputeSettings s;
    settings_init(nullptr, &s);
    settings_set_constant(nullptr, &s, CONSTANT_EULER);
    EXPECT_EQ(settings_set_algorithm(nullptr, &s, 2), nullptr);
    EXPECT_EQ(settings_set_digits(&s, DIGITS), nullptr);
    std::filesystem::create_directories(dir);
    EXPECT_EQ(settings_set_output_path(nullptr, &s, wide(dir).c_str()), nullptr);
    s.heap = heap;
    // The mode field alone (the screen offers the swap modes only from
    // 50,000,000 digits): the decimal writer converts by it.
    s.mode = swap ? MODE_BASIC_SWAP : MODE_RAM;
    s.thread_exponent = 2;
    s.status_level = 0;
    testing::internal::CaptureStdout();
    euler_verify(&s, swap);
    testing::internal::GetCapturedStdout();
    uint32_t failed = s.verification_failed;
    s.heap = nullptr; // the caller's
    settings_destroy(&s);
    return failed;
}

TEST(EulerSwap, ComputeAndVerifySameFilesAndAFailedVerdict) {
    LowSwapRoutes low;
    SwapDisks disks(2);
    run_thread_exponent = 2;
    const std::string root = test_dir();
    Heap big, small;
    ASSERT_EQ(heap_init(nullptr, &big, 64 << 20), 0);
    ASSERT_EQ(heap_init(nullptr, &small, POOL), 0);
    EXPECT_EQ(verify_into(root + "ram", &big, false), 0u);
    const uint64_t before = swap_bytes_written;
    EXPECT_EQ(verify_into(root + "swap", &small, true), 0u);
    EXPECT_GT(swap_bytes_written, before);
    for (const char* name :
         {"Euler's Constant - Dec - Computation.txt", "Euler's Constant - Dec - Verification.txt",
          "Euler's Constant - Hex - Computation.txt",
          "Euler's Constant - Hex - Verification.txt"}) {
        std::string ram = read_file(root + "ram/" + name);
        const uint64_t hex = (uint64_t)(DIGITS * 0.8304820237218407) + 1;
        EXPECT_EQ(ram.size(), (name[19] == 'D' ? DIGITS : hex) + 2) << name;
        EXPECT_TRUE(ram == read_file(root + "swap/" + name)) << name;
    }
    EXPECT_EQ(small.live_blocks, 0u);
    EXPECT_TRUE(disks.files().empty());

    // A forced mismatch in Basic Swap mode is a failed run: the settings are
    // marked (no validation file is written for them) and the exit code is 1.
    run_test_hooks.verify_fault = true;
    EXPECT_EQ(verify_into(root + "fault", &small, true), 1u);
    run_test_hooks.verify_fault = false;
    EXPECT_EQ(run_exit_code, 1);
    run_exit_code = 0;
    EXPECT_EQ(small.live_blocks, 0u);
    EXPECT_TRUE(disks.files().empty());
    heap_destroy(&big);
    heap_destroy(&small);
}

} // namespace
