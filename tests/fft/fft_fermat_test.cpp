// Element products modulo 2^(bN) + 1 against the schoolbook product reduced
// by hand, and the listed wrap cases.
#include <gtest/gtest.h>

#include "fft_test_util.h"
#include "multiply/hntt/hntt.h"

namespace {

struct FftFermat : ::testing::Test {
    static void SetUpTestSuite() { fft_twiddles_ensure(20000); }
};

// x*y mod 2^(32n) + 1 as n words and a top flag (the residue 2^(32n)).
Words reduce(const Words& prod, uint64_t n, uint32_t* top) {
    // lo - hi, adding the modulus when it goes negative
    Words r(n);
    int64_t borrow = 0;
    for (uint64_t i = 0; i < n; i++) {
        int64_t d = int64_t(prod[i]) - int64_t(prod[n + i]) - borrow;
        r[i] = uint32_t(d);
        borrow = d < 0;
    }
    *top = 0;
    if (borrow) {
        // + 2^(32n) + 1: add 1; the borrow cancels 2^(32n)
        uint64_t c = 1;
        for (uint64_t i = 0; i < n && c; i++) {
            uint64_t s = uint64_t(r[i]) + c;
            r[i] = uint32_t(s);
            c = s >> 32;
        }
        // c set: the wrapped value was -1 + 2^(32n) + 1 = 2^(32n)
        if (c) *top = 1;
    }
    return r;
}

// One element product through the chain the Hybrid NTT uses.
Words element_product(const Words& x, const Words& y, uint32_t code, uint32_t b, int32_t* res,
                      bool square) {
    const uint64_t N = fft_code_length(code), n = N * b / 32;
    Aligned<uint32_t> P(N);
    Aligned<double> T(N), A(N);
    fft_words_to_points(P.p, N, x.data(), n, b);
    fft_forward(P.p, T.p, code, fft_twiddles);
    if (square) {
        *res = fft_fermat_square_inverse(P.p, T.p, code, b, fft_twiddles);
    } else {
        fft_words_to_points(P.p, N, y.data(), n, b);
        fft_forward(P.p, A.p, code, fft_twiddles);
        for (uint64_t j = 0; j < N; j++)
            P.p[j] = 0xCCCCCCCC; // output only
        *res = fft_fermat_multiply_inverse(P.p, T.p, A.p, code, b, fft_twiddles);
    }
    Words out(n);
    fft_points_to_words(P.p, N, out.data(), n, b);
    return out;
}

// The same through the word forms (no points buffer). The element carries a
// top word (0) above its n words, as the Hybrid NTT's do.
Words element_product_words(const Words& x, const Words& y, uint32_t code, uint32_t b, int32_t* res,
                            bool square) {
    const uint64_t N = fft_code_length(code), n = N * b / 32;
    Aligned<double> T(N), A(N);
    Words ex(x), ey(y);
    ex.push_back(0);
    ey.push_back(0);
    fft_forward_words(ex.data(), b, T.p, code, fft_twiddles);
    if (square) {
        *res = fft_fermat_square_inverse_words(ex.data(), n, T.p, code, b, fft_twiddles);
    } else {
        fft_forward_words(ey.data(), b, A.p, code, fft_twiddles);
        *res = fft_fermat_multiply_inverse_words(ex.data(), n, T.p, A.p, code, b, fft_twiddles);
    }
    ex.pop_back();
    return ex;
}

void check(const Words& x, const Words& y, uint32_t code, uint32_t b, const char* what) {
    const uint64_t n = x.size();
    uint32_t top;
    Words want = reduce(ref_multiply(x.data(), n, y.data(), n), n, &top);
    int32_t res;
    bool sq = (x == y);
    Words got = element_product(x, y, code, b, &res, sq);
    EXPECT_EQ(uint32_t(res), top) << what << " code " << code << " b " << b;
    EXPECT_EQ(got, want) << what << " code " << code << " b " << b;
    if (n % 4 == 0) { // the word forms take Hybrid NTT elements only
        got = element_product_words(x, y, code, b, &res, sq);
        EXPECT_EQ(uint32_t(res), top) << "words " << what << " code " << code << " b " << b;
        EXPECT_EQ(got, want) << "words " << what << " code " << code << " b " << b;
    }
    if (sq) { // the product path must agree with the square path
        got = element_product(x, y, code, b, &res, false);
        EXPECT_EQ(uint32_t(res), top) << what;
        EXPECT_EQ(got, want) << what;
    }
}

TEST_F(FftFermat, RandomAndListedElements) {
    std::mt19937_64 rng(4108);
    // (code, b) with N*b a multiple of 32, widths down to 7 bits.
    const uint32_t cases[][2] = {{24, 16}, {24, 7},  {28, 13}, {30, 16}, {30, 7},
                                 {33, 8},  {33, 12}, {34, 18}, {37, 20}, {36, 19}};
    for (auto& c : cases) {
        const uint32_t code = c[0], b = c[1];
        const uint64_t N = fft_code_length(code);
        if (N * b % 32) continue;
        const uint64_t n = N * b / 32, half = n / 2;
        Words x = make_operand(rng, n, 0), y = make_operand(rng, n, 2);
        check(x, y, code, b, "random");
        check(x, x, code, b, "random square");
        Words ones(n, 0xFFFFFFFFu); // 2^(bN) - 1 = -2: square 4
        check(ones, ones, code, b, "all ones");
        if (n % 2 == 0) {
            Words p(n, 0); // 2^(bN/2): square 2^(bN) = -1, result 1
            p[half] = 1;
            check(p, p, code, b, "2^(bN/2)");
            Words q(n, 0); // 2^(bN) - 2^(bN/2): square 2^(bN/2+1)
            for (uint64_t i = half; i < n; i++)
                q[i] = 0xFFFFFFFFu;
            check(q, q, code, b, "2^(bN) - 2^(bN/2)");
        }
        Words hi(n, 0), two(n, 0), zero(n, 0), one(n, 0);
        hi[n - 1] = 0x80000000u; // 2^(bN-1) * 2 = -1
        two[0] = 2;
        one[0] = 1;
        check(hi, two, code, b, "2^(bN-1) * 2");
        check(zero, x, code, b, "zero");
        check(one, x, code, b, "one");
        check(one, one, code, b, "one squared");
    }
}

// Every inner transform the Hybrid NTT can choose, at its full width, on the
// element 2^(bN) - 1 (every point at its mask, the largest values the
// convolution sees): the square must be 4, and the round-off stays in margin.
TEST_F(FftFermat, EveryInnerRowSquaresAllOnes) {
    double worst = 0;
    for (uint32_t r = 0; r < FNT_INNER_FFT_ROWS; r++) {
        const FntInnerFftRow& row = FNT_INNER_FFT_TABLE[r];
        const uint64_t n = row.element_bits / 32;
        if (n > 16384) break;
        Words ones(n, 0xFFFFFFFFu);
        int32_t res;
        fft_round_probe_begin();
        // The word forms, as the Hybrid NTT runs them (every row has n a
        // multiple of 4: 448 bits and up, in steps of whole points).
        Words got = n % 4 == 0 ? element_product_words(ones, ones, row.length_code,
                                                       uint32_t(row.bits_per_point), &res, true)
                               : element_product(ones, ones, row.length_code,
                                                 uint32_t(row.bits_per_point), &res, true);
        double e = fft_round_probe_end();
        worst = std::max(worst, e);
        EXPECT_LT(e, 0.25) << "row " << r << " code " << row.length_code;
        Words four(n, 0);
        four[0] = 4;
        ASSERT_EQ(res, 0) << "row " << r;
        ASSERT_EQ(got, four) << "row " << r << " code " << row.length_code << " b "
                             << row.bits_per_point;
    }
    RecordProperty("worst_inner_round_off", std::to_string(worst));
}

TEST_F(FftFermat, WrapCarry) {
    // +1 from all-zero points: the element is 2^(bN).
    uint32_t h[4] = {0, 0, 0, 0};
    EXPECT_EQ(fft_fermat_wrap_carry(h, h + 4, 1, 8, 255), 1);
    for (uint32_t v : h)
        EXPECT_EQ(v, 0u);
    uint32_t g[4] = {0, 5, 0, 0};
    EXPECT_EQ(fft_fermat_wrap_carry(g, g + 4, 1, 8, 255), 0);
    EXPECT_EQ(g[0], 255u);
    EXPECT_EQ(g[1], 4u);
    // -1 into all-ones points overflows to 2^(bN).
    uint32_t f[3] = {255, 255, 255};
    EXPECT_EQ(fft_fermat_wrap_carry(f, f + 3, -1, 8, 255), 1);
    for (uint32_t v : f)
        EXPECT_EQ(v, 0u);
}

TEST_F(FftFermat, NoKernelCodeChangesNothing) {
    Aligned<uint32_t> H(64);
    Aligned<double> T(64), A(64);
    for (int i = 0; i < 64; i++)
        H.p[i] = 9, T.p[i] = 1.5, A.p[i] = 2.5;
    EXPECT_EQ(fft_fermat_multiply_inverse(H.p, T.p, A.p, 27, 16, fft_twiddles), 0);
    EXPECT_EQ(fft_fermat_square_inverse(H.p, T.p, 27, 16, fft_twiddles), 0);
    for (int i = 0; i < 64; i++)
        ASSERT_TRUE(H.p[i] == 9 && T.p[i] == 1.5 && A.p[i] == 2.5);
}

} // namespace
