// Newton reciprocal and inverse square root: x (1/x) and n y^2 against 1 to
// the precision, over random x and powers of two plus or minus one unit.
#include "bignum/bignum.h"
#include "numbers.h"

namespace {


// Word position of the top of |1 - v| (exact), or INT64_MIN when v == 1.
int64_t residual_top(const BigFloat& v) {
    BigFloat one{}, r{}, neg = v;
    bigfloat_set_u32(nullptr, &one, 1);
    neg.sign ^= 1;
    bigfloat_add(nullptr, &one, &neg, &r, 1u << 20);
    int64_t top = r.mantissa.length ? r.exponent + (int64_t)r.mantissa.length : INT64_MIN;
    mantissa_release(&r.mantissa);
    mantissa_release(&one.mantissa);
    return top;
}

// Good to p words: |1 - x y| < B^-(p - 1).
void expect_reciprocal(const BigFloat& x, uint64_t p) {
    BigFloat y{}, prod{};
    bigfloat_reciprocal(nullptr, &x, &y, p, 0, 0);
    EXPECT_EQ(y.sign, x.sign);
    bigfloat_multiply(nullptr, &x, &y, &prod, 1u << 20, 0);
    EXPECT_LE(residual_top(prod), -(int64_t)(p - 1)) << "p " << p << " length " << x.mantissa.length;
    // The in-place form agrees.
    BigFloat z{};
    mantissa_copy(nullptr, &x.mantissa, &z.mantissa);
    z.sign = x.sign;
    z.exponent = x.exponent;
    bigfloat_reciprocal_in_place(nullptr, &z, p, 0, 0);
    BigFloat prod2{};
    bigfloat_multiply(nullptr, &x, &z, &prod2, 1u << 20, 0);
    EXPECT_LE(residual_top(prod2), -(int64_t)(p - 1)) << "in place, p " << p;
    for (BigFloat* f : {&y, &prod, &z, &prod2}) mantissa_release(&f->mantissa);
}

TEST(Newton, ReciprocalOfRandomNumbers) {
    std::mt19937_64 rng(test_seed());
    for (uint64_t p : {1, 2, 3, 4, 5, 9, 17, 64, 200, 777}) {
        for (int t = 0; t < 4; t++) {
            uint64_t n = 1 + rng() % (2 * p + 3);
            Words w = make_operand(rng, n, t == 1 ? Pattern::AllOnes : Pattern::Random);
            w.back() |= 1;
            BigFloat x = float_of(w, (int64_t)(rng() % 11) - 5, t & 1);
            expect_reciprocal(x, p);
            mantissa_release(&x.mantissa);
        }
    }
}

TEST(Newton, ReciprocalNearPowersOfTwo) {
    for (uint64_t p : {1, 6, 130}) {
        for (uint32_t bit : {0u, 17u, 31u}) {
            for (int delta = -1; delta <= 1; delta++) {
                // 2^bit B^(p+2) + delta: one unit in the last of p + 3 words.
                Words w(p + 3, 0);
                w[p + 2] = 1u << bit;
                if (delta == 1) w[0] = 1;
                if (delta == -1) {
                    for (uint64_t i = 0; i < p + 2; i++) w[i] = 0xFFFFFFFFu;
                    w[p + 2] = bit ? (1u << bit) - 1 : 0;
                }
                BigFloat x = float_of(w, -(int64_t)p, 1);
                expect_reciprocal(x, p);
                mantissa_release(&x.mantissa);
            }
        }
    }
}

// The swap form makes its own top level (numbers moved to swap between the
// products) from 1,000 words; below that it is the RAM iteration.
TEST(Newton, InverseSquareRoot) {
    for (uint64_t p : {1, 2, 3, 8, 50, 333, 1000, 2345}) {
        for (uint32_t n : {1u, 2u, 3u, 5u, 8u, 10005u, 0xFFFFFFFFu, 0x80000000u}) {
            for (int swap_form = 0; swap_form < 2; swap_form++) {
                BigFloat y{}, s{}, nf{}, v{};
                if (swap_form)
                    bigfloat_invsqrt_u32(nullptr, n, &y, p, 0, 0);
                else
                    bigfloat_invsqrt_u32_core(nullptr, n, &y, p, 0, 0);
                EXPECT_EQ(y.sign, 1u);
                bigfloat_square(nullptr, &y, &s, 1u << 20, 0);
                bigfloat_set_u32(nullptr, &nf, n);
                bigfloat_multiply(nullptr, &s, &nf, &v, 1u << 20, 0);
                EXPECT_LE(residual_top(v), -(int64_t)(p - 1)) << "n " << n << " p " << p;
                for (BigFloat* f : {&y, &s, &nf, &v}) mantissa_release(&f->mantissa);
            }
        }
    }
}

}  // namespace

