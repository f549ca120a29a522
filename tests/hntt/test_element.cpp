// Ring element arithmetic against the independent reference of ring_reference.h.
#include <gtest/gtest.h>

#include "multiply/hntt/hntt.h"
#include "ring_reference.h"

namespace {

const uint64_t SIZES[] = {4, 8, 12, 16};

// Inputs: random, -1, all-ones low words, zero.
Words input(const Ring& R, std::mt19937_64& g, int i) { return R.random(g, i % 4); }

TEST(HnttElement, AddSubMatchesReference) {
    std::mt19937_64 g(1);
    for (uint64_t n : SIZES) {
        Ring R{n};
        for (int i = 0; i < 16; i++) {
            Words a = input(R, g, i), b = input(R, g, i / 4), d(n + 1);
            Words x = a, y = b;
            fnt_add_sub(x.data(), y.data(), n);
            EXPECT_EQ(x, R.add(a, b)) << n << " " << i;
            EXPECT_EQ(y, R.sub(a, b)) << n << " " << i;
            x = a;
            fnt_add_sub_out(x.data(), b.data(), n, d.data());
            EXPECT_EQ(x, R.add(a, b));
            EXPECT_EQ(d, R.sub(a, b));
        }
    }
}

TEST(HnttElement, ListedButterflyCases) {
    uint64_t n = 4;
    Ring R{n};
    Words m1(n + 1, 0), one(n + 1, 0), zero(n + 1, 0);
    m1[n] = 1;
    one[0] = 1;
    Words a = m1, b = m1;  // -1 and -1: sum -2, difference 0
    fnt_add_sub(a.data(), b.data(), n);
    EXPECT_EQ(a, R.sub(m1, one));
    EXPECT_EQ(b, zero);
    a = zero, b = m1;  // sum 2^N, difference 1
    fnt_add_sub(a.data(), b.data(), n);
    EXPECT_EQ(a, m1);
    EXPECT_EQ(b, one);
}

TEST(HnttElement, PowersOfSqrt2MatchReference) {
    std::mt19937_64 g(2);
    for (uint64_t n : SIZES) {
        Ring R{n};
        uint64_t N = 32 * n;
        std::vector<uint64_t> exps = {0, 1, 2, 3, 63, 64, 65, 127, N - 1, N, N + 1, 2 * N - 2,
                                      2 * N - 1, 2 * N, 2 * N + 1, 3 * N + 63, 4 * N - 1};
        for (int i = 0; i < 6; i++) exps.push_back(g() % (4 * N));
        for (uint64_t e : exps) {
            for (int kind = 0; kind < 4; kind++) {
                Words a = input(R, g, kind), out(n + 1), tmp(n + 1);
                fnt_mul_sqrt2_pow(a.data(), n, e, out.data(), tmp.data());
                EXPECT_EQ(out, R.sqrt2(a, e)) << "n " << n << " e " << e << " kind " << kind;
            }
        }
    }
}

TEST(HnttElement, Sqrt2TwiceIsTwoAndWordPathEqualsBitPath) {
    std::mt19937_64 g(3);
    for (uint64_t n : SIZES) {
        Ring R{n};
        Words a = R.random(g), s1(n + 1), s2(n + 1), tmp(n + 1);
        fnt_mul_sqrt2_shift(a.data(), n, 0, s1.data());
        fnt_mul_sqrt2_shift(s1.data(), n, 0, s2.data());
        EXPECT_EQ(s2, R.twice(a));
        // s = 31 is word-aligned after the N/4 offset only with the bit
        // remainder; s = 32 is a whole word: compare both with s = 1 shifted.
        for (uint64_t s : std::vector<uint64_t>{31, 32, 64, 95}) {
            fnt_mul_sqrt2_shift(a.data(), n, s, s1.data());
            EXPECT_EQ(s1, R.pow2(R.sqrt2(a, 1), s)) << n << " " << s;
        }
    }
}

TEST(HnttElement, MulPow2) {
    std::mt19937_64 g(4);
    uint64_t n = 8, N = 256;
    Ring R{n};
    Words a = R.random(g), out(n + 1);
    fnt_mul_pow2(a.data(), n, 2 * N, out.data());  // 2^(-N) = -1
    EXPECT_EQ(out, R.neg(a));
    Words odd = a;  // top word 1 with low words set: copied as it stands
    odd[n] = 1;
    fnt_mul_pow2(odd.data(), n, 0, out.data());
    EXPECT_EQ(out, odd);
    fnt_mul_pow2(odd.data(), n, 4 * N, out.data());
    EXPECT_EQ(out, odd);
    for (uint64_t k : {1, 3, 7}) {
        Words x = R.pow2(a, k);  // 2^k a divided by 2^k
        fnt_mul_pow2(x.data(), n, 2 * k, out.data());
        EXPECT_EQ(out, a);
    }
}

TEST(HnttElement, ButterfliesInvertEachOther) {
    std::mt19937_64 g(5);
    for (uint64_t n : SIZES) {
        Ring R{n};
        Words scratch(2 * n + 2);
        uint64_t N = 32 * n;
        // Shifts of one bit, a word, a limb, the last bit below N, past N.
        std::vector<uint64_t> exps = {2, 64, 128, 130, 2 * N - 2, 2 * N + 2, 2 * N + 128, 4 * N - 2};
        for (int i = 0; i < 12; i++) exps.push_back(g() % (128 * n));
        for (size_t i = 0; i < exps.size(); i++) {
            uint64_t e = exps[i];
            Words a = input(R, g, (int)i), b = input(R, g, (int)i + 1), x = a, y = b;
            fnt_forward_butterfly(x.data(), y.data(), n, e, scratch.data());
            EXPECT_EQ(x, R.add(a, b));
            EXPECT_EQ(y, R.sqrt2(R.sub(a, b), e));
            fnt_inverse_butterfly(x.data(), y.data(), n, e, scratch.data());
            EXPECT_EQ(x, R.twice(a));
            EXPECT_EQ(y, R.twice(b));
        }
    }
}

}  // namespace
