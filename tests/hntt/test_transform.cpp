// Transforms against the direct definition of the decimation-in-frequency
// transform, round trips, threaded against serial, recombination.
#include <gtest/gtest.h>

#include <cstring>

#include "multiply/hntt/hntt.h"
#include "ring_reference.h"

namespace {

uint64_t bitrev(uint64_t i, uint32_t L) {
    uint64_t r = 0;
    for (uint32_t b = 0; b < L; b++) r |= ((i >> b) & 1) << (L - 1 - b);
    return r;
}

// Position i of a group of 2^L with exponent a holds
// sqrt2^(a f) sum_e x_e w^(e f), f = bitrev(i), w = sqrt2^(128n / 2^L).
std::vector<Words> reference_dif(const Ring& R, const std::vector<Words>& x, uint32_t L, uint64_t a) {
    uint64_t w = 128 * R.n >> L;
    std::vector<Words> out(x.size());
    for (uint64_t i = 0; i < x.size(); i++) {
        uint64_t f = bitrev(i, L);
        Words acc(R.n + 1, 0);
        for (uint64_t e = 0; e < x.size(); e++) acc = R.add(acc, R.sqrt2(x[e], e * f * w));
        out[i] = R.sqrt2(acc, a * f);
    }
    return out;
}

TEST(HnttTransform, KernelMatchesDefinitionAndInverts) {
    std::mt19937_64 g(11);
    for (uint64_t n : std::vector<uint64_t>{8, 12}) {  // n = 0 and 4 mod 8
        Ring R{n};
        for (uint32_t L = 1; L <= 5; L++) {
            for (uint64_t a : std::vector<uint64_t>{0, 1, 2, 33, 64, 128 * n - 1}) {
                std::vector<Words> x(1ull << L);
                uint64_t s = n + 3;  // a stride beyond n + 1
                std::vector<uint32_t> buf(s << L), scratch(2 * n + 2);
                for (uint64_t e = 0; e < x.size(); e++) {
                    x[e] = R.random(g, e % 5 == 4 ? 1 : 0);
                    memcpy(&buf[e * s], x[e].data(), 4 * (n + 1));
                }
                fnt_forward_kernel(buf.data(), n, s, L, a, scratch.data());
                auto ref = reference_dif(R, x, L, a);
                for (uint64_t i = 0; i < x.size(); i++)
                    ASSERT_EQ(Words(&buf[i * s], &buf[i * s] + n + 1), ref[i])
                        << "n " << n << " L " << L << " a " << a << " i " << i;
                fnt_inverse_kernel(buf.data(), n, s, L, a, scratch.data());
                for (uint64_t e = 0; e < x.size(); e++)
                    ASSERT_EQ(Words(&buf[e * s], &buf[e * s] + n + 1), R.pow2(x[e], L));
            }
        }
    }
}

// The operand's pieces of p words, zero-extended.
std::vector<Words> pieces(const Ring& R, const std::vector<uint32_t>& op, uint64_t p, uint32_t k) {
    std::vector<Words> x(1ull << k, Words(R.n + 1, 0));
    for (uint64_t i = 0; i < op.size(); i++) x[i / p][i % p] = op[i];
    return x;
}

TEST(HnttTransform, ForwardEntryMatchesDefinition) {
    std::mt19937_64 g(12);
    for (uint64_t n : std::vector<uint64_t>{8, 12}) {
        Ring R{n};
        uint64_t p = (n - 2) / 2;
        for (uint32_t k = 1; k <= 6; k++) {
            std::vector<uint32_t> op(p * (1ull << k) - g() % p);
            for (auto& w : op) w = (uint32_t)g();
            std::vector<uint32_t> buf((n + 1) << k), scratch(2 * n + 2);
            hntt_forward(op.data(), op.size(), p, buf.data(), n, n + 1, k, scratch.data());
            auto ref = reference_dif(R, pieces(R, op, p, k), k, 0);
            for (uint64_t i = 0; i < ref.size(); i++)
                ASSERT_EQ(Words(&buf[i * (n + 1)], &buf[i * (n + 1)] + n + 1), ref[i])
                    << "n " << n << " k " << k << " i " << i;
        }
    }
}

TEST(HnttTransform, BlockLevels) {
    // n = 1000: 2^9 elements and the scratch take about 2 MB, 2^10 about 4 MB.
    EXPECT_EQ(hntt_block_levels(30, 1000), TQ_VARIANT == std::string("sse3") ? 8u : 9u);
    EXPECT_EQ(hntt_block_levels(12, 1000), 6u);
    EXPECT_EQ(hntt_block_levels(5, 1000), 2u);
    EXPECT_EQ(hntt_block_levels(20, 100000), 2u);  // not even 8 elements fit
    if (TQ_VARIANT != std::string("sse41")) return;
    EXPECT_EQ(hntt_recombine_levels(16, 4096, 0), 7u);
    EXPECT_EQ(hntt_recombine_levels(16, 4096, 3), 5u);
    EXPECT_EQ(hntt_recombine_levels(10, 4096, 3), 2u);
    EXPECT_EQ(hntt_recombine_levels(5, 256, 0), 2u);
    EXPECT_EQ(hntt_recombine_levels(11, 256, 3), 2u);
}

// Forward with T thread levels, pointwise identity, inverse: 2^k x; every T
// gives the same transform.
TEST(HnttTransform, ThreadedEqualsSerialAndRoundTrips) {
    std::mt19937_64 g(13);
    const uint64_t n = 512, p = 255;
    const uint32_t k = 11;
    std::vector<uint32_t> op(p << k);
    for (auto& w : op) w = (uint32_t)g();
    std::vector<uint32_t> serial((n + 1) << k), scratch((2 * n + 2) << 4);
    hntt_forward(op.data(), op.size(), p, serial.data(), n, n + 1, k, scratch.data());
    for (uint32_t T = 1; T <= 4; T++) {
        std::vector<uint32_t> buf((n + 1) << k);
        hntt_forward_mt(op.data(), op.size(), p, buf.data(), n, n + 1, k, scratch.data(), T);
        ASSERT_EQ(buf, serial) << "T " << T;
        hntt_inverse_transform(buf.data(), n, n + 1, k, scratch.data(), 1, T);
        Ring R{n};
        auto x = pieces(R, op, p, k);
        for (uint64_t e = 0; e < x.size(); e += 97)
            ASSERT_EQ(Words(&buf[e * (n + 1)], &buf[e * (n + 1)] + n + 1), R.pow2(x[e], k)) << e;
    }
}

// Coefficients c_a below 2^(32(n-1)), scaled by 2^k as an inverse leaves
// them... passed through a forward transform so the recombination's inverse
// restores them; the product words are sum c_a 2^(32 p a).
TEST(HnttTransform, RecombinationAddsCoefficients) {
    std::mt19937_64 g(14);
    for (uint32_t k : {3u, 4u, 5u, 7u, 10u}) {
        for (uint32_t T : {0u, 2u, 5u}) {
            const uint64_t n = k == 10 ? 256 : 24, p = (n - 2) / 2;
            uint64_t P = p << k;
            std::vector<uint32_t> coef((n + 1) << k, 0), buf((n + 1) << k), scratch((2 * n + 2) << 5);
            std::vector<uint32_t> expect(P + n, 0);
            for (uint64_t a = 0; a < (1ull << k); a++) {
                uint32_t* c = &coef[a * (n + 1)];
                for (uint64_t i = 0; i < n - 1; i++) c[i] = (a % 3 == 0) ? 0xFFFFFFFFu : (uint32_t)g();
                uint64_t carry = 0;
                for (uint64_t i = 0; i < n - 1 || carry; i++) {
                    carry += (uint64_t)expect[a * p + i] + (i < n - 1 ? c[i] : 0);
                    expect[a * p + i] = (uint32_t)carry;
                    carry >>= 32;
                }
            }
            // buf := forward(coef) without scaling: the inverse gives 2^k coef,
            // which the recombination divides by 2^k.
            for (uint64_t a = 0; a < (1ull << k); a++)
                memcpy(&buf[a * (n + 1)], &coef[a * (n + 1)], 4 * (n + 1));
            fnt_forward_kernel(buf.data(), n, n + 1, k, 0, scratch.data());
            for (uint64_t D : std::vector<uint64_t>{0, 1, p + 3, P / 2}) {
                std::vector<uint32_t> work = buf, out(P - D + 1, 0xDEADBEEF);
                uint32_t r = hntt_inverse_recombine(out.data(), P, D, p, work.data(), n, n + 1, k,
                                                    scratch.data(), T);
                ASSERT_EQ(r, 0u);
                EXPECT_EQ(out[P - D], 0xDEADBEEFu) << "wrote past the output";
                // Truncated: exact except for carries out of skipped words.
                uint64_t from = D == 0 ? 0 : n;
                for (uint64_t i = from; i < P - D; i++)
                    ASSERT_EQ(out[i], expect[D + i]) << "k " << k << " T " << T << " D " << D << " i " << i;
            }
            // One coefficient with word n - 1 set fails the check.
            std::vector<uint32_t> bad = coef;
            bad[5 * (n + 1) + n - 1] = 1;
            fnt_forward_kernel(bad.data(), n, n + 1, k, 0, scratch.data());
            std::vector<uint32_t> out(P);
            EXPECT_NE(hntt_inverse_recombine(out.data(), P, 0, p, bad.data(), n, n + 1, k,
                                             scratch.data(), T), 0u);
        }
    }
}

}  // namespace
