// Products modulo B^M - 1 against a full product folded by hand: schoolbook
// for small sizes, the floating-point FFT above; operands of every length up
// to M words, all-ones and long-carry patterns, with and without threads.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "bignum/bignum.h"
#include "multiply/fft/fft.h"
#include "multiply/hntt/hntt.h"
#include "word_operands.h"

namespace {

// z modulo B^M - 1 in M words, B^M - 1 itself written as 0.
Words fold(const Words& z, uint64_t M) {
    Words r(M, 0);
    for (uint64_t base = 0; base < z.size(); base += M) {
        uint64_t c = 0;
        for (uint64_t i = 0; i < M; i++) {
            c += (uint64_t)r[i] + (base + i < z.size() ? z[base + i] : 0);
            r[i] = (uint32_t)c;
            c >>= 32;
        }
        for (uint64_t i = 0; c; i = (i + 1) % M) {
            c += r[i];
            r[i] = (uint32_t)c;
            c >>= 32;
        }
    }
    bool ones = true;
    for (uint32_t w : r)
        ones = ones && w == 0xFFFFFFFFu;
    if (ones) r.assign(M, 0);
    return r;
}

FftTwiddleTables* twiddles() {
    fft_twiddles_ensure(FFT_TWIDDLE_CAP_WORDS);
    return fft_twiddles;
}

TEST(HnttWrapped, MatchesTheFoldedFullProduct) {
    std::mt19937_64 g(31);
    // Small transforms (schoolbook reference), the first-pass and threaded
    // sizes, and a size past the switch point of the products that use it.
    const uint64_t bounds[] = {200, 1500, 5000, 40000, 140000};
    for (uint64_t bound : bounds) {
        const uint64_t M = hntt_wrapped_words(bound);
        ASSERT_GE(M, bound);
        ASSERT_LT(M, bound + bound / 4 + 64) << "not the nearest convenient size";
        // Both operands full, one short of half (no wrap at all), and an
        // uneven pair whose product wraps once.
        const uint64_t lengths[][2] = {{M, M}, {M / 2 - 1, M / 2}, {M - 3, M / 3 + 5}};
        for (const auto& len : lengths) {
            for (int kind = 0; kind < 3; kind++) {
                Words a = operand(g, len[0], kind), b = operand(g, len[1], kind);
                Words full(a.size() + b.size());
                if (M < 8000)
                    full = schoolbook(a, b);
                else
                    fft_multiply_unbalanced(nullptr, a.data(), a.size(), b.data(), b.size(),
                                            full.data(), twiddles());
                const Words ref = fold(full, M);
                for (uint32_t t : {0u, 3u}) {
                    Words out(M + 1, 7);
                    ASSERT_EQ(hntt_multiply_wrapped(nullptr, a.data(), a.size(), b.data(), b.size(),
                                                    out.data(), M, twiddles(), t),
                              0);
                    ASSERT_EQ(out.back(), 7u);
                    out.pop_back();
                    ASSERT_EQ(fold(out, M), ref) << "M " << M << " lengths " << len[0] << ","
                                                 << len[1] << " kind " << kind << " t " << t;
                }
            }
        }
    }
}

// The top bit of word n - 1 of element 0 (frequency 0): every coefficient
// receives 2^(32n - 1 - k), inside the words that must be zero.
void corrupt(uint32_t* transform, uint64_t n, uint32_t) {
    transform[n - 1] ^= 0x80000000u;
}

TEST(HnttWrapped, ACorruptedTransformIsReported) {
    std::mt19937_64 g(32);
    const uint64_t M = hntt_wrapped_words(20000);
    Words a = operand(g, M, 0), b = operand(g, M, 0), out(M);
    hntt_fault_hook = corrupt;
    int64_t r =
        hntt_multiply_wrapped(nullptr, a.data(), M, b.data(), M, out.data(), M, twiddles(), 2);
    hntt_fault_hook = nullptr;
    EXPECT_EQ(r, HNTT_PRODUCT_FAILED);
}

// The checked form: two failed attempts, then the third on the rotated
// operand (B a) b = B (a b) gives the same words, each failure counted.
TEST(HnttWrapped, TheThirdAttemptRotatesAndStillMatches) {
    std::mt19937_64 g(33);
    const uint64_t M = hntt_wrapped_words(20000);
    for (uint64_t la : {M, M - 7}) {
        Words a = operand(g, la, 0), b = operand(g, M / 2 + 3, 0);
        a.back() = 0xFFFFFFFFu; // the word that wraps round in the rotation
        Words full(a.size() + b.size());
        fft_multiply_unbalanced(nullptr, a.data(), a.size(), b.data(), b.size(), full.data(),
                                twiddles());
        Mantissa ma = {a.size(), a.data(), a.size(), nullptr, 0};
        Mantissa mb = {b.size(), b.data(), b.size(), nullptr, 0};
        Words out(M + 1);
        const MulWrappedSize size = {M, -1};
        const uint64_t before = mul_error_count.load();
        mul_counted_fault_hook = [](uint32_t attempt, int64_t code) {
            return attempt < 2 ? MUL_FAULT : code;
        };
        mantissa_multiply_wrapped(nullptr, &ma, &mb, out.data(), &size, 1);
        mul_counted_fault_hook = nullptr;
        EXPECT_EQ(mul_error_count.load(), before + 2);
        EXPECT_EQ(out[M], 0u);
        out.pop_back();
        EXPECT_EQ(fold(out, M), fold(full, M)) << "la " << la;
    }
}

} // namespace
