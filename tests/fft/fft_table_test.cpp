// Length table, row choice and the twiddle set.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "fft_test_util.h"

namespace {

TEST(FftTable, KeysAreLengthTimesWidthAndIncrease) {
    for (uint32_t r = 0; r < FFT_SIZE_ROWS; r++) {
        const FftSizeRow& row = FFT_SIZE_TABLE[r];
        EXPECT_EQ(row.key, fft_code_length(uint32_t(row.code)) * row.bits) << "row " << r;
        EXPECT_NE(row.code & 3, 3u);
        if (r) {
            EXPECT_GT(row.key, FFT_SIZE_TABLE[r - 1].key);
        }
    }
    EXPECT_EQ(FFT_SIZE_ROWS, 73u);
    EXPECT_EQ(FFT_SIZE_TABLE[FFT_SIZE_ROWS - 1].key, 17179869184ull);
}

TEST(FftTable, RowChoiceAtAndPastEveryKey) {
    for (uint32_t r = 0; r < FFT_SIZE_ROWS; r++) {
        uint64_t key = FFT_SIZE_TABLE[r].key;
        EXPECT_EQ(fft_row_find(key), int32_t(r));
        EXPECT_EQ(fft_row_find(key + 1), r + 1 < FFT_SIZE_ROWS ? int32_t(r + 1) : -1);
    }
    EXPECT_EQ(fft_row_find(1), 0);
}

TEST(FftTable, CodeLengths) {
    EXPECT_EQ(fft_code_length(24), 64u);
    EXPECT_EQ(fft_code_length(30), 192u);
    EXPECT_EQ(fft_code_length(33), 320u);
    EXPECT_EQ(fft_code_length(27), 112u);  // 7*2^4: decoded, though no kernel takes it
}

// Every level of every built sub-table: entry j of level l equals entry 2j of
// level l+1 bit for bit, the top level is right to the last bits, and level
// 3 of radix 2 holds 0 and pi/4.
void check_subtable(const FftTwiddleSubtable& s, uint32_t q, bool one_block = true) {
    ASSERT_GE(s.top, 3u);
    for (uint32_t l = 3; l <= s.top; l++) {
        if (one_block) {
            ASSERT_EQ(s.level[l], s.block + (uint64_t(q) << (l - 1)));
        }
        uint64_t n = uint64_t(q) << (l - 2);
        // every entry of the short levels, a spread sample of the long ones
        uint64_t stride = n > 4096 ? 61 : 1;
        for (uint64_t j = 0; j < n; j += stride) {
            double c = s.level[l][4 * (j / 2) + (j & 1)], sn = s.level[l][4 * (j / 2) + 2 + (j & 1)];
            double ang = 2 * M_PI * double(j) / double(uint64_t(q) << l);
            ASSERT_NEAR(c, cos(ang), 1e-15);
            ASSERT_NEAR(sn, sin(ang), 1e-15);
            if (l < s.top) {
                uint64_t k = 2 * j;
                ASSERT_EQ(memcmp(&c, &s.level[l + 1][4 * (k / 2)], 8), 0) << "level " << l;
                ASSERT_EQ(memcmp(&sn, &s.level[l + 1][4 * (k / 2) + 2], 8), 0);
            }
        }
    }
}

TEST(FftTwiddles, EnsureLevelsCoverageAndRelease) {
    fft_twiddles_release();
    ASSERT_EQ(fft_twiddles, nullptr);
    fft_twiddles_ensure(100);  // row 4 (code 33)
    ASSERT_NE(fft_twiddles, nullptr);
    int32_t row = fft_row_find(6400);
    uint32_t c = uint32_t(FFT_SIZE_TABLE[row].code);
    EXPECT_EQ(fft_twiddles->built_code, c + 4);
    EXPECT_EQ(fft_twiddles->built_code, 37u);
    EXPECT_EQ(fft_twiddles->radix2.top, 9u);
    EXPECT_EQ(fft_twiddles->radix3.top, 7u);
    EXPECT_EQ(fft_twiddles->radix5.top, 7u);
    check_subtable(fft_twiddles->radix2, 1);
    check_subtable(fft_twiddles->radix3, 3);
    check_subtable(fft_twiddles->radix5, 5);
    const double* d = fft_twiddles->radix2.block;
    EXPECT_EQ(d[4], 1.0);
    EXPECT_DOUBLE_EQ(d[5], sqrt(0.5));
    EXPECT_EQ(d[6], 0.0);
    EXPECT_DOUBLE_EQ(d[7], d[5]);  // sin and cos of the rounded pi/4: equal to an ulp
    const double* h3 = fft_twiddles->radix3.block;
    EXPECT_DOUBLE_EQ(h3[2], 0.5);
    EXPECT_DOUBLE_EQ(h3[4], sqrt(3.0) / 2);
    const double* h5 = fft_twiddles->radix5.block;
    EXPECT_DOUBLE_EQ(h5[2], cos(2 * M_PI / 5));
    EXPECT_DOUBLE_EQ(h5[4], sin(2 * M_PI / 5));
    EXPECT_DOUBLE_EQ(h5[6], cos(4 * M_PI / 5));
    EXPECT_DOUBLE_EQ(h5[8], sin(4 * M_PI / 5));

    // Same size again: nothing changes.
    const double* before = fft_twiddles->radix2.block;
    fft_twiddles_ensure(100);
    EXPECT_EQ(fft_twiddles->radix2.block, before);
    fft_twiddles_release();
    EXPECT_EQ(fft_twiddles, nullptr);
}

TEST(FftTwiddles, CapAndGrowthRebuildOnlyWhatGrows) {
    fft_twiddles_release();
    fft_twiddles_ensure(425984);
    const double* r2 = fft_twiddles->radix2.block;
    const double* r3 = fft_twiddles->radix3.block;
    uint32_t top5 = fft_twiddles->radix5.top;
    fft_twiddles_ensure(2000000);  // capped to 500,000 words
    EXPECT_EQ(fft_twiddles->radix2.block, r2);
    EXPECT_EQ(fft_twiddles->radix3.block, r3);
    EXPECT_EQ(top5, 19u);
    EXPECT_EQ(fft_twiddles->built_code, 89u);
    EXPECT_EQ(fft_twiddles->radix2.top, 22u);
    EXPECT_EQ(fft_twiddles->radix3.top, 20u);
    EXPECT_EQ(fft_twiddles->radix5.top, 20u);
    EXPECT_EQ(fft_twiddles_bytes(2000000), 100663296u);
    check_subtable(fft_twiddles->radix5, 5);
    fft_twiddles_release();
}

TEST(FftTwiddles, TransformPastTheSetExtendsIt) {
    // A set built for 100 words meets a transform of 2^14 points: the entries
    // extend it instead of reading a missing level.
    fft_twiddles_release();
    fft_twiddles_ensure(100);
    uint32_t code = 56;  // 2^14 points
    std::mt19937_64 rng(3);
    uint64_t n = 2000;
    Words a = make_operand(rng, n, 0), b = make_operand(rng, n, 0);
    Words out(2 * n);
    fft_multiply_core(nullptr, a.data(), n, b.data(), n, out.data(), fft_twiddles, code, 17);
    EXPECT_EQ(first_difference(ref_multiply(a.data(), n, b.data(), n), out.data()), UINT64_MAX);
    EXPECT_GE(fft_twiddles->radix2.top, 15u);
    // Levels built before the growth stay where they were (threads may read
    // them); the values are the same bits.
    check_subtable(fft_twiddles->radix2, 1, false);
    fft_twiddles_release();
}

}  // namespace
