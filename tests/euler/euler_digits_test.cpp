// The constant's series part against the reference digits (fixtures from the
// shared reference files): A/B - Cn/B^2, and A/B at a + 1, equal
// gamma + a Log(2) to the precision, at uneven digit counts around the
// refinement's switch points; the same words for every thread exponent.
#include <gtest/gtest.h>

#include "constants/euler/euler_internal.h"
#include "euler_test_util.h"
#include "settings/settings.h"

namespace {

// The run's parameter a for a digit count, as the settings choose it.
uint32_t parameter_of(uint64_t digits) {
    static ComputeSettings s;
    static bool made = false;
    if (!made) {
        settings_init(nullptr, &s);
        settings_set_constant(nullptr, &s, CONSTANT_EULER);
        made = true;
    }
    EXPECT_EQ(settings_set_digits(&s, digits), nullptr);
    return s.parameter;
}

BigFloat quotient(uint32_t a, uint64_t words, uint32_t k, bool refine) {
    BigFloat v;
    euler_quotient_ram(pi_test_heap(), a, &v, words + 2, k, k, refine, false, 0);
    return v;
}

TEST(EulerDigits, SeriesAgainstGammaPlusALog2) {
    const std::string gamma = fixture_text("euler_hex_12000.txt");
    const std::string log2 = fixture_text("euler_log2_hex_12000.txt");
    ASSERT_EQ(gamma.size(), 12000u);
    ASSERT_EQ(log2.size(), 12000u);
    // 46 and 47 digits: the refinement starts (p = 8, 9 words at a = 5);
    // 104 and 105, 220 and 221: it is skipped again just above a step of a.
    for (uint64_t d :
         {29ull, 46ull, 47ull, 104ull, 105ull, 220ull, 221ull, 1001ull, 4999ull, 11987ull}) {
        uint32_t a = parameter_of(d);
        uint64_t h = settings_hex_digits_of(d);
        uint64_t words = settings_precision_of(d);
        Words g = hex_words(gamma.substr(0, h)), l = hex_words(log2.substr(0, h));
        for (bool refine : {true, false}) {
            uint32_t n = refine ? a : a + 1;
            BigFloat v = quotient(n, words, 2, refine);
            // Both references are truncated: n + 1 units of the last digit.
            EXPECT_TRUE(words_close(scaled_floor(v, h), words_add(g, mul_small(l, n)), n + 2))
                << d << " digits, a = " << n << ", refined " << refine;
            bigfloat_release(&v);
        }
    }
    EXPECT_EQ(pi_test_heap()->live_blocks, 0u);
}

TEST(EulerDigits, SameWordsForEveryThreadExponent) {
    // 25,000 digits: a = 14, part 2 in exact steps, series C over threads.
    const uint64_t words = settings_precision_of(25000);
    const uint32_t a = parameter_of(25000);
    for (bool refine : {true, false}) {
        BigFloat base = quotient(a, words, 0, refine);
        for (uint32_t k : {1u, 2u, 3u}) {
            BigFloat v = quotient(a, words, k, refine);
            ASSERT_EQ(v.exponent, base.exponent);
            ASSERT_EQ(v.mantissa.length, base.mantissa.length);
            EXPECT_EQ(Words(v.mantissa.words, v.mantissa.words + v.mantissa.length),
                      Words(base.mantissa.words, base.mantissa.words + base.mantissa.length))
                << "k = " << k << ", refined " << refine;
            bigfloat_release(&v);
        }
        bigfloat_release(&base);
    }
}

} // namespace