namespace {

void reciprocal_of_zero() {
    (void)!freopen("/dev/null", "r", stdin);
    (void)!freopen("/dev/stderr", "w", stdout);
    BigFloat z{}, y{};
    bigfloat_set_zero(&z);
    bigfloat_reciprocal(nullptr, &z, &y, 10, 0, 0);
}

void invsqrt_of_zero() {
    (void)!freopen("/dev/null", "r", stdin);
    (void)!freopen("/dev/stderr", "w", stdout);
    BigFloat y{};
    bigfloat_invsqrt_u32_core(nullptr, 0, &y, 10, 0, 0);
}

// Zero has no reciprocal: the program ends instead of returning a number.
TEST(Newton, ZeroInputsEndTheProgram) {
    EXPECT_EXIT(reciprocal_of_zero(), ::testing::ExitedWithCode(1), "Reciprocal of zero.");
    EXPECT_EXIT(invsqrt_of_zero(), ::testing::ExitedWithCode(1), "Inverse square root of zero.");
}

}  // namespace

namespace {

// Status segments are pushed and popped in pairs: after a shown computation
// the line holds exactly what it held before.
TEST(Newton, StatusSegmentsBalance) {
    testing::internal::CaptureStdout();
    timer_phase_start();
    status_push_text(L"Dividing...  ", 'W', 0);
    StatusLine* line = status_line_current();
    const size_t before = line->segment_count;
    std::mt19937_64 rng(test_seed() + 9);
    Words w = make_operand(rng, 1300, Pattern::Random);
    BigFloat x = float_of(w, -1300, 1), y{}, r{};
    bigfloat_reciprocal(nullptr, &x, &y, 1200, 0, 1);
    EXPECT_EQ(line->segment_count, before);
    bigfloat_reciprocal_in_place(nullptr, &x, 1100, 0, 1);
    EXPECT_EQ(line->segment_count, before);
    bigfloat_invsqrt_u32_core(nullptr, 5, &r, 2000, 0, 1);
    EXPECT_EQ(line->segment_count, before);
    mantissa_release(&r.mantissa);
    bigfloat_invsqrt_u32(nullptr, 5, &r, 2000, 0, 1);
    EXPECT_EQ(line->segment_count, before);
    mantissa_release(&r.mantissa);
    bigfloat_invsqrt_u32(nullptr, 5, &r, 500, 0, 1);
    EXPECT_EQ(line->segment_count, before);
    status_pop();
    testing::internal::GetCapturedStdout();
    for (BigFloat* f : {&x, &y, &r}) mantissa_release(&f->mantissa);
}

// x y for a start y of the reciprocal's last step (|1 - x y| near B^-(d-1))
// read from a product modulo B^M +- 1: the exact words of x y above the cut
// of the truncated product (whose lowest words may be off by a unit), with
// x y above and below 1 (y moved by two units at word d - 1 or d), at the FFT
// and Hybrid NTT sizes; a start three words worse is refused.
TEST(Newton, ProductNearOneHasTheExactWords) {
    std::mt19937_64 rng(test_seed() + 21);
    struct Case {
        uint64_t n;
        uint32_t k;
        Pattern pattern;
    } cases[] = {{300, 0, Pattern::Random},
                 {2001, 0, Pattern::AllOnes},
                 {2000, 2, Pattern::Runs},
                 {26000, 3, Pattern::Random}};
    for (const Case& c : cases) {
        Words w = make_operand(rng, c.n, c.pattern);
        w.back() |= 1u << 31;
        BigFloat x = float_of(w, int64_t(rng() % 7) - 3, 1), y{};
        const uint64_t p = c.n + 4, d = p / 2 + 1;
        bigfloat_reciprocal(nullptr, &x, &y, d, c.k, 0);
        const int64_t top = y.exponent + int64_t(y.mantissa.length);
        for (int64_t shift : {-1, 0, 2})
            for (uint32_t sign : {1u, 0u}) {
                BigFloat u{}, z{}, full{}, near{};
                bigfloat_set_u32(nullptr, &u, 2);
                u.exponent = top - int64_t(d) + 1 + shift;
                u.sign = sign;
                bigfloat_add(nullptr, &y, &u, &z, uint64_t(1) << 30);
                bigfloat_multiply(nullptr, &x, &z, &full, uint64_t(1) << 30, c.k);
                bool used = bigfloat_multiply_near_one(nullptr, &x, &z, &near, p + 3, d - 3, c.k);
                EXPECT_EQ(used, shift < 2) << c.n << " shift " << shift;
                if (used) {
                    const uint64_t lz = x.mantissa.length + z.mantissa.length;
                    EXPECT_EQ(near.exponent, x.exponent + z.exponent + int64_t(lz - (p + 6)));
                    const int64_t off = near.exponent - full.exponent;
                    ASSERT_EQ(near.mantissa.length + uint64_t(off), full.mantissa.length) << c.n;
                    EXPECT_TRUE(std::equal(near.mantissa.words,
                                           near.mantissa.words + near.mantissa.length,
                                           full.mantissa.words + off))
                        << c.n << " shift " << shift << " sign " << sign;
                }
                for (BigFloat* f : {&u, &z, &full, &near})
                    mantissa_release(&f->mantissa);
            }
        for (BigFloat* f : {&x, &y})
            mantissa_release(&f->mantissa);
    }
}

}  // namespace
