// The series driver of each memory mode with its progress display on (status
// level 2), at pools where Basic Swap halves steps in swap and Advanced Swap
// halves a step for its Hybrid NTT products (the upper recursion) and moves
// the running sum to swap files: every mark a step, a halving or a merge
// pushes comes off the status line again, the words are those of the same
// run without a display, and the term count is headed as the mode heads it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "advswap_run/advswap_run_util.h"
#include "constants/zeta3/zeta3_internal.h"

namespace {

struct Sums {
    std::vector<uint32_t> T, Q;
    int64_t t_exponent, q_exponent;
    uint32_t t_sign;
    bool operator==(const Sums&) const = default;
};

// T and Q of the series in the mode (1 Ram Only, 2 Basic Swap, 3 Advanced
// Swap) from a fresh pool of the given size; the numbers are released.
Sums sum_series(const SeriesDescriptor* s, int mode, uint64_t pool, uint64_t pw, int32_t levels,
                int32_t status) {
    Heap heap;
    EXPECT_EQ(heap_init(nullptr, &heap, pool), 0);
    Sums r;
    if (mode == 3) {
        SwapFloat T, Q;
        series_sum_advswap(s, &heap, &T, &Q, pw, levels, status);
        r = {swap_words(T), swap_words(Q), T.exponent, Q.exponent, T.sign};
        swapnum_release_advswap(&T);
        swapnum_release_advswap(&Q);
    } else {
        BigFloat T, Q;
        if (mode == 1)
            series_sum_ram(s, &heap, &T, &Q, pw, levels, status);
        else
            series_sum_swap(s, &heap, &T, &Q, pw, levels, status);
        r = {words_of(T.mantissa), words_of(Q.mantissa), T.exponent, Q.exponent, T.sign};
        bigfloat_release(&T);
        bigfloat_release(&Q);
    }
    EXPECT_EQ(heap.live_blocks, 0u);
    heap_destroy(&heap);
    return r;
}

TEST(SeriesDriver, MarksBalancedAndWordsAsWithoutDisplayInEveryMode) {
    LowSwapRoutes low;
    SwapDisks disks(2);
    StagingBuffer staging(2 * RAIDFILE_STRIPE_BYTES);
    run_thread_exponent = 2;
    const uint64_t pw = 4002;
    const int32_t levels = 3;
    struct Case {
        int mode;
        uint64_t pool;
    };
    // 160 KiB: both swap modes halve steps in swap (in the x64 SSE4.1 build,
    // whose products need less, Advanced Swap's first step is halved for its
    // products too). 256 KiB: a step merges in swap without halving.
    const Case cases[] = {{1, 64 << 20}, {2, 160 << 10}, {2, 256 << 10}, {3, 160 << 10},
                          {3, 256 << 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + ", pool " + std::to_string(c.pool));
        if (c.mode > 1) {
            Heap h;
            ASSERT_EQ(heap_init(nullptr, &h, c.pool), 0);
            SeriesPlan plan;
            zeta3_az1_series_plan(&plan, heap_free_bytes(&h), pw, levels, c.mode);
            heap_destroy(&h);
            bool in_swap = false;
            for (uint64_t i = 0; i < plan.count; i++) {
                const SeriesPlanStep& st = plan.steps[i];
                in_swap |= c.pool == (160u << 10)
                               ? st.ram_depth > 0 || st.hntt_depth > 0 || st.hntt_overflow
                               : st.swap_merge && !st.ram_depth;
            }
            series_plan_release(&plan);
            ASSERT_TRUE(in_swap);
        }
        const Sums quiet = sum_series(&ZETA3_AZ1, c.mode, c.pool, pw, levels, 0);

        // The display on, and the term count asked for bare: Ram Only and
        // Basic Swap print it alone, Advanced Swap under "Summing Series:".
        SeriesDescriptor bare = ZETA3_AZ1;
        bare.bare_term_count = 1;
        // A segment of the caller's below the driver's: a pop too many would
        // take it (a pop on an empty line does nothing).
        testing::internal::CaptureStdout();
        status_push_text(L"caller ", 'W', 0);
        const size_t segments = status_line_current()->segment_count;
        const Sums shown = sum_series(&bare, c.mode, c.pool, pw, levels, 2);
        EXPECT_EQ(status_line_current()->segment_count, segments);
        status_pop();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(shown == quiet);
        const uint64_t N = uint64_t((long double)pw * ZETA3_AZ1.terms_per_word) + 1;
        std::string count = std::to_string(N);
        count.insert(count.size() - 3, ",");
        const std::string heading = (c.mode == 3 ? "Summing Series:  " : "") + count + " terms\n";
        EXPECT_EQ(out.substr(0, heading.size()), heading) << out.substr(0, 80);
        EXPECT_TRUE(disks.files().empty());
    }
}

} // namespace
