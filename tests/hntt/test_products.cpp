// Squares and products against independent methods: schoolbook for small
// parameters, the floating-point FFT at the switch points, and the retry of a
// product whose transform was corrupted.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <random>
#include <vector>

#include "bignum/bignum.h"
#include "multiply/fft/fft.h"
#include "multiply/hntt/hntt.h"
#include "word_operands.h"
#include "platform/platform.h"

namespace {

const bool IA32 = std::string(TQ_VARIANT) == "ia32";

// A truncated product may fall short of the exact upper words by carries
// out of the dropped coefficients: exact - got must be a small number.
bool upper_words_close(const uint32_t* got, const uint32_t* exact, uint64_t len) {
    int64_t c = 0;
    for (uint64_t i = 0; i < len; i++) {
        c += (int64_t)exact[i] - (int64_t)got[i];
        uint32_t d = (uint32_t)c;
        c >>= 32;
        if (i == 0 ? d > 0xFFFF : d != 0) return false;
    }
    return c == 0;
}

FftTwiddleTables* twiddles() {
    fft_twiddles_ensure(FFT_TWIDDLE_CAP_WORDS);
    return fft_twiddles;
}

TEST(HnttProducts, CoresMatchSchoolbook) {
    std::mt19937_64 g(21);
    struct P {
        uint32_t k, m;
    };
    // n = 32 (FFT elements), n = 24 (small elements), n = 40, n = 128 with 2^5,
    // 2^7 elements, n = 256 with 2^9 (a first pass of 4 levels over 32
    // columns); the largest against the FFT.
    const P params[] = {{3, 512}, {4, 192}, {3, 640}, {5, 512}, {7, 128}, {9, 64}};
    for (const P& pr : params) {
        uint64_t cap = ((((uint64_t)pr.m << pr.k) >> 8) - 1) << pr.k;
        for (int kind = 0; kind < 3; kind++) {
            for (uint32_t t : {0u, 3u}) {
                uint64_t la = cap / 2 + (kind == 0 ? 3 : 0), lb = cap - la;
                Words a = operand(g, la, kind), b = operand(g, lb, kind), out(la + lb + 1, 7);
                ASSERT_EQ(hntt_multiply_core(nullptr, a.data(), la, b.data(), lb, out.data(),
                                             twiddles(), pr.k, pr.m, t),
                          0);
                Words ref(la + lb);
                if (cap < 20000)
                    ref = schoolbook(a, b);
                else
                    fft_multiply_unbalanced(nullptr, a.data(), la, b.data(), lb, ref.data(),
                                            twiddles());
                ASSERT_EQ(Words(out.begin(), out.end() - 1), ref)
                    << pr.k << "," << pr.m << " kind " << kind;
                ASSERT_EQ(out.back(), 7u);
                // Squares through the same transform size.
                if (la == lb) continue;
                Words sq(2 * la);
                ASSERT_EQ(hntt_square_truncated(nullptr, a.data(), la, sq.data(), 1, twiddles(), t),
                          0);
                Words sref(2 * la);
                if (cap < 20000)
                    sref = schoolbook(a, a);
                else
                    fft_square(nullptr, a.data(), la, sref.data(), twiddles());
                ASSERT_TRUE(upper_words_close(sq.data(), sref.data() + 1, 2 * la - 1)) << pr.k;
            }
        }
    }
}

TEST(HnttProducts, SwitchPointsMatchFft) {
    std::mt19937_64 g(22);
    FftTwiddleTables* tw = twiddles();
    struct C {
        uint64_t len;
        uint32_t t;
    };
    // At and around the switch points of both routes, and the worked example.
    const C cases[] = {{HNTT_THREADED_THRESHOLD - 1, 2},
                       {HNTT_THREADED_THRESHOLD, 2},
                       {HNTT_THREADED_THRESHOLD + 1, 1},
                       {MUL_HNTT_THRESHOLD - 1, 0},
                       {MUL_HNTT_THRESHOLD, 0},
                       {MUL_HNTT_THRESHOLD + 1, 0},
                       {40000, 3}};
    for (const C& c : cases) {
        for (int kind = 0; kind < 2; kind++) {
            // tessary-ia32 switches at half a million words, which its
            // emulated tests pay for in minutes. Its neighbours of the
            // switch point take the switch point's own transform pair, so
            // there the switch point stands for them, with all-ones words.
            if (IA32 && c.len > 100000) {
                uint32_t k, m, k0, m0;
                ASSERT_EQ(hntt_params_multiply(2 * c.len, &k, &m), 0);
                ASSERT_EQ(hntt_params_multiply(2 * MUL_HNTT_THRESHOLD, &k0, &m0), 0);
                ASSERT_TRUE(k == k0 && m == m0) << c.len;
                ASSERT_EQ(hntt_params_square(2 * c.len, &k, &m), 0);
                ASSERT_EQ(hntt_params_square(2 * MUL_HNTT_THRESHOLD, &k0, &m0), 0);
                ASSERT_TRUE(k == k0 && m == m0) << c.len;
                if (c.len != MUL_HNTT_THRESHOLD || kind != 1) continue;
            }
            Words a = operand(g, c.len, kind), b = operand(g, c.len, kind);
            Words out(2 * c.len), ref(2 * c.len), sref(2 * c.len);
            ASSERT_EQ(hntt_multiply(nullptr, a.data(), b.data(), c.len, out.data(), tw, c.t), 0);
            ASSERT_EQ(fft_multiply(nullptr, a.data(), b.data(), c.len, ref.data(), tw), 0u);
            ASSERT_EQ(out, ref) << c.len << " kind " << kind;
            ASSERT_EQ(hntt_square(nullptr, a.data(), c.len, out.data(), tw, c.t), 0);
            ASSERT_EQ(fft_square(nullptr, a.data(), c.len, sref.data(), tw), 0u);
            ASSERT_EQ(out, sref) << "square " << c.len << " kind " << kind;
            // Truncated: cut = len gives the upper half exactly.
            Words hi(c.len);
            ASSERT_EQ(hntt_square_truncated(nullptr, a.data(), c.len, hi.data(), c.len, tw, c.t),
                      0);
            ASSERT_TRUE(upper_words_close(hi.data(), sref.data() + c.len, c.len)) << c.len;
            ASSERT_EQ(hntt_multiply_truncated(nullptr, a.data(), b.data(), c.len, hi.data(), c.len,
                                              tw, c.t),
                      0);
            ASSERT_TRUE(upper_words_close(hi.data(), ref.data() + c.len, c.len)) << c.len;
            // A cut above len shortens the operands: the dropped partial
            // products only lower the lowest kept word.
            uint64_t cut = c.len + 777;
            ASSERT_EQ(hntt_multiply_truncated(nullptr, a.data(), b.data(), c.len, hi.data(), cut,
                                              tw, c.t),
                      0);
            ASSERT_TRUE(upper_words_close(hi.data() + 1, ref.data() + cut + 1, 2 * c.len - cut - 1))
                << c.len;
        }
    }
}

TEST(HnttProducts, UnbalancedMatchesFft) {
    std::mt19937_64 g(23);
    FftTwiddleTables* tw = twiddles();
    const uint64_t S = HNTT_THREADED_THRESHOLD;
    // L / S = 1.5, 2, 4, 5, 7.5 and with a cut.
    const uint64_t longs[] = {S + S / 2, 2 * S, 4 * S, 5 * S, 7 * S + S / 2};
    for (uint64_t L : longs) {
        Words a = operand(g, L, 0), b = operand(g, S, L == 4 * S ? 1 : 0);
        Words out(L + S), ref(L + S);
        ASSERT_EQ(hntt_multiply_unbalanced(nullptr, b.data(), S, a.data(), L, out.data(), 0, tw, 1),
                  0);
        ASSERT_EQ(fft_multiply_unbalanced(nullptr, a.data(), L, b.data(), S, ref.data(), tw), 0u);
        ASSERT_EQ(out, ref) << "L " << L;
        uint64_t cut = S + 5;
        Words hi(L + S - cut);
        ASSERT_EQ(
            hntt_multiply_unbalanced(nullptr, a.data(), L, b.data(), S, hi.data(), cut, tw, 1), 0);
        ASSERT_TRUE(upper_words_close(hi.data(), ref.data() + cut, L + S - cut)) << "cut, L " << L;
    }
}

uint64_t corruptions = 0;
// The top bit of word n - 1 of element 0 (frequency 0): every coefficient
// receives 2^(32n - 1 - k), inside the words that must be zero.
void flip_one_bit(uint32_t* transform, uint64_t n, uint32_t k) {
    transform[n - 1] ^= 0x80000000u;
    corruptions++;
    hntt_fault_hook = nullptr;
}

TEST(HnttProducts, FlippedBitFailsTheCheckAndIsRedone) {
    std::mt19937_64 g(24);
    FftTwiddleTables* tw = twiddles();
    const uint64_t len = 40000;
    Words a = operand(g, len, 0), b = operand(g, len, 0), out(2 * len), ref(2 * len);
    hntt_fault_hook = flip_one_bit;
    // One thread level: the Hybrid NTT from 12,000 words in every build.
    EXPECT_EQ(hntt_multiply(nullptr, a.data(), b.data(), len, out.data(), tw, 1),
              HNTT_PRODUCT_FAILED);
    hntt_fault_hook = flip_one_bit;
    EXPECT_EQ(hntt_square(nullptr, a.data(), len, out.data(), tw, 2), HNTT_PRODUCT_FAILED);
    EXPECT_EQ(corruptions, 2u);

    // Through the checked product of the big-number core: counted once, redone.
    Heap heap;
    ASSERT_EQ(heap_init(nullptr, &heap, 64ull << 20), 0);
    uint64_t before = mul_error_count.load();
    Mantissa ma = {len, a.data(), len, nullptr, 0}, mb = {len, b.data(), len, nullptr, 0}, mo{};
    hntt_fault_hook = flip_one_bit;
    mantissa_multiply(&heap, &ma, &mb, &mo, 0, 1);
    EXPECT_EQ(mul_error_count.load(), before + 1);
    EXPECT_EQ(corruptions, 3u);
    ASSERT_EQ(fft_multiply(nullptr, a.data(), b.data(), len, ref.data(), tw), 0u);
    ASSERT_EQ(mo.length, 2 * len);
    EXPECT_TRUE(std::equal(ref.begin(), ref.end(), mo.words));
    mantissa_release(&mo);
    heap_destroy(&heap);
}

} // namespace

