// Transforms: the radix kernels against the generic radix-2 kernels (and those
// against the direct definition), the first pass and the blocked entries
// against the same, threaded against serial, round trips, recombination.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

#include "generic_kernels.h"
#include "multiply/fft/fft.h"
#include "multiply/hntt/hntt.h"
#include "ring_reference.h"

namespace {

uint64_t bitrev(uint64_t i, uint32_t L) {
    uint64_t r = 0;
    for (uint32_t b = 0; b < L; b++)
        r |= ((i >> b) & 1) << (L - 1 - b);
    return r;
}

// Position i of a group of 2^L with exponent a holds
// sqrt2^(a f) sum_e x_e w^(e f), f = bitrev(i), w = sqrt2^(128n / 2^L).
std::vector<Words> reference_dif(const Ring& R, const std::vector<Words>& x, uint32_t L,
                                 uint64_t a) {
    uint64_t w = 128 * R.n >> L;
    std::vector<Words> out(x.size());
    for (uint64_t i = 0; i < x.size(); i++) {
        uint64_t f = bitrev(i, L);
        Words acc(R.n + 1, 0);
        for (uint64_t e = 0; e < x.size(); e++)
            acc = R.add(acc, R.sqrt2(x[e], e * f * w));
        out[i] = R.sqrt2(acc, a * f);
    }
    return out;
}

// 2^L random elements (every fifth -1, every seventh all ones) at stride s.
std::vector<uint32_t> random_block(std::mt19937_64& g, uint64_t n, uint64_t s, uint32_t L) {
    Ring R{n};
    std::vector<uint32_t> buf(s << L, 0x5A5A5A5A);
    for (uint64_t e = 0; e < (1ull << L); e++) {
        Words x = R.random(g, e % 5 == 4 ? 1 : e % 7 == 6 ? 2 : 0);
        memcpy(&buf[e * s], x.data(), 4 * (n + 1));
    }
    return buf;
}

TEST(HnttTransform, GenericKernelMatchesDefinition) {
    std::mt19937_64 g(11);
    for (uint64_t n : std::vector<uint64_t>{8, 12}) {
        Ring R{n};
        for (uint32_t L = 1; L <= 4; L++) {
            for (uint64_t a : std::vector<uint64_t>{0, 1, 66, (128 * n >> L) - 1}) {
                uint64_t s = n + 3;
                auto buf = random_block(g, n, s, L);
                std::vector<Words> x(1ull << L);
                for (uint64_t e = 0; e < x.size(); e++)
                    x[e] = Words(&buf[e * s], &buf[e * s] + n + 1);
                std::vector<uint32_t> scratch(2 * n + 2);
                generic_forward_kernel(buf.data(), n, s, L, a, scratch.data());
                auto ref = reference_dif(R, x, L, a);
                for (uint64_t i = 0; i < x.size(); i++)
                    ASSERT_EQ(Words(&buf[i * s], &buf[i * s] + n + 1), ref[i])
                        << "n " << n << " L " << L << " a " << a;
            }
        }
    }
}

// Every level count 1..8 (n = 0 and 4 mod 8: radix 16 and radix 8 splits),
// offsets at both ends of their range, a stride beyond n + 1: the radix
// kernels leave the same elements as the generic ones, the scratch
// untouched beyond its two elements, and forward then inverse gives 2^L x.
TEST(HnttTransform, RadixKernelsMatchGeneric) {
    std::mt19937_64 g(12);
    for (uint64_t n : std::vector<uint64_t>{8, 12, 16, 20, 24, 28}) {
        Ring R{n};
        uint64_t s = n + 2;
        for (uint32_t L = 1; L <= 8; L++) {
            uint64_t E = 128 * n >> L;
            std::vector<uint64_t> offsets = {0};
            if (L >= 2) {
                for (uint64_t a : {(uint64_t)1, (uint64_t)2, (uint64_t)63, (uint64_t)64, E / 2 + 1,
                                   E - 1, g() % E})
                    if (a < E) offsets.push_back(a);
            }
            for (uint64_t a : offsets) {
                auto x = random_block(g, n, s, L);
                auto mine = x, ref = x;
                std::vector<uint32_t> scratch(2 * n + 2 + 8, 0x77777777), sref(2 * n + 2);
                if (a == 0) fnt_forward_kernel_unit(mine.data(), n, s, L, scratch.data());
                if (a == 0 && L >= 2) {
                    auto other = x;
                    fnt_forward_kernel(other.data(), n, s, L, 0, scratch.data());
                    ASSERT_EQ(other, mine) << "unit against exponent 0, n " << n << " L " << L;
                }
                if (a != 0) fnt_forward_kernel(mine.data(), n, s, L, a, scratch.data());
                generic_forward_kernel(ref.data(), n, s, L, a, sref.data());
                ASSERT_EQ(mine, ref) << "forward n " << n << " L " << L << " a " << a;
                for (uint64_t i = 2 * n + 2; i < scratch.size(); i++)
                    ASSERT_EQ(scratch[i], 0x77777777u);
                // Inverse with e = a on the forward result: 2^L x.
                if (a == 0)
                    fnt_inverse_kernel_unit(mine.data(), n, s, L, scratch.data());
                else
                    fnt_inverse_kernel(mine.data(), n, s, L, a, scratch.data());
                for (uint64_t e = 0; e < (1ull << L); e++) {
                    Words xe(&x[e * s], &x[e * s] + n + 1);
                    ASSERT_EQ(Words(&mine[e * s], &mine[e * s] + n + 1), R.pow2(xe, L))
                        << "round trip n " << n << " L " << L << " a " << a << " e " << e;
                }
                // Inverse on arbitrary input against the generic inverse.
                if (L >= 2 || a == 0) {
                    auto y = random_block(g, n, s, L), yr = y;
                    if (a == 0)
                        fnt_inverse_kernel_unit(y.data(), n, s, L, scratch.data());
                    else
                        fnt_inverse_kernel(y.data(), n, s, L, a, scratch.data());
                    generic_inverse_kernel(yr.data(), n, s, L, a, sref.data());
                    ASSERT_EQ(y, yr) << "inverse n " << n << " L " << L << " a " << a;
                }
            }
        }
    }
}

// The operand's pieces of p words, zero-extended, as a block at stride n + 1.
std::vector<uint32_t> pieces(const std::vector<uint32_t>& op, uint64_t n, uint64_t p, uint32_t k) {
    std::vector<uint32_t> x((n + 1) << k, 0);
    for (uint64_t i = 0; i < op.size(); i++)
        x[(i / p) * (n + 1) + i % p] = op[i];
    return x;
}

// hntt_forward (first pass, blocked rows) against the generic transform of
// the loaded pieces, for k = 1..12 and both kinds of n; the threaded entry
// equal for every T; the blocked inverse transform back to 2^k x.
TEST(HnttTransform, ForwardEntriesMatchGenericAndInvert) {
    std::mt19937_64 g(13);
    struct C {
        uint64_t n;
        uint32_t k;
    };
    // First passes of 4 levels (n = 1000, radix 16; n = 1004, radix-4 steps),
    // 5 (n = 1000, k = 10) and 6 (n = 256, k = 12); n = 100000 keeps every
    // row pass at 2 levels; n = 1024, k = 12 splits its first pass over
    // threads three levels deep. 2^k divides 128n throughout.
    const C cases[] = {{8, 1},     {12, 2},   {8, 3},    {12, 4},     {16, 4},   {24, 5},
                       {28, 6},    {24, 8},   {28, 9},   {56, 10},    {1000, 9}, {1004, 8},
                       {1000, 10}, {256, 12}, {512, 11}, {100000, 5}, {1024, 12}};
    // Each case twice: an operand filling nearly all pieces, and one of a
    // balanced product (at most the lower half of the pieces: the first pass
    // skips the zero upper half), ending mid-piece or, on every third case,
    // exactly where the upper half starts.
    for (uint32_t run = 0; run < 2 * std::size(cases); run++) {
        const C& c = cases[run / 2];
        const bool balanced = run % 2 == 1;
        uint64_t n = c.n, p = n / 2 - 1;
        uint32_t k = c.k;
        uint64_t length = (p << k) - g() % p;
        if (balanced) length = (p << (k - 1)) - (run % 3 == 0 ? 0 : g() % p);
        std::vector<uint32_t> op(length);
        for (auto& w : op)
            w = (uint32_t)g();
        if (c.n == 28) op.resize(op.size() / 3); // a short operand: zero pieces at the end
        std::vector<uint32_t> buf((n + 1) << k), scratch((2 * n + 2) << 4);
        hntt_forward(op.data(), op.size(), p, buf.data(), n, n + 1, k, scratch.data());
        if ((n << k) < 400000) {
            auto ref = pieces(op, n, p, k);
            std::vector<uint32_t> s2(2 * n + 2);
            generic_forward_kernel(ref.data(), n, n + 1, k, 0, s2.data());
            ASSERT_EQ(buf, ref) << "n " << n << " k " << k << " balanced " << balanced;
        }
        for (uint32_t T = 1; T <= 4; T++) {
            std::vector<uint32_t> th((n + 1) << k);
            HnttForwardArgs args = {op.data(), op.size(),      p, th.data(), n, n + 1,
                                    k,         scratch.data(), T};
            hntt_forward_mt_thread(&args);
            ASSERT_EQ(th, buf) << "n " << n << " k " << k << " T " << T;
        }
        hntt_inverse_transform(buf.data(), n, n + 1, k, scratch.data(), 1, c.k % 3);
        auto x = pieces(op, n, p, k);
        Ring R{n};
        for (uint64_t e = 0; e < (1ull << k); e += 1 + (1ull << k) / 37) {
            Words xe(&x[e * (n + 1)], &x[e * (n + 1)] + n + 1);
            ASSERT_EQ(Words(&buf[e * (n + 1)], &buf[e * (n + 1)] + n + 1), R.pow2(xe, k))
                << "n " << n << " k " << k << " e " << e;
        }
    }
}

// The block lists and group lists with threads give the elements of the
// one-thread recursion, for every thread count; blocks of 9 levels and more
// (blocked) with an offset included.
TEST(HnttTransform, ThreadedListsEqualSerial) {
    std::mt19937_64 g(14);
    const uint64_t n = 1024;
    for (uint32_t L : {9u, 12u}) {
        auto x = random_block(g, n, n + 1, L);
        std::vector<uint32_t> scratch((2 * n + 2) << 5);
        uint64_t a = (128 * n >> L) / 3;
        auto fs = x, is = x;
        hntt_forward_block(fs.data(), n, n + 1, L, a, scratch.data());
        hntt_inverse_block(is.data(), n, n + 1, L, a, scratch.data());
        auto fu = x, iu = x;
        hntt_forward_unit(fu.data(), n, n + 1, L, scratch.data(), 1);
        hntt_inverse_unit(iu.data(), n, n + 1, L, scratch.data(), 1);
        for (uint32_t T = 1; T <= 5; T++) {
            auto f = x;
            HnttForwardBlockArgs fb = {f.data(), n, n + 1, L, a, scratch.data(), 1, T};
            hntt_forward_block_thread(&fb);
            ASSERT_EQ(f, fs) << "forward block L " << L << " T " << T;
            auto i = x;
            HnttInverseBlockThreadArgs ib = {i.data(), n, n + 1, L, a, scratch.data(), 1, T};
            hntt_inverse_block_thread(&ib);
            ASSERT_EQ(i, is) << "inverse block L " << L << " T " << T;
            f = x;
            hntt_forward_transform(f.data(), n, n + 1, L, scratch.data(), 1, T);
            ASSERT_EQ(f, fu) << "forward transform L " << L << " T " << T;
            i = x;
            hntt_inverse_transform(i.data(), n, n + 1, L, scratch.data(), 1, T);
            ASSERT_EQ(i, iu) << "inverse transform L " << L << " T " << T;
        }
    }
    // A group list of single rows, with a first offset and a step.
    const uint32_t B = 6;
    const uint64_t rows = 16, w = 128 * n >> (B + 4);
    auto x = random_block(g, n, n + 1, B + 4);
    std::vector<uint32_t> scratch((2 * n + 2) << 5);
    auto fs = x, is = x;
    hntt_forward_rows(fs.data(), n, n + 1, (n + 1) * rows, B, 3, w, rows, scratch.data());
    hntt_inverse_rows(is.data(), n, n + 1, (n + 1) * rows, B, 3, w, rows, scratch.data());
    for (uint32_t T = 1; T <= 5; T++) {
        auto f = x, i = x;
        hntt_forward_block_mt(f.data(), n, n + 1, (n + 1) * rows, B, 3, w, rows, scratch.data(), T);
        hntt_inverse_block_mt(i.data(), n, n + 1, (n + 1) * rows, B, 3, w, rows, scratch.data(), T);
        ASSERT_EQ(f, fs) << "forward rows T " << T;
        ASSERT_EQ(i, is) << "inverse rows T " << T;
    }
}

// Element products split over threads claim elements as they come free: every
// element is taken exactly once, whatever the thread count (more thread
// levels than elements included), the -1 elements too.
TEST(HnttTransform, ThreadedPointwiseEqualsSerial) {
    std::mt19937_64 g(15);
    const uint64_t n = 1024;
    FntProductPlan mul, sqr;
    fft_twiddles_ensure(20000);
    mulsize_element_plan_mul(&mul, fft_twiddles, n);
    mulsize_element_plan_sqr(&sqr, fft_twiddles, n);
    fft_twiddles_cover(fft_twiddles, mul.length_code);
    for (uint32_t L : {2u, 9u}) {
        auto x = random_block(g, n, n + 1, L), y = random_block(g, n, n + 1, L);
        std::vector<uint8_t> scratch(hntt_pointwise_scratch_bytes(n, 5) + 64);
        void* S = scratch.data() + (16 - (uintptr_t)scratch.data() % 16) % 16;
        auto ms = x, ss = x;
        fnt_pointwise_multiply_mt(ms.data(), y.data(), n, n + 1, L, S, &mul, 0);
        fnt_pointwise_square_mt(ss.data(), n, n + 1, L, S, &sqr, 0);
        for (uint32_t T = 1; T <= 5; T++) {
            auto m = x, q = x;
            fnt_pointwise_multiply_mt(m.data(), y.data(), n, n + 1, L, S, &mul, T);
            fnt_pointwise_square_mt(q.data(), n, n + 1, L, S, &sqr, T);
            ASSERT_EQ(m, ms) << "products L " << L << " T " << T;
            ASSERT_EQ(q, ss) << "squares L " << L << " T " << T;
        }
    }
}

TEST(HnttTransform, BlockLevels) {
    // n = 1000: 2^9 elements and the scratch take about 2 MB, 2^10 about 4 MB.
    EXPECT_EQ(hntt_block_levels(30, 1000), TQ_VARIANT == std::string("sse3") ? 8u : 9u);
    EXPECT_EQ(hntt_block_levels(12, 1000), 6u);
    EXPECT_EQ(hntt_block_levels(5, 1000), 2u);
    EXPECT_EQ(hntt_block_levels(20, 100000), 2u); // not even 8 elements fit
    if (TQ_VARIANT != std::string("sse41")) return;
    EXPECT_EQ(hntt_recombine_levels(16, 4096, 0), 7u);
    EXPECT_EQ(hntt_recombine_levels(16, 4096, 3), 5u);
    EXPECT_EQ(hntt_recombine_levels(10, 4096, 3), 2u);
    EXPECT_EQ(hntt_recombine_levels(5, 256, 0), 2u);
    EXPECT_EQ(hntt_recombine_levels(11, 256, 3), 2u);
}

// Coefficients c_a below 2^(32(n-1)) pass through a forward transform, so the
// recombination's inverse restores 2^k c_a; the product words must be
// sum c_a 2^(32 p a). k from 3 to 14 (fused levels c from 2 to 7, radix 16
// and radix 8 finishes, the small paths), with and without threads, full and
// truncated.
TEST(HnttTransform, RecombinationAddsCoefficients) {
    std::mt19937_64 g(15);
    // 2^k divides 128n: k <= 10 for n = 24, k <= 9 for n = 28.
    struct C {
        uint64_t n;
        uint32_t k;
    };
    const C cases[] = {{24, 3}, {24, 4}, {24, 5}, {24, 7}, {24, 10},  {28, 3},
                       {28, 4}, {28, 5}, {28, 7}, {28, 9}, {128, 12}, {128, 14}};
    for (const C& cs : cases) {
        const uint64_t n = cs.n;
        const uint32_t k = cs.k;
        {
            const uint64_t p = (n - 2) / 2, P = p << k;
            std::vector<uint32_t> coef((n + 1) << k, 0), expect(P + n, 0);
            for (uint64_t a = 0; a < (1ull << k); a++) {
                uint32_t* c = &coef[a * (n + 1)];
                for (uint64_t i = 0; i < n - 1; i++)
                    c[i] = (a % 3 == 0) ? 0xFFFFFFFFu : (uint32_t)g();
                uint64_t carry = 0;
                for (uint64_t i = 0; i < n - 1 || carry; i++) {
                    carry += (uint64_t)expect[a * p + i] + (i < n - 1 ? c[i] : 0);
                    expect[a * p + i] = (uint32_t)carry;
                    carry >>= 32;
                }
            }
            std::vector<uint32_t> buf = coef, scratch((2 * n + 2) << 5);
            fnt_forward_kernel_unit(buf.data(), n, n + 1, k, scratch.data());
            for (uint32_t T : {0u, 2u, 5u}) {
                for (uint64_t D : std::vector<uint64_t>{0, 1, p + 3, P / 2}) {
                    std::vector<uint32_t> work = buf, out(P - D + 1, 0xDEADBEEF);
                    uint32_t r = hntt_inverse_recombine(out.data(), P, D, p, work.data(), n, n + 1,
                                                        k, scratch.data(), T);
                    ASSERT_EQ(r, 0u);
                    EXPECT_EQ(out[P - D], 0xDEADBEEFu) << "wrote past the output";
                    // Truncated: exact except for carries out of skipped words.
                    uint64_t from = D == 0 ? 0 : n;
                    for (uint64_t i = from; i < P - D; i++)
                        ASSERT_EQ(out[i], expect[D + i])
                            << "n " << n << " k " << k << " T " << T << " D " << D << " i " << i;
                }
                // One coefficient with word n - 1 set fails the check; the others are still
                // written.
                std::vector<uint32_t> bad = coef;
                bad[5 * (n + 1) + n - 1] = 1;
                fnt_forward_kernel_unit(bad.data(), n, n + 1, k, scratch.data());
                std::vector<uint32_t> out(P, 0);
                EXPECT_NE(hntt_inverse_recombine(out.data(), P, 0, p, bad.data(), n, n + 1, k,
                                                 scratch.data(), T),
                          0u);
                for (uint64_t i = 0; i < p; i++)
                    ASSERT_EQ(out[i], expect[i]) << "k " << k;
            }
        }
    }
}

} // namespace
