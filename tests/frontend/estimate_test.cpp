// Memory and disk estimates against the worked figures, and the start test.
#include <gtest/gtest.h>

#include <string>

#include "bignum/bignum.h"
#include "frontend/frontend.h"

namespace {

struct Settings {
    ComputeSettings s;
    Settings() { settings_init(nullptr, &s); }
    ~Settings() { settings_destroy(&s); }
};

TEST(MemoryEstimate, BaseConversionWorkedFigures) {
    EXPECT_EQ(memest_base_conversion(13), 140u);
    EXPECT_EQ(memest_base_conversion(14), 332u);
    EXPECT_EQ(memest_base_conversion(1000), 24720u);
}

TEST(MemoryEstimate, PiBasicSwapDiskIsTheConversionAtThousandWords) {
    // Crossover A = 266, B = 608 words, u = 0.38955: series form 14,672 bytes,
    // below the conversion's 24,720.
    uint64_t memory = 7, disk = 7;
    memest_pi(1000, 0, 0, 2, &memory, &disk);
    EXPECT_EQ(disk, 24720u);
}

TEST(MemoryEstimate, ModesAndAlgorithmsThatWriteNothing) {
    typedef void (*Estimator)(uint64_t, uint32_t, int32_t, int32_t, uint64_t*, uint64_t*);
    const Estimator all[] = {memest_pi,    memest_zeta3, memest_catalan, memest_log2,
                             memest_log10, memest_e,     memest_euler};
    for (Estimator f : all) {
        for (int32_t mode : {0, 4}) {
            uint64_t memory = 11, disk = 13;
            f(100000, 2, 0, mode, &memory, &disk);
            EXPECT_EQ(memory, 11u);
            EXPECT_EQ(disk, 13u);
        }
        for (uint64_t n : {100ull, 100000ull, 5000000ull}) {
            uint64_t memory = 11, disk = 13;
            f(n, 3, 0, 3, &memory, &disk);
            EXPECT_EQ(memory, 0u) << "Advanced Swap memory is the user's cap";
            EXPECT_GT(disk, 0u);
            f(n, 3, 1, 1, &memory, &disk);
            EXPECT_EQ(disk, 0u) << "Ram Only needs no disk";
            EXPECT_GE(memory, 12 * n);
        }
    }
    for (Estimator f : {memest_pi, memest_zeta3, memest_catalan}) {
        uint64_t memory = 11, disk = 13;
        f(100000, 2, 2, 1, &memory, &disk);
        EXPECT_EQ(memory, 11u);
        EXPECT_EQ(disk, 13u);
    }
}

TEST(MemoryEstimate, AdvancedSwapMinimumWorkedFigures) {
    // k = 2, one disk, Min I/O Size 2 MiB.
    EXPECT_EQ(settings_precision_of(100000000) * 2 + 200, 20762254u);
    EXPECT_EQ(advswap_min_buffer_bytes(settings_precision_of(100000000), 2, 1, 2097152),
              132359369u);
    EXPECT_EQ(settings_precision_of(1000000000) * 2 + 200, 207620710u);
    EXPECT_EQ(advswap_min_buffer_bytes(settings_precision_of(1000000000), 2, 1, 2097152),
              330895503u);
    // (16, 13) reshaped to (14, 208): N = 26,624, t = 4, X = 2,768,968. The
    // pair comes from the product table, which each build times for itself;
    // these are the figures of tessary-sse41.
    uint32_t kt = 0, m = 0;
    uint64_t element = advswap_element_bytes(settings_precision_of(1000000000), 2, &kt, &m);
    if (std::string(TQ_VARIANT) == "sse41") {
        EXPECT_EQ(element, 14483872u);
        EXPECT_EQ(kt, 14u);
        EXPECT_EQ(m, 208u);
    }
    // More disk bandwidth per pass never raises the minimum.
    EXPECT_LE(advswap_min_buffer_bytes(settings_precision_of(1000000000), 2, 4, 2097152),
              330895503u);
    EXPECT_GE(advswap_three_step_bytes(settings_precision_of(1000000000), 2, 1, 2097152), 0u);
}

TEST(MemoryEstimate, AdvancedSwapPlanOfTheSettings) {
    Settings r;
    ComputeSettings& s = r.s;
    ASSERT_EQ(settings_set_thread_exponent(&s, 2), nullptr);
    ASSERT_EQ(settings_set_digits(&s, 1000000000), nullptr);
    ASSERT_EQ(settings_set_mode(&s, 3), nullptr);
    settings_estimate(&s); // a second estimate raises the cap to the minimum
    EXPECT_EQ(s.working_memory, 330895503u);
    // The process itself: 4 MiB and 64 KiB for each of 2^(k+2) threads.
    const uint64_t process = 4194304u + 16 * 65536u;
    EXPECT_EQ(settings_process_bytes(2), process);
    EXPECT_EQ(s.memory_needed, s.twiddle_bytes + 330895503u + 262144u + 1048576u + process);
    // A larger cap stays while the minimum is below it.
    s.working_memory = 1ull << 33;
    settings_estimate(&s);
    EXPECT_EQ(s.working_memory, 1ull << 33);
    EXPECT_EQ(s.memory_needed, s.twiddle_bytes + (1ull << 33) + 262144u + 1048576u + process);
}

TEST(MemoryEstimate, HugeDiskCountsDoNotWrap) {
    Settings r;
    ComputeSettings& s = r.s;
    ASSERT_EQ(settings_set_digits(&s, 100000000), nullptr);
    ASSERT_EQ(settings_set_mode(&s, 3), nullptr);
    s.swap_disk_count = 1ull << 40;
    s.io_buffer_per_disk = 1ull << 30; // 2^70 bytes of buffers
    settings_estimate(&s);
    EXPECT_LT((int64_t)s.memory_needed, 0) << "a figure past 2^63 reads negative, never small";
    EXPECT_STREQ(settings_start_refusal(&s),
                 L"Cannot Start: 64-bit is required to use more than 2GB of memory.");
}

TEST(MemoryEstimate, StartRefusalsOfAdvancedSwap) {
    Settings r;
    ComputeSettings& s = r.s;
    EXPECT_EQ(settings_start_refusal(&s), nullptr);
    ASSERT_EQ(settings_set_digits(&s, 100000000), nullptr);
    settings_set_constant(nullptr, &s, 9);
    settings_set_algorithm(nullptr, &s, 1);
    ASSERT_EQ(settings_set_mode(&s, 3), nullptr);
    settings_estimate(&s);
    EXPECT_STREQ(settings_start_refusal(&s),
                 L"Catalan Ramanujan does not support Advanced Swap Mode yet.");
    settings_set_algorithm(nullptr, &s, 0);
    settings_estimate(&s);
    EXPECT_EQ(settings_start_refusal(&s), nullptr);
    settings_set_constant(nullptr, &s, 10);
    settings_estimate(&s);
    EXPECT_STREQ(settings_start_refusal(&s),
                 L"Euler's Constant does not support Advanced Swap Mode yet.");
    // A cap above what Basic Swap would need is refused (1.5 GiB: below the
    // address-space limit of the 32-bit deliverable).
    settings_set_constant(nullptr, &s, 3);
    s.working_memory = 3ull << 29;
    settings_estimate(&s);
    EXPECT_STREQ(settings_start_refusal(&s),
                 L"The current settings will require more memory than Basic Swap mode.");
}

TEST(MemoryEstimate, MemoryColumnGrowsWithSize) {
    uint64_t last = 0;
    for (uint64_t d = 1000; d <= 1000000000; d *= 10) {
        uint64_t memory = 0, disk = 0;
        memest_by_constant(3, d, 0, 3, 1, &memory, &disk);
        EXPECT_GT(memory, last) << d;
        last = memory;
    }
}

} // namespace
