// e (both series) and Zeta(3) (both formulas) computed in Basic Swap and in
// Advanced Swap mode against Ram Only at a few thousand words, with pools
// small enough that the series really halves and merges in swap: the same
// value to the working precision, the same decimal digits, no pool block and
// no swap file left. Compute and verify of e in both swap modes against the
// reference digits, with the driver's lines in order, and a forced mismatch
// that fails the run.
#include <gtest/gtest.h>

#include <cstdlib>

#include "advswap_run/advswap_run_util.h"
#include "constants/e/e_internal.h"
#include "constants/zeta3/zeta3.h"
#include "multiply/fft/fft.h"
#include "settings/settings.h"

namespace {

typedef void (*ComputeRam)(Heap* heap, BigFloat* out, uint64_t p, uint32_t k, int32_t status);
typedef void (*ComputeAdv)(Heap* heap, SwapFloat* out, uint64_t p, uint32_t k, int32_t status);

struct Case {
    const char* name;
    ComputeRam ram, swap;
    ComputeAdv adv;
    uint64_t words, swap_pool, adv_pool;
    uint32_t k;
};

// Zeta(3) and e at about 3000 words. The e pools are below one Hybrid NTT
// product of half the series, so the Advanced Swap upper level halves too;
// the Zeta(3) pools make the plans halve steps in swap (checked below).
const Case CASES[] = {
    {"e exp(1)", e_exp1_compute_ram, e_exp1_compute_swap, e_exp1_compute_advswap, 3000, 256 << 10,
     60 << 10, 2},
    {"e exp(-1)", e_expm1_compute_ram, e_expm1_compute_swap, e_expm1_compute_advswap, 3000,
     256 << 10, 60 << 10, 0},
    {"Zeta(3) formula 1", zeta3_az1_compute_ram, zeta3_az1_compute_swap, zeta3_az1_compute_advswap,
     3000, 360 << 10, 360 << 10, 3},
    {"Zeta(3) formula 2", zeta3_az2_compute_ram, zeta3_az2_compute_swap, zeta3_az2_compute_advswap,
     3000, 360 << 10, 360 << 10, 3},
};

// The free bytes of a fresh pool of the given size.
uint64_t free_of(uint64_t pool) {
    Heap h;
    EXPECT_EQ(heap_init(nullptr, &h, pool), 0);
    uint64_t f = heap_free_bytes(&h);
    heap_destroy(&h);
    return f;
}

// The words of x from its top down to the working precision p + 2 (the
// lowest words of a product kept beyond it may differ between modes).
std::vector<uint32_t> top_words(std::vector<uint32_t> w, uint64_t p) {
    if (w.size() > p + 2) w.erase(w.begin(), w.end() - int64_t(p + 2));
    return w;
}

TEST(SeriesSwapConstants, PlansStepInSwap) {
    for (const Case& c : CASES) {
        const bool e = c.ram == e_exp1_compute_ram || c.ram == e_expm1_compute_ram;
        // e: the upper Advanced Swap level halves at the test pool.
        if (e) {
            EXPECT_GT(e_upper_depth_advswap(c.words + 2, c.k, free_of(c.adv_pool)), 0u) << c.name;
            continue;
        }
        // Zeta(3): steps halved in swap in both swap modes.
        auto plan_fn = c.ram == zeta3_az1_compute_ram ? zeta3_az1_series_plan : zeta3_az2_series_plan;
        for (int32_t mode : {2, 3}) {
            SeriesPlan plan;
            const uint64_t pool = mode == 2 ? c.swap_pool : c.adv_pool;
            plan_fn(&plan, free_of(pool), c.words + 2, int32_t(c.k) + 1, mode);
            bool halved = false;
            for (uint64_t i = 0; i < plan.count; i++)
                halved |= plan.steps[i].ram_depth > 0 || plan.steps[i].hntt_depth > 0;
            series_plan_release(&plan);
            EXPECT_TRUE(halved) << c.name << " mode " << mode;
        }
    }
}

// A pool too small for even the smallest products the halvings reach ends the
// run with a message instead of halving forever.
TEST(SeriesSwapConstants, PoolBelowTheSmallestProductsEndsTheRun) {
    const char* text = "Insufficient Memory: the pool cannot hold the smallest series products.";
    EXPECT_EXIT_OUTPUT(e_upper_depth_advswap(100000, 0, 4096), "\n", 1, text);
    for (int32_t mode : {2, 3}) {
        SeriesPlan plan;
        EXPECT_EXIT_OUTPUT(zeta3_az2_series_plan(&plan, 4096, 100000, 0, mode), "\n", 1, text);
    }
}

TEST(SeriesSwapConstants, SameDigitsAsRamOnly) {
    LowSwapRoutes low;
    SwapDisks disks(2);
    StagingBuffer staging(2 * RAIDFILE_STRIPE_BYTES);
    run_thread_exponent = 2;
    for (const Case& c : CASES) {
        const uint64_t digits = uint64_t(double(c.words) * 9.632959861247397);
        Heap big, swap_pool, adv_pool;
        ASSERT_EQ(heap_init(nullptr, &big, 64 << 20), 0);
        ASSERT_EQ(heap_init(nullptr, &swap_pool, c.swap_pool), 0);
        ASSERT_EQ(heap_init(nullptr, &adv_pool, c.adv_pool), 0);
        BigFloat a, b;
        SwapFloat x;
        c.ram(&big, &a, c.words, c.k, 0);
        uint64_t before = swap_bytes_written;
        c.swap(&swap_pool, &b, c.words, c.k, 0);
        EXPECT_GT(swap_bytes_written, before) << c.name;
        before = swap_bytes_written;
        c.adv(&adv_pool, &x, c.words, c.k, 0);
        EXPECT_GT(swap_bytes_written, before) << c.name;
        EXPECT_EQ(adv_pool.live_blocks, 0u) << c.name;

        // The same value to the working precision in all three modes.
        const int64_t top = a.exponent + int64_t(a.mantissa.length);
        EXPECT_EQ(b.exponent + int64_t(b.mantissa.length), top) << c.name;
        EXPECT_EQ(x.exponent + int64_t(x.length), top) << c.name;
        const std::vector<uint32_t> wa = top_words(ram_words(a), c.words);
        EXPECT_EQ(top_words(words_of(b.mantissa), c.words), wa) << c.name;
        EXPECT_EQ(top_words(swap_words(x), c.words), wa) << c.name;

        std::vector<uint32_t> da = ram_decimal_words(&big, &a, digits, c.k);
        mantissa_make_resident(&swap_pool, &b.mantissa, 0);
        std::vector<uint32_t> db = ram_decimal_words(&swap_pool, &b, digits, c.k);
        std::vector<uint32_t> dx = advswap_decimal_words(&adv_pool, &x, digits, c.k);
        EXPECT_EQ(leading_digits(da, digits), leading_digits(db, digits)) << c.name;
        EXPECT_EQ(leading_digits(da, digits), leading_digits(dx, digits)) << c.name;
        EXPECT_EQ(swap_pool.live_blocks, 0u) << c.name;
        EXPECT_EQ(adv_pool.live_blocks, 0u) << c.name;
        EXPECT_TRUE(disks.files().empty()) << c.name;
        heap_destroy(&big);
        heap_destroy(&swap_pool);
        heap_destroy(&adv_pool);
    }
}

// A compute-and-verify run of e in a swap mode, called as the dispatcher is,
// writing its four files into the test's folder.
struct VerifyRun {
    ComputeSettings s;
    Heap pool;
    std::string dir;
    VerifyRun(uint32_t mode, uint64_t digits, uint64_t pool_bytes) {
        settings_init(nullptr, &s);
        EXPECT_EQ(settings_set_constant(nullptr, &s, CONSTANT_E), nullptr);
        EXPECT_EQ(settings_set_algorithm(nullptr, &s, 2), nullptr);
        EXPECT_EQ(settings_set_digits(&s, digits), nullptr);
        dir = test_dir();
        EXPECT_EQ(settings_set_output_path(nullptr, &s, wide(dir).c_str()), nullptr);
        s.mode = mode; // below the swap modes' digit minimum, set directly
        s.thread_exponent = 2;
        s.status_level = 0;
        EXPECT_EQ(heap_init(nullptr, &pool, pool_bytes), 0);
        s.heap = &pool;
    }
    ~VerifyRun() {
        s.heap = nullptr; // the settings own only a heap of their own
        heap_destroy(&pool);
        settings_destroy(&s);
    }
    std::string digits(const char* kind, const char* name) {
        std::string t = read_file(dir + "e - " + kind + " - " + name + ".txt");
        return t.size() > 2 ? t.substr(2) : t;
    }
};

TEST(SeriesSwapConstants, ComputeAndVerifyInBothSwapModes) {
    LowSwapRoutes low;
    SwapDisks disks(1);
    StagingBuffer staging(RAIDFILE_STRIPE_BYTES);
    run_thread_exponent = 2;
    // Reference digits: the first 12,000 decimal digits of e after the point
    // (tests/fixtures, cut from the shared reference file).
    const std::string dec = read_file(std::string(TQ_FIXTURES) + "/e_dec_12000.txt");
    const uint64_t digits = 11987;
    for (uint32_t mode : {uint32_t(MODE_BASIC_SWAP), uint32_t(MODE_ADVANCED_SWAP)}) {
        for (bool fault : {false, true}) {
            if (fault)
                run_test_hooks.verify_fault = true;
            else
                run_test_hooks.verify_fault = false;
            run_exit_code = 0;
            VerifyRun r(mode, digits, mode == MODE_BASIC_SWAP ? 512 << 10 : 160 << 10);
            StatusLine* line = status_line_current();
            const size_t segments = line->segment_count;
            testing::internal::CaptureStdout();
            e_dispatch(&r.s);
            std::string out = testing::internal::GetCapturedStdout();
            EXPECT_EQ(line->segment_count, segments) << mode;
            // The driver's own lines, in the order of every mode, at status 0.
            size_t at = 0;
            for (const char* phrase :
                 {"Summing Series:  3,818 terms\n", "Final Division - 1/exp(-1)...\n",
                  "Final Division - exp(1)...\n", "Compute + Verify:  ", "The digits "}) {
                at = out.find(phrase, at);
                ASSERT_NE(at, std::string::npos) << mode << ": " << phrase << "\n" << out;
            }
            EXPECT_EQ(r.digits("Dec", "Computation"), dec.substr(0, digits)) << mode;
            if (fault) {
                EXPECT_NE(r.digits("Dec", "Verification"), dec.substr(0, digits)) << mode;
                EXPECT_NE(out.find("The digits do not match. Computation Failed."),
                          std::string::npos)
                    << out;
                // The front end writes no validation file for such a run and
                // the program ends with exit code 1.
                EXPECT_EQ(r.s.verification_failed, 1u) << mode;
                EXPECT_EQ(run_exit_code, 1) << mode;
            } else {
                EXPECT_EQ(r.digits("Dec", "Verification"), dec.substr(0, digits)) << mode;
                EXPECT_NE(out.find("The digits appear to match. Computation Successful."),
                          std::string::npos)
                    << out;
                EXPECT_EQ(r.s.verification_failed, 0u) << mode;
                EXPECT_EQ(run_exit_code, 0) << mode;
            }
            EXPECT_EQ(r.pool.live_blocks, 0u) << mode;
            EXPECT_TRUE(disks.files().empty()) << mode;
        }
    }
    run_test_hooks.verify_fault = false;
    run_exit_code = 0;
}

} // namespace
