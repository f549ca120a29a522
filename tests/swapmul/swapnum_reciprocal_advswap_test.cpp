// Reciprocals of Advanced Swap numbers: with a pool too small for the RAM
// fit test the levels run as swap Newton steps down to the RAM leaf below
// 1000 words; the result times the operand is 1 to the precision (checked by a
// product in RAM), and an operand whose reciprocal is exact (a power of 2^32,
// where x y - 1 is zero) keeps its exact reciprocal.
#include <gtest/gtest.h>

#include <random>

#include "multiply/swap/swapmul.h"
#include "swap/swap_test_util.h"

namespace {

constexpr uint64_t S = RAIDFILE_STRIPE_BYTES;

SwapFloat swap_of(const std::vector<uint32_t>& w, int64_t exponent) {
    return swap_number(1, exponent, w);
}

BigFloat ram_of(Heap* heap, const SwapFloat& x) {
    BigFloat f{};
    f.sign = x.sign;
    f.exponent = x.exponent;
    f.mantissa.length = x.length;
    f.mantissa.capacity = x.length + 2;
    f.mantissa.words = heap_alloc_words(heap, x.length + 2);
    swapnum_read_words_advswap(&x, x.exponent, x.length, f.mantissa.words);
    return f;
}

// |x y - 1| in units of B^-(p - 1): x y is formed exactly in RAM.
double error_in_ulps(Heap* heap, const SwapFloat& x, const SwapFloat& y, uint64_t p) {
    BigFloat a = ram_of(heap, x), b = ram_of(heap, y), t, one, e;
    bigfloat_multiply(heap, &a, &b, &t, x.length + y.length, 0);
    bigfloat_set_u32(heap, &one, 1);
    bigfloat_sub_in_place(heap, &t, &one, 2 * p + 10);
    double err = 0;
    if (t.mantissa.length) {
        const int64_t top = t.exponent + (int64_t)t.mantissa.length;
        err = std::ldexp((double)t.mantissa.words[t.mantissa.length - 1],
                         32 * (int)(top - 1 + (int64_t)p - 1));
    }
    for (BigFloat* z : {&a, &b, &t, &one})
        bigfloat_release(z);
    (void)e;
    return err;
}

// A pool in which the fit test fails from 1000 words on while the products
// of the swap levels still run in RAM.
constexpr uint64_t POOL_BYTES = 1000000;

struct Fixture {
    SwapDisks disks{2};
    StagingBuffer staging{2 * S};
    Heap heap;
    Fixture() {
        fft_twiddles_ensure(FFT_TWIDDLE_CAP_WORDS);
        heap_init(nullptr, &heap, POOL_BYTES);
    }
    ~Fixture() { heap_destroy(&heap); }
};

TEST(SwapReciprocal, NewtonLevelsInSwapAgreeToThePrecision) {
    Fixture f;
    Heap check;
    heap_init(nullptr, &check, 64 << 20);
    std::mt19937_64 g(7107);
    for (uint64_t p : {uint64_t(2000), uint64_t(1200), uint64_t(300)}) {
        SCOPED_TRACE(p);
        // Longer than p + 3 words: only the top p + 3 count.
        std::vector<uint32_t> w(p + 40);
        for (auto& v : w)
            v = (uint32_t)g();
        w.back() |= 1;
        SwapFloat x = swap_of(w, -(int64_t)w.size() + 2), y, z = swap_of(w, -(int64_t)w.size() + 2);
        swapnum_reciprocal_advswap_rec(&f.heap, &x, &y, p, 1, 0);
        EXPECT_LT(error_in_ulps(&check, x, y, p), 4.0);
        // In place: z becomes the same reciprocal; its old files are gone
        // (two disks, three numbers).
        swapnum_reciprocal_advswap(&f.heap, &z, p, 1, 0);
        EXPECT_EQ(f.disks.files().size(), 6u);
        EXPECT_LT(error_in_ulps(&check, x, z, p), 4.0);
        for (SwapFloat* v : {&x, &y, &z})
            swapnum_release_advswap(v);
        EXPECT_TRUE(f.disks.files().empty());
        EXPECT_EQ(f.heap.live_blocks, 0u);
    }
    heap_destroy(&check);
}

TEST(SwapReciprocal, AnExactReciprocalSurvivesAZeroCorrection) {
    Fixture f;
    // x = B^5: every level's x y - 1 is exactly zero.
    SwapFloat x = swap_of({1}, 5), y;
    swapnum_reciprocal_advswap_rec(&f.heap, &x, &y, 2000, 0, 0);
    EXPECT_EQ(y.length, 1u);
    EXPECT_EQ(swapnum_read_word_advswap(&y, -5), 1u);
    swapnum_reciprocal_advswap(&f.heap, &x, 2000, 0, 0);
    EXPECT_EQ(x.length, 1u);
    EXPECT_EQ(swapnum_read_word_advswap(&x, -5), 1u);
    swapnum_release_advswap(&x);
    swapnum_release_advswap(&y);
    // The in-place product with a zero factor.
    SwapFloat a = swap_of({3}, 0), zero{1, 0, 0, 0, {nullptr, 0}};
    swapnum_mul_inplace_advswap(&f.heap, &zero, &a, 10, 0, 0);
    EXPECT_EQ(zero.length, 0u);
    swapnum_mul_inplace_advswap(&f.heap, &a, &zero, 10, 0, 0);
    EXPECT_EQ(a.length, 0u);
    EXPECT_TRUE(f.disks.files().empty());
}

// With the status shown, a swap level shows the digits of the reciprocal it
// refines (501 words: 4,827 digits) and every level pops what it pushed.
TEST(SwapReciprocal, StatusSegmentsBalance) {
    Fixture f;
    testing::internal::CaptureStdout();
    timer_phase_start();
    status_push_text(L"Iterating: ", 'W', 0);
    StatusLine* line = status_line_current();
    const size_t before = line->segment_count;
    std::vector<uint32_t> w(2003, 0x9E3779B9u);
    SwapFloat x = swap_of(w, -2003), y;
    swapnum_reciprocal_advswap_rec(&f.heap, &x, &y, 2000, 0, 1);
    EXPECT_EQ(line->segment_count, before);
    swapnum_reciprocal_advswap(&f.heap, &x, 2000, 0, 1);
    EXPECT_EQ(line->segment_count, before);
    status_pop();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("4,827"), std::string::npos) << out;
    swapnum_release_advswap(&x);
    swapnum_release_advswap(&y);
}

} // namespace
