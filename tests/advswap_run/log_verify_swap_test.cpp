// Compute and Verify of Log(2) and Log(10) in Basic Swap and Advanced Swap
// mode, called below the front end at 3001 digits with a small pool: both
// digit files equal the reference and the verdict is a success; with the
// test hook's forced mismatch the verdict is a failure, which marks the run
// failed (no validation file is written for it) with exit code 1. No pool
// block and no swap file is left either way.
#include <gtest/gtest.h>

#include <cstdlib>

#include "advswap_run/advswap_run_util.h"
#include "constants/log/log.h"

namespace {

struct Case {
    const char* name;
    uint32_t id;
    uint32_t mode;
    void (*verify)(ComputeSettings*);
    const char* fixture;
    const char* whole;
};

TEST(LogVerifySwap, VerdictAndFiles) {
    LowSwapRoutes low;
    SwapDisks disks(2);
    StagingBuffer staging(2 * RAIDFILE_STRIPE_BYTES);
    run_thread_exponent = 1;
    const Case cases[] = {
        {"Log(2)", CONSTANT_LOG2, MODE_BASIC_SWAP, log_log2_verify_swap, "log2", "0."},
        {"Log(10)", CONSTANT_LOG10, MODE_BASIC_SWAP, log_log10_verify_swap, "log10", "2."},
        {"Log(2)", CONSTANT_LOG2, MODE_ADVANCED_SWAP, log_log2_verify_advswap, "log2", "0."},
        {"Log(10)", CONSTANT_LOG10, MODE_ADVANCED_SWAP, log_log10_verify_advswap, "log10", "2."},
    };
    const uint64_t digits = 3001;
    for (const Case& c : cases) {
        for (bool fault : {false, true}) {
            const std::string what = std::string(c.name) + " mode " + std::to_string(c.mode) +
                                     (fault ? " with the forced mismatch" : "");
            std::string dir = test_dir() + (fault ? "fault" : "ok") + std::to_string(c.mode) +
                              c.fixture + "/";
            std::filesystem::create_directories(dir);
            Heap heap;
            ASSERT_EQ(heap_init(nullptr, &heap, 1 << 20), 0);
            ComputeSettings s;
            settings_init(nullptr, &s);
            ASSERT_EQ(settings_set_constant(nullptr, &s, c.id), nullptr);
            ASSERT_EQ(settings_set_algorithm(nullptr, &s, 2), nullptr);
            ASSERT_EQ(settings_set_digits(&s, digits), nullptr);
            ASSERT_EQ(settings_set_output_path(nullptr, &s, wide(dir).c_str()), nullptr);
            s.hex_digits = 0;
            s.mode = c.mode;
            s.heap = &heap;
            s.status_level = 0;
            s.thread_exponent = 1;
            run_exit_code = 0;
            if (fault) run_test_hooks.verify_fault = true;
            testing::internal::CaptureStdout();
            c.verify(&s);
            std::string out = testing::internal::GetCapturedStdout();
            run_test_hooks.verify_fault = false;
            EXPECT_EQ(s.verification_failed, fault ? 1u : 0u) << what;
            EXPECT_EQ(run_exit_code, fault ? 1 : 0) << what;
            EXPECT_NE(out.find(fault ? "The digits do not match. Computation Failed."
                                     : "The digits appear to match. Computation Successful."),
                      std::string::npos)
                << what;
            const std::string ref =
                read_file(std::string(TQ_FIXTURES) + "/" + c.fixture + "_dec_12000.txt");
            std::string comp = read_file(dir + c.name + " - Dec - Computation.txt");
            EXPECT_EQ(comp, c.whole + ref.substr(0, digits)) << what;
            std::string ver = read_file(dir + c.name + " - Dec - Verification.txt");
            ASSERT_EQ(ver.size(), digits + 2) << what;
            EXPECT_EQ(ver == comp, !fault) << what;
            EXPECT_EQ(heap.live_blocks, 0u) << what;
            EXPECT_TRUE(disks.files().empty()) << what;
            s.heap = nullptr; // the test's own pool
            settings_destroy(&s);
            heap_destroy(&heap);
        }
    }
    run_exit_code = 0;
}

} // namespace
