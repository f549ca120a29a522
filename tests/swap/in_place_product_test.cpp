// The product in one buffer and its passes against the schoolbook product
// (the FFT product from 1000 words):
// several (k, m) (small and FFT elements, an odd weight step), operands that
// hit every special case of the folds (a difference of -1 on one side or
// both, equal halves, all-ones words, a short or zero operand), and the
// in-place recombination against the ordinary inverse recombination.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "bignum/reference.h"
#include "multiply/fft/fft.h"
#include "multiply/hntt/hntt.h"

namespace {

FftTwiddleTables* twiddles() {
    fft_twiddles_ensure(FFT_TWIDDLE_CAP_WORDS);
    return fft_twiddles;
}

uint64_t element_words(uint32_t k, uint32_t m) {
    return ((uint64_t)m << k) >> 7;
}
uint64_t piece_words(uint32_t k, uint32_t m) {
    return (((uint64_t)m << k) >> 8) - 1;
}

enum class Shape { Random, AllOnes, EqualHalves, HighIsLowPlusOne, Short, Zero };

// An H-word operand whose halves realise the shape (lo - hi = -1: the fold's
// difference is B^(H/2), its flag set).
Words shaped(std::mt19937_64& g, uint64_t H, Shape s) {
    Words w(H, 0);
    const uint64_t h = H / 2;
    switch (s) {
    case Shape::Random:
        for (auto& x : w)
            x = (uint32_t)g();
        break;
    case Shape::AllOnes:
        for (auto& x : w)
            x = 0xFFFFFFFFu;
        break;
    case Shape::EqualHalves:
        for (uint64_t i = 0; i < h; i++)
            w[i] = w[h + i] = (uint32_t)g();
        break;
    case Shape::HighIsLowPlusOne:
        for (uint64_t i = 0; i < h; i++)
            w[i] = (uint32_t)g();
        w[0] |= 1; // so hi = lo + 1 needs no carry past word 0 of hi
        for (uint64_t i = 0; i < h; i++)
            w[h + i] = w[i];
        w[h] += 1;
        if (w[h] == 0) w[h] = 1, w[0] = 0;
        break;
    case Shape::Short:
        for (uint64_t i = 0; i < h / 3; i++)
            w[i] = (uint32_t)g();
        break;
    case Shape::Zero:
        break;
    }
    return w;
}

// A B by hntt_multiply_in_place, (k, m) given.
Words in_place_product(const Words& a, const Words& b, uint32_t k, uint32_t m, uint32_t cap) {
    const uint64_t n = element_words(k, m), T = (n + 1) << k;
    Words buffer(5 * (T / 4) + 2, 0xA5A5A5A5u);
    const uint32_t guard = buffer.back();
    std::memcpy(buffer.data(), a.data(), 4 * a.size());
    std::memcpy(buffer.data() + T / 4, b.data(), 4 * b.size());
    Heap heap;
    EXPECT_EQ(heap_init(nullptr, &heap, 4ull << 20), 0);
    EXPECT_EQ(hntt_multiply_in_place(&heap, buffer.data(), k, m, twiddles(), cap), 0);
    EXPECT_EQ(heap.live_blocks, 0u);
    heap_destroy(&heap);
    EXPECT_EQ(buffer.back(), guard);
    const uint64_t H = piece_words(k, m) << (k - 1);
    return Words(buffer.begin() + T / 2, buffer.begin() + T / 2 + 2 * H);
}

TEST(InPlaceProduct, MatchesReferenceOnEveryFoldCase) {
    std::mt19937_64 g(91);
    struct P {
        uint32_t k, m;
    };
    // n = 32 (element FFT), 24 (small elements), 128 with 2^7 elements, and
    // n = 24 with 2^10 elements: the weight step of the 2^9-element
    // convolution, N >> 8 = 3 half-bits, is odd.
    const P params[] = {{3, 512}, {4, 192}, {7, 128}, {10, 3}};
    const Shape shapes[][2] = {{Shape::Random, Shape::Random},
                               {Shape::AllOnes, Shape::AllOnes},
                               {Shape::EqualHalves, Shape::Random},
                               {Shape::HighIsLowPlusOne, Shape::Random},
                               {Shape::Random, Shape::HighIsLowPlusOne},
                               {Shape::HighIsLowPlusOne, Shape::HighIsLowPlusOne},
                               {Shape::Short, Shape::AllOnes},
                               {Shape::Zero, Shape::Random}};
    for (const P& p : params) {
        const uint64_t H = piece_words(p.k, p.m) << (p.k - 1);
        uint32_t cap = 0;
        for (const auto& s : shapes) {
            Words a = shaped(g, H, s[0]), b = shaped(g, H, s[1]);
            cap ^= 3; // threads on every other case
            Words want(2 * H);
            if (H < 1000)
                want = ref_multiply(a, b);
            else
                ASSERT_EQ(fft_multiply(nullptr, a.data(), b.data(), H, want.data(), twiddles()),
                          0u);
            ASSERT_EQ(in_place_product(a, b, p.k, p.m, cap), want)
                << "k " << p.k << " m " << p.m << " shapes " << (int)s[0] << "," << (int)s[1]
                << " cap " << cap;
        }
    }
}

TEST(InPlaceProduct, FoldsAndHalvingButterfly) {
    // lo - hi = -1: the difference is B^h with its flag; otherwise the words
    // hold lo - hi modulo B^h + 1.
    Words src = {5, 0, 6, 0}, dst(4);
    EXPECT_EQ(fnt_split_add_sub(src.data(), 2, dst.data()), 1u);
    EXPECT_EQ(dst, (Words{11, 0, 0, 0}));
    src = {7, 0, 5, 0};
    EXPECT_EQ(fnt_split_add_sub(src.data(), 2, dst.data()), 0u);
    EXPECT_EQ(dst, (Words{12, 0, 2, 0}));
    // A sum with an end-around carry: (B^2 - 1) + 1 = B^2 = 1.
    src = {0xFFFFFFFFu, 0xFFFFFFFFu, 1, 0};
    fnt_split_add_sub(src.data(), 2, dst.data());
    EXPECT_EQ(dst[0], 1u);
    EXPECT_EQ(dst[1], 0u);
    // Residues of x modulo B^2 - 1 and B^2 + 1 give x back for x < B^4 - 1.
    std::mt19937_64 g(92);
    for (int trial = 0; trial < 200; trial++) {
        Words x = {(uint32_t)g(), (uint32_t)g(), (uint32_t)g(), (uint32_t)g()};
        if (trial == 0) x = {0xFFFFFFFEu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}; // B^4 - 2
        if (trial == 1) x = {1, 0, 0, 0};
        Words folded(4);
        uint32_t flag = fnt_split_add_sub(x.data(), 2, folded.data());
        Words y = folded;
        fnt_halve_butterfly(y.data(), 2, flag);
        ASSERT_EQ(y, x) << trial;
    }
}

TEST(InPlaceRecombination, MatchesTheInverseRecombination) {
    std::mt19937_64 g(93);
    FftTwiddleTables* tw = twiddles();
    const uint32_t k = 5, m = 512;
    const uint64_t n = element_words(k, m), p = piece_words(k, m), s = n + 1;
    const uint64_t count = 1ull << k;
    Words a = make_operand(g, count * p / 2, Pattern::Random);
    FntProductPlan plan;
    mulsize_element_plan_sqr(&plan, tw, n);
    Words transform(s * count), scratch(4 * s), elements(plan.scratch_words + 64);
    hntt_forward(a.data(), a.size(), p, transform.data(), n, s, k, scratch.data());
    fnt_pointwise_square_mt(transform.data(), n, s, k, elements.data(), &plan, 0);
    // L = p, p < L <= 2p, and every element.
    for (uint64_t L : {p, p + 7, 2 * p, count * p}) {
        Words ref(L + 1, 0x77), copy = transform;
        ASSERT_EQ(
            hntt_inverse_recombine(ref.data(), L, 0, p, copy.data(), n, s, k, scratch.data(), 0),
            0u);
        Words inv = transform;
        hntt_inverse_transform(inv.data(), n, s, k, scratch.data(), 1, 0);
        Words out(L + 1, 0x77), in_place = inv;
        ASSERT_EQ(hntt_recombine_in_place(inv.data(), n, s, k, out.data(), L, p, scratch.data()),
                  0u);
        EXPECT_EQ(out, ref) << "L " << L;
        ASSERT_EQ(hntt_recombine_in_place_checked(in_place.data(), n, s, k, in_place.data(), L, p,
                                                  scratch.data()),
                  0u);
        EXPECT_EQ(Words(in_place.begin(), in_place.begin() + L), Words(ref.begin(), ref.end() - 1));
    }
    // A coefficient too large at element 2 of 32 fails; at the last one it is
    // not looked at.
    Words inv = transform;
    hntt_inverse_transform(inv.data(), n, s, k, scratch.data(), 1, 0);
    Words big(s, 0), pre(s);
    big[n - 1] = 1;
    fnt_mul_pow2(big.data(), n, 128 * n - 2 * k, pre.data()); // times 2^k
    Words bad = inv, out(count * p);
    std::memcpy(bad.data() + 2 * s, pre.data(), 4 * s);
    EXPECT_EQ(
        hntt_recombine_in_place(bad.data(), n, s, k, out.data(), count * p, p, scratch.data()), 1u);
    bad = inv;
    std::memcpy(bad.data() + (count - 1) * s, pre.data(), 4 * s);
    EXPECT_EQ(
        hntt_recombine_in_place(bad.data(), n, s, k, out.data(), count * p, p, scratch.data()), 0u);
}

TEST(InPlaceTransforms, RoundTripGivesTwoToTheLevelsTimesEachElement) {
    std::mt19937_64 g(94);
    const uint64_t n = 64, s = n + 1;
    for (uint32_t c : {3u, 9u, 12u}) {
        for (uint32_t t : {0u, 2u}) {
            Words x(s << c), scratch((2 * n + 2) << 2);
            for (uint64_t i = 0; i < (1ull << c); i++)
                for (uint64_t j = 0; j < n; j++)
                    x[i * s + j] = (uint32_t)g();
            Words y = x;
            hntt_forward_in_place(y.data(), n, s, c, scratch.data(), t);
            Words serial = x;
            hntt_forward_in_place_serial(serial.data(), n, s, c, scratch.data());
            ASSERT_EQ(y, serial) << c;
            hntt_inverse_in_place(y.data(), n, s, c, scratch.data(), t);
            for (uint64_t i = 0; i < (1ull << c); i++) {
                Words want(s);
                // x * 2^c: the exponent argument -2c of fnt_mul_pow2 is 4N - 2c.
                fnt_mul_pow2(x.data() + i * s, n, 128 * n - 2 * c, want.data());
                ASSERT_EQ(Words(y.begin() + i * s, y.begin() + (i + 1) * s), want) << c << " " << i;
            }
        }
    }
}

} // namespace
