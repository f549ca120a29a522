// Zeta(3) against reference digits (fixtures from the shared reference
// files): both formulas at uneven sizes, hexadecimal straight from the binary
// words and decimal by a schoolbook conversion; the same words for every
// thread exponent; the two formulas word for word; the compute entries as
// the Stress Test calls them.
#include <gtest/gtest.h>

#include "constants/zeta3/zeta3.h"
#include "settings/settings.h"
#include "pi/pi_test_util.h"

namespace {

typedef void (*ComputeFn)(Heap*, BigFloat*, uint64_t, uint32_t, int32_t);
const ComputeFn COMPUTE[2] = {zeta3_az1_compute_ram, zeta3_az2_compute_ram};

BigFloat compute(int formula, uint64_t words, uint32_t k) {
    BigFloat z;
    COMPUTE[formula - 1](pi_test_heap(), &z, words, k, 0);
    return z;
}

// Precision of a decimal digit count as the settings derive it.
uint64_t words_for_decimal(uint64_t d) {
    return (uint64_t)(d * 0.8304820237218407 + 1) / 8 + 2;
}

Words top_words(const BigFloat& x, uint64_t n) {
    return Words(x.mantissa.words + x.mantissa.length - n, x.mantissa.words + x.mantissa.length);
}

TEST(Zeta3Digits, HexAndDecimalAgainstReference) {
    const std::string dec = fixture_text("zeta3_dec_12000.txt");
    const std::string hex = fixture_text("zeta3_hex_10000.txt");
    ASSERT_EQ(dec.size(), 12000u);
    ASSERT_EQ(hex.size(), 10000u);
    // Around the sequential-series bound (100 terms), the first float steps
    // and uneven counts.
    for (uint64_t d : {19ull, 197ull, 503ull, 1001ull, 4999ull, 11987ull}) {
        for (int formula : {1, 2}) {
            BigFloat z = compute(formula, words_for_decimal(d), 2);
            EXPECT_EQ(z.sign, 1u);
            EXPECT_EQ(z.mantissa.words[z.mantissa.length - 1], 1u) << "integer part";
            EXPECT_EQ(z.exponent + (int64_t)z.mantissa.length, 1);
            EXPECT_EQ(first_difference(bigfloat_dec_fraction(z, d), dec.substr(0, d)), -1)
                << "formula " << formula << " decimal digits " << d;
            uint64_t h = (uint64_t)(d * 0.8304820237218407);
            EXPECT_EQ(first_difference(bigfloat_hex_fraction(z, h), hex.substr(0, h)), -1)
                << "formula " << formula << " hex digits " << h;
            bigfloat_release(&z);
        }
    }
    EXPECT_EQ(pi_test_heap()->live_blocks, 0u);
}

TEST(Zeta3Digits, SameWordsForEveryThreadExponent) {
    for (int formula : {1, 2}) {
        BigFloat base = compute(formula, 1201, 0);
        for (uint32_t k : {1u, 2u, 3u}) {
            BigFloat z = compute(formula, 1201, k);
            ASSERT_EQ(z.exponent, base.exponent);
            ASSERT_EQ(z.mantissa.length, base.mantissa.length);
            EXPECT_EQ(top_words(z, z.mantissa.length), top_words(base, base.mantissa.length))
                << formula << " k=" << k;
            bigfloat_release(&z);
        }
        bigfloat_release(&base);
    }
}

// What the Stress Test relies on: length L >= p, the integer word on top, and
// the word at L - p (p - 1 words below it) alike in both formulas; here every
// word from L - p up.
TEST(Zeta3Digits, FormulasAgreeWordForWord) {
    for (uint64_t p : {3ull, 40ull, 333ull, 1250ull}) {
        BigFloat z2 = compute(2, p, 1), z1 = compute(1, p, 1);
        ASSERT_GE(z1.mantissa.length, p);
        ASSERT_GE(z2.mantissa.length, p);
        EXPECT_EQ(top_words(z1, p), top_words(z2, p)) << "p=" << p;
        bigfloat_release(&z1);
        bigfloat_release(&z2);
    }
    EXPECT_EQ(pi_test_heap()->live_blocks, 0u);
}

// Status level 0 prints no text: at most the status line redrawn, blank.
TEST(Zeta3Digits, NoTextAtStatusLevelZero) {
    for (int formula : {1, 2}) {
        testing::internal::CaptureStdout();
        BigFloat z = compute(formula, 1200, 3);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.find_first_not_of(" \r"), std::string::npos) << out;
        bigfloat_release(&z);
    }
}

// Algorithm 2 or mode 0 returns at once: nothing allocated (the record has
// no pool), nothing printed.
TEST(Zeta3Digits, DispatchIgnoresOtherAlgorithmsAndModes) {
    for (auto [algorithm, mode] : {std::pair{2u, 1u}, {0u, 0u}, {1u, 0u}}) {
        ComputeSettings s = {};
        s.algorithm = algorithm;
        s.mode = mode;
        testing::internal::CaptureStdout();
        zeta3_dispatch(&s);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
}

void compute_too_large() {
    (void)!freopen("/dev/null", "r", stdin);    // the key wait ends at once
    (void)!freopen("/dev/stderr", "w", stdout); // the message where the death test reads
    BigFloat z;
    zeta3_az1_compute_ram(pi_test_heap(), &z, uint64_t(1) << 46, 0, 0);
}

// A precision whose series the term generators cannot serve is refused
// before anything is computed.
TEST(Zeta3Digits, RefusesPrecisionBeyondTheGenerators) {
    EXPECT_EXIT(compute_too_large(), ::testing::ExitedWithCode(1), "needs more terms");
}

} // namespace
