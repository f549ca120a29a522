// Helpers of the out-of-core product tests: operands in striped files, the
// product in RAM with given transform parameters (the reference), and the
// drivers run directly on buffers sized from their shape.
#pragma once

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "../bignum/reference.h"
#include "../swap/swap_test_util.h"
#include "multiply/fft/fft.h"
#include "multiply/swap/swapmul_plan.h"

// Computes the same product words twice, by a transform held in RAM and by a swap driver working
// on striped files, so that a test can compare the two vectors. Both paths derive the coefficient
// sizes from k and m by the same formulas and deliver the words from cut up. The swap path writes
// the operands to files, runs the driver, reads the result back and destroys the files, one
// staging buffer serving all these transfers. The disks object holds that buffer and the disk
// list, so it must outlive the files made on it.
struct SwapTestDisks {
    SwapDisks disks;
    std::vector<uint8_t> staging;
    explicit SwapTestDisks(uint32_t count) : disks(count), staging(2 * count * (256u << 10)) {}
    const SwapDiskList* list() const { return &disks.list; }
};

inline Words random_words(std::mt19937_64& g, uint64_t n) {
    Words w(n);
    for (auto& x : w)
        x = (uint32_t)g();
    return w;
}

// The file is 8 bytes longer than the operand and those bytes are not written here. The caller
// owns the file and must end it with raidfile_destroy.
inline SwapPointer swap_words(SwapTestDisks& d, const Words& w) {
    SwapPointer p = raidfile_create(4 * w.size() + 8, d.list());
    raidfile_write(p.file, p.offset, w.data(), 4 * w.size(), d.staging.data(), d.staging.size());
    return p;
}

inline Words read_words(SwapTestDisks& d, SwapPointer p, uint64_t n) {
    Words w(n);
    raidfile_read(p.file, p.offset, w.data(), 4 * n, d.staging.data(), d.staging.size());
    return w;
}

// The size check comes first so that the loop stays inside both vectors. A failed ASSERT leaves
// only this helper; the calling test goes on.
inline void expect_words_equal(const Words& got, const Words& expect) {
    ASSERT_EQ(got.size(), expect.size());
    for (size_t i = 0; i < got.size(); i++)
        ASSERT_EQ(got[i], expect[i]) << "first difference at word " << i << " of " << got.size();
}

inline FftTwiddleTables* test_twiddles() {
    fft_twiddles_ensure(FFT_TWIDDLE_CAP_WORDS);
    return fft_twiddles;
}

// Words [cut, la + lb) of a b by the Hybrid NTT in RAM with (k, m).
inline Words ram_product(const Words& a, const Words& b, uint64_t cut, uint32_t k, uint32_t m,
                         uint32_t T, bool square) {
    // With k = 10 and m = 3, n = 3072 / 128 = 24 and p = 3072 / 256 - 1 = 11 words: a product of
    // two coefficients takes 22 words, and the 2 left hold the carries of the sum of such
    // products.
    const uint64_t n = ((uint64_t)m << k) >> 7, p = (((uint64_t)m << k) >> 8) - 1;
    // For a square the words of b are not read, but its size still counts here, so b must be as
    // long as a. L must not be below cut.
    const uint64_t L = a.size() + b.size();
    Words x((n + 1) << k), y((n + 1) << k), scratch((2 * n + 2) << T);
    FntProductPlan plan;
    if (square)
        mulsize_element_plan_sqr(&plan, test_twiddles(), n);
    else
        mulsize_element_plan_mul(&plan, test_twiddles(), n);
    std::vector<uint64_t> elements(hntt_pointwise_scratch_bytes(n, T) / 8 + 2);
    hntt_forward_mt(a.data(), a.size(), p, x.data(), n, n + 1, k, scratch.data(), T);
    if (square) {
        fnt_pointwise_square_mt(x.data(), n, n + 1, k, elements.data(), &plan, T);
    } else {
        hntt_forward_mt(b.data(), b.size(), p, y.data(), n, n + 1, k, scratch.data(), T);
        fnt_pointwise_multiply_mt(x.data(), y.data(), n, n + 1, k, elements.data(), &plan, T);
    }
    Words out(L - cut);
    EXPECT_EQ(
        hntt_inverse_recombine(out.data(), L, cut, p, x.data(), n, n + 1, k, scratch.data(), T),
        0u);
    return out;
}

