// e by both compute entries against the reference digits at uneven sizes,
// hexadecimal straight from the binary words and decimal by a schoolbook
// conversion; what the Stress Test relies on (status level 0 prints nothing,
// the integer word on top, the compared word equal in both results); the
// same words for every thread exponent.
#include <gtest/gtest.h>

#include "constants/e/e.h"
#include "constants/series/series_params.h"
#include "pi/pi_test_util.h"

namespace {

BigFloat compute(bool expm1, uint64_t words, uint32_t k) {
    BigFloat e;
    if (expm1)
        e_expm1_compute_ram(pi_test_heap(), &e, words, k, 0);
    else
        e_exp1_compute_ram(pi_test_heap(), &e, words, k, 0);
    return e;
}

// Precision of a decimal digit count as the settings derive it.
uint64_t words_for_decimal(uint64_t d) {
    return (uint64_t)(d * 0.8304820237218407 + 1) / 8 + 2;
}

Words mantissa_words(const BigFloat& x) {
    return Words(x.mantissa.words, x.mantissa.words + x.mantissa.length);
}

TEST(EDigits, BothFormulasAgainstReference) {
    const std::string dec = fixture_text("e_dec_12000.txt");
    const std::string hex = fixture_text("e_hex_10000.txt");
    ASSERT_EQ(dec.size(), 12000u);
    ASSERT_EQ(hex.size(), 10000u);
    // Sizes around the first threaded split (1000 terms) and uneven counts.
    for (uint64_t d : {29ull, 997ull, 2803ull, 4999ull, 11987ull}) {
        for (bool expm1 : {false, true}) {
            BigFloat e = compute(expm1, words_for_decimal(d), 2);
            EXPECT_EQ(e.sign, 1u);
            EXPECT_EQ(e.mantissa.words[e.mantissa.length - 1], 2u) << "integer word";
            EXPECT_EQ(e.exponent + (int64_t)e.mantissa.length, 1) << "one word above the point";
            EXPECT_EQ(first_difference(bigfloat_dec_fraction(e, d), dec.substr(0, d)), -1)
                << "expm1 " << expm1 << " decimal digits " << d;
            uint64_t h = std::min<uint64_t>((uint64_t)(d * 0.8304820237218407), 10000);
            EXPECT_EQ(first_difference(bigfloat_hex_fraction(e, h), hex.substr(0, h)), -1)
                << "expm1 " << expm1 << " hex digits " << h;
            bigfloat_release(&e);
        }
    }
    EXPECT_EQ(pi_test_heap()->live_blocks, 0u);
}

// The Stress Test calls both entries at status level 0 and compares the word
// p - 1 places below the integer word; both keep at least pp + 2 words.
TEST(EDigits, StressTestEntriesAreSilentAndAgree) {
    const uint64_t p = 2000;
    StatusLine* line = status_line_current();
    ASSERT_EQ(line->segment_count, 0u);
    testing::internal::CaptureStdout();
    BigFloat a = compute(false, p, 3);
    BigFloat b = compute(true, p, 3);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(line->segment_count, 0u);
    for (const BigFloat* x : {&a, &b}) {
        EXPECT_GE(x->mantissa.length, p + 4);
        EXPECT_EQ(x->mantissa.swap_store, nullptr);
    }
    EXPECT_EQ(a.mantissa.words[a.mantissa.length - p], b.mantissa.words[b.mantissa.length - p]);
    bigfloat_release(&a);
    bigfloat_release(&b);
}

TEST(EDigits, SameWordsForEveryThreadExponent) {
    for (bool expm1 : {false, true}) {
        BigFloat base = compute(expm1, 3001, 0);
        for (uint32_t k : {1u, 2u, 3u}) {
            BigFloat e = compute(expm1, 3001, k);
            ASSERT_EQ(e.exponent, base.exponent);
            EXPECT_EQ(mantissa_words(e), mantissa_words(base)) << expm1 << " k=" << k;
            bigfloat_release(&e);
        }
        bigfloat_release(&base);
    }
}

// Large enough for threaded products and, with k = 0, for the second marked
// split level (split depth 2); the results agree across k and formulas.
TEST(EDigits, SecondSplitLevelAndThreadedProducts) {
    // Just above twice the Hybrid NTT switch point: 130,976 words in
    // tessary-sse41.
    const uint64_t p = 2 * SERIES_MERGE_LARGE_WORDS - 100;
    if (p > 200000) GTEST_SKIP() << "this deliverable's Hybrid NTT starts too high for a test";
    ASSERT_EQ(e_split_depth(p + 2, 0), 2u);
    BigFloat a = compute(false, p, 0);
    BigFloat b = compute(false, p, 2);
    BigFloat c = compute(true, p, 2);
    EXPECT_EQ(mantissa_words(a), mantissa_words(b));
    // The two formulas round differently only in the last words.
    const Words x = mantissa_words(a), y = mantissa_words(c);
    ASSERT_EQ(a.exponent + (int64_t)x.size(), c.exponent + (int64_t)y.size());
    for (uint64_t i = 1; i <= p; i++)
        ASSERT_EQ(x[x.size() - i], y[y.size() - i]) << i;
    const std::string dec = fixture_text("e_dec_12000.txt");
    EXPECT_EQ(bigfloat_dec_fraction(a, 1000), dec.substr(0, 1000));
    for (BigFloat* e : {&a, &b, &c})
        bigfloat_release(e);
}

} // namespace
