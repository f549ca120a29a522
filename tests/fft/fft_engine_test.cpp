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

// A block of 64 points is one 4-way pass and four 16-point cases (plain,
// odd, plain, plain after a plain pass; plain, odd, plain, odd after an odd
// one), which is how tessary-sse3 runs it; tessary-sse41 has a 64-point base
// case of its own, which must give the same values in the same order up to
// the last bits. The pass is written out here from its formulas; the 16-point
// cases are the engine's (a = 4). The inverse the same way round.
TEST_F(FftEngine, SixtyFourPointBlockIsOnePassAndFourSixteenPointCases) {
    typedef std::complex<double> C;
    const FftTwiddleSubtable* sub = &fft_twiddles->radix2;
    const uint64_t L = 64, Q = 16;
    auto w = [](uint64_t j, uint64_t n) {
        return C(double(root(j, n).real()), double(root(j, n).imag()));
    };
    const C I(0, 1);
    std::mt19937_64 rng(4106);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int odd = 0; odd < 2; odd++) {
        const bool kinds[4] = {false, true, false, odd == 1};
        Aligned<double> x(2 * L), y(2 * L), A(2 * L), A2(2 * L);
        for (uint64_t p = 0; p < L; p++) {
            put(x.p, p, CL(u(rng), u(rng)));
            put(A.p, p, CL(u(rng), u(rng)));
        }
        memcpy(y.p, x.p, 16 * L);
        odd ? fft_forward_recursive_odd(x.p, 6, sub) : fft_forward_recursive(x.p, 6, sub);
        for (uint64_t j = 0; j < Q; j++) {
            C x0 = C(get(y.p, j)), x1 = C(get(y.p, j + Q)), x2 = C(get(y.p, j + 2 * Q)),
              x3 = C(get(y.p, j + 3 * Q)), q[4];
            if (!odd) {
                q[0] = (x0 + x2) + (x1 + x3);
                q[1] = (x0 + x2) - (x1 + x3);
                q[2] = ((x0 - x2) + I * (x1 - x3)) * w(j, L);
                q[3] = ((x0 - x2) - I * (x1 - x3)) * std::conj(w(j, L));
            } else {
                C w1 = w(j, 2 * L), w2 = w(j + Q, 2 * L);
                C b0 = (x0 + I * x2) * w1, b1 = (x1 + I * x3) * w2;
                C b2 = (x0 - I * x2) * std::conj(w1), b3 = (x1 - I * x3) * std::conj(w2);
                q[0] = b0 + b1, q[1] = b0 - b1, q[2] = b2 + b3, q[3] = b2 - b3;
            }
            for (int r = 0; r < 4; r++)
                put(y.p, j + r * Q, CL(q[r]));
        }
        for (int r = 0; r < 4; r++)
            kinds[r] ? fft_forward_recursive_odd(y.p + 32 * r, 4, sub)
                     : fft_forward_recursive(y.p + 32 * r, 4, sub);
        for (uint64_t p = 0; p < L; p++)
            ASSERT_LT(double(std::abs(get(x.p, p) - get(y.p, p))), 1e-13)
                << "odd=" << odd << " p=" << p;

        // Inverse: the product with A, the four 16-point cases, the pass undone.
        memcpy(y.p, x.p, 16 * L);
        memcpy(A2.p, A.p, 16 * L);
        odd ? fft_inverse_mul_recursive_odd(x.p, A.p, 6, sub)
            : fft_inverse_mul_recursive(x.p, A.p, 6, sub);
        EXPECT_EQ(memcmp(A.p, A2.p, 16 * L), 0) << "A written, odd=" << odd;
        for (int r = 0; r < 4; r++)
            kinds[r] ? fft_inverse_mul_recursive_odd(y.p + 32 * r, A.p + 32 * r, 4, sub)
                     : fft_inverse_mul_recursive(y.p + 32 * r, A.p + 32 * r, 4, sub);
        for (uint64_t j = 0; j < Q; j++) {
            C q0 = C(get(y.p, j)), q1 = C(get(y.p, j + Q)), q2 = C(get(y.p, j + 2 * Q)),
              q3 = C(get(y.p, j + 3 * Q)), x[4];
            if (!odd) {
                C a = q0 + q1, b = q0 - q1, p = q2 * std::conj(w(j, L)), m = q3 * w(j, L);
                x[0] = a + (p + m), x[2] = a - (p + m), x[1] = b - I * (p - m),
                x[3] = b + I * (p - m);
            } else {
                C w1 = w(j, 2 * L), w2 = w(j + Q, 2 * L);
                C p = (q0 + q1) * std::conj(w1), r = (q2 + q3) * w1;
                C s = (q0 - q1) * std::conj(w2), t = (q2 - q3) * w2;
                x[0] = p + r, x[2] = -I * (p - r), x[1] = s + t, x[3] = -I * (s - t);
            }
            for (int r = 0; r < 4; r++)
                put(y.p, j + r * Q, CL(x[r]));
        }
        for (uint64_t p = 0; p < L; p++)
            ASSERT_LT(double(std::abs(get(x.p, p) - get(y.p, p))), 1e-11)
                << "inverse odd=" << odd << " p=" << p;
    }
}

