// What the e compute functions print in each memory mode: nothing at status
// 0; at status 1 "Summing Series:  n terms" first (the same n in every mode)
// and one timing line under "e", last. Either way every status segment they
// push is popped again.
#include <gtest/gtest.h>

#include <string>

#include "advswap_run/advswap_run_util.h"
#include "constants/e/e.h"

namespace {

// Ram Only and Basic Swap both deliver a BigFloat and share this signature; Advanced Swap delivers
// a SwapFloat and needs its own.
typedef void (*RamCompute)(Heap*, BigFloat*, uint64_t, uint32_t, int32_t);
typedef void (*AdvCompute)(Heap*, SwapFloat*, uint64_t, uint32_t, int32_t);

TEST(EConsole, SeriesLineTimingLineAndStatusByMode) {
    SwapDisks disks(1);
    StagingBuffer staging(RAIDFILE_STRIPE_BYTES);
    fft_twiddles_ensure(1 << 16);
    run_thread_exponent = 1;
    struct Series {
        const char* name;
        RamCompute ram, swap;
        AdvCompute adv;
    } const series[] = {
        {"exp(1)", e_exp1_compute_ram, e_exp1_compute_swap, e_exp1_compute_advswap},
        {"exp(-1)", e_expm1_compute_ram, e_expm1_compute_swap, e_expm1_compute_advswap},
    };
    const char* const modes[] = {"Ram Only", "Basic Swap", "Advanced Swap"};
    // 1200 words: 3,694 terms, so the swap modes halve the series and merge.
    const uint64_t p = 1200;
    // The comma goes in after the first digit, which is right only for a four-digit count: 3694
    // becomes 3,694. A different p must keep the count between 1,000 and 9,999. The count is taken
    // for p + 2 = 1202 words.
    const std::string first =
        "Summing Series:  " + std::to_string(e_term_count(p + 2)).insert(1, ",") + " terms\n";
    StatusLine* line = status_line_current();
    for (const Series& f : series) {
        for (int mode = 0; mode < 3; mode++) {
            for (int32_t status : {0, 1}) {
                const std::string what =
                    std::string(f.name) + " " + modes[mode] + " status " + std::to_string(status);
                // Taken before the call and compared after it, so a segment left pushed by one run
                // shows up in that run.
                const size_t segments = line->segment_count;
                Heap heap;
                ASSERT_EQ(heap_init(nullptr, &heap, 4 << 20), 0);
                testing::internal::CaptureStdout();
                if (mode < 2) {
                    BigFloat x;
                    (mode == 0 ? f.ram : f.swap)(&heap, &x, p, 1, status);
                    // The result is released before live_blocks is read; otherwise its own block
                    // would count as a leak.
                    bigfloat_release(&x);
                } else {
                    SwapFloat x;
                    f.adv(&heap, &x, p, 1, status);
                    swapnum_release_advswap(&x);
                }
                const std::string out = testing::internal::GetCapturedStdout();
                EXPECT_EQ(heap.live_blocks, 0u) << what;
                heap_destroy(&heap);
                EXPECT_EQ(line->segment_count, segments) << what;
                if (status == 0) {
                    EXPECT_EQ(out, "") << what;
                    // The remaining checks look for printed text, which status 0 must not produce.
                    continue;
                }
                // Searching backwards from position 0 can match only at the start, so this demands
                // that the output begins with the series line.
                EXPECT_EQ(out.rfind(first, 0), 0u) << what << "\n" << out;
                // The leading newline ties the label to the start of a line, so an "e:" inside
                // other text does not count. The second search starts one character later and must
                // find nothing.
                const std::string timing = "\ne:  ";
                const size_t at = out.find(timing);
                ASSERT_NE(at, std::string::npos) << what;
                EXPECT_EQ(out.find(timing, at + 1), std::string::npos) << what << ": one line";
                const std::string rest = out.substr(at + timing.size());
                EXPECT_NE(rest.find(" seconds  ( "), std::string::npos) << what;
                // The first newline after the label must also be the final character, so no text
                // may follow the timing line and its newline must be there.
                EXPECT_EQ(rest.find("\n"), rest.size() - 1) << what << ": the last line";
            }
        }
    }
    EXPECT_TRUE(disks.files().empty());
}

} // namespace
