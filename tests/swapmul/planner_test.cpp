// Planners: the block search and its widening against the free memory
// (the five buffers then fit the pool exactly as planned), three or five
// steps by the I/O target, the product of a small pool against the product
// in RAM with the planner's parameters, a failed check reported as -1 with
// every buffer released, and the end when no block fits; the thread levels
// of the swap routes lowered to the pool.
#include <gtest/gtest.h>

#include <random>

#include "swapmul_test_util.h"

namespace {

constexpr uint64_t KiB = 1024;

TEST(SwapMulPlanner, BlockGrowsIntoSpareMemoryAndFits) {
    for (uint64_t free_bytes : {60 * KiB, 100 * KiB, 333 * KiB}) {
        SwapMulPlanChoice c;
        swapmul_multiply_plan_choose(3000, 2500, free_bytes, 0, 1, &c);
        SCOPED_TRACE(free_bytes);
        ASSERT_GE(c.k, 4u);
        const uint64_t H = free_bytes - c.scratch_bytes - heap_block_overhead(16) - 16;
        EXPECT_EQ(c.plan.usable, 1u);
        EXPECT_EQ(c.plan.steps, 3u);
        EXPECT_LE(c.plan.buffer_bytes, H);
        // The block takes the spare memory up to the shape's rounding step,
        // or it is the whole transform.
        const uint64_t spare = (H - c.plan.buffer_bytes) / (4 * (c.n + c.p + 1));
        if (c.plan.block_elements < (1ull << c.k)) {
            EXPECT_LT(spare, 1ull << c.plan.outer_levels) << "block " << c.plan.block_elements;
            EXPECT_NE(c.plan.block_elements & (c.plan.block_elements - 1), 0u)
                << "a power of two block was not widened";
        }
    }
}

TEST(SwapMulPlanner, TargetChoosesThreeOrFiveSteps) {
    SwapMulPlanChoice three, five;
    swapmul_multiply_plan_choose(3000, 3000, 200 * KiB, 1, 0, &three);
    swapmul_multiply_plan_choose(3000, 3000, 200 * KiB, 1ull << 40, 0, &five);
    EXPECT_EQ(three.plan.steps, 3u);
    EXPECT_EQ(five.plan.steps, 5u);
    SwapMulPlanChoice square;
    swapmul_square_plan_choose(3000, 1ull << 30, 1, 0, &square);
    EXPECT_LE(square.plan.block_elements, 1ull << (square.k - 1));
}

struct PlannedCase {
    const char* name;
    bool square;
    uint64_t la, lb, cut, pool, min_io;
    uint32_t T;
};

TEST(SwapMulPlanner, SmallPoolProductEqualsRamProduct) {
    SwapTestDisks disks(3);
    std::mt19937_64 g(7);
    const PlannedCase cases[] = {
        {"3 product", false, 3000, 2900, 0, 160 * KiB, 1, 1},
        {"5 product cut", false, 3000, 3000, 2000, 160 * KiB, 1ull << 40, 0},
        {"3 square", true, 3100, 0, 100, 120 * KiB, 1, 2},
        {"5 square", true, 2900, 0, 0, 120 * KiB, 1ull << 40, 1},
    };
    for (const PlannedCase& c : cases) {
        SCOPED_TRACE(c.name);
        Pool pool(c.pool);
        Words a = random_words(g, c.la);
        Words b = c.square ? a : random_words(g, c.lb);
        SwapMulPlanChoice choice;
        if (c.square)
            swapmul_square_plan_choose(c.la, heap_free_bytes(&pool.heap), c.min_io * 3, c.T,
                                       &choice);
        else
            swapmul_multiply_plan_choose(c.la, c.lb, heap_free_bytes(&pool.heap), c.min_io * 3, c.T,
                                         &choice);
        EXPECT_EQ(choice.plan.steps, c.min_io == 1 ? 3u : 5u);
        SwapPointer sa = swap_words(disks, a), sb = c.square ? sa : swap_words(disks, b), out{};
        int64_t r = c.square
                        ? swapmul_square_plan(&pool.heap, disks.list(), c.min_io, sa, c.la, &out,
                                              c.cut, test_twiddles(), disks.staging.data(),
                                              disks.staging.size(), c.T, 0)
                        : swapmul_multiply_plan(&pool.heap, disks.list(), c.min_io, sa, c.la, sb,
                                                c.lb, &out, c.cut, test_twiddles(),
                                                disks.staging.data(), disks.staging.size(), c.T, 0);
        ASSERT_EQ(r, 0);
        Words expect = ram_product(a, b, c.cut, choice.k, choice.m, c.T, c.square);
        expect_words_equal(read_words(disks, out, a.size() + b.size() - c.cut), expect);
        raidfile_destroy(&out);
        raidfile_destroy(&sa);
        if (!c.square) raidfile_destroy(&sb);
    }
}

TEST(SwapMulPlanner, FailedCheckGivesMinusOneAndReleasesBuffers) {
    SwapTestDisks disks(1);
    std::mt19937_64 g(8);
    Words a = random_words(g, 2000), b = random_words(g, 1900);
    const uint32_t before = corruptions;
    for (uint64_t min_io : {1ull, 1ull << 40}) {
        Pool pool(150 * KiB);
        SwapPointer sa = swap_words(disks, a), sb = swap_words(disks, b), out{};
        hntt_fault_hook = corrupt_element;
        EXPECT_EQ(swapmul_multiply_plan(&pool.heap, disks.list(), min_io, sa, 2000, sb, 1900, &out,
                                        0, test_twiddles(), disks.staging.data(),
                                        disks.staging.size(), 0, 0),
                  -1);
        hntt_fault_hook = corrupt_element;
        SwapPointer sq{};
        EXPECT_EQ(swapmul_square_plan(&pool.heap, disks.list(), min_io, sa, 2000, &sq, 0,
                                      test_twiddles(), disks.staging.data(), disks.staging.size(),
                                      0, 0),
                  -1);
        raidfile_destroy(&out);
        raidfile_destroy(&sq);
        raidfile_destroy(&sa);
        raidfile_destroy(&sb);
    }
    hntt_fault_hook = nullptr;
    EXPECT_EQ(corruptions, before + 4);
}

void plan_in_tiny_pool() {
    (void)!freopen("/dev/null", "r", stdin);
    (void)!freopen("/dev/stderr", "w", stdout);
    SwapTestDisks disks(1);
    Pool pool(4 * KiB);
    Words a(3000, 1);
    SwapPointer sa = swap_words(disks, a), out{};
    (void)swapmul_multiply_plan(&pool.heap, disks.list(), 1, sa, 3000, sa, 3000, &out, 0,
                                test_twiddles(), disks.staging.data(), disks.staging.size(), 0, 0);
}

TEST(SwapMulPlannerDeath, NoBlockFitsEndsWithClearError) {
    EXPECT_EXIT(plan_in_tiny_pool(), ::testing::ExitedWithCode(1),
                "Insufficient Memory to perform Swap Multiplication.");
    test_dir(); // the child's swap folder: emptied now, removed after the test
}

} // namespace