// The same product by a three-step or five-step driver with block S.
inline Words driver_product(SwapTestDisks& d, const Words& a, const Words& b, uint64_t cut,
                            uint32_t k, uint32_t m, uint64_t S, uint32_t T, bool square,
                            bool five) {
    const uint64_t n = ((uint64_t)m << k) >> 7, p = (((uint64_t)m << k) >> 8) - 1;
    SwapMulPlan shape;
    int refused = five ? (square ? swapmul_square_5step_check(k, n, p, S, T, &shape)
                                 : swapmul_multiply_5step_check(k, n, p, S, T, &shape))
                       : (square ? swapmul_square_3step_check(k, n, p, S, T, &shape)
                                 : swapmul_multiply_3step_check(k, n, p, S, T, &shape));
    EXPECT_EQ(refused, 0);
    // Leaves before any file exists, so a refused shape needs no cleanup; the buffer sizes below
    // come from the shape the check filled in.
    if (refused) return {};
    const uint64_t be = shape.block_elements;
    Words raw(p * be), work((n + 1) * be), carry((n + 1) << shape.outer_levels);
    Words transform((2 * n + 2) << T);
    const uint64_t scratch_bytes =
        square ? swapmul_square_scratch_bytes(n, T) : hntt_pointwise_scratch_bytes(n, T);
    std::vector<uint64_t> elements(scratch_bytes / 8 + 2);
    FntProductPlan plan;
    if (square)
        mulsize_element_plan_sqr(&plan, test_twiddles(), n);
    else
        mulsize_element_plan_mul(&plan, test_twiddles(), n);
    // For a square sb is only a second name for the file of sa, which is why it is destroyed below
    // only when the operands differ.
    SwapPointer sa = swap_words(d, a), sb = square ? sa : swap_words(d, b), out{};
    const uint64_t la = a.size(), lb = b.size();
    int r;
    if (square)
        r = (five ? swapmul_square_5step : swapmul_square_3step)(
            d.list(), SWAPMUL_PRODUCT_SLACK_BYTES, sa, la, 1, &out, cut, p, n, k, S, raw.data(),
            work.data(), carry.data(), transform.data(), elements.data(), &plan, d.staging.data(),
            d.staging.size(), T, 0);
    else
        r = (five ? swapmul_multiply_5step : swapmul_multiply_3step)(
            d.list(), SWAPMUL_PRODUCT_SLACK_BYTES, sa, la, 1, sb, lb, 1, &out, cut, p, n, k, S,
            raw.data(), work.data(), carry.data(), transform.data(), elements.data(), &plan,
            d.staging.data(), d.staging.size(), T, 0);
    EXPECT_EQ(r, 0);
    Words w = read_words(d, out, la + lb - cut);
    raidfile_destroy(&out);
    raidfile_destroy(&sa);
    if (!square) raidfile_destroy(&sb);
    return w;
}

// A pool of bytes whose blocks must all be released by the end.
struct Pool {
    Heap heap;
    explicit Pool(uint64_t bytes) { EXPECT_EQ(heap_init(nullptr, &heap, bytes), 0); }
    ~Pool() {
        // Must be read before heap_destroy, so whatever was allocated from the pool has to be
        // freed before the Pool goes out of scope.
        EXPECT_EQ(heap.live_blocks, 0u);
        heap_destroy(&heap);
    }
};

inline uint32_t corruptions = 0;
// Element 0 of the first pointwise results overwritten with a pattern: every
// coefficient then receives a multiple of it far outside its range.
inline void corrupt_element(uint32_t* transform, uint64_t n, uint32_t) {
    // XOR with a non-zero pattern changes each word whatever it held. Clearing the hook afterwards
    // limits the damage to one call, and the counter shows that it took place.
    for (uint64_t i = 0; i < n; i++)
        transform[i] ^= 0x5A5A5A5Au;
    corruptions++;
    hntt_fault_hook = nullptr;
}
