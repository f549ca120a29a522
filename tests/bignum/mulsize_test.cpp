// Memory estimates of products: the worked figures and the pool's actual
// peak in real products.
#include "bignum/bignum.h"
#include "multiply/fft/fft.h"
#include "reference.h"

#include <string>

namespace {

// Checks the memory estimates for products against fixed figures, against each other and against
// the peak of a real pool. The fixed figures depend on the build variant, so SSE41 and X64 gate
// them, while the ordering rules between estimates run on every variant. The last test performs a
// product and a square in one pool and requires the plain estimate to cover the larger peak.
const bool SSE41 = std::string(TQ_VARIANT) == "sse41";
const bool X64 = std::string(TQ_VARIANT) != "ia32";

TEST(Mulsize, WorkedFigures) {
    if (!X64) GTEST_SKIP() << "figures of the x64 FFT table";
    for (uint32_t k : {0u, 3u, 8u}) {
        EXPECT_EQ(mulsize_multiply_memory(0, k), 7200u);  // 100 words, 320 points
        EXPECT_EQ(mulsize_multiply_memory(1, k), 8488u);  // 101 words, 384 points
        if (SSE41) {
            EXPECT_EQ(mulsize_multiply_memory(32668, k), 3538944u);  // 163,840 points
            EXPECT_GE(mulsize_multiply_memory(32669, k), 3538944u);
        }
    }
}

TEST(Mulsize, ThreadedEstimatesNeverBelowPlain) {
    for (uint64_t n : std::initializer_list<uint64_t>{0, 1000, 40000, 1000000, 50000000}) {
        // With k = 0 both functions must agree exactly; from k = 1 on the plain estimate is only a
        // lower bound.
        EXPECT_EQ(mulsize_multiply_memory_mt(n, 0, 1, 1), mulsize_multiply_memory(n, 0));
        for (uint32_t k = 1; k <= 4; k++) {
            EXPECT_GE(mulsize_multiply_memory_mt(n, k, 1, 1), mulsize_multiply_memory(n, k)) << n;
            EXPECT_GE(mulsize_multiply_memory_mt(n, k, 2, 2), mulsize_multiply_memory(n, k)) << n;
        }
    }
}

TEST(Mulsize, HnttWorkingSets) {
    EXPECT_EQ(mulsize_hntt_bytes(0, 3), 0u);
    uint64_t last = 0;
    for (uint64_t n = 1000; n <= 100000000; n *= 10) {
        uint64_t v = mulsize_hntt_bytes(n, 2);
        EXPECT_GE(v, last) << n;  // the largest of every size up to n
        EXPECT_GE(v, 4 * n);
        last = v;
    }
    // trunc beyond len costs 2 len - trunc operand words.
    EXPECT_EQ(mulsize_hntt_bytes_part(50000, 60000, 1), mulsize_hntt_bytes_part(40000, 0, 1));
    EXPECT_GE(mulsize_hntt_memory(1000000, 2), mulsize_hntt_memory_at(1000000, 2));
}

void size_too_large() {
    (void)!freopen("/dev/null", "r", stdin);
    (void)!freopen("/dev/stderr", "w", stdout);
    (void)mulsize_hntt_bytes_part(20000000000001ull, 0, 0);
}

TEST(Mulsize, SizeBeyondTheLargestProductIsFatal) {
    // The death test matches text on stderr only, which is why size_too_large first points stdout
    // there.
    EXPECT_EXIT(size_too_large(), ::testing::ExitedWithCode(1),
                "Maximum supported multiplication size has been exceeded.");
}

// The estimate covers the pool's real peak of a product of that size.
TEST(Mulsize, EstimateCoversThePoolPeak) {
    fft_twiddles_ensure(600000);
    std::mt19937_64 rng(test_seed());
    for (uint64_t n : std::initializer_list<uint64_t>{1, 92, 93, 500, 5000, 20000, MUL_HNTT_THRESHOLD + 10}) {
        if (n > 60000) continue;
        // A new pool per size, so the peak of a larger product cannot carry over.
        Heap heap{};
        heap_init(nullptr, &heap, 16ull << 20);
        Words a = make_operand(rng, n, Pattern::Random), b = make_operand(rng, n, Pattern::Random);
        uint32_t* out = heap_alloc_words(&heap, 2 * n);
        // Taken after out is allocated, so the 2n result words do not count towards the measured
        // peak.
        const uintptr_t start = heap.next_free;
        ASSERT_EQ(mul_dispatch(&heap, a.data(), n, b.data(), n, out, 0, fft_twiddles, 0), 0);
        ASSERT_EQ(sqr_dispatch(&heap, a.data(), n, out, 0, fft_twiddles, 0), 0);
        const uint64_t peak = heap.peak_address - start;
        EXPECT_LE(peak, mulsize_multiply_memory(n, 0)) << "n " << n;
        heap_free(out);
        heap_destroy(&heap);
    }
}

}  // namespace
