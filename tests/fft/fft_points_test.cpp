// Point packing: round trips for every width, ragged ends, zero fill, and
// packing that must not read the surplus points.
#include <gtest/gtest.h>

#include "fft_test_util.h"

namespace {

TEST(FftPoints, RoundTripEveryWidthRaggedLengths) {
    std::mt19937_64 rng(4101);
    for (uint32_t b = 7; b <= 22; b++) {
        for (uint64_t n : {0, 1, 2, 3, 5, 7, 8, 13, 31, 64, 97}) {
            Words w = make_operand(rng, n, int(n % 3));
            uint64_t count = (32 * n + b - 1) / b + 5;
            Aligned<uint32_t> P(count + 8);
            for (uint64_t j = 0; j < count + 8; j++) P.p[j] = 0xA5A5A5A5u;
            fft_words_to_points(P.p, count, w.data(), n, b);
            for (uint64_t j = 0; j < count; j++) {
                // point j = bits [j*b, (j+1)*b) of the number
                uint64_t v = 0;
                for (uint32_t k = 0; k < b; k++) {
                    uint64_t bit = uint64_t(j) * b + k;
                    if (bit < 32 * n && (w[bit / 32] >> (bit % 32) & 1)) v |= uint64_t(1) << k;
                }
                ASSERT_EQ(P.p[j], v) << "b=" << b << " n=" << n << " point " << j;
            }
            EXPECT_EQ(P.p[count], 0xA5A5A5A5u) << "wrote past count, b=" << b;
            Words back(n + 1, 0x5A5A5A5Au);
            fft_points_to_words(P.p, count, back.data(), n, b);
            for (uint64_t i = 0; i < n; i++) ASSERT_EQ(back[i], w[i]) << "b=" << b << " word " << i;
            EXPECT_EQ(back[n], 0x5A5A5A5Au);
        }
    }
}

TEST(FftPoints, TenBitsSevenWords) {
    // 5 words give 16 points, 2 more words 7 points (the 23rd holds 4 bits).
    Words w(7, 0xFFFFFFFFu);
    Aligned<uint32_t> P(32);
    for (int j = 0; j < 32; j++) P.p[j] = 77;
    fft_words_to_points(P.p, 32, w.data(), 7, 10);
    for (int j = 0; j < 22; j++) EXPECT_EQ(P.p[j], 1023u);
    EXPECT_EQ(P.p[22], 15u);
    for (int j = 23; j < 32; j++) EXPECT_EQ(P.p[j], 0u);
    Words back(7);
    fft_points_to_words(P.p, 32, back.data(), 7, 10);
    EXPECT_EQ(back, w);
}

TEST(FftPoints, SurplusPointsNotRead) {
    // 3 words of 20-bit points take 5 points; a poisoned 6th must not matter.
    for (uint32_t b : {8u, 16u, 20u}) {
        Aligned<uint32_t> P(16);
        uint64_t need = (96 + b - 1) / b;
        for (uint64_t j = 0; j < 16; j++) P.p[j] = j < need ? (j * 2654435761u) & ((1u << b) - 1) : 0xFFFFFFFFu;
        Words w(3);
        fft_points_to_words(P.p, 16, w.data(), 3, b);
        Words expect(3, 0);
        for (uint64_t j = 0; j < need; j++)
            for (uint32_t k = 0; k < b; k++) {
                uint64_t bit = j * b + k;
                if (bit < 96 && (P.p[j] >> k & 1)) expect[bit / 32] |= 1u << (bit % 32);
            }
        EXPECT_EQ(w, expect) << "b=" << b;
    }
}

}  // namespace
