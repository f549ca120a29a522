// Pi against reference digits (fixtures from the shared reference files):
// both formulas at uneven sizes, hexadecimal straight from the binary words
// and decimal by a schoolbook conversion; bit-identical results for every
// thread exponent; the float-level examples.
#include <gtest/gtest.h>

#include "pi_test_util.h"

namespace {

BigFloat compute(bool ram, uint64_t words, uint32_t k) {
    BigFloat pi;
    if (ram)
        pi_ramanujan_ram(pi_test_heap(), &pi, words, k, 0);
    else
        pi_chudnovsky_ram(pi_test_heap(), &pi, words, k, 0);
    return pi;
}

// Precision of a decimal digit count as the settings derive it.
uint64_t words_for_decimal(uint64_t d) { return (uint64_t)(d * 0.8304820237218407 + 1) / 8 + 2; }

TEST(PiDigits, HexAndDecimalAgainstReference) {
    const std::string dec = fixture_text("pi_dec_12000.txt");
    const std::string hex = fixture_text("pi_hex_12000.txt");
    ASSERT_EQ(dec.size(), 12000u);
    ASSERT_EQ(hex.size(), 12000u);
    // Sizes around the sequential-series bound (100 terms), the first float
    // step, and uneven counts.
    for (uint64_t d : {29ull, 997ull, 1001ull, 1415ull, 4999ull, 11987ull}) {
        for (bool ram : {false, true}) {
            BigFloat pi = compute(ram, words_for_decimal(d), 2);
            EXPECT_EQ(pi.sign, 1u);
            EXPECT_EQ(first_difference(bigfloat_dec_fraction(pi, d), dec.substr(0, d)), -1)
                << "ramanujan " << ram << " decimal digits " << d;
            uint64_t h = (uint64_t)(d * 0.8304820237218407);
            EXPECT_EQ(first_difference(bigfloat_hex_fraction(pi, h), hex.substr(0, h)), -1)
                << "ramanujan " << ram << " hex digits " << h;
            bigfloat_release(&pi);
        }
    }
    EXPECT_EQ(pi_test_heap()->live_blocks, 0u);
}

TEST(PiDigits, SameWordsForEveryThreadExponent) {
    for (bool ram : {false, true}) {
        BigFloat base = compute(ram, 3001, 0);
        for (uint32_t k : {1u, 2u, 3u}) {
            BigFloat pi = compute(ram, 3001, k);
            ASSERT_EQ(pi.exponent, base.exponent);
            ASSERT_EQ(pi.mantissa.length, base.mantissa.length);
            EXPECT_EQ(Words(pi.mantissa.words, pi.mantissa.words + pi.mantissa.length),
                      Words(base.mantissa.words, base.mantissa.words + base.mantissa.length))
                << ram << " k=" << k;
            bigfloat_release(&pi);
        }
        bigfloat_release(&base);
    }
}

TEST(PiFloat, OneAndTwoTermRanges) {
    Heap* heap = pi_test_heap();
    struct Case {
        bool ram;
        uint64_t a, b;
        bool want_p;
        const char *T, *Q, *P;
        int64_t q_exponent;
    } cases[] = {
        {false, 0, 1, true, "-2793657715", "10939058860032000", "5", 0},
        {true, 0, 1, true, "82479", "3073907232", "3", 0},
        {false, 0, 2, true, "-244479889433338740603253065", "957304069945956794936328192000000",
         "1155", 1},
        {false, 0, 2, false, "-244479889433338740603253065", "957304069945956794936328192000000",
         nullptr, 0},
    };
    for (const Case& c : cases) {
        BigFloat T, Q, P;
        if (c.ram)
            pi_ramanujan_split_float_seq(heap, c.a, c.b, &T, &Q, c.want_p ? &P : nullptr, 10);
        else
            pi_chudnovsky_split_float_seq(heap, c.a, c.b, &T, &Q, c.want_p ? &P : nullptr, 10);
        EXPECT_EQ(bigfloat_decimal(T), c.T);
        EXPECT_EQ(bigfloat_decimal(Q), c.Q);
        EXPECT_EQ(Q.exponent, c.q_exponent);
        bigfloat_release(&T);
        bigfloat_release(&Q);
        if (c.want_p) {
            EXPECT_EQ(bigfloat_decimal(P), c.P);
            bigfloat_release(&P);
        }
    }
    // [1, 2) holds k = 2: a positive term.
    BigFloat T, Q;
    pi_chudnovsky_split_float_seq(heap, 1, 2, &T, &Q, nullptr, 10);
    EXPECT_EQ(T.sign, 1u);
    bigfloat_release(&T);
    bigfloat_release(&Q);
    EXPECT_EQ(heap->live_blocks, 0u);
}

TEST(PiFloat, PositionPrecision) {
    EXPECT_EQ(series_position_precision(1000, 1.472200410569245, 519), 235u);
    EXPECT_EQ(series_position_precision(2000, 1.472200410569245, 1000), 527u);
    EXPECT_EQ(series_position_precision(2000, 1.472200410569245, 2000), 0u);
    EXPECT_EQ(series_position_precision(~0ull, 1.0, 0), 4611686018427387903ull);
}

// An exact step's T, turned float, is the signed sum of its terms: compare
// the exact and float series steps over the same range, both merged in front
// of the same running sum.
TEST(PiFloat, ExactAndFloatStepsAgree) {
    Heap* heap = pi_test_heap();
    for (uint64_t first : {1000ull, 1001ull}) {
        SeriesPlanStep step = {};
        step.first = first;
        step.last = first + 1500;
        step.split_depth = 1;
        BigFloat Ta, Qa, Tb, Qb;
        pi_chudnovsky_split_float_seq(heap, step.last, step.last + 3, &Ta, &Qa, nullptr, 1 << 20);
        pi_chudnovsky_split_float_seq(heap, step.last, step.last + 3, &Tb, &Qb, nullptr, 1 << 20);
        pi_chudnovsky_series_step_exact(heap, &Ta, &Qa, &step, 1 << 20, 2, 0);
        pi_chudnovsky_series_step_float(heap, &Tb, &Qb, &step, 1 << 20, 2, 0);
        EXPECT_EQ(bigfloat_decimal(Ta), bigfloat_decimal(Tb)) << first;
        EXPECT_EQ(bigfloat_decimal(Qa), bigfloat_decimal(Qb)) << first;
        for (BigFloat* x : {&Ta, &Qa, &Tb, &Qb}) bigfloat_release(x);
    }
    EXPECT_EQ(heap->live_blocks, 0u);
}

}  // namespace
