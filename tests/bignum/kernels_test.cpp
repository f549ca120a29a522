// Basecase, Karatsuba and Toom-3 kernels against the schoolbook reference,
// with guard words around the output and the scratch of kernel_scratch_words.
#include "bignum/bignum.h"
#include "reference.h"

namespace {

// Runs the multiplication and squaring kernels directly and compares their output word for word
// with ref_multiply. run_sizes crosses a list of lengths with the operand patterns and passes each
// pair to check_product, which sizes the scratch through scratch_for; check_unbalanced does the
// same for operands of different lengths. Output and scratch are Guarded buffers prefilled with
// random words, so a kernel that counts on zeroed memory gives a wrong product. A failed ASSERT
// leaves only the helper it stands in, so a loop has to test HasFatalFailure to stop.
enum class Kernel { Basecase, Karatsuba, Toom3 };

// Scratch of a kernel run directly (not through the small-product entries):
// Karatsuba alone never consults the Toom-3 threshold.
uint64_t scratch_for(Kernel k, uint64_t n, bool square) {
    const uint64_t K = square ? SQR_KARATSUBA_THRESHOLD : MUL_KARATSUBA_THRESHOLD;
    const uint64_t T = square ? SQR_TOOM3_THRESHOLD : MUL_TOOM3_THRESHOLD;
    // The basecase takes no scratch argument; with zero words the scratch buffer in check_product
    // consists of guard words alone.
    if (k == Kernel::Basecase) return 0;
    return kernel_scratch_words(n, K, k == Kernel::Karatsuba ? ~0ull : T);
}

// a and b must have the same length, since only a.size() reaches the kernel. For a square, b is
// ignored and the reference is a times a.
void check_product(Kernel k, const Words& a, const Words& b, bool square, std::mt19937_64& rng) {
    const uint64_t n = a.size();
    Guarded out(2 * n, rng), scratch(scratch_for(k, n, square), rng);
    switch (k) {
        case Kernel::Basecase:
            square ? basecase_square(a.data(), n, out.data())
                   : basecase_multiply(a.data(), b.data(), n, out.data());
            break;
        case Kernel::Karatsuba:
            square ? karatsuba_square(a.data(), n, out.data(), scratch.data())
                   : karatsuba_multiply(a.data(), b.data(), n, out.data(), scratch.data());
            break;
        case Kernel::Toom3:
            square ? toom3_square(a.data(), n, out.data(), scratch.data())
                   : toom3_multiply(a.data(), b.data(), n, out.data(), scratch.data());
            break;
    }
    const Words ref = square ? ref_multiply(a, a) : ref_multiply(a, b);
    // -1 means equal, -2 a wrong length, and any other value is the index of the first wrong word.
    // The seed is printed because test_seed is drawn anew in each process.
    ASSERT_EQ(first_difference(out.words(), ref), -1)
        << "kernel " << (int)k << " n " << n << (square ? " square" : " product") << " seed "
        << test_seed();
    ASSERT_TRUE(out.intact()) << "output guard, n " << n;
    ASSERT_TRUE(scratch.intact()) << "scratch guard, n " << n;
}

void run_sizes(Kernel k, const std::vector<uint64_t>& sizes, bool square) {
    // Operands and the Guarded fill share this generator, so a change of scratch or guard size
    // also changes the operands that follow.
    std::mt19937_64 rng(test_seed());
    for (uint64_t n : sizes)
        for (Pattern p : ALL_PATTERNS) {
            Words a = make_operand(rng, n, p);
            // SparseTop puts its zero top word in a only; b is plain random, so the two operands
            // differ in effective length.
            Words b = make_operand(rng, n, p == Pattern::SparseTop ? Pattern::Random : p);
            check_product(k, a, b, square, rng);
            if (::testing::Test::HasFatalFailure()) return;
        }
}

// Keeps each point and its two neighbours where they lie in lo..hi, then adds random sizes from
// the same inclusive range. Points 1 and 2 with lo = 1 give 1, 2, 1, 2, 3: the 0 is dropped and
// duplicates stay.
std::vector<uint64_t> around(std::initializer_list<uint64_t> points, uint64_t lo, uint64_t hi,
                             int random_count, std::mt19937_64& rng) {
    std::vector<uint64_t> v;
    for (uint64_t p : points)
        for (uint64_t q : {p - 1, p, p + 1})
            if (q >= lo && q <= hi) v.push_back(q);
    for (int i = 0; i < random_count; i++) v.push_back(lo + rng() % (hi - lo + 1));
    return v;
}

TEST(Kernels, ScratchRuleWorkedValues) {
    // Product thresholds 15 and 487.
    EXPECT_EQ(kernel_scratch_words(14, 15, 487), 0u);
    // Below the Toom-3 threshold the expected values follow S(n) = 2 h + S(h) with h = n / 2
    // rounded up, and S = 0 below the Karatsuba threshold. So 15 gives 16, and 92 gives 92 + 46 +
    // 24 = 162.
    EXPECT_EQ(kernel_scratch_words(15, 15, 487), 16u);
    EXPECT_EQ(kernel_scratch_words(30, 15, 487), 46u);
    EXPECT_EQ(kernel_scratch_words(92, 15, 487), 162u);
    EXPECT_EQ(kernel_scratch_words(486, 15, 487), 962u);
    // 487 reaches the Toom-3 threshold, so the halving sum that still gave 962 at 486 no longer
    // applies.
    EXPECT_EQ(kernel_scratch_words(487, 15, 487), 1290u);
    // Squares 106 words by the square rule on twice the length.
    EXPECT_EQ(kernel_scratch_words(212, 11, 153), 554u);
    // 106 is below 153, so only halving counts: 106 + 54 + 28 + 14 = 202, ending at 7 words, which
    // is below 11.
    EXPECT_EQ(kernel_scratch_words(106, 11, 153), 202u);
}

TEST(Kernels, BasecaseOneWordMaximum) {
    uint32_t a = 0xFFFFFFFFu, out[2];
    basecase_multiply(&a, &a, 1, out);
    // (B - 1)^2 = (B - 2) B + 1 with B = 2^32, hence low word 1 and high word 0xFFFFFFFE.
    EXPECT_EQ(out[0], 1u);
    EXPECT_EQ(out[1], 0xFFFFFFFEu);
    basecase_square(&a, 1, out);
    EXPECT_EQ(out[0], 1u);
    EXPECT_EQ(out[1], 0xFFFFFFFEu);
}

TEST(Kernels, Basecase) {
    std::vector<uint64_t> sizes;
    for (uint64_t n = 1; n <= 40; n++) sizes.push_back(n);
    run_sizes(Kernel::Basecase, sizes, false);
    run_sizes(Kernel::Basecase, sizes, true);
}

TEST(Kernels, KaratsubaProducts) {
    std::mt19937_64 rng(test_seed() + 1);
    // Sizes below the threshold are included on purpose: the scratch rule grants them no words, so
    // the kernel must manage without touching scratch.
    run_sizes(Kernel::Karatsuba,
              around({1, 2, MUL_KARATSUBA_THRESHOLD, 2 * MUL_KARATSUBA_THRESHOLD, 4 * MUL_KARATSUBA_THRESHOLD + 1,
                      MUL_FFT_THRESHOLD, MUL_TOOM3_THRESHOLD},
                     1, 1200, 25, rng),
              false);
}

TEST(Kernels, KaratsubaSquares) {
    std::mt19937_64 rng(test_seed() + 2);
    run_sizes(Kernel::Karatsuba,
              around({1, 2, SQR_KARATSUBA_THRESHOLD, 2 * SQR_KARATSUBA_THRESHOLD + 1, SQR_FFT_THRESHOLD,
                      SQR_TOOM3_THRESHOLD},
                     1, 1200, 25, rng),
              true);
}

TEST(Kernels, Toom3Products) {
    std::mt19937_64 rng(test_seed() + 3);
    const uint64_t T = MUL_TOOM3_THRESHOLD;
    // 3T - 5 and up recurse into Toom-3 for the point products.
    run_sizes(Kernel::Toom3, around({T, T + 1, T + 2, 3 * T - 5, 3 * T - 4}, T - 1, 3 * T + 10, 12, rng),
              false);
}

TEST(Kernels, Toom3Squares) {
    std::mt19937_64 rng(test_seed() + 4);
    const uint64_t T = SQR_TOOM3_THRESHOLD;
    // At 9T the point products have about 3T words and so recurse into Toom-3 once more, a level
    // deeper than the product test goes.
    run_sizes(Kernel::Toom3,
              around({T, T + 1, T + 2, 3 * T - 5, 3 * T - 4, 9 * T}, T - 1, 9 * T + 20, 12, rng), true);
}

TEST(Kernels, HalvesEqualGiveZeroMiddle) {
    // Equal halves: both differences vanish and the middle product is zero.
    std::mt19937_64 rng(test_seed() + 5);
    for (uint64_t n : {30, 64, 200}) {
        Words a(n), b(n);
        // One random word goes to both halves. This needs an even n, as 30, 64 and 200 are; an odd
        // n would leave the top word zero.
        for (uint64_t i = 0; i < n / 2; i++) a[i] = a[i + n / 2] = (uint32_t)rng();
        for (uint64_t i = 0; i < n; i++) b[i] = (uint32_t)rng();
        // Here a alone has equal halves: one zero difference is enough to clear the middle
        // product, whatever b holds.
        check_product(Kernel::Karatsuba, a, b, false, rng);
        check_product(Kernel::Karatsuba, a, a, true, rng);
    }
}

// Unbalanced products: shorter t at each threshold, the longer one at every
// chunk shape, both argument orders.
void check_unbalanced(bool toom, uint64_t t, uint64_t lx, std::mt19937_64& rng, Pattern p) {
    Words x = make_operand(rng, lx, p), y = make_operand(rng, t, p);
    const uint64_t T = toom ? MUL_TOOM3_THRESHOLD : ~0ull;
    // 2t words, the length of one t by t product, plus the scratch of a balanced kernel on t
    // words.
    const uint64_t s = 2 * t + kernel_scratch_words(t, MUL_KARATSUBA_THRESHOLD, T);
    const Words ref = ref_multiply(x, y);
    for (int order = 0; order < 2; order++) {
        // Fresh buffers for each order, so a correct result of the first pass cannot hide a
        // missing write in the second.
        Guarded out(lx + t, rng), scratch(s, rng);
        const Words& a = order ? y : x;
        const Words& b = order ? x : y;
        if (toom)
            toom3_multiply_unbalanced(a.data(), a.size(), b.data(), b.size(), out.data(),
                                      scratch.data());
        else
            karatsuba_multiply_unbalanced(a.data(), a.size(), b.data(), b.size(), out.data(),
                                          scratch.data());
        ASSERT_EQ(first_difference(out.words(), ref), -1)
            << (toom ? "toom3" : "karatsuba") << " t " << t << " lx " << lx << " order " << order;
        ASSERT_TRUE(out.intact());
        ASSERT_TRUE(scratch.intact()) << "t " << t << " lx " << lx;
    }
}

TEST(Kernels, KaratsubaUnbalanced) {
    std::mt19937_64 rng(test_seed() + 6);
    // For t = 40 the longer operand has 41, 80, 81, 121, 160, 161 and 247 words, which leaves 1, 0
    // or 7 words after the whole pieces of t.
    for (uint64_t t : std::initializer_list<uint64_t>{1, 2, MUL_KARATSUBA_THRESHOLD - 1, MUL_KARATSUBA_THRESHOLD, 40, 91})
        for (uint64_t lx : {t + 1, 2 * t, 2 * t + 1, 3 * t + 1, 4 * t, 4 * t + 1, 6 * t + 7}) {
            if (lx <= t) continue;
            for (Pattern p : {Pattern::Random, Pattern::AllOnes}) {
                check_unbalanced(false, t, lx, rng, p);
                if (::testing::Test::HasFatalFailure()) return;
            }
        }
}

TEST(Kernels, Toom3Unbalanced) {
    std::mt19937_64 rng(test_seed() + 7);
    const uint64_t T = MUL_TOOM3_THRESHOLD;
    for (uint64_t t : {T - 1, T, T + 2})
        for (uint64_t lx : {t + 1, 2 * t, 2 * t + 1, 3 * t + 1, 4 * t + 1}) {
            check_unbalanced(true, t, lx, rng, Pattern::Random);
            if (::testing::Test::HasFatalFailure()) return;
        }
    check_unbalanced(true, T, 2 * T + 1, rng, Pattern::AllOnes);
}

TEST(Kernels, WordsAddInPlaceCarry) {
    uint32_t d[3] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}, s[3] = {1, 0, 0};
    // B^3 - 1 plus 1 is B^3: the carry runs through all three words and comes back as the return
    // value.
    EXPECT_EQ(words_add_in_place(d, s, 3), 1u);
    EXPECT_EQ(d[0] | d[1] | d[2], 0u);
}

}  // namespace
