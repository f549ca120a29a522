// FFT products modulo B^M + 1 against a full product reduced by hand
// (schoolbook for small sizes, the full FFT product above): operands of every
// length up to M words, all-ones and long-run patterns.
#include <gtest/gtest.h>

#include "fft_test_util.h"

namespace {

// z (at most 2M words) modulo B^M + 1: M words and the top word, 1 only for
// B^M itself. z = h B^M + l gives l - h, plus B^M + 1 when negative.
Words reduce_negacyclic(const Words& z, uint64_t M) {
    Words r(M + 1, 0);
    int64_t c = 0;
    for (uint64_t i = 0; i < M; i++) {
        c += int64_t(i < z.size() ? z[i] : 0) - int64_t(M + i < z.size() ? z[M + i] : 0);
        r[i] = uint32_t(c);
        c >>= 32;
    }
    if (c < 0) {
        uint64_t carry = 1;
        for (uint64_t i = 0; carry && i < M; i++) {
            carry += r[i];
            r[i] = uint32_t(carry);
            carry >>= 32;
        }
        r[M] = uint32_t(carry);
    }
    return r;
}

TEST(FftWrapped, MatchesTheReducedFullProduct) {
    fft_twiddles_ensure(FFT_TWIDDLE_CAP_WORDS);
    std::mt19937_64 rng(51);
    const uint64_t bounds[] = {100, 300, 1000, 4000, 30000};
    for (uint64_t bound : bounds) {
        const uint64_t M = fft_wrapped_words(bound);
        ASSERT_GE(M, bound);
        ASSERT_LT(M, bound + bound / 4 + 64) << "not the nearest row";
        const uint64_t lengths[][2] = {{M, M}, {M / 2, M / 2}, {M - 1, M / 3 + 2}};
        for (const auto& len : lengths) {
            for (int kind = 0; kind < 3; kind++) {
                Words a = make_operand(rng, len[0], kind), b = make_operand(rng, len[1], kind);
                Words full(a.size() + b.size());
                if (M <= 4000)
                    full = ref_multiply(a.data(), a.size(), b.data(), b.size());
                else
                    fft_multiply_unbalanced(nullptr, a.data(), a.size(), b.data(), b.size(),
                                            full.data(), fft_twiddles);
                Words out(M + 2, 7);
                out[M] = fft_multiply_negacyclic(nullptr, a.data(), a.size(), b.data(), b.size(),
                                                 out.data(), M, fft_twiddles);
                EXPECT_EQ(out[M + 1], 7u);
                out.pop_back();
                EXPECT_EQ(out, reduce_negacyclic(full, M))
                    << "M " << M << " lengths " << len[0] << "," << len[1] << " kind " << kind;
            }
        }
    }
}

// The one residue that needs the top word: modulo B^M + 1, B^M - 1 is -2 and
// B^M / 2 + 1 is 1/2 (twice it is B^M + 2 = 1), so their product is -1 = B^M.
TEST(FftWrapped, MinusOneSetsTheTopWord) {
    fft_twiddles_ensure(FFT_TWIDDLE_CAP_WORDS);
    const uint64_t M = fft_wrapped_words(1000);
    Words a(M, 0xFFFFFFFFu), b(M, 0);
    b[0] = 1;
    b[M - 1] = 0x80000000u;
    Words out(M + 1, 7);
    out[M] =
        fft_multiply_negacyclic(nullptr, a.data(), M, b.data(), M, out.data(), M, fft_twiddles);
    Words expected(M + 1, 0);
    expected[M] = 1;
    EXPECT_EQ(out, expected);
}

} // namespace