namespace {

// The swap routes' concurrent element products: as many levels as the pool's
// free bytes hold beside what is already placed, down to one; a pool short of
// one level's scratch ends the run before it allocates.
TEST(SwapThreadLevels, LoweredUntilTheScratchFits) {
    Pool pool(1024 * KiB);
    const uint64_t n = 1000, per_level = 64 * KiB + 4 * (2 * n + 2);
    // Room for four levels (2^2 copies) but not eight.
    void* held = heap_alloc(&pool.heap, heap_free_bytes(&pool.heap) - 5 * per_level, 16);
    EXPECT_EQ(hntt_fit_thread_levels(&pool.heap, n, 64 * KiB, 5), 2u);
    EXPECT_EQ(hntt_fit_thread_levels(&pool.heap, n, 64 * KiB, 1), 1u);
    EXPECT_EQ(hntt_fit_thread_levels(nullptr, n, 64 * KiB, 5), 5u);
    heap_free(held);
}

void fit_in_full_pool() {
    (void)!freopen("/dev/null", "r", stdin);
    (void)!freopen("/dev/stderr", "w", stdout);
    Pool pool(256 * KiB);
    (void)heap_alloc(&pool.heap, heap_free_bytes(&pool.heap) - 16 * KiB, 16);
    (void)hntt_fit_thread_levels(&pool.heap, 1000, 64 * KiB, 3);
}

TEST(SwapThreadLevelsDeath, NoRoomForOneLevelEndsWithClearError) {
    EXPECT_EXIT(fit_in_full_pool(), ::testing::ExitedWithCode(1),
                "Insufficient Memory to perform Swap Multiplication.");
}

} // namespace
