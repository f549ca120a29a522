// Every disk mode of every constant and algorithm, run below the front end as
// run_computation runs it (the pool its own estimate gives, one swap disk) at
// a small size, with the swap product routes from a few hundred words, so its
// numbers take the shape of a run past the Hybrid NTT switch point: the most
// swap-file bytes held at once stays within the Disk Needed that the settings
// screen prints for that run.
#include <gtest/gtest.h>

#include <memory>

#include "advswap_run/advswap_run_util.h"
#include "constants/constants.h"
#include "multiply/fft/fft.h"

namespace {

struct Case {
    uint32_t id, algorithm, mode;
    uint64_t digits;
};

// Basic Swap at 100,000 digits (10,400 words); Advanced Swap at 250,000,
// where the 256 KiB stripe of every file no longer outweighs the numbers (e's
// compute and verify at 1,000,000: it holds ten files at once, 2.5 MiB of
// stripes, more than its 250,000-digit numbers); the Lupas series in Basic
// Swap at 400,000, where its merges in swap, not the conversion, hold the most.
const Case CASES[] = {
    {CONSTANT_SQRT, 0, MODE_BASIC_SWAP, 100000},     {CONSTANT_SQRT, 0, MODE_ADVANCED_SWAP, 250000},
    {CONSTANT_GOLDEN, 0, MODE_BASIC_SWAP, 100000},   {CONSTANT_GOLDEN, 0, MODE_ADVANCED_SWAP, 250000},
    {CONSTANT_E, 0, MODE_BASIC_SWAP, 100000},        {CONSTANT_E, 0, MODE_ADVANCED_SWAP, 250000},
    {CONSTANT_E, 1, MODE_BASIC_SWAP, 100000},        {CONSTANT_E, 1, MODE_ADVANCED_SWAP, 250000},
    {CONSTANT_E, 2, MODE_BASIC_SWAP, 100000},        {CONSTANT_E, 2, MODE_ADVANCED_SWAP, 1000000},
    {CONSTANT_PI, 0, MODE_BASIC_SWAP, 100000},       {CONSTANT_PI, 0, MODE_ADVANCED_SWAP, 250000},
    {CONSTANT_PI, 1, MODE_BASIC_SWAP, 100000},       {CONSTANT_PI, 1, MODE_ADVANCED_SWAP, 250000},
    {CONSTANT_LOG2, 0, MODE_BASIC_SWAP, 100000},     {CONSTANT_LOG2, 0, MODE_ADVANCED_SWAP, 250000},
    {CONSTANT_LOG2, 1, MODE_BASIC_SWAP, 100000},     {CONSTANT_LOG2, 1, MODE_ADVANCED_SWAP, 250000},
    {CONSTANT_LOG2, 2, MODE_BASIC_SWAP, 100000},     {CONSTANT_LOG2, 2, MODE_ADVANCED_SWAP, 250000},
    {CONSTANT_LOG10, 0, MODE_BASIC_SWAP, 100000},    {CONSTANT_LOG10, 0, MODE_ADVANCED_SWAP, 250000},
    {CONSTANT_LOG10, 1, MODE_BASIC_SWAP, 100000},    {CONSTANT_LOG10, 1, MODE_ADVANCED_SWAP, 250000},
    {CONSTANT_LOG10, 2, MODE_BASIC_SWAP, 100000},    {CONSTANT_LOG10, 2, MODE_ADVANCED_SWAP, 250000},
    {CONSTANT_ZETA3, 0, MODE_BASIC_SWAP, 100000},    {CONSTANT_ZETA3, 0, MODE_ADVANCED_SWAP, 250000},
    {CONSTANT_ZETA3, 1, MODE_BASIC_SWAP, 100000},    {CONSTANT_ZETA3, 1, MODE_ADVANCED_SWAP, 250000},
    {CONSTANT_CATALAN, 0, MODE_BASIC_SWAP, 400000},  {CONSTANT_CATALAN, 0, MODE_ADVANCED_SWAP, 250000},
    {CONSTANT_CATALAN, 1, MODE_BASIC_SWAP, 100000},  {CONSTANT_EULER, 0, MODE_BASIC_SWAP, 100000},
    {CONSTANT_EULER, 1, MODE_BASIC_SWAP, 100000},    {CONSTANT_EULER, 2, MODE_BASIC_SWAP, 100000},
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << "constant " << c.id << ", algorithm " << c.algorithm << ", mode " << c.mode << ", "
        << c.digits << " digits";
}

class DiskNeeded : public testing::TestWithParam<Case> {};

TEST_P(DiskNeeded, PeakSwapWithinTheEstimate) {
    const Case c = GetParam();
    LowSwapRoutes low;
    SwapDisks disks(1);
    const uint32_t k = 1;
    run_thread_exponent = k;
    const std::string dir = test_dir() + "out/";
    std::filesystem::create_directories(dir);
    ComputeSettings s;
    settings_init(nullptr, &s);
    ASSERT_EQ(settings_set_constant(nullptr, &s, c.id), nullptr);
    if (c.id == CONSTANT_SQRT) {
        ASSERT_EQ(settings_set_sqrt_radicand(nullptr, &s, 2), nullptr);
    }
    ASSERT_EQ(settings_set_algorithm(nullptr, &s, c.algorithm), nullptr);
    ASSERT_EQ(settings_set_digits(&s, c.digits), nullptr);
    ASSERT_EQ(settings_set_output_path(nullptr, &s, wide(dir).c_str()), nullptr);
    s.thread_exponent = k;
    s.status_level = 0;
    // A swap mode below its least digit count in the front end, which the
    // settings would lower again: set after them, then estimated.
    s.mode = c.mode;
    settings_estimate(&s);
    ASSERT_GT(s.disk_needed, 0u);

    Heap heap;
    ASSERT_EQ(heap_init(nullptr, &heap, s.working_memory + s.overhead_bytes), 0);
    s.heap = &heap;
    std::unique_ptr<StagingBuffer> staging;
    if (c.mode == MODE_ADVANCED_SWAP) {
        staging = std::make_unique<StagingBuffer>(s.io_buffer_per_disk);
    }
    fft_twiddles_ensure(s.precision_words + 100);
    swap_bytes_peak_reset();
    testing::internal::CaptureStdout();
    CONSTANT_DISPATCHERS[c.id](&s);
    testing::internal::GetCapturedStdout();
    EXPECT_GT(swap_bytes_peak.load(), 0u);
    EXPECT_LE(swap_bytes_peak.load(), s.disk_needed);
    EXPECT_EQ(swap_bytes_held.load(), 0u);
    EXPECT_TRUE(disks.files().empty());
    s.heap = nullptr; // the test's own pool
    settings_destroy(&s);
    heap_destroy(&heap);
}

std::string case_name(const testing::TestParamInfo<Case>& info) {
    const Case& c = info.param;
    return "id" + std::to_string(c.id) + "_algorithm" + std::to_string(c.algorithm) +
           (c.mode == MODE_BASIC_SWAP ? "_BasicSwap" : "_AdvancedSwap");
}

INSTANTIATE_TEST_SUITE_P(EveryDiskMode, DiskNeeded, testing::ValuesIn(CASES), case_name);

} // namespace
