// The small-product entries and the size dispatch: every route against the
// schoolbook reference (or, for long operands, residues modulo 2^61 - 1),
// at each switch point and its neighbours, with and without a cut.
#include "bignum/bignum.h"
#include "multiply/fft/fft.h"
#include "reference.h"

namespace {

// Long products are checked by residue; short ones word for word.
constexpr uint64_t SCHOOLBOOK_LIMIT = 3000;

struct PoolFixture : ::testing::Test {
    Heap heap{};
    void SetUp() override {
        heap_init(nullptr, &heap, 24ull << 20);
        fft_twiddles_ensure(600000);
    }
    void TearDown() override {
        EXPECT_EQ(heap.live_blocks, 0u);
        heap_destroy(&heap);
    }
};

// Checks out = words cut .. la + lb - 1 of a * b. A cut beyond an operand's
// length may leave the kept number up to 2 below the exact one.
// The kept words of a truncated product whose dropped carries are not formed:
// exact - out in {0, 1, 2}.
void expect_short_by_at_most_2(const Words& exact, const Words& out, const char* what) {
    ASSERT_EQ(exact.size(), out.size()) << what;
    Words d(exact.size());
    int64_t borrow = 0;
    for (size_t i = 0; i < exact.size(); i++) {
        int64_t v = (int64_t)exact[i] - out[i] + borrow;
        d[i] = (uint32_t)v;
        borrow = v >> 32;
    }
    ASSERT_EQ(borrow, 0) << what << ": kept words above the exact ones";
    for (size_t i = 1; i < d.size(); i++) ASSERT_EQ(d[i], 0u) << what << " word " << i;
    ASSERT_LE(d[0], 2u) << what;
}

void expect_product(const Words& a, const Words& b, uint64_t cut, const Words& out,
                    const char* what) {
    const uint64_t la = a.size(), lb = b.size();
    const bool approximate = cut > (la < lb ? la : lb);
    if (la + lb > 2 * SCHOOLBOOK_LIMIT) {
        ASSERT_EQ(cut, 0u) << "long truncated products are checked against the full one";
        ASSERT_EQ(mod_m61(out.data(), out.size()),
                  mulmod_m61(mod_m61(a.data(), la), mod_m61(b.data(), lb)))
            << what << " la " << la << " lb " << lb;
        return;
    }
    Words full = ref_multiply(a, b);
    Words top(full.begin() + cut, full.end());
    if (!approximate) {
        ASSERT_EQ(first_difference(out, top), -1) << what << " la " << la << " lb " << lb << " cut " << cut;
        return;
    }
    expect_short_by_at_most_2(top, out, what);
}

Words dispatch(Heap* heap, const Words& a, const Words& b, uint64_t cut, uint32_t threads) {
    std::mt19937_64 rng(cut);
    Guarded out(a.size() + b.size() - cut, rng);
    int64_t r = mul_dispatch(heap, a.data(), a.size(), b.data(), b.size(), out.data(), cut,
                             fft_twiddles, threads);
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(out.intact()) << "la " << a.size() << " lb " << b.size() << " cut " << cut;
    return out.words();
}

Words square(Heap* heap, const Words& a, uint64_t cut, uint32_t threads) {
    std::mt19937_64 rng(cut);
    Guarded out(2 * a.size() - cut, rng);
    int64_t r = sqr_dispatch(heap, a.data(), a.size(), out.data(), cut, fft_twiddles, threads);
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(out.intact());
    return out.words();
}

// Equal lengths at every switch point, several cuts, both thread settings.
TEST_F(PoolFixture, EqualLengthsAtSwitchPoints) {
    std::mt19937_64 rng(test_seed());
    const uint64_t points[] = {1, 2, MUL_KARATSUBA_THRESHOLD, MUL_FFT_THRESHOLD - 1, MUL_FFT_THRESHOLD,
                               MUL_FFT_THRESHOLD + 1, MUL_TOOM3_THRESHOLD, 1000, 2500};
    for (uint64_t n : points)
        for (Pattern p : {Pattern::Random, Pattern::AllOnes, Pattern::Runs}) {
            Words a = make_operand(rng, n, p), b = make_operand(rng, n, p);
            for (uint64_t cut : std::initializer_list<uint64_t>{0, n / 2, n, n + (n - 1) / 2, 2 * n - 1}) {
                expect_product(a, b, cut, dispatch(&heap, a, b, cut, 0), "mul_dispatch");
                if (HasFatalFailure()) return;
            }
        }
}

TEST_F(PoolFixture, SquaresAtSwitchPoints) {
    std::mt19937_64 rng(test_seed() + 1);
    const uint64_t points[] = {1, SQR_KARATSUBA_THRESHOLD, SQR_FFT_THRESHOLD - 1, SQR_FFT_THRESHOLD,
                               SQR_TOOM3_THRESHOLD, 1500};
    for (uint64_t n : points)
        for (Pattern p : {Pattern::Random, Pattern::AllOnes}) {
            Words a = make_operand(rng, n, p);
            for (uint64_t cut : std::initializer_list<uint64_t>{0, n, 2 * n - 2}) {
                expect_product(a, a, cut, square(&heap, a, cut, 0), "sqr_dispatch");
                if (HasFatalFailure()) return;
            }
        }
}

// Long operands around the Hybrid NTT switch point and the threaded one.
TEST_F(PoolFixture, LongProductsAroundHnttSwitchPoints) {
    std::mt19937_64 rng(test_seed() + 2);
    struct Case {
        uint64_t n;
        uint32_t threads;
    } cases[] = {{HNTT_THREADED_THRESHOLD - 1, 1}, {HNTT_THREADED_THRESHOLD, 1},
                 {MUL_HNTT_THRESHOLD - 1, 0}, {MUL_HNTT_THRESHOLD, 0}};
    for (const Case& c : cases) {
        if (c.n > 40000) continue;  // the 32-bit build's 500,000: see the benchmark
        Words a = make_operand(rng, c.n, Pattern::Random), b = make_operand(rng, c.n, Pattern::AllOnes);
        Words full = dispatch(&heap, a, b, 0, c.threads);
        expect_product(a, b, 0, full, "long product");
        Words sq = square(&heap, a, 0, c.threads);
        expect_product(a, a, 0, sq, "long square");
        // A cut keeps the top words of the full product; the Hybrid NTT drops
        // the carries of the coefficients below the cut, so its lowest kept
        // word may fall short by a unit or two, never more and never above.
        const uint64_t cut = c.n / 3;
        Words top = dispatch(&heap, a, b, cut, c.threads);
        expect_short_by_at_most_2(Words(full.begin() + cut, full.end()), top, "long cut product");
        if (HasFatalFailure()) return;
    }
}

TEST_F(PoolFixture, UnequalLengths) {
    std::mt19937_64 rng(test_seed() + 3);
    struct Case {
        uint64_t la, lb, cut;
    } cases[] = {{10, 1000, 0},   {15, 1000, 0},   {92, 40, 0},     {40, 92, 7},
                 {5000, 100, 0},  {100, 5000, 0},  {200, 150, 0},   {200, 150, 10},
                 {1, 700, 0},     {700, 2, 300},   {30, 50, 79},    {50, 30, 60},
                 {2000, 1500, 0}, {1500, 2000, 3}, {3000, 94, 2000}, {94, 400, 100}};
    for (const Case& c : cases)
        for (Pattern p : {Pattern::Random, Pattern::AllOnes}) {
            Words a = make_operand(rng, c.la, p), b = make_operand(rng, c.lb, p);
            expect_product(a, b, c.cut, dispatch(&heap, a, b, c.cut, 0), "unequal");
            if (HasFatalFailure()) return;
        }
}

TEST_F(PoolFixture, LongUnequalRoutes) {
    std::mt19937_64 rng(test_seed() + 4);
    const uint64_t H = MUL_HNTT_THRESHOLD;
    if (H > 40000) GTEST_SKIP() << "the 32-bit build's switch point is beyond test sizes";
    struct Case {
        uint64_t la, lb;
        uint32_t threads;
    } cases[] = {{H + 100, H + 7000, 1}, {H - 2769, H + 2231, 0}, {H - 2769, H + 3231, 0}};
    for (const Case& c : cases) {
        Words a = make_operand(rng, c.la, Pattern::Random), b = make_operand(rng, c.lb, Pattern::Runs);
        expect_product(a, b, 0, dispatch(&heap, a, b, 0, c.threads), "long unequal");
    }
}

TEST_F(PoolFixture, SmallEntriesLeaveThePoolAsFound) {
    std::mt19937_64 rng(test_seed() + 5);
    Words a = make_operand(rng, 92, Pattern::Random), b = make_operand(rng, 92, Pattern::Random);
    Words guard = {1, 2, 3};
    uint32_t* keep = heap_alloc_words(&heap, 3);
    const uintptr_t next = heap.next_free;
    const uint32_t live = heap.live_blocks;
    Words out(184);
    for (uint64_t cut : std::initializer_list<uint64_t>{0, 5, 92, 150}) {
        EXPECT_EQ(mul_small(&heap, a.data(), b.data(), 92, out.data(), cut), 0u);
        EXPECT_EQ(sqr_small(&heap, a.data(), 92, out.data(), cut), 0u);
        EXPECT_EQ(heap.next_free, next);
        EXPECT_EQ(heap.live_blocks, live);
    }
    EXPECT_EQ(mul_small_unbalanced(&heap, a.data(), 92, b.data(), 20, out.data()), 0u);
    EXPECT_EQ(heap.next_free, next);
    // n = 5, cut = 9: one word, the high word of a[4] b[4] (plus at most 2
    // missing carries).
    Words x = make_operand(rng, 5, Pattern::AllOnes), y = make_operand(rng, 5, Pattern::Random);
    uint32_t one;
    mul_small(&heap, x.data(), y.data(), 5, &one, 9);
    EXPECT_EQ(one, (uint32_t)(((uint64_t)x[4] * y[4]) >> 32));
    heap_free(keep);
}

}  // namespace
