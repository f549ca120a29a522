// Ring element kernels against the independent reference of ring_reference.h:
// the butterflies with twiddled inputs, the sqrt2 pairs, the powers of sqrt2
// and the forward butterflies with twiddled results, on random, -1, all-ones,
// zero and one inputs and at the ends of every shift range.
#include <gtest/gtest.h>

#include <functional>

#include "multiply/hntt/hntt.h"
#include "ring_reference.h"

namespace {

// Words per element, giving N = 128, 256, 384 and 512. The tests use n / 2 and N / 4 as whole
// numbers, and need N / 2 to be a whole number of words.
const uint64_t SIZES[] = {4, 8, 12, 16};

// Inputs: random, -1, all-ones low words, zero, one.
Words input(const Ring& R, std::mt19937_64& g, int i) {
    // The two remainders together spread the kinds: i = 0 to 9 gives random, -1, all-ones, zero,
    // one, -1, all-ones, zero, random, one.
    if (i % 5 == 4) {
        Words one(R.n + 1, 0);
        one[0] = 1;
        return one;
    }
    return R.random(g, i % 4);
}

// x 2^(-s) and x sqrt2^(-e) by the reference (2^(2N) = 1, sqrt2^(4N) = 1).
Words neg_pow2(const Ring& R, const Words& x, uint64_t s) {
    // Dividing by 2^s is multiplying by 2^(2N - s). For n = 4 and s = 1 that is 255 doublings; s =
    // 0 gives 2N itself, which pow2 reduces to none.
    return R.pow2(x, 64 * R.n - s % (64 * R.n));
}
Words neg_sqrt2(const Ring& R, const Words& x, uint64_t e) {
    return R.sqrt2(x, 128 * R.n - e % (128 * R.n));
}

// Bit shifts at the ends of [0, N): none, one bit, a word, a limb, a word
// plus one, the half, the last bits; and some random ones.
std::vector<uint64_t> shifts(uint64_t N, std::mt19937_64& g) {
    // At the smallest N, 128, the fixed entries still stay below N, though some coincide (N / 2 =
    // 64, N - 33 = 95); a repeat only costs time.
    std::vector<uint64_t> s = {0, 1, 31, 32, 33, 64, 95, N / 2, N / 2 + 5, N - 33, N - 32, N - 1};
    for (int i = 0; i < 4; i++)
        s.push_back(g() % N);
    return s;
}

// Fixed cases around the element -1 = 2^N, the one reduced value whose top word is set. Results
// must move into and out of that form exactly, since the comparison is on words and not on
// residues.
TEST(HnttElement, ListedButterflyCases) {
    uint64_t n = 4;
    Ring R{n};
    Words m1(n + 1, 0), one(n + 1, 0), zero(n + 1, 0);
    m1[n] = 1;
    one[0] = 1;
    Words a = m1, b = m1; // -1 and -1: sum -2, difference 0
    fnt_add_sub(a.data(), b.data(), n);
    // -2 is 2^N - 1 in reduced form: all low words ones and the top word zero.
    EXPECT_EQ(a, R.sub(m1, one));
    EXPECT_EQ(b, zero);
    a = zero, b = m1; // sum 2^N, difference 1
    fnt_add_sub(a.data(), b.data(), n);
    EXPECT_EQ(a, m1);
    EXPECT_EQ(b, one);
    a = m1, b = one; // sum 0, difference 2^N - 1
    fnt_add_sub(a.data(), b.data(), n);
    EXPECT_EQ(a, zero);
    EXPECT_EQ(b, R.sub(m1, one));
    // b 2^(-N/2) = -2^(N/2): sum 2^N - 2^(N/2) + 1, difference 2^(N/2).
    a = zero;
    Words d(n + 1);
    // The shift counts words here: n / 2 = 2 words are the 64 bits that the reference writes as 16
    // * n. The sum replaces a, the difference goes to d.
    fnt_add_sub_words_out(a.data(), one.data(), n, n / 2, d.data());
    EXPECT_EQ(d, R.pow2(one, 16 * n));
    EXPECT_EQ(a, R.neg(R.pow2(one, 16 * n)));
}

// Checks a + b 2^(-s) and a - b 2^(-s) through each entry point that accepts the shift s. The
// generator has a fixed seed, so every run sees the same inputs and a failure can be repeated.
TEST(HnttElement, InputTwiddledButterfliesMatchReference) {
    std::mt19937_64 g(1);
    for (uint64_t n : SIZES) {
        Ring R{n};
        for (uint64_t s : shifts(32 * n, g)) {
            for (int i = 0; i < 10; i++) {
                // Halving i for b pairs different kinds: i = 2 is all-ones with -1, i = 5 is -1
                // with all-ones, while i = 7 and i = 9 give equal operands, whose untwiddled
                // difference is zero.
                Words a = input(R, g, i), b = input(R, g, i / 2), c(n + 1), d(n + 1), x = a;
                Words bt = neg_pow2(R, b, s), sum = R.add(a, bt), dif = R.sub(a, bt);
                // x is overwritten by the sum, so it is set back to a before the next in-place
                // call. b is passed again below against the same expected values, so the kernels
                // must leave it unchanged.
                fnt_add_sub_pow2_out(x.data(), b.data(), n, s, d.data());
                ASSERT_EQ(x, sum) << "pow2_out n " << n << " s " << s << " i " << i;
                ASSERT_EQ(d, dif) << "pow2_out n " << n << " s " << s << " i " << i;
                // Shifts that are not whole words go to the bit form and end here; the word forms
                // below take s / 32 and could not express them.
                if (s % 32) {
                    x = a;
                    fnt_add_sub_bits_out(x.data(), b.data(), n, s, d.data());
                    ASSERT_EQ(x, sum);
                    ASSERT_EQ(d, dif);
                    continue;
                }
                fnt_add_sub_words_to(a.data(), b.data(), n, s / 32, c.data(), d.data());
                ASSERT_EQ(c, sum) << "words_to n " << n << " q " << s / 32;
                ASSERT_EQ(d, dif);
                if (s == 0) {
                    x = a;
                    Words y = b;
                    fnt_add_sub(x.data(), y.data(), n);
                    ASSERT_EQ(x, sum);
                    ASSERT_EQ(y, dif);
                }
            }
        }
    }
}

// Checks a sqrt2^(-e1) + b sqrt2^(-e2) and the matching difference. Both multipliers in each pair
// of C are odd, so e1 and e2 have the parity of f: an odd f needs the sqrt2 factor on both inputs,
// an even f only powers of two.
TEST(HnttElement, PairButterfliesMatchReference) {
    std::mt19937_64 g(2);
    const uint64_t C[][2] = {{1, 3}, {1, 5}, {3, 7}, {1, 9}, {5, 13}, {3, 11}, {7, 15}};
    for (uint64_t n : SIZES) {
        Ring R{n};
        uint64_t E16 = 8 * n; // offsets of a radix-16 kernel stay below this
        std::vector<uint64_t> fs = {0, 1, 2, 63, 64, 65, 128, E16 - 2, E16 - 1};
        for (int i = 0; i < 4; i++)
            fs.push_back(g() % E16);
        for (uint64_t f : fs) {
            // The fixed list suits the larger sizes; for n = 4 the limit is 32, so 63, 64, 65 and
            // 128 are dropped. Below the limit the largest exponent, 15 (8n - 1), stays under the
            // order 128n of sqrt2.
            if (f >= E16) continue;
            for (auto& cc : C) {
                uint64_t e1 = cc[0] * f, e2 = cc[1] * f;
                Words a = input(R, g, (int)f), b = input(R, g, (int)(f + cc[0])), c(n + 1),
                      d(n + 1);
                Words ta = neg_sqrt2(R, a, e1), tb = neg_sqrt2(R, b, e2);
                fnt_add_sub_sqrt2_pair(a.data(), b.data(), n, e1, e2, c.data(), d.data());
                ASSERT_EQ(c, R.add(ta, tb)) << "n " << n << " e " << e1 << "," << e2;
                ASSERT_EQ(d, R.sub(ta, tb)) << "n " << n << " e " << e1 << "," << e2;
            }
        }
        // The wrap forms at a second shift of exactly N (b's term is -b).
        Words a = R.random(g), b = R.random(g), c(n + 1), d(n + 1);
        // Shifts are in words here and in bits in the next call. There, 32n + 5 bits amount to a
        // shift by 5 with the sign changed, as 2^(-N) = -1.
        fnt_add_sub_pair_words_wrap(a.data(), b.data(), n, 1, n, c.data(), d.data());
        EXPECT_EQ(c, R.sub(neg_pow2(R, a, 32), b));
        EXPECT_EQ(d, R.add(neg_pow2(R, a, 32), b));
        fnt_add_sub_pair_bits_wrap(a.data(), b.data(), n, 3, 32 * n + 5, c.data(), d.data());
        EXPECT_EQ(c, R.add(neg_pow2(R, a, 3), neg_pow2(R, b, 32 * n + 5)));
    }
}

TEST(HnttElement, PowersOfSqrt2MatchReference) {
    std::mt19937_64 g(3);
    for (uint64_t n : SIZES) {
        Ring R{n};
        uint64_t N = 32 * n;
        std::vector<uint64_t> exps = {1,     2,         3,          63,       64,        65,
                                      127,   N - 1,     N,          N + 1,    2 * N - 2, 2 * N - 1,
                                      2 * N, 2 * N + 1, 3 * N + 63, 4 * N - 1};
        // The range is 1 to 4N - 1. Exponent zero is left to MulPow2CopiesAndDivides, because
        // there the element is copied without being normalised.
        for (int i = 0; i < 6; i++)
            exps.push_back(1 + g() % (4 * N - 1));
        for (uint64_t e : exps) {
            for (int kind = 0; kind < 5; kind++) {
                Words a = input(R, g, kind), out(n + 1);
                // The exponent counts powers of sqrt2 and the kernel divides by them, hence
                // neg_sqrt2 as the reference; fnt_mul_sqrt2_shift below multiplies instead, by
                // sqrt2^(2s + 1).
                fnt_mul_pow2(a.data(), n, e, out.data());
                ASSERT_EQ(out, neg_sqrt2(R, a, e))
                    << "mul_pow2 n " << n << " e " << e << " kind " << kind;
                uint64_t s = e % (2 * N);
                fnt_mul_sqrt2_shift(a.data(), n, s, out.data());
                ASSERT_EQ(out, R.sqrt2(a, 2 * s + 1)) << "sqrt2_shift n " << n << " s " << s;
            }
        }
        // The four segment kernels at the ends of (0, N/2).
        for (uint64_t j : std::vector<uint64_t>{1, 31, 33, N / 4 + 7, N / 2 - 1}) {
            Words a = R.random(g), out(n + 1);
            // An odd power of sqrt2 is 2^j (2^(N/2) - 1), which makes a into hi - lo. Each further
            // N/2 in the shift turns lo into hi and hi into -lo, so the result runs through -(lo +
            // hi), lo - hi and lo + hi: one kernel for each. Note the signs: negsum yields lo +
            // hi, and sum its negative.
            Words lo = R.pow2(a, j), hi = R.pow2(a, j + N / 2);
            fnt_sqrt2_shift_negsum(a.data(), n, j, out.data());
            EXPECT_EQ(out, R.add(lo, hi));
            fnt_sqrt2_shift_diff(a.data(), n, j, out.data());
            EXPECT_EQ(out, R.sub(lo, hi));
            fnt_sqrt2_shift_sum(a.data(), n, j, out.data());
            EXPECT_EQ(out, R.neg(R.add(lo, hi)));
            fnt_sqrt2_shift_rdiff(a.data(), n, j, out.data());
            EXPECT_EQ(out, R.sub(hi, lo));
        }
    }
}

TEST(HnttElement, MulPow2CopiesAndDivides) {
    std::mt19937_64 g(4);
    uint64_t n = 8, N = 256;
    Ring R{n};
    Words a = R.random(g), out(n + 1);
    fnt_mul_pow2(a.data(), n, 2 * N, out.data()); // 2^(-N) = -1
    EXPECT_EQ(out, R.neg(a));
    Words odd = a; // top word 1 with low words set: copied as it stands
    odd[n] = 1;
    fnt_mul_pow2(odd.data(), n, 0, out.data());
    EXPECT_EQ(out, odd);
    // 4N is the order of sqrt2, so this exponent has to act as zero and also keep the unreduced
    // top word.
    fnt_mul_pow2(odd.data(), n, 4 * N, out.data());
    EXPECT_EQ(out, odd);
    for (uint64_t k : {1, 3, 7}) {
        Words x = R.pow2(a, k); // 2^k a divided by 2^k
        // The exponent is 2k because two steps of sqrt2 make one bit. The result equals a word for
        // word, since a is already reduced.
        fnt_mul_pow2(x.data(), n, 2 * k, out.data());
        EXPECT_EQ(out, a);
    }
}

// Checks the opposite order to the input-twiddled tests: a + b and a - b are formed first, then
// multiplied by positive powers.
TEST(HnttElement, ForwardButterfliesMatchReference) {
    std::mt19937_64 g(5);
    for (uint64_t n : SIZES) {
        Ring R{n};
        uint64_t N = 32 * n;
        for (uint64_t s : shifts(N, g)) {
            for (int i = 0; i < 10; i++) {
                Words a = input(R, g, i), b = input(R, g, i / 2), x = a, out(n + 1), sum(n + 1),
                      dif(n + 1);
                Words as = R.add(a, b), ad = R.sub(a, b);
                fnt_forward_butterfly(x.data(), b.data(), n, s, out.data());
                ASSERT_EQ(x, as) << "n " << n << " s " << s << " i " << i;
                ASSERT_EQ(out, R.pow2(ad, s)) << "n " << n << " s " << s << " i " << i;
                if (s % 32 == 0) {
                    fnt_forward_butterfly_words_out(a.data(), b.data(), n, s / 32, sum.data(),
                                                    dif.data());
                    ASSERT_EQ(sum, as);
                    ASSERT_EQ(dif, R.pow2(ad, s));
                }
                // Twiddled results: (s, s + N/2), and its wrap (s, s + N + 96).
                for (uint64_t s2 : {s + N / 2, s + N + 96}) {
                    if (s2 >= 2 * N) continue;
                    // Both offsets, N / 2 and N + 96, are whole words for every entry of SIZES, so
                    // s and s2 agree here; the line matters only if a size or an offset changes.
                    if ((s % 32 == 0) != (s2 % 32 == 0)) continue;
                    if (s % 32 == 0) {
                        // s + N / 2 reaches the wrap form too once s >= N / 2: for n = 4, s = 64
                        // gives s2 = 128 = N.
                        if (s2 < N)
                            fnt_forward_butterfly_twiddled_words(a.data(), b.data(), n, s / 32,
                                                                 s2 / 32, sum.data(), dif.data());
                        else
                            fnt_forward_butterfly_twiddled_words_wrap(
                                a.data(), b.data(), n, s / 32, s2 / 32, sum.data(), dif.data());
                    } else if (s2 < N) {
                        fnt_forward_butterfly_twiddled_bits(a.data(), b.data(), n, s, s2,
                                                            sum.data(), dif.data());
                    } else {
                        fnt_forward_butterfly_twiddled_bits_wrap(a.data(), b.data(), n, s, s2,
                                                                 sum.data(), dif.data());
                    }
                    ASSERT_EQ(sum, R.pow2(as, s)) << "n " << n << " s " << s << "," << s2;
                    ASSERT_EQ(dif, R.pow2(ad, s2)) << "n " << n << " s " << s << "," << s2;
                }
            }
        }
        // sqrt2 powers on both results; odd ones leave a + b, a - b behind.
        for (uint64_t f : std::vector<uint64_t>{0, 1, 2, 33, 64, 8 * n - 1}) {
            if (f >= 8 * n) continue; // the offsets of a radix-16 step
            Words a = R.random(g), b = input(R, g, (int)f), x = a, y = b, sum(n + 1), dif(n + 1);
            fnt_forward_butterfly_twiddled(x.data(), y.data(), n, 3 * f, 11 * f, sum.data(),
                                           dif.data());
            EXPECT_EQ(sum, R.sqrt2(R.add(a, b), 3 * f)) << "n " << n << " f " << f;
            EXPECT_EQ(dif, R.sqrt2(R.sub(a, b), 11 * f)) << "n " << n << " f " << f;
            // 3f and 11f are odd exactly when f is. In that case the kernel overwrites its inputs
            // with the plain sum and difference, so a caller may rely on x and y only after even
            // exponents.
            if (f % 2) {
                EXPECT_EQ(x, R.add(a, b));
                EXPECT_EQ(y, R.sub(a, b));
            } else {
                EXPECT_EQ(x, a);
                EXPECT_EQ(y, b);
            }
        }
    }
}

TEST(HnttElement, LoadPieceZeroExtends) {
    std::vector<uint32_t> op(25);
    for (uint32_t i = 0; i < op.size(); i++)
        op[i] = 100 + i;
    HnttOperand o = {op.data(), op.size(), 11, 2, 24};
    // The filler shows that the words past the piece are really written, including the top word at
    // index 24.
    Words e(25, 0xDEAD);
    // Pieces are 11 words long, so piece 2 starts at word 22 and finds only 3 of the 25 words
    // left: values 122 to 124.
    fnt_load_piece(&o, e.data(), 2); // the last, shorter piece: words 22..24
    EXPECT_EQ(e[0], 122u);
    EXPECT_EQ(e[2], 124u);
    for (uint64_t i = 3; i <= 24; i++)
        EXPECT_EQ(e[i], 0u) << i;
    // Piece 3 would start at word 33. The element must become zero throughout, clearing the three
    // words loaded before.
    fnt_load_piece(&o, e.data(), 3); // beyond the operand
    EXPECT_EQ(e, Words(25, 0));
}

} // namespace
