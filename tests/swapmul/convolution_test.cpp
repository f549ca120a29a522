// Three-step and five-step convolutions against the product in RAM with the
// same transform parameters (word for word, cut included) and, without a
// cut, against the schoolbook product: small transforms (k 8..12, small and
// FFT element products), blocks that leave a narrower last block, random and
// all-ones operands, lopsided lengths, one and several thread levels.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "swapmul_test_util.h"

namespace {

struct Case {
    const char* name;
    bool square;
    bool five;
    uint32_t k, m;
    uint64_t la, lb, cut, S;
    uint32_t T;
    bool ones;
};

const Case CASES[] = {
    {"3 product", false, false, 10, 1, 1500, 1400, 0, 200, 0, false},
    {"3 product ones", false, false, 10, 1, 1536, 1536, 0, 256, 1, true},
    {"3 product cut lopsided", false, false, 10, 1, 2500, 300, 700, 1024, 0, false},
    // 32 rows of 96 words: the cut lies in the 5 words row 0 sends into row 1.
    {"3 product cut in row overflow", false, false, 10, 1, 1500, 1500, 100, 200, 0, false},
    {"3 square", true, false, 10, 1, 1536, 0, 0, 100, 0, false},
    {"3 square cut ones", true, false, 9, 2, 768, 0, 500, 200, 1, true},
    {"3 product fft elements", false, false, 12, 1, 4000, 3900, 1000, 700, 2, false},
    {"5 product", false, true, 10, 1, 1500, 1500, 0, 64, 0, false},
    {"5 product ones cut", false, true, 10, 1, 1536, 1536, 1000, 256, 1, true},
    {"5 square", true, true, 10, 1, 1400, 0, 0, 64, 0, false},
    {"5 square cut fft elements", true, true, 12, 1, 6000, 0, 3000, 300, 2, false},
};

class SwapMulConvolution : public testing::TestWithParam<Case> {};

TEST_P(SwapMulConvolution, EqualsRamProduct) {
    const Case& c = GetParam();
    SwapTestDisks disks(2);
    std::mt19937_64 g(20261217 + c.k + c.la);
    Words a = c.ones ? Words(c.la, ~0u) : random_words(g, c.la);
    Words b = c.square ? a : (c.ones ? Words(c.lb, ~0u) : random_words(g, c.lb));
    const uint64_t lb = c.square ? c.la : c.lb;
    Words expect = ram_product(a, b, c.cut, c.k, c.m, c.T, c.square);
    if (c.cut == 0 && c.la + lb <= 5000) {
        ASSERT_EQ(expect, ref_multiply(a, b));
    }
    Words got = driver_product(disks, a, b, c.cut, c.k, c.m, c.S, c.T, c.square, c.five);
    expect_words_equal(got, expect);
}

std::string case_name(const testing::TestParamInfo<Case>& info) {
    std::string s = info.param.name;
    for (char& ch : s)
        if (ch == ' ') ch = '_';
    return s;
}

INSTANTIATE_TEST_SUITE_P(Shapes, SwapMulConvolution, testing::ValuesIn(CASES), case_name);

} // namespace
