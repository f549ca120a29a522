// The constant against the reference digits (fixtures from the shared
// reference files), called directly at status level 0 as the Stress Test
// calls it: the refined run at a and the plain run at a + 1, at uneven digit
// counts around the refinement's switch points, decimal and hexadecimal; the
// same words for every thread exponent.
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

// gamma by the refined run at a or the plain run at a + 1, status level 0.
BigFloat compute(bool refined, uint32_t a, uint64_t words, uint32_t k) {
    BigFloat g;
    if (refined)
        euler_bmr_compute_ram(pi_test_heap(), a, &g, words, k, 0);
    else
        euler_bm_compute_ram(pi_test_heap(), a + 1, &g, words, k, 0);
    return g;
}

// Only the status line's redraws (a carriage return and blanks) may reach
// the console at status level 0.
bool nothing_visible(const std::string& out) {
    return out.find_first_not_of("\r ") == std::string::npos;
}

TEST(EulerDigits, BothRunsAgainstReference) {
    const std::string dec = fixture_text("euler_dec_12000.txt");
    const std::string hex = fixture_text("euler_hex_12000.txt");
    ASSERT_EQ(dec.size(), 12000u);
    ASSERT_EQ(hex.size(), 12000u);
    // 46 and 47 digits: the refinement starts (p = 8, 9 words at a = 5);
    // 104 and 105, 220 and 221: it is skipped again just above a step of a.
    for (uint64_t d :
         {29ull, 46ull, 47ull, 104ull, 105ull, 220ull, 221ull, 1001ull, 4999ull, 11987ull}) {
        uint32_t a = parameter_of(d);
        uint64_t words = settings_precision_of(d);
        uint64_t h = (uint64_t)(d * 0.8304820237218407);
        for (bool refined : {true, false}) {
            testing::internal::CaptureStdout();
            BigFloat g = compute(refined, a, words, 2);
            EXPECT_TRUE(nothing_visible(testing::internal::GetCapturedStdout()));
            EXPECT_EQ(g.sign, 1u);
            EXPECT_EQ(first_difference(bigfloat_dec_fraction(g, d), dec.substr(0, d)), -1)
                << d << " digits, refined " << refined;
            EXPECT_EQ(first_difference(bigfloat_hex_fraction(g, h), hex.substr(0, h)), -1)
                << d << " digits, refined " << refined;
            bigfloat_release(&g);
        }
    }
    EXPECT_EQ(pi_test_heap()->live_blocks, 0u);
}

TEST(EulerDigits, SameWordsForEveryThreadExponent) {
    // 25,000 digits: a = 14, part 2 in exact steps, series C over threads.
    const uint64_t words = settings_precision_of(25000);
    const uint32_t a = parameter_of(25000);
    for (bool refined : {true, false}) {
        BigFloat base = compute(refined, a, words, 0);
        for (uint32_t k : {1u, 2u, 3u}) {
            BigFloat g = compute(refined, a, words, k);
            ASSERT_EQ(g.exponent, base.exponent);
            ASSERT_EQ(g.mantissa.length, base.mantissa.length);
            EXPECT_EQ(Words(g.mantissa.words, g.mantissa.words + g.mantissa.length),
                      Words(base.mantissa.words, base.mantissa.words + base.mantissa.length))
                << "k = " << k << ", refined " << refined;
            bigfloat_release(&g);
        }
        bigfloat_release(&base);
    }
}

} // namespace
