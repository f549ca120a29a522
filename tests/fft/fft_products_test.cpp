// FFT squares and products against the schoolbook product of the test tree,
// at every switch point and its neighbours, random and all-ones operands,
// balanced, truncated and unbalanced.
#include <gtest/gtest.h>

#include "bignum/bignum.h"
#include "fft_test_util.h"

namespace {

struct FftProducts : ::testing::Test {
    // Covers the rows the suite uses (to ~115,000 words); larger ones extend it.
    static void SetUpTestSuite() { fft_twiddles_ensure(120000); }
};

void check_square(uint64_t n, int kind, uint64_t seed) {
    std::mt19937_64 rng(seed);
    Words a = make_operand(rng, n, kind);
    Words want = ref_multiply(a.data(), n, a.data(), n);
    Words got(2 * n + 1, 0xDEADBEEF);
    EXPECT_EQ(fft_square(nullptr, a.data(), n, got.data(), fft_twiddles), 0u);
    EXPECT_EQ(first_difference(want, got.data()), UINT64_MAX)
        << "square n=" << n << " kind=" << kind << " seed=" << seed;
    EXPECT_EQ(got[2 * n], 0xDEADBEEFu) << "wrote past the square, n=" << n;
}

void check_multiply(uint64_t n, int kind, uint64_t seed) {
    std::mt19937_64 rng(seed);
    Words a = make_operand(rng, n, kind), b = make_operand(rng, n, kind);
    Words want = ref_multiply(a.data(), n, b.data(), n);
    Words got(2 * n + 1, 0xDEADBEEF);
    EXPECT_EQ(fft_multiply(nullptr, a.data(), b.data(), n, got.data(), fft_twiddles), 0u);
    EXPECT_EQ(first_difference(want, got.data()), UINT64_MAX)
        << "product n=" << n << " kind=" << kind << " seed=" << seed;
    EXPECT_EQ(got[2 * n], 0xDEADBEEFu);
}

TEST_F(FftProducts, SwitchPointsAndNeighbours) {
    const uint64_t sizes[] = {1,
                              2,
                              SQR_FFT_THRESHOLD - 1,
                              SQR_FFT_THRESHOLD,
                              SQR_FFT_THRESHOLD + 1,
                              MUL_FFT_THRESHOLD - 1,
                              MUL_FFT_THRESHOLD,
                              MUL_FFT_THRESHOLD + 1,
                              100,
                              101,
                              120,
                              121,
                              152,
                              153,
                              577,
                              1152,
                              1153,
                              2177};
    for (uint64_t n : sizes)
        for (int kind = 0; kind < 3; kind++) {
            check_square(n, kind, n * 7 + kind);
            check_multiply(n, kind, n * 13 + kind);
        }
}

}  // namespace

