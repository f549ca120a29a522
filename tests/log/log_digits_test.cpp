// Log(2) and Log(10) from the four Ram Only compute functions against the
// reference digits at uneven counts, hexadecimal straight from the words and
// decimal by a schoolbook conversion; quiet at status 0 with the result
// alone and at the bottom of the pool, as the Stress Test and the
// Euler-Mascheroni constant call them; identical words for every thread
// exponent.
#include <gtest/gtest.h>

#include "constants/constants.h"
#include "constants/log/log.h"
#include "pi/pi_test_util.h"

namespace {

// The table holds the entries as the shared compute type: the shape that the
// Stress Test and the Euler-Mascheroni constant call.
struct Formula {
    const char* name;
    ConstantComputeRam compute;
    bool log10;
};

const Formula FORMULAS[] = {
    {"Log(2) Machin 1", log_log2_machin1_compute_ram, false},
    {"Log(2) Machin 2", log_log2_machin2_compute_ram, false},
    {"Log(10) Machin 1", log_log10_machin1_compute_ram, true},
    {"Log(10) Machin 2", log_log10_machin2_compute_ram, true},
};

uint64_t words_for_decimal(uint64_t d) {
    return (uint64_t)(d * 0.8304820237218407 + 1) / 8 + 2;
}

TEST(LogDigits, EveryFormulaAgainstReference) {
    const std::string dec[2] = {fixture_text("log2_dec_12000.txt"),
                                fixture_text("log10_dec_12000.txt")};
    const std::string hex[2] = {fixture_text("log2_hex_10000.txt"),
                                fixture_text("log10_hex_10000.txt")};
    Heap* heap = pi_test_heap();
    for (const Formula& f : FORMULAS) {
        for (uint64_t d : {29ull, 1001ull, 4999ull, 11987ull}) {
            testing::internal::CaptureStdout();
            BigFloat x;
            f.compute(heap, &x, words_for_decimal(d), 2, 0);
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "status 0 prints nothing";
            EXPECT_EQ(heap->live_blocks, 1u) << f.name;
            EXPECT_LT(heap_table_entry(heap, 0)->start - heap->base, 8u) << "result moved down";
            EXPECT_EQ(x.sign, 1u);
            // Log(10) = 2.30...: the integer part is the top word.
            EXPECT_EQ(x.exponent + (int64_t)x.mantissa.length, f.log10 ? 1 : 0);
            const std::string& D = dec[f.log10];
            const std::string& H = hex[f.log10];
            EXPECT_EQ(first_difference(bigfloat_dec_fraction(x, d), D.substr(0, d)), -1)
                << f.name << " decimal digits " << d;
            uint64_t h = std::min<uint64_t>((uint64_t)(d * 0.8304820237218407), H.size());
            EXPECT_EQ(first_difference(bigfloat_hex_fraction(x, h), H.substr(0, h)), -1)
                << f.name << " hex digits " << h;
            bigfloat_release(&x);
        }
    }
    EXPECT_EQ(heap->live_blocks, 0u);
}

// What the Stress Test compares: the p-th word from the top of both formulas.
TEST(LogDigits, FormulasAgreeOnThePthWord) {
    Heap* heap = pi_test_heap();
    const uint64_t p = 777;
    for (int c = 0; c < 2; c++) {
        BigFloat a, b;
        FORMULAS[2 * c].compute(heap, &a, p, 1, 0);
        FORMULAS[2 * c + 1].compute(heap, &b, p, 1, 0);
        EXPECT_EQ(a.mantissa.words[a.mantissa.length - p], b.mantissa.words[b.mantissa.length - p])
            << c;
        bigfloat_release(&a);
        bigfloat_release(&b);
    }
}

TEST(LogDigits, SameWordsForEveryThreadExponent) {
    Heap* heap = pi_test_heap();
    for (const Formula& f : {FORMULAS[0], FORMULAS[3]}) {
        BigFloat base;
        f.compute(heap, &base, 3001, 0, 0);
        for (uint32_t k : {1u, 2u, 3u}) {
            BigFloat x;
            f.compute(heap, &x, 3001, k, 0);
            ASSERT_EQ(x.exponent, base.exponent);
            ASSERT_EQ(x.mantissa.length, base.mantissa.length);
            EXPECT_EQ(Words(x.mantissa.words, x.mantissa.words + x.mantissa.length),
                      Words(base.mantissa.words, base.mantissa.words + base.mantissa.length))
                << f.name << " k=" << k;
            bigfloat_release(&x);
        }
        bigfloat_release(&base);
    }
}

} // namespace
