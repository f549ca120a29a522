// Reduced-memory route against the schoolbook product (and, for squares
// recombined with a cut in the word buffer, the product in RAM with the same
// parameters): lopsided and equal lengths, all-ones words, cuts above one
// operand, the square's two recombination paths at L = len + 16 and
// len + 17, zero top words left out of the length, and a failed check.
#include <gtest/gtest.h>

#include <random>

#include "swapmul_test_util.h"

namespace {

Words tail(const Words& w, uint64_t from) {
    return Words(w.begin() + from, w.end());
}

TEST(SwapMulReduced, ProductEqualsSchoolbook) {
    SwapTestDisks disks(2);
    std::mt19937_64 g(11);
    struct Case {
        uint64_t la, lb, cut;
        bool ones;
    } cases[] = {{3000, 2999, 0, false},
                 {4000, 17, 0, false},
                 {2500, 2500, 0, true},
                 {300, 2000, 1000, false},
                 {1000, 1000, 1500, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.la << " x " << c.lb << " cut " << c.cut);
        Pool pool(64ull << 20);
        Words a = c.ones ? Words(c.la, ~0u) : random_words(g, c.la);
        Words b = c.ones ? Words(c.lb, ~0u) : random_words(g, c.lb);
        // Words of one operand below the cut's excess over the other are
        // dropped first: the kept words are those of the trimmed product.
        const uint64_t drop_b = c.cut > c.la ? c.cut - c.la : 0;
        const uint64_t drop_a = c.cut > c.lb ? c.cut - c.lb : 0;
        Words exact = ref_multiply(tail(a, drop_a), tail(b, drop_b));
        const uint64_t cut = c.cut - drop_a - drop_b;
        SwapPointer sa = swap_words(disks, a), sb = swap_words(disks, b);
        SwapPointer out = raidfile_create(4 * (c.la + c.lb - c.cut) + 8, disks.list());
        SwapPointer ca = sa, cb = sb;
        uint64_t len = 0;
        ASSERT_EQ(swapmul_multiply_reduced_memory(&pool.heap, &ca, c.la, &cb, c.lb, out, &len,
                                                  c.cut, test_twiddles(), disks.staging.data(),
                                                  disks.staging.size(), 1),
                  0);
        const uint64_t L = c.la + c.lb - c.cut;
        Words got = read_words(disks, out, L);
        expect_words_equal(got, tail(exact, cut));
        EXPECT_EQ(len, exact.back() ? L : L - 1);
        raidfile_destroy(&out);
        raidfile_destroy(&sa);
        raidfile_destroy(&sb);
    }
}

TEST(SwapMulReduced, SquareTakesBothRecombinationPaths) {
    SwapTestDisks disks(1);
    std::mt19937_64 g(12);
    const uint64_t len = 3000;
    Words a = random_words(g, len);
    a.back() = 1; // the square's top word is 0: the length is one less
    Words exact = ref_multiply(a, a);
    uint32_t k, m;
    ASSERT_EQ(hntt_params_square(2 * len, &k, &m), 0);
    // cut 0 and len - 17: in place; len - 16: the word buffer; 2 len: trimmed.
    for (uint64_t cut : {(uint64_t)0, len - 17, len - 16, len - 5, len + 100}) {
        SCOPED_TRACE(cut);
        Pool pool(64ull << 20);
        SwapPointer sa = swap_words(disks, a), ca = sa;
        uint64_t keep = cut > len ? 2 * (len - (cut - len)) - (len - (cut - len)) : 2 * len - cut;
        SwapPointer out = raidfile_create(4 * keep + 8, disks.list());
        uint64_t got_len = 0;
        ASSERT_EQ(swapmul_square_reduced_memory(&pool.heap, &ca, len, out, &got_len, cut,
                                                test_twiddles(), disks.staging.data(),
                                                disks.staging.size(), 2),
                  0);
        Words got = read_words(disks, out, keep);
        if (keep > len - (cut > len ? cut - len : 0) + 16) {
            expect_words_equal(got, tail(exact, 2 * len - keep));
        } else {
            Words trimmed = cut > len ? Words(a.begin() + (cut - len), a.end()) : a;
            uint64_t c2 = cut > len ? trimmed.size() : cut;
            expect_words_equal(got, ram_product(trimmed, trimmed, c2, k, m, 0, true));
        }
        EXPECT_EQ(got_len, keep - 1);
        raidfile_destroy(&out);
        raidfile_destroy(&sa);
    }
}

TEST(SwapMulReduced, FailedCheckReturnsMinusOne) {
    SwapTestDisks disks(1);
    std::mt19937_64 g(13);
    Words a = random_words(g, 3000);
    Pool pool(64ull << 20);
    SwapPointer sa = swap_words(disks, a), ca = sa, cb = sa;
    SwapPointer out = raidfile_create(4 * 6000 + 8, disks.list());
    uint64_t len = 0;
    const uint32_t before = corruptions;
    hntt_fault_hook = corrupt_element;
    EXPECT_EQ(swapmul_multiply_reduced_memory(&pool.heap, &ca, 3000, &cb, 3000, out, &len, 0,
                                              test_twiddles(), disks.staging.data(),
                                              disks.staging.size(), 0),
              -1);
    EXPECT_EQ(corruptions, before + 1);
    hntt_fault_hook = corrupt_element;
    ca = sa;
    EXPECT_EQ(swapmul_square_reduced_memory(&pool.heap, &ca, 3000, out, &len, 0, test_twiddles(),
                                            disks.staging.data(), disks.staging.size(), 0),
              -1);
    EXPECT_EQ(corruptions, before + 2);
    raidfile_destroy(&out);
    raidfile_destroy(&sa);
}

TEST(SwapMulReduced, ZeroWordsIgnoresNonPositiveCounts) {
    Words w = {1, 2, 3};
    swapmul_zero_words(w.data(), 0);
    swapmul_zero_words(w.data(), -4);
    EXPECT_EQ(w, (Words{1, 2, 3}));
    swapmul_zero_words(w.data(), 2);
    EXPECT_EQ(w, (Words{0, 0, 3}));
}

} // namespace
