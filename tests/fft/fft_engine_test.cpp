// The power-of-two engine and the transforms by length kind against direct
// sums, in the output orders the passes define; inverse against forward.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>

#include "fft_test_util.h"
#include "multiply/fft/fft_internal.h"

namespace {

typedef std::complex<long double> CL;
typedef std::vector<int64_t> Order;

// Output orders of the plain (F) and odd (G) engine transforms of L points.
void orders(uint64_t L, Order& oF, Order& oG) {
    if (L == 4) {
        oF = {0, 1, 2, 3};
        oG = {0, 3, 2, 1};
        return;
    }
    auto mod = [L](int64_t v) { return ((v % int64_t(L)) + int64_t(L)) % int64_t(L); };
    oF.clear();
    oG.clear();
    if (L == 32) {
        Order f, g;
        orders(16, f, g);
        for (int64_t x : f) oF.push_back(mod(2 * x));
        for (int64_t x : g) oF.push_back(mod(2 * x + 1));
        for (int64_t x : f) oG.push_back(mod(2 * x));
        for (int64_t x : f) oG.push_back(mod(2 * x - 1));
        return;
    }
    Order f, g;
    orders(L / 4, f, g);
    for (int64_t x : f) oF.push_back(mod(4 * x));
    for (int64_t x : g) oF.push_back(mod(4 * x + 2));
    for (int64_t x : f) oF.push_back(mod(4 * x + 1));
    for (int64_t x : f) oF.push_back(mod(4 * x - 1));
    for (int64_t x : f) oG.push_back(mod(4 * x));
    for (int64_t x : g) oG.push_back(mod(4 * x + 2));
    for (int64_t x : f) oG.push_back(mod(4 * x - 1));
    for (int64_t x : g) oG.push_back(mod(4 * x + 1));
}

CL get(const double* d, uint64_t p) {
    return CL(d[4 * (p / 2) + (p & 1)], d[4 * (p / 2) + 2 + (p & 1)]);
}
void put(double* d, uint64_t p, CL v) {
    d[4 * (p / 2) + (p & 1)] = double(v.real());
    d[4 * (p / 2) + 2 + (p & 1)] = double(v.imag());
}
CL root(long double num, long double den) {
    long double a = 2 * M_PIl * num / den;
    return CL(cosl(a), sinl(a));
}

struct FftEngine : ::testing::Test {
    static void SetUpTestSuite() { fft_twiddles_ensure(20000); }
};

TEST_F(FftEngine, ListedOrders) {
    Order f, g;
    orders(16, f, g);
    EXPECT_EQ(f, Order({0, 4, 8, 12, 2, 14, 10, 6, 1, 5, 9, 13, 15, 3, 7, 11}));
    EXPECT_EQ(g, Order({0, 4, 8, 12, 2, 14, 10, 6, 15, 3, 7, 11, 1, 13, 9, 5}));
    orders(32, f, g);
    EXPECT_EQ(f, Order({0, 8,  16, 24, 4, 28, 20, 12, 2, 10, 18, 26, 30, 6,  14, 22,
                        1, 9,  17, 25, 5, 29, 21, 13, 31, 7, 15, 23, 3,  27, 19, 11}));
    EXPECT_EQ(g, Order({0,  8, 16, 24, 4, 28, 20, 12, 2, 10, 18, 26, 30, 6, 14, 22,
                        31, 7, 15, 23, 3, 27, 19, 11, 1, 9,  17, 25, 29, 5, 13, 21}));
}

// Plain and odd engine transforms of random blocks against direct sums at
// the positions of their output order; the inverse (times a block of ones)
// gives back L times the input.
TEST_F(FftEngine, ForwardMatchesDirectSumsInOrderAndInverseUndoesIt) {
    const FftTwiddleSubtable* sub = &fft_twiddles->radix2;
    std::mt19937_64 rng(4105);
    std::uniform_real_distribution<double> u(-1, 1);
    for (uint32_t a = 4; a <= 9; a++) {
        const uint64_t L = uint64_t(1) << a;
        Order oF, oG;
        orders(L, oF, oG);
        for (int odd = 0; odd < 2; odd++) {
            Aligned<double> d(2 * L), ones(2 * L);
            std::vector<CL> x(L);
            for (uint64_t p = 0; p < L; p++) {
                x[p] = CL(u(rng), u(rng));
                put(d.p, p, x[p]);
                put(ones.p, p, CL(1, 0));
            }
            odd ? fft_forward_recursive_odd(d.p, a, sub) : fft_forward_recursive(d.p, a, sub);
            std::vector<CL> z(2 * L);  // exp(2*pi*i*k/(2L))
            for (uint64_t k = 0; k < 2 * L; k++) z[k] = root(k, 2 * L);
            long double worst = 0;
            for (uint64_t p = 0; p < L; p++) {
                int64_t k = odd ? oG[p] : oF[p];
                CL s = 0;
                for (uint64_t m = 0; m < L; m++)
                    s += x[m] * (odd ? z[m * (2 * k + 1) % (2 * L)] : z[2 * (m * k % L)]);
                worst = std::max(worst, std::abs(s - get(d.p, p)));
            }
            EXPECT_LT(double(worst), 1e-12 * L) << "a=" << a << " odd=" << odd;
            odd ? fft_inverse_mul_recursive_odd(d.p, ones.p, a, sub)
                : fft_inverse_mul_recursive(d.p, ones.p, a, sub);
            worst = 0;
            for (uint64_t p = 0; p < L; p++)
                worst = std::max(worst, std::abs(get(d.p, p) - x[p] * (long double)L));
            EXPECT_LT(double(worst), 1e-12 * L * L) << "inverse a=" << a << " odd=" << odd;
        }
    }
}

TEST_F(FftEngine, Impulses) {
    const FftTwiddleSubtable* sub = &fft_twiddles->radix2;
    for (uint32_t a = 4; a <= 8; a++) {
        const uint64_t L = uint64_t(1) << a;
        for (int odd = 0; odd < 2; odd++) {
            Aligned<double> d(2 * L);
            memset(d.p, 0, 16 * L);
            put(d.p, 0, CL(1, 0));
            odd ? fft_forward_recursive_odd(d.p, a, sub) : fft_forward_recursive(d.p, a, sub);
            for (uint64_t p = 0; p < L; p++) ASSERT_EQ(get(d.p, p), CL(1, 0));
        }
        Aligned<double> d(2 * L);
        for (uint64_t p = 0; p < L; p++) put(d.p, p, CL(1, 0));
        fft_forward_recursive(d.p, a, sub);
        EXPECT_NEAR(double(get(d.p, 0).real()), double(L), 1e-9);
        for (uint64_t p = 1; p < L; p++) EXPECT_NEAR(double(std::abs(get(d.p, p))), 0, 1e-9);
    }
}

// The right-angle transform of N points by kind: T holds A_q = sum x_t
// z^((4q+1)t), z = exp(i*pi/N), with block b of m points holding
// A_(2r*oF(m)[p] + r_b) (r = 1, 3, 5).
TEST_F(FftEngine, TransformsByKindInTheirOrder) {
    std::mt19937_64 rng(4107);
    for (uint32_t code : {24u, 28u, 30u, 33u, 34u, 37u, 38u, 41u}) {
        const uint64_t N = fft_code_length(code), M = N / 2;
        const uint32_t r = (code & 3) == 0 ? 1 : (code & 3) == 2 ? 3 : 5;
        const uint64_t m = M / (2 * r);
        Aligned<uint32_t> H(N);
        for (uint64_t t = 0; t < N; t++) H.p[t] = uint32_t(int32_t(rng() % (1 << 21)) - (1 << 20));
        Aligned<double> T(N), T2(N);
        fft_forward(H.p, T.p, code, fft_twiddles);
        std::vector<int64_t> rb;
        if (r == 1) rb = {0, 1};
        if (r == 3) rb = {0, 2, -2, 1, 3, -1};
        if (r == 5) rb = {0, 2, 4, -4, -2, 1, 3, 5, -3, -1};
        Order oF, oG;
        orders(m, oF, oG);
        std::vector<CL> z(2 * N);  // z^k = exp(i*pi*k/N)
        for (uint64_t k = 0; k < 2 * N; k++) z[k] = root(k, 2 * N);
        long double worst = 0;
        for (uint64_t blk = 0; blk < 2 * r; blk++)
            for (uint64_t p = 0; p < m; p++) {
                int64_t idx = (r == 1 && blk == 1) ? 2 * oG[p] + 1 : int64_t(2 * r) * oF[p] + rb[blk];
                uint64_t q = uint64_t(((idx % int64_t(M)) + int64_t(M)) % int64_t(M));
                CL s = 0;
                for (uint64_t t = 0; t < N; t++)
                    s += (long double)int32_t(H.p[t]) * z[(4 * q + 1) * t % (2 * N)];
                worst = std::max(worst, std::abs(s - get(T.p, blk * m + p)));
            }
        EXPECT_LT(double(worst), 1e-9 * N * (1 << 20)) << "code " << code;

        // Lower form = full form on the same points with a zero upper half.
        for (uint64_t t = N / 2; t < N; t++) H.p[t] = 0;
        fft_forward(H.p, T.p, code, fft_twiddles);
        for (uint64_t t = N / 2; t < N; t++) H.p[t] = 0xDEADBEEF;  // must not be read
        fft_forward_lower(H.p, T2.p, code, fft_twiddles);
        EXPECT_EQ(memcmp(T.p, T2.p, 8 * N), 0) << "code " << code;
    }
}

TEST_F(FftEngine, SingleImpulseAndNoKernelCode) {
    Aligned<uint32_t> H(64);
    Aligned<double> T(64);
    memset(H.p, 0, 256);
    H.p[0] = 1;
    fft_forward(H.p, T.p, 24, fft_twiddles);
    for (uint64_t q = 0; q < 32; q++) ASSERT_EQ(get(T.p, q), CL(1, 0));
    for (int i = 0; i < 64; i++) T.p[i] = 42.0;
    fft_forward(H.p, T.p, 27, fft_twiddles);  // code & 3 = 3: nothing happens
    for (int i = 0; i < 64; i++) ASSERT_EQ(T.p[i], 42.0);
}

TEST_F(FftEngine, MisalignedBuffersAreNamed) {
    Aligned<uint32_t> H(80);
    Aligned<double> T(80), A(80);
    memset(H.p, 0, 320);
    EXPECT_EXIT(fft_forward(H.p + 1, T.p + 1, 24, fft_twiddles), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(fft_multiply_inverse(H.p, T.p, A.p + 1, 24, 16, fft_twiddles),
                ::testing::ExitedWithCode(1), "");
}

}  // namespace

namespace {

// The final pass rounds the signed way: a plain value a little below zero
// (round-off around a zero point) becomes 0, never 2^52 - 1 and a wrong
// carry. A transform whose every value is v is that of v at point 0, so the
// inverse leaves v at point 0 and 0 elsewhere; the probe reports |v - 0|.
TEST_F(FftEngine, NegativeRoundOffRoundsToZeroAndIsProbed) {
    for (uint32_t code : {24u, 30u, 33u, 40u}) {
        const uint64_t N = fft_code_length(code);
        // Below FFT_ROUND_FATAL, so debug builds (probe always on) run it too.
        for (double v : {-0.3, -0.35, 0.3, 0.35}) {
            Aligned<uint32_t> H(N);
            Aligned<double> T(N), A(N);
            for (uint64_t q = 0; q < N / 2; q++) {
                put(T.p, q, CL(v, 0));
                put(A.p, q, CL(1, 0));
            }
            fft_round_probe_begin();
            fft_multiply_inverse(H.p, T.p, A.p, code, 16, fft_twiddles);
            double err = fft_round_probe_end();
            for (uint64_t t = 0; t < N; t++) ASSERT_EQ(H.p[t], 0u) << "v=" << v << " point " << t;
            EXPECT_NEAR(err, std::fabs(v), 1e-9);
            for (uint64_t q = 0; q < N / 2; q++) put(T.p, q, CL(v, 0));
            EXPECT_EQ(fft_fermat_square_inverse(H.p, T.p, code, 16, fft_twiddles) + 0, 0);
        }
    }
}

}  // namespace

// Large sub-tables are evaluated on threads: the entries of the top level and
// of the level below (its copy of every other entry) must be the bits of one
// cos/sin of j*step on this thread, and the radix-3/5 constants set.
TEST(FftTwiddles, ThreadedBuildGivesTheBitsOfOneThread) {
    fft_twiddles_ensure(100000);
    const FftTwiddleSubtable* subs[3] = {&fft_twiddles->radix2, &fft_twiddles->radix3,
                                         &fft_twiddles->radix5};
    const uint32_t q_of[3] = {1, 3, 5};
    for (int k = 0; k < 3; k++) {
        const FftTwiddleSubtable* s = subs[k];
        const uint64_t q = q_of[k];
        ASSERT_GE(q << (s->top - 2), 2 * FFT_TWIDDLE_THREAD_ENTRIES) << "radix " << q;
        for (uint32_t l = s->top - 1; l <= s->top; l++) {
            const double step = 6.283185307179586 / double(q << l);
            const double* lv = s->level[l];
            const uint64_t entries = q << (l - 2);
            auto check = [&](uint64_t j) {
                const double* g = lv + 4 * (j / 2) + (j & 1);
                bool same = g[0] == cos(double(j) * step) && g[2] == sin(double(j) * step);
                EXPECT_TRUE(same) << "radix " << q << " level " << l << " j " << j;
                return same;
            };
            // Every 7th entry (both parities, every piece) and the last one.
            for (uint64_t j = 0; j < entries; j += 7)
                if (!check(j)) return;
            check(entries - 1);
        }
    }
    EXPECT_EQ(fft_twiddles->radix3.block[4], fft_twiddles->radix3.level[3][4]);
    EXPECT_EQ(fft_twiddles->radix5.block[8], fft_twiddles->radix5.level[3][10]);
}
