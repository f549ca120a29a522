// What the Log compute functions print in each memory mode: nothing at status
// 0; at status 1 an "ArcCoth( n ):  " heading per term in the formula's
// order, then one timing line under the constant's label, last. Only the Ram
// Only form of Log(10) Machin 2 opens with a line break.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "advswap_run/advswap_run_util.h"
#include "constants/log/log.h"

namespace {

// Two signatures cover the three modes: Ram Only and Basic Swap both fill a BigFloat, while
// Advanced Swap fills a SwapFloat, which needs its own call and release below.
typedef void (*RamCompute)(Heap*, BigFloat*, uint64_t, uint32_t, int32_t);
typedef void (*AdvCompute)(Heap*, SwapFloat*, uint64_t, uint32_t, int32_t);

struct Formula {
    const char* label;
    RamCompute ram, swap;
    AdvCompute adv;
    // The n of each expected heading in print order. The first one also goes into the failure
    // messages, where it tells apart the two formulas that share a label (26 against 251 for
    // Log(2)).
    std::vector<uint32_t> terms;
    bool ram_break;
};

// The n of every "ArcCoth( n ):  " heading, in order.
std::vector<uint32_t> headings(const std::string& out) {
    std::vector<uint32_t> n;
    const std::string mark = "ArcCoth( ";
    // Each search restarts one character past the last match, so the loop moves on and ends at
    // npos. The number parse stops at the blank after the digits: "ArcCoth( 4801 ):" gives 4801.
    for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + 1))
        n.push_back((uint32_t)std::stoul(out.substr(at + mark.size())));
    return n;
}

TEST(LogConsole, HeadingsTimingLineAndOpeningBreakByMode) {
    SwapDisks disks(1);
    StagingBuffer staging(RAIDFILE_STRIPE_BYTES);
    fft_twiddles_ensure(1 << 16);
    run_thread_exponent = 1;
    const Formula formulas[] = {
        {"Log(2)", log_log2_machin1_compute_ram, log_log2_machin1_compute_swap,
         log_log2_machin1_compute_advswap, {26, 4801, 8749}, false},
        {"Log(2)", log_log2_machin2_compute_ram, log_log2_machin2_compute_swap,
         log_log2_machin2_compute_advswap, {251, 449, 4801, 8749}, false},
        {"Log(10)", log_log10_machin1_compute_ram, log_log10_machin1_compute_swap,
         log_log10_machin1_compute_advswap, {251, 449, 4801, 8749}, false},
        {"Log(10)", log_log10_machin2_compute_ram, log_log10_machin2_compute_swap,
         log_log10_machin2_compute_advswap, {99, 449, 4801, 8749}, true},
    };
    // Indexed by mode below: 0 and 1 take the BigFloat branch, 2 the SwapFloat one.
    const char* const modes[] = {"Ram Only", "Basic Swap", "Advanced Swap"};
    for (const Formula& f : formulas) {
        for (int mode = 0; mode < 3; mode++) {
            for (int32_t status : {0, 1}) {
                const std::string what = std::string(f.label) + " " + std::to_string(f.terms[0]) +
                                         " " + modes[mode] + " status " + std::to_string(status);
                Heap heap;
                ASSERT_EQ(heap_init(nullptr, &heap, 4 << 20), 0);
                // The capture spans the release of the result as well, so a line printed there
                // would also break the checks.
                testing::internal::CaptureStdout();
                if (mode < 2) {
                    BigFloat x;
                    (mode == 0 ? f.ram : f.swap)(&heap, &x, 300, 1, status);
                    bigfloat_release(&x);
                } else {
                    SwapFloat x;
                    f.adv(&heap, &x, 300, 1, status);
                    swapnum_release_advswap(&x);
                }
                const std::string out = testing::internal::GetCapturedStdout();
                heap_destroy(&heap);
                if (status == 0) {
                    EXPECT_EQ(out, "") << what;
                    continue;
                }
                // A reverse search from position 0 can match only at the very start, so this
                // compares "opens with a line break" with what is expected, and a missing break
                // fails just as an extra one does.
                EXPECT_EQ(out.rfind("\n", 0) == 0, mode == 0 && f.ram_break) << what;
                EXPECT_EQ(headings(out), f.terms) << what;
                // The leading line break ties the label to the start of a line.
                const std::string timing = "\n" + std::string(f.label) + ":  ";
                const size_t at = out.find(timing);
                // Fatal on failure, because the position is used to cut the text below.
                ASSERT_NE(at, std::string::npos) << what;
                EXPECT_EQ(out.find(timing, at + 1), std::string::npos) << what << ": one line";
                EXPECT_GT(at, out.rfind("ArcCoth( ")) << what << ": after the last term";
                const std::string rest = out.substr(at + timing.size());
                EXPECT_NE(rest.find(" seconds  ( "), std::string::npos) << what;
                // The first line break after the label must be the final character, so nothing may
                // follow the timing line.
                EXPECT_EQ(rest.find("\n"), rest.size() - 1) << what << ": the last line";
            }
        }
    }
    EXPECT_TRUE(disks.files().empty());
}

} // namespace