namespace {

Words random_words(uint64_t n, uint64_t seed, int kind) {
    std::mt19937_64 rng(seed);
    return make_operand(rng, n, kind);
}

TEST_F(FftProducts, Truncated) {
    struct Case {
        uint64_t n, cut;
    };
    const Case cases[] = {{150, 0}, {150, 150}, {200, 203}, {100, 150}, {300, 1}, {300, 599}, {93, 90}};
    for (const Case& c : cases)
        for (int kind = 0; kind < 3; kind++) {
            Words a = random_words(c.n, c.n + kind, kind), b = random_words(c.n, c.cut + 9, kind);
            // cut > n leaves out the low cut - n words of the operands
            uint64_t shift = c.cut > c.n ? c.cut - c.n : 0, m = c.n - shift;
            uint64_t skip = c.cut > c.n ? m : c.cut;
            Words sq = ref_multiply(a.data() + shift, m, a.data() + shift, m);
            Words pr = ref_multiply(a.data() + shift, m, b.data() + shift, m);
            const uint64_t len = 2 * c.n - c.cut;
            Words got(len + 1, 0xDEADBEEF);
            fft_square_truncated(nullptr, a.data(), c.n, got.data(), c.cut, fft_twiddles);
            EXPECT_TRUE(std::equal(got.begin(), got.begin() + len, sq.begin() + skip))
                << "square n=" << c.n << " cut=" << c.cut;
            EXPECT_EQ(got[len], 0xDEADBEEFu);
            fft_multiply_truncated(nullptr, a.data(), b.data(), c.n, got.data(), c.cut,
                                   fft_twiddles);
            EXPECT_TRUE(std::equal(got.begin(), got.begin() + len, pr.begin() + skip))
                << "product n=" << c.n << " cut=" << c.cut;
            EXPECT_EQ(got[len], 0xDEADBEEFu);
        }
}

TEST_F(FftProducts, CoresWithOperandBeyondHalfTheTransform) {
    // 320 points of 20 bits hold 200 words of product; the first operand
    // (130 words) does not fit the lower half (100 words) and takes the full
    // forward form.
    for (int kind = 0; kind < 3; kind++) {
        Words a = random_words(130, 1 + kind, kind), b = random_words(70, 2 + kind, kind);
        Words want = ref_multiply(a.data(), 130, b.data(), 70);
        Words got(201, 0xDEADBEEF);
        fft_multiply_core(nullptr, a.data(), 130, b.data(), 70, got.data(), fft_twiddles, 33, 20);
        EXPECT_EQ(first_difference(want, got.data()), UINT64_MAX) << kind;
        std::fill(got.begin(), got.end(), 0xDEADBEEFu);
        fft_multiply_truncated_core(nullptr, b.data(), 70, a.data(), 130, got.data(), 37,
                                    fft_twiddles, 33, 20);
        EXPECT_TRUE(std::equal(want.begin() + 37, want.end(), got.begin())) << kind;
        EXPECT_EQ(got[200 - 37], 0xDEADBEEFu);
    }
}

TEST_F(FftProducts, Unbalanced) {
    const uint64_t b = 96;
    struct Case {
        uint64_t la, lb;
    };
    const Case cases[] = {{101, 96},  {96, 101},  {110, 100},     {100, 110},     {92, 500},
                          {2 * b + 1, b}, {3 * b, b}, {4 * b, b}, {5 * b, b},     {b, 5 * b},
                          {7 * b + 5, b}, {6 * b + 50, b}, {1000, 93}, {2500, 300}, {200, 200}};
    for (const Case& c : cases)
        for (int kind = 0; kind < 3; kind++) {
            Words x = random_words(c.la, c.la * 3 + kind, kind);
            Words y = random_words(c.lb, c.lb * 5 + kind, kind);
            Words want = ref_multiply(x.data(), c.la, y.data(), c.lb);
            Words got(c.la + c.lb + 1, 0xDEADBEEF);
            EXPECT_EQ(fft_multiply_unbalanced(nullptr, x.data(), c.la, y.data(), c.lb, got.data(),
                                              fft_twiddles),
                      0u);
            EXPECT_EQ(first_difference(want, got.data()), UINT64_MAX)
                << "a=" << c.la << " b=" << c.lb << " kind=" << kind;
            EXPECT_EQ(got[c.la + c.lb], 0xDEADBEEFu);
        }
}

// Products against the schoolbook at rows whose transforms end in each base
// case: the smallest 3*2^k and 5*2^k lengths (48- and 80-point transforms),
// 2^k lengths whose blocks end in 64 points (in tessary-sse41) and in 32,
// and 3*2^k and 5*2^k lengths whose runs end in 64 and 32 points. Squares
// too where the size reaches the FFT square.
TEST_F(FftProducts, RowsEndingInEachBaseCaseAgainstSchoolbook) {
    struct Row {
        uint32_t row;
        const char* ends_in;
    };
    const Row rows[] = {
        {2, "192 points: 48"},     {4, "320 points: 80"},       {3, "256 points: 64"},
        {6, "512 points: 32"},     {5, "384 points: 3 x 32"},   {8, "768 points: 3 x 64"},
        {7, "640 points: 5 x 32"}, {10, "1280 points: 5 x 64"}, {9, "1024 points: 64"},
        {15, "4096 points: 64"},   {16, "5120 points: 5 x 64"}};
    for (const Row& r : rows) {
        const uint64_t n = FFT_SIZE_TABLE[r.row].key / 64;
        const uint32_t code = uint32_t(FFT_SIZE_TABLE[r.row].code);
        const uint32_t bits = uint32_t(FFT_SIZE_TABLE[r.row].bits);
        for (int kind = 0; kind < 3; kind++) {
            Words a = random_words(n, r.row * 3 + kind, kind),
                  b = random_words(n, r.row * 5 + kind, kind);
            Words want = ref_multiply(a.data(), n, b.data(), n);
            Words got(2 * n + 1, 0xDEADBEEF);
            fft_multiply_core(nullptr, a.data(), n, b.data(), n, got.data(), fft_twiddles, code,
                              bits);
            EXPECT_EQ(first_difference(want, got.data()), UINT64_MAX)
                << "product, " << r.ends_in << ", kind " << kind;
            EXPECT_EQ(got[2 * n], 0xDEADBEEFu);
            if (n < SQR_FFT_THRESHOLD) continue;
            want = ref_multiply(a.data(), n, a.data(), n);
            fft_square(nullptr, a.data(), n, got.data(), fft_twiddles);
            EXPECT_EQ(first_difference(want, got.data()), UINT64_MAX)
                << "square, " << r.ends_in << ", kind " << kind;
        }
    }
}

// Residues of a word array modulo two primes below 2^32: an O(n) check of
// products too long for the schoolbook reference.
struct Residues {
    uint64_t r1 = 0, r2 = 0;
};
Residues residues(const uint32_t* w, uint64_t n) {
    const uint64_t p1 = 4294967291u, p2 = 4294967279u;
    Residues r;
    for (uint64_t i = n; i-- > 0;) {
        r.r1 = ((r.r1 << 32) + w[i]) % p1;
        r.r2 = ((r.r2 << 32) + w[i]) % p2;
    }
    return r;
}
Residues residue_product(Residues a, Residues b) {
    return {a.r1 * b.r1 % 4294967291u, a.r2 * b.r2 % 4294967279u};
}

// Every row of the size table up to ~115,000 words, at its largest operand:
// all-ones squares and products (exact closed form) and random products (by
// residues), with the worst round-off of each row printed.
TEST_F(FftProducts, EveryRowAtItsLargestOperand) {
    for (uint32_t r = 0; r < FFT_SIZE_ROWS; r++) {
        const uint64_t n = FFT_SIZE_TABLE[r].key / 64;
        if (n > 120000) break;
        const uint32_t code = uint32_t(FFT_SIZE_TABLE[r].code);
        const uint32_t bits = uint32_t(FFT_SIZE_TABLE[r].bits);
        Words ones(n, 0xFFFFFFFFu), got(2 * n);
        // (2^(32n) - 1)^2 = 2^(64n) - 2^(32n+1) + 1
        Words want(2 * n, 0xFFFFFFFFu);
        want[0] = 1;
        for (uint64_t i = 1; i < n; i++) want[i] = 0;
        want[n] = 0xFFFFFFFEu;
        fft_round_probe_begin();
        fft_multiply_core(nullptr, ones.data(), n, ones.data(), n, got.data(), fft_twiddles, code,
                          bits);
        EXPECT_EQ(first_difference(want, got.data()), UINT64_MAX) << "product row " << r;
        if (n >= 4) {  // the square path (small sizes go to the small kernels)
            fft_square(nullptr, ones.data(), n, got.data(), fft_twiddles);
            EXPECT_EQ(first_difference(want, got.data()), UINT64_MAX) << "square row " << r;
        }
        double err = fft_round_probe_end();
        EXPECT_LT(err, 0.25) << "row " << r;
        printf("row %2u: %9llu words, %9llu points of %2u bits, worst round-off %.4f\n", r,
               (unsigned long long)n, (unsigned long long)fft_code_length(code), bits, err);
        Words a = random_words(n, r, 0), b = random_words(n, r + 100, 2);
        fft_multiply_core(nullptr, a.data(), n, b.data(), n, got.data(), fft_twiddles, code, bits);
        Residues want_r = residue_product(residues(a.data(), n), residues(b.data(), n));
        Residues got_r = residues(got.data(), 2 * n);
        EXPECT_TRUE(want_r.r1 == got_r.r1 && want_r.r2 == got_r.r2) << "random row " << r;
    }
}

}  // namespace
