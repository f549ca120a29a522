// The AGM of the log term and its inverse square root against direct
// evaluations: long double at small precision, and the exact residual
// 1 - x y^2 by schoolbook arithmetic at larger ones.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "constants/catalan/catalan.h"
#include "output/output_test_util.h"
#include "pi/pi_test_util.h"

namespace {

long double value_of(const BigFloat& x) {
    long double v = 0;
    for (uint64_t i = 0; i < x.mantissa.length; i++)
        v += std::ldexp((long double)x.mantissa.words[i], (int)(32 * (x.exponent + (int64_t)i)));
    return x.sign ? v : -v;
}

BigFloat random_float(Heap* heap, std::mt19937& rng, uint64_t n, int64_t exponent) {
    BigFloat x;
    bigfloat_set_u32(heap, &x, 1);
    bigfloat_release(&x);
    x.mantissa.words = heap_alloc_words(heap, n + 2);
    x.mantissa.capacity = n + 2;
    x.mantissa.length = n;
    for (uint64_t i = 0; i < n; i++)
        x.mantissa.words[i] = rng();
    if (x.mantissa.words[n - 1] == 0) x.mantissa.words[n - 1] = 1;
    x.exponent = exponent;
    x.sign = 1;
    return x;
}

TEST(CatalanAgm, InverseSquareRootOfFourIsExactlyHalf) {
    Heap* heap = pi_test_heap();
    BigFloat x, y;
    bigfloat_set_u32(heap, &x, 4);
    catalan_agm_invsqrt(heap, &x, &y, 1, 0, 0);
    EXPECT_EQ(value_of(y), 0.5L);
    bigfloat_release(&y);
    bigfloat_release(&x);
    EXPECT_EQ(heap->live_blocks, 0u);
}

// |1 - x y^2| < B^-(n-1) with the residual formed exactly: x = X B^ex,
// y = Y B^ey, so x y^2 = X Y^2 B^e with e = ex + 2 ey < 0.
TEST(CatalanAgm, InverseSquareRootResidual) {
    Heap* heap = pi_test_heap();
    std::mt19937 rng(15);
    struct Case {
        uint64_t x_words;
        int64_t x_exponent;
        uint64_t n;
    } cases[] = {{1, 0, 1},  {2, -1, 1},    {3, -7, 2},     {5, 4, 3},
                 {9, -3, 7}, {40, -20, 33}, {200, 90, 150}, {1100, -600, 1001}};
    for (const Case& c : cases) {
        BigFloat x = random_float(heap, rng, c.x_words, c.x_exponent), y;
        catalan_agm_invsqrt(heap, &x, &y, c.n, 1, 0);
        Words X(x.mantissa.words, x.mantissa.words + x.mantissa.length);
        Words Y(y.mantissa.words, y.mantissa.words + y.mantissa.length);
        int64_t e = x.exponent + 2 * y.exponent;
        ASSERT_LT(e, 0);
        Words prod = words_mul(X, words_mul(Y, Y));
        Words one = words_shift({1}, (uint64_t)-e);
        bool above =
            prod.size() > one.size() ||
            (prod.size() == one.size() &&
             std::lexicographical_compare(one.rbegin(), one.rend(), prod.rbegin(), prod.rend()));
        Words r = above ? words_sub(prod, one) : words_sub(one, prod);
        // |r| B^e < B^-(n-1): r has at most -e - (n - 1) words.
        EXPECT_LE((int64_t)r.size(), -e - (int64_t)(c.n - 1)) << c.x_words << " n=" << c.n;
        bigfloat_release(&x);
        bigfloat_release(&y);
    }
    EXPECT_EQ(heap->live_blocks, 0u);
}

// a = AGM(a, b) against the same recurrence in long double.
TEST(CatalanAgm, MeanAgainstDirectRecurrence) {
    Heap* heap = pi_test_heap();
    struct Case {
        uint64_t a, b;
    } cases[] = {{4, 4}, {1000000000000000ull, 4}, {3, 1}};
    for (const Case& c : cases) {
        BigFloat a, b;
        bigfloat_set_u64(heap, &a, c.a);
        bigfloat_set_u64(heap, &b, c.b);
        catalan_agm_log_ram(heap, &a, &b, 3, 0, 0);
        long double x = c.a, y = c.b;
        for (int i = 0; i < 40; i++) {
            long double m = (x + y) / 2;
            y = std::sqrt(x * y);
            x = m;
        }
        EXPECT_NEAR((double)(value_of(a) / x), 1.0, 1e-17) << c.a;
        bigfloat_release(&a);
        bigfloat_release(&b);
    }
    EXPECT_EQ(heap->live_blocks, 0u);
}

// The log term at p = 3: s = (2 + sqrt 3)^32 and ln s = pi s / (2 AGM(s, 4)).
TEST(CatalanAgm, LogOfScaledTerm) {
    Heap* heap = pi_test_heap();
    BigFloat s, r, x;
    bigfloat_set_u32(heap, &s, 2);
    bigfloat_invsqrt_u32_core(heap, 3, &r, 3, 0, 0);
    bigfloat_mul_u32_in_place(heap, &r, 3, 3);
    bigfloat_add_in_place(heap, &s, &r, 3);
    bigfloat_release(&r);
    int c = 0;
    while (3 - 2 * (s.exponent + (int64_t)s.mantissa.length) > 0) {
        bigfloat_square_in_place(heap, &s, 3, 0);
        c++;
    }
    EXPECT_EQ(c, 5);
    long double sv = value_of(s);
    bigfloat_set_u32(heap, &x, 4);
    uint64_t agree = catalan_agm_log_ram(heap, &s, &x, 3, 0, 0);
    EXPECT_GE(agree, 10u); // V/2 + 5 words with V = 11
    const long double pi = 3.141592653589793238462643383279503L;
    long double ln = pi * sv / (2 * value_of(s));
    EXPECT_NEAR((double)(ln / (32 * std::log(2 + std::sqrt(3.0L)))), 1.0, 1e-17);
    bigfloat_release(&s);
    bigfloat_release(&x);
    EXPECT_EQ(heap->live_blocks, 0u);
}

// Wrong products never let the pair agree; the AGM then ends the run after
// its pass limit instead of spinning. A limit below the passes the log term
// needs shows that end.
void agm_of_a_far_pair_with_two_passes() {
    Heap* heap = pi_test_heap();
    BigFloat s;
    BigFloat x;
    bigfloat_set_u32(heap, &s, 1);
    s.exponent = 40;
    bigfloat_set_u32(heap, &x, 4);
    catalan_agm_max_passes = 2;
    catalan_agm_log_ram(heap, &s, &x, 3, 0, 0);
}

TEST(CatalanAgmDeathTest, APairThatNeverAgreesEndsTheRun) {
    EXPECT_EXIT_OUTPUT(agm_of_a_far_pair_with_two_passes(), "", 1, "The AGM does not converge.");
}

TEST(CatalanAgm, SumAndDifferencePosition) {
    Heap* heap = pi_test_heap();
    BigFloat a, b, s;
    bigfloat_set_u64(heap, &a, 0x100000005ull);         // words {5, 1}
    bigfloat_set_u64(heap, &b, 0x100000007ull);         // words {7, 1}
    EXPECT_EQ(catalan_agm_sum(heap, &a, &b, &s, 8), 0); // they differ in word 0 only
    EXPECT_EQ(value_of(s), (long double)0x20000000cull);
    bigfloat_release(&s);
    BigFloat z = bigfloat_empty();
    EXPECT_EQ(catalan_agm_sum(heap, &a, &z, &s, 8), 2); // one operand zero: a copy, a's top
    EXPECT_EQ(value_of(s), (long double)0x100000005ull);
    bigfloat_release(&s);
    bigfloat_release(&a);
    bigfloat_release(&b);
    EXPECT_EQ(heap->live_blocks, 0u);
}

} // namespace