// Cyclic (plain engines) and negacyclic (odd engines) convolutions of sparse
// integer blocks, exact, at sizes whose recursion ends in each base case:
// 2^6 and 2^8 (64 points in tessary-sse41), 2^7 (32 points), 2^18 (64) and
// 2^19 (32), the largest block the twiddle set serves. The first case (on
// the shorter blocks) is the impulses at 1 and L - 1, whose product is L at
// position 0 (plain) or -L (odd). The square engine gives the multiply
// engine's result on a copy.
TEST_F(FftEngine, SparseConvolutionsAtEveryDepth) {
    fft_twiddles_ensure(FFT_TWIDDLE_CAP_WORDS);
    const FftTwiddleSubtable* sub = &fft_twiddles->radix2;
    std::mt19937_64 rng(4109);
    for (uint32_t a : {6u, 7u, 8u, 18u, 19u}) {
        const uint64_t L = uint64_t(1) << a;
        Aligned<double> x(2 * L), y(2 * L), s(2 * L);
        for (int odd = 0; odd < 2; odd++)
            for (int trial = a < 18 ? 0 : 1; trial < 2; trial++) {
                std::vector<std::pair<uint64_t, int64_t>> px, py;
                if (trial == 0) {
                    px = {{1, 1}};
                    py = {{L - 1, 1}};
                } else {
                    for (int k = 0; k < 6; k++) {
                        px.push_back({rng() % L, int64_t(rng() % 201) - 100});
                        py.push_back({rng() % L, int64_t(rng() % 201) - 100});
                    }
                }
                std::vector<int64_t> want(L, 0);
                for (auto [i, xi] : px)
                    for (auto [j, yj] : py) {
                        uint64_t t = i + j;
                        int64_t v = xi * yj;
                        if (t >= L) t -= L, v = odd ? -v : v;
                        want[t] += v;
                    }
                memset(x.p, 0, 16 * L);
                memset(y.p, 0, 16 * L);
                for (auto [i, xi] : px)
                    put(x.p, i, get(x.p, i) + CL(xi, 0));
                for (auto [j, yj] : py)
                    put(y.p, j, get(y.p, j) + CL(yj, 0));
                auto forward = odd ? fft_forward_recursive_odd : fft_forward_recursive;
                auto mul = odd ? fft_inverse_mul_recursive_odd : fft_inverse_mul_recursive;
                auto sqr = odd ? fft_inverse_sqr_recursive_odd : fft_inverse_sqr_recursive;
                forward(x.p, a, sub);
                forward(y.p, a, sub);
                memcpy(s.p, x.p, 16 * L);
                mul(x.p, y.p, a, sub);
                memcpy(y.p, s.p, 16 * L);
                mul(y.p, s.p, a, sub);
                sqr(s.p, a, sub);
                double worst = 0, worst_sq = 0;
                for (uint64_t p = 0; p < L; p++) {
                    worst = std::max(
                        worst, double(std::abs(get(x.p, p) - CL(want[p] * (long double)L, 0))));
                    worst_sq = std::max(worst_sq, double(std::abs(get(s.p, p) - get(y.p, p))));
                }
                // Values up to 6 * 6 * 100^2 * L: a wrong root or order is off by far more.
                EXPECT_LT(worst, 1e-9 * double(L) * 1e4)
                    << "a=" << a << " odd=" << odd << " trial=" << trial;
                EXPECT_LT(worst_sq, 1e-9 * double(L) * 1e4) << "square a=" << a << " odd=" << odd;
            }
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