namespace {

// Every thread start fails while set, which the runtime reports with a
// warning and runs the routine inline: the warning shows that a stage tried
// to start a thread.
bool tried_a_thread(const std::function<void()>& product) {
    platform_thread_fail_next(1u << 30);
    testing::internal::CaptureStdout();
    product();
    std::string out = testing::internal::GetCapturedStdout();
    platform_thread_fail_next(0);
    return out.find("Unable to create thread") != std::string::npos;
}

// A product too small to repay a thread start runs on the calling thread
// whatever thread levels it is given; a large one does split.
TEST(HnttProducts, ThreadsOnlyWhereTheWorkRepaysThem) {
    std::mt19937_64 g(25);
    FftTwiddleTables* tw = twiddles();
    Words a = operand(g, 200000, 0), b = operand(g, 200000, 0), out(400000), ref(400000);
    // (6, 160): 64 elements of 80 words, 2,496 words of product.
    EXPECT_FALSE(tried_a_thread([&] {
        ASSERT_EQ(
            hntt_multiply_core(nullptr, a.data(), 1248, b.data(), 1248, out.data(), tw, 6, 160, 3),
            0);
    }));
    ASSERT_EQ(fft_multiply(nullptr, a.data(), b.data(), 1248, ref.data(), tw), 0u);
    EXPECT_TRUE(std::equal(ref.begin(), ref.begin() + 2496, out.begin()));
    EXPECT_TRUE(tried_a_thread([&] {
        ASSERT_EQ(hntt_multiply(nullptr, a.data(), b.data(), 200000, out.data(), tw, 3), 0);
    }));
    ASSERT_EQ(fft_multiply(nullptr, a.data(), b.data(), 200000, ref.data(), tw), 0u);
    EXPECT_EQ(out, ref);
}

} // namespace
