// Number records and primitives: construction, sums under the precision
// rule, exact shifts, multiplication by a word, dropping low words.
#include "bignum/bignum.h"
#include "numbers.h"

namespace {

// value * B^exponent of a BigFloat as words from position `low` (test range
// only), sign separately.
Words words_from(const BigFloat& x, int64_t low, uint64_t n) {
    // Positions that x does not cover stay zero, so numbers with different exponents can be
    // compared word by word.
    Words w(n, 0);
    for (uint64_t i = 0; i < x.mantissa.length; i++) {
        // Word i of x has weight B^(exponent + i). With exponent -2 and low -4, word 0 lands at
        // index 2. Words outside the window are dropped silently, so the caller must choose it
        // wide enough.
        int64_t pos = x.exponent + (int64_t)i - low;
        if (pos >= 0 && pos < (int64_t)n) w[pos] = x.mantissa.words[i];
    }
    return w;
}


TEST(Records, SetU64LengthsAndCapacities) {
    const uint64_t values[] = {0, 1, 0xFFFFFFFFull, 0x100000000ull, ~0ull};
    // Zero owns no block at all; other values get two spare words beyond their length.
    const uint64_t lengths[] = {0, 1, 1, 2, 2}, caps[] = {0, 3, 3, 4, 4};
    for (int i = 0; i < 5; i++) {
        BigFloat x{};
        bigfloat_set_u64(nullptr, &x, values[i]);
        EXPECT_EQ(x.sign, 1u);
        EXPECT_EQ(x.exponent, 0);
        EXPECT_EQ(x.mantissa.length, lengths[i]);
        EXPECT_EQ(x.mantissa.capacity, caps[i]);
        if (lengths[i] == 2) {
            EXPECT_EQ(x.mantissa.words[1], (uint32_t)(values[i] >> 32));
        }
        mantissa_release(&x.mantissa);
        // Release marks the record with MANTISSA_RELEASED and a null pointer, also for the zero
        // that never had a block.
        EXPECT_EQ(x.mantissa.length, MANTISSA_RELEASED);
        EXPECT_EQ(x.mantissa.words, nullptr);
    }
}

TEST(Records, SumEdgeCases) {
    BigFloat one{}, minus{}, r{};
    bigfloat_set_u32(nullptr, &one, 1);
    bigfloat_set_u32(nullptr, &minus, 1);
    // Sign 1 stands for plus and 0 for minus.
    minus.sign = 0;
    bigfloat_add(nullptr, &one, &minus, &r, 10);
    // Full cancellation gives the one form of zero: no words and sign 1.
    EXPECT_EQ(r.mantissa.length, 0u);
    EXPECT_EQ(r.sign, 1u);

    BigFloat big{};
    bigfloat_set_u32(nullptr, &big, 0xFFFFFFFFu);
    bigfloat_add(nullptr, &big, &one, &r, 10);
    ASSERT_EQ(r.mantissa.length, 2u);
    // The carry out of the single word makes a second one: 0xFFFFFFFF + 1 = 1 B + 0.
    EXPECT_EQ(r.mantissa.words[0], 0u);
    EXPECT_EQ(r.mantissa.words[1], 1u);
    mantissa_release(&r.mantissa);

    // 1000-word x plus 1 at p = 10 keeps the top 13 positions of x.
    std::mt19937_64 rng(test_seed());
    Words w = make_operand(rng, 1000, Pattern::Random);
    // float_of drops zero top words; the set bit keeps the length at exactly 1000, on which the
    // expected exponent rests.
    w[999] |= 1;
    BigFloat x = float_of(w, 0, 1);
    bigfloat_add(nullptr, &x, &one, &r, 10);
    // p + 3 = 13 words remain, so positions 0 to 986 are cut. The added 1 sits at position 0 and
    // leaves no trace in the result.
    EXPECT_EQ(r.exponent, 1000 - 13);
    EXPECT_EQ(r.mantissa.length, 13u);
    EXPECT_EQ(words_from(r, 987, 13), Words(w.begin() + 987, w.end()));
    mantissa_release(&r.mantissa);
    mantissa_release(&x.mantissa);
    mantissa_release(&one.mantissa);
    mantissa_release(&minus.mantissa);
    mantissa_release(&big.mantissa);
}

// Random signed sums without truncation equal the exact sum.
TEST(Records, SumsMatchExactArithmetic) {
    std::mt19937_64 rng(test_seed() + 1);
    for (int trial = 0; trial < 300; trial++) {
        uint64_t lx = 1 + rng() % 12, ly = 1 + rng() % 12;
        // Exponents from -4 to 4 and at most 12 words put operand words at positions -4 to 15.
        // With a carry the sum spans at most 21 words, which fits both the 32-word grid and the
        // precision of 64.
        int64_t ex = (int64_t)(rng() % 9) - 4, ey = (int64_t)(rng() % 9) - 4;
        Pattern p = trial % 3 ? Pattern::Random : Pattern::AllOnes;
        Words wx = make_operand(rng, lx, p), wy = make_operand(rng, ly, p);
        wx[lx - 1] |= 1;
        wy[ly - 1] |= 1;
        uint32_t sx = rng() & 1, sy = rng() & 1;
        BigFloat x = float_of(wx, ex, sx), y = float_of(wy, ey, sy), r{};
        bigfloat_add(nullptr, &x, &y, &r, 64);
        // Exact reference on a common grid from position -4, 32 words.
        Words ax = words_from(x, -4, 32), ay = words_from(y, -4, 32), ar = words_from(r, -4, 32);
        Words expect(32, 0);
        // Compares magnitudes from the top word down. Equal operands keep x_larger true, which
        // does no harm as the difference is then zero.
        bool x_larger = true;
        for (int i = 31; i >= 0; i--)
            if (ax[i] != ay[i]) {
                x_larger = ax[i] > ay[i];
                break;
            }
        uint32_t expect_sign = sx;
        uint64_t c = 0;
        if (sx == sy) {
            for (int i = 0; i < 32; i++) {
                c += (uint64_t)ax[i] + ay[i];
                expect[i] = (uint32_t)c;
                c >>= 32;
            }
        } else {
            // With opposite signs the smaller magnitude is taken from the larger, so no borrow is
            // left at the top, and the result has the sign of the larger.
            const Words& g = x_larger ? ax : ay;
            const Words& s = x_larger ? ay : ax;
            expect_sign = x_larger ? sx : sy;
            int64_t b = 0;
            for (int i = 0; i < 32; i++) {
                int64_t v = (int64_t)g[i] - s[i] + b;
                expect[i] = (uint32_t)v;
                // The borrow is 0 or -1: 0 - 1 gives v = -1, which stores 0xFFFFFFFF and carries
                // -1 into the next word.
                b = v >> 32;
            }
        }
        ASSERT_EQ(ar, expect) << "trial " << trial;
        bool zero = true;
        for (auto v : expect) zero = zero && v == 0;
        // A zero sum must have sign 1 whatever the operand signs were.
        EXPECT_EQ(r.sign, zero ? 1u : expect_sign);
        if (r.mantissa.length) {
            // The top word of a nonzero result must not be zero, even after cancellation.
            EXPECT_NE(r.mantissa.words[r.mantissa.length - 1], 0u);
        }
        mantissa_release(&r.mantissa);
        // x - y by the in-place form leaves y as it was; x - x is zero.
        bigfloat_sub_in_place(nullptr, &x, &y, 64);
        EXPECT_EQ(y.sign, sy);
        // Both operands are the same object, so the subtraction must cope with its source being
        // its destination.
        bigfloat_sub_in_place(nullptr, &y, &y, 64);
        EXPECT_EQ(y.mantissa.length, 0u);
        EXPECT_EQ(y.sign, 1u);
        mantissa_release(&x.mantissa);
        mantissa_release(&y.mantissa);
    }
}

TEST(Records, ShiftBitsIsExact) {
    struct Case {
        uint32_t value;
        int64_t k;
        int64_t exponent;
        // 4 shifted by 30 is 2^32: the low word would be zero, so it moves into the exponent and
        // one word 1 remains. 1 shifted by -1 becomes 2^31 at exponent -1, with no bit lost.
        uint32_t word;
    } cases[] = {{3, 30, 0, 3u << 30}, {4, 30, 1, 1}, {1, -1, -1, 1u << 31}, {1, 64, 2, 1}};
    for (const Case& c : cases) {
        BigFloat x{};
        bigfloat_set_u32(nullptr, &x, c.value);
        bigfloat_shift_bits(nullptr, &x, c.k);
        EXPECT_EQ(x.exponent, c.exponent) << c.value << " << " << c.k;
        ASSERT_EQ(x.mantissa.length, 1u);
        EXPECT_EQ(x.mantissa.words[0], c.word);
        mantissa_release(&x.mantissa);
    }
    // A random number shifted by k and back by -k is unchanged.
    std::mt19937_64 rng(test_seed() + 2);
    for (int t = 0; t < 100; t++) {
        Words w = make_operand(rng, 1 + rng() % 20, Pattern::Random);
        w.back() |= 1;
        BigFloat x = float_of(w, 0, 1);
        int64_t k = (int64_t)(rng() % 200) - 100;
        bigfloat_shift_bits(nullptr, &x, k);
        bigfloat_shift_bits(nullptr, &x, -k);
        BigFloat original = float_of(w, 0, 1);
        // Compared by position, since the shifted number may split the same value differently
        // between exponent and words.
        EXPECT_EQ(words_from(x, 0, w.size() + 2), words_from(original, 0, w.size() + 2));
        mantissa_release(&x.mantissa);
        mantissa_release(&original.mantissa);
    }
}

TEST(Records, MantissaShiftsAndDrops) {
    Mantissa m{};
    mantissa_set_u64(nullptr, &m, 1);
    mantissa_shift_right(nullptr, &m, 1);
    // 1 shifted right by one bit is zero, which must give up its block as well as its length.
    EXPECT_EQ(m.length, 0u);
    EXPECT_EQ(m.words, nullptr);

    mantissa_set_u64(nullptr, &m, 0xFFFFFFFFFFFFFFFFull);  // capacity 4: in place
    mantissa_shift_left(nullptr, &m, 4);
    ASSERT_EQ(m.length, 3u);
    EXPECT_EQ(m.words[0], 0xFFFFFFF0u);
    EXPECT_EQ(m.words[2], 0xFu);
    mantissa_shift_left(nullptr, &m, 31);  // capacity 4, length 3: in place
    EXPECT_EQ(m.length, 4u);
    EXPECT_EQ(m.capacity, 4u);
    mantissa_shift_left(nullptr, &m, 31);  // full: new block of length + 3
    // 64 one bits shifted by 4 + 31 + 31 make 130 bits, hence five words.
    EXPECT_EQ(m.length, 5u);
    EXPECT_EQ(m.capacity, 7u);
    mantissa_drop_low_words(nullptr, &m, 3);
    EXPECT_EQ(m.length, 2u);
    // Dropping words leaves a capacity of the new length plus two: 5 - 3 + 2 = 4.
    EXPECT_EQ(m.capacity, 4u);
    // A count beyond the length is allowed and empties the number.
    mantissa_drop_low_words(nullptr, &m, 5);
    EXPECT_EQ(m.length, 0u);
}

TEST(Records, MulU32InPlace) {
    std::mt19937_64 rng(test_seed() + 3);
    Words w = make_operand(rng, 20, Pattern::AllOnes);
    BigFloat x = float_of(w, 0, 1);
    bigfloat_mul_u32_in_place(nullptr, &x, 1, 5);  // m = 1 changes nothing
    EXPECT_EQ(x.mantissa.length, 20u);
    bigfloat_mul_u32_in_place(nullptr, &x, 0xFFFFFFFFu, 100);
    Words m1 = {0xFFFFFFFFu};
    Words expect = ref_multiply(w, m1);
    // p = 100 is far above the 21 words of the product, so nothing is cut and the result must be
    // exact.
    EXPECT_EQ(words_from(x, 0, 21), expect);
    // Cut to p + 3 = 8 words: the low 13 words go to the exponent.
    bigfloat_mul_u32_in_place(nullptr, &x, 3, 5);
    // 21 - 8 = 13 shows that the cut comes before the multiplication; cutting the 22-word product
    // instead would give 14. The carry may then add a ninth word.
    EXPECT_EQ(x.exponent, 13);
    EXPECT_LE(x.mantissa.length, 9u);
    bigfloat_mul_u32_in_place(nullptr, &x, 0, 5);
    EXPECT_EQ(x.mantissa.length, 0u);
    EXPECT_EQ(x.sign, 1u);
    // Multiplying by zero also resets the exponent, which was 13.
    EXPECT_EQ(x.exponent, 0);
}

}  // namespace
