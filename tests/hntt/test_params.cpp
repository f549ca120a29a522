// Parameter tables, choosers, the search, thread levels, plans and scratch.
#include <gtest/gtest.h>

#include <string>

#include "multiply/hntt/hntt.h"

namespace {

// Checks the choice of transform sizes without running a transform. capacity recomputes from k and
// m how many product words a row can hold, and check_table holds both parameter tables to that
// formula in whatever variant is built. The remaining tests pin chooser results, refusals, sizes
// found by the search, thread levels, scratch sizes and element plans. Expectations that hold for
// one variant only sit behind SSE41, so other builds skip them or return early.
const bool SSE41 = std::string(TQ_VARIANT) == "sse41";

// An element has n = (m << k) / 128 words and a piece has n / 2 - 1, times 2^k pieces. For (3,
// 512): n = 32, pieces of 15 words, 8 * 15 = 120. The subtraction wraps if m << k is below 256.
uint64_t capacity(uint32_t k, uint32_t m) {
    return ((((uint64_t)m << k) >> 8) - 1) << k;
}

// A failed ASSERT leaves only this helper, so the caller still goes on to the next table.
void check_table(const HnttParamTable& t, uint32_t kmax) {
    for (uint32_t i = 0; i < t.rows; i++) {
        uint32_t k = t.pairs[i].k, m = t.pairs[i].m;
        ASSERT_EQ(t.keys[i], capacity(k, m)) << i;
        ASSERT_TRUE(k >= 3 && k <= kmax) << i;
        ASSERT_EQ(((uint64_t)m << k) % 512, 0u) << i; // n a multiple of 4
        if (i) {
            // Strict order, so a duplicate key fails as well.
            ASSERT_LT(t.keys[i - 1], t.keys[i]) << i;
        }
        uint64_t n = ((uint64_t)m << k) >> 7;
        FntProductPlan plan;
        mulsize_element_plan_mul(&plan, nullptr, n);
        if (plan.mode == 1) {
            ASSERT_NE(plan.points, 0u) << "no element FFT for row " << i;
        }
    }
}

TEST(HnttParams, TablesKeepTheirInvariants) {
    uint32_t kmax = SSE41 ? 19 : std::string(TQ_VARIANT) == "sse3" ? 18 : 16;
    check_table(HNTT_SQUARE_PARAMS, kmax);
    check_table(HNTT_MULTIPLY_PARAMS, kmax);
    if (!SSE41) return;
    EXPECT_EQ(HNTT_SQUARE_PARAMS.rows, 426u);
    EXPECT_EQ(HNTT_MULTIPLY_PARAMS.rows, 440u);
    EXPECT_EQ(FNT_INNER_FFT_ROWS, 385u);
    EXPECT_EQ(FNT_INNER_FFT_TABLE[0].element_bits, 448u);
    EXPECT_EQ(FNT_INNER_FFT_TABLE[FNT_INNER_FFT_ROWS - 1].element_bits, 8589934592ull);
}

struct Case {
    bool square;
    uint64_t size;
    uint32_t k, m;
};

TEST(HnttParams, ChoosersGiveTheTellingRows) {
    if (!SSE41) GTEST_SKIP() << "the telling rows are those of tessary-sse41";
    // Several sizes sit on a row's exact capacity: 120 still fits (3, 512), while 121 needs (3,
    // 640), which holds 152. Rows with k = 22 or 25 lie above the k limit of 19 that the tables
    // are held to.
    const Case cases[] = {
        {true, 1, 3, 512},
        {true, 120, 3, 512},
        {true, 121, 3, 640},
        {true, 24000, 6, 1536},
        {true, 24512, 6, 1536},
        {true, 69600, 5, 17408},
        {true, 1048064, 9, 1024},
        {true, 100597760, 16, 6},
        {true, 1073217536, 19, 1},
        {true, 5368184832ull, 19, 5},
        {true, 5368184833ull, 18, 21},
        {false, 152, 3, 640},
        {false, 176, 4, 192},
        {false, 69568, 6, 4352},
        {false, 1046528, 11, 64},
        {false, 3220701184ull, 19, 3},
        {false, 10000000000ull, 19, 10},
        {false, 1000000000000ull, 22, 15},
        {true, 20000000000000ull, 25, 5},
        {false, 20000000000000ull, 25, 5},
    };
    for (const Case& c : cases) {
        uint32_t k = 0, m = 0;
        int r =
            c.square ? hntt_params_square(c.size, &k, &m) : hntt_params_multiply(c.size, &k, &m);
        EXPECT_EQ(r, 0) << c.size;
        EXPECT_EQ(k, c.k) << c.size;
        EXPECT_EQ(m, c.m) << c.size;
    }
    // The worked example of a product in RAM: two 40,000-word operands with
    // three thread levels take (7, 1280) (128 elements of 1,280 words, pieces
    // of 639 words, room for 81,792) and run on 8 threads.
    {
        uint32_t k80 = 0, m80 = 0;
        ASSERT_EQ(hntt_params_multiply(80000, &k80, &m80), 0);
        EXPECT_EQ(k80, 7u);
        EXPECT_EQ(m80, 1280u);
        EXPECT_EQ(capacity(k80, m80), 81792u);
        EXPECT_EQ(hntt_pointwise_thread_levels(k80, 3), 3u);
    }
    // Products above the product table take square rows.
    uint32_t k, m;
    ASSERT_EQ(hntt_params_multiply(3220701185ull, &k, &m), 0);
    // Just one word past the (3 << 19) row's 3220701184; the expected capacity equals 12287 *
    // 2^18, which is k = 18, m = 12.
    EXPECT_EQ(capacity(k, m), 3220963328ull);
}

TEST(HnttParams, RefusalsWriteNothing) {
    // 77 is a marker: a refusal must leave both outputs as they were.
    uint32_t k = 77, m = 77;
    EXPECT_EQ(hntt_params_square(HNTT_PRODUCT_LIMIT_WORDS + 1, &k, &m), 1);
    EXPECT_EQ(hntt_params_multiply(HNTT_PRODUCT_LIMIT_WORDS + 1, &k, &m), 1);
    EXPECT_EQ(k, 77u);
    EXPECT_EQ(m, 77u);
    EXPECT_EQ(hntt_params_compute(~0ull, &k, &m), 1);
}

TEST(HnttParams, SearchHoldsTheSize) {
    // Tripling covers the range in eight steps, and the added 12345 moves the sizes off round
    // numbers.
    for (uint64_t size = 6000000000ull; size < 20000000000000ull; size = size * 3 + 12345) {
        uint32_t k, m;
        ASSERT_EQ(hntt_params_compute(size, &k, &m), 0);
        EXPECT_GE(capacity(k, m), size);
        // The element has an element FFT whose doubled length the FFT serves.
        FntProductPlan plan;
        mulsize_element_plan_mul(&plan, nullptr, ((uint64_t)m << k) >> 7);
        EXPECT_TRUE(plan.mode == 0 || plan.points != 0) << size;
    }
}

TEST(HnttParams, ThreadLevelsAndScratch) {
    // The small k limits the first two results, the requested levels the last two.
    EXPECT_EQ(hntt_pointwise_thread_levels(3, 5), 0u);
    EXPECT_EQ(hntt_pointwise_thread_levels(4, 5), 1u);
    EXPECT_EQ(hntt_pointwise_thread_levels(12, 5), 5u);
    EXPECT_EQ(hntt_pointwise_thread_levels(12, 0), 0u);
    if (!SSE41) return;
    // Pairs of element words and bytes for one thread. They agree with mul_words below at 4 bytes
    // a word: 28 words need 320 scratch words, 1280 bytes. Three levels mean 2^3 such areas.
    const uint64_t bytes[][2] = {{14, 112},  {15, 184},  {20, 240},     {27, 328},
                                 {28, 1280}, {32, 1280}, {4096, 163840}};
    for (auto& b : bytes) {
        EXPECT_EQ(hntt_pointwise_scratch_bytes(b[0], 0), b[1]) << b[0];
        EXPECT_EQ(hntt_pointwise_scratch_bytes(b[0], 3), 8 * b[1]) << b[0];
    }
}

TEST(HnttParams, ElementPlans) {
    EXPECT_EQ(fnt_karatsuba_scratch(12, 11), 12u);
    // The values fit two rounded-up halves per split: 27 gives 28, and its half of 14 splits again
    // under limit 11, adding 14 for 42. Under limit 15 it stops at 28.
    EXPECT_EQ(fnt_karatsuba_scratch(27, 11), 42u);
    EXPECT_EQ(fnt_karatsuba_scratch(15, 15), 16u);
    EXPECT_EQ(fnt_karatsuba_scratch(27, 15), 28u);
    if (!SSE41) return;
    FntProductPlan sq, mul;
    const uint64_t sqr_words[][2] = {{10, 20}, {11, 34}, {27, 96}, {28, 192}, {4096, 24576}};
    for (auto& c : sqr_words) {
        mulsize_element_plan_sqr(&sq, nullptr, c[0]);
        EXPECT_EQ(sq.scratch_words, c[1]) << c[0];
    }
    const uint64_t mul_words[][2] = {{14, 28}, {15, 46}, {27, 82}, {28, 320}, {4096, 40960}};
    for (auto& c : mul_words) {
        mulsize_element_plan_mul(&mul, nullptr, c[0]);
        EXPECT_EQ(mul.scratch_words, c[1]) << c[0];
    }
    mulsize_element_plan_sqr(&sq, nullptr, 4096);
    mulsize_element_plan_mul(&mul, nullptr, 4096);
    EXPECT_EQ(sq.mode, 1);
    EXPECT_EQ(sq.points, 8192u);
    // 8192 points of 16 bits carry 131072 bits, exactly the 4096 words of 32 bits.
    EXPECT_EQ(sq.bits_per_point, 16u);
    // The threaded pointwise test relies on this: it extends the twiddle tables for the multiply
    // plan's length code only, then runs squares too.
    EXPECT_EQ(sq.length_code, mul.length_code);
}

} // namespace
