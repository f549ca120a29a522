// Private helpers of the Hybrid NTT: the normal form, the even twiddle pairs
// of the pass groups and the product driver's building blocks shared by the
// square, product and unbalanced files.
#pragma once

#include <cstdint>

#include "multiply/hntt/hntt.h"

// x[0, n) + c 2^N into normal form, x[n] written (|c| small).
void fnt_normalize(uint32_t* x, uint64_t n, int64_t c);

// sum := (a + b) 2^s1, diff := (a - b) 2^s2 for the even twiddle pairs of a
// pass group's last level (s1 < N, s2 < 2N, both whole words or neither):
// the bit or word form, wrapped when s2 reaches N.
void fnt_forward_butterfly_pair_shifts(const uint32_t* a, const uint32_t* b, uint64_t n,
                                       uint64_t s1, uint64_t s2, uint32_t* sum, uint32_t* diff);

// The twiddle set for the element FFTs of an element plan, extended before
// any thread starts so that no element transform reads a missing level (the
// FFT ends the program with its own message past its largest length). A null
// set stands for the process-wide one.
FftTwiddleTables* hntt_cover_twiddles(const FftTwiddleTables* twiddles, const FntProductPlan* plan);

// The shape of one product with parameters (k, m) and t thread levels allowed:
// element and piece words, thread levels W of every stage, words of one
// transform and the element plan (squares or products) with its twiddle set
// extended.
struct HnttShape {
    uint64_t n;
    uint64_t p;
    uint32_t W;
    uint64_t transform_words;
    FntProductPlan plan;
};
void hntt_shape(HnttShape* shape, uint32_t k, uint32_t m, uint32_t t,
                const FftTwiddleTables* twiddles, bool square);

// A product's blocks: transform X with the transform scratch F ((2n + 2) 2^W
// words) after it, transform Y and the element scratch S.
struct HnttPair {
    uint32_t* X;
    uint32_t* Y;
    uint32_t* F;
    void* S;
};
// Every product's steps before its inverse transform: the blocks from heap,
// the forward transforms of a and b (elements at stride n + 1), the pointwise
// products into X and the fault hook. The caller frees X, Y and S.
void hntt_transform_pair(Heap* heap, const HnttShape* sh, uint32_t k, const uint32_t* a,
                         uint64_t lenA, const uint32_t* b, uint64_t lenB, HnttPair* pair);

// Runs routine(first) on a new thread and routine(second) on this one, then
// joins.
void hntt_fork2(ThreadRoutine routine, void* first, void* second);

// A range of items [lo, hi) split in halves over threads while thread levels
// remain, at least two items remain and (hi - lo) * unit >= threshold. Each
// leaf gets its own scratch slice: the second half of a split starts
// slice << (T - 1) bytes further on. The leaves' results are ORed.
struct HnttRangeArgs {
    uint32_t (*run)(void* context, uint64_t lo, uint64_t hi, void* scratch);
    void* context;
    uint64_t lo;
    uint64_t hi;
    void* scratch;
    uint64_t slice; // bytes per leaf
    uint32_t thread_levels;
    uint64_t unit;
    uint64_t threshold;
    uint32_t result;
};
uint32_t hntt_range_thread(void* args); // HnttRangeArgs*
uint32_t hntt_range_run(uint32_t (*run)(void*, uint64_t, uint64_t, void*), void* context,
                        uint64_t lo, uint64_t hi, void* scratch, uint64_t slice, uint32_t T,
                        uint64_t unit, uint64_t threshold);

// Element words n = m 2^k / 128 and piece words p = m 2^k / 256 - 1 of (k, m).
inline uint64_t hntt_element_words(uint32_t k, uint32_t m) {
    return ((uint64_t)m << k) >> 7;
}
inline uint64_t hntt_piece_words(uint32_t k, uint32_t m) {
    return (((uint64_t)m << k) >> 8) - 1;
}

// sqrt2 exponent step of a 2^L-point transform over elements of n words:
// 4N / 2^L = 32n >> (L - 2).
inline uint64_t hntt_root_step(uint64_t n, uint32_t L) {
    return L >= 2 ? (32 * n) >> (L - 2) : (128 * n) >> L;
}

// u[0, n - p) += t[p, n): a coefficient's carry part (its words p..n-1) added
// into the next one, the carry running on at most into word n.
void fnt_add_carry_part(uint32_t* u, const uint32_t* t, uint64_t n, uint64_t p);

// Words of w[0, n) below its zero top words.
inline uint64_t hntt_top_length(const uint32_t* w, uint64_t n) {
    while (n > 0 && w[n - 1] == 0)
        n--;
    return n;
}

struct SwapStoreLocation;
// Skips the low operand words that only reach the cut product words (but by
// carries): a product's operands advance past max(0, cut - lb) and
// max(0, cut - la) words, a square's past cut - la when cut > la; the lengths
// and the cut shrink to match.
void hntt_trim_swap_product(SwapStoreLocation* a, uint64_t* la, SwapStoreLocation* b, uint64_t* lb,
                            uint64_t* cut);
void hntt_trim_swap_square(SwapStoreLocation* a, uint64_t* la, uint64_t* cut);

// The square of the len words at src (a swap location): read into an operand
// buffer of len + spare words, transformed and squared element by element;
// the kept words are recombined into the operand buffer when they fit it,
// else, after the inverse transform, in the transform buffer itself; then
// written to dst. HNTT_SPARE_KEPT sizes the operand buffer for every kept
// word (the working set of a RAM square).
constexpr uint64_t HNTT_SPARE_KEPT = ~(uint64_t)0;
int64_t hntt_square_swap_stages(Heap* heap, SwapStoreLocation* src, uint64_t len,
                                SwapStoreLocation* dst, uint64_t* out_len, uint64_t cut,
                                const FftTwiddleTables* twiddles, uint32_t t, uint64_t spare);
// The same on trimmed operands with the transfers of io.
int64_t hntt_square_swap_stages_io(Heap* heap, const HnttSwapIo* io, const void* src, uint64_t len,
                                   const void* dst, uint64_t* out_len, uint64_t cut,
                                   const FftTwiddleTables* twiddles, uint32_t t, uint64_t spare);
