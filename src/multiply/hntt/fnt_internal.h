// Private helpers of the Hybrid NTT: raw element arithmetic (n words plus a
// signed top count c, value V + c 2^N) and the product driver's building
// blocks shared by the square, product and unbalanced files.
#pragma once

#include <cstdint>

#include "multiply/hntt/hntt.h"

// x[0, n) + c 2^N into normal form, x[n] written.
void fnt_normalize(uint32_t* x, uint64_t n, int64_t c);
// sum := a + b, diff := a - b (n words each); returns the sum's top count,
// the difference's in diff_top. sum may alias a, diff may alias b.
int64_t fnt_add_sub_raw(const uint32_t* a, int64_t ta, const uint32_t* b, int64_t tb, uint64_t n,
                        uint32_t* sum, uint32_t* diff, int64_t* diff_top);
// dst := (x + t 2^N) 2^s, 0 <= s < 2N; returns the top count. dst != x.
int64_t fnt_shift_raw(const uint32_t* x, int64_t t, uint64_t n, uint64_t s, uint32_t* dst);
// dst := (x + t 2^N)(2^(N/2) - 1); returns the top count. dst != x.
int64_t fnt_halves_raw(const uint32_t* x, int64_t t, uint64_t n, uint32_t* dst);
// dst := (x + t 2^N) sqrt2^e; tmp: n words. dst != x, tmp distinct.
int64_t fnt_twiddle_raw(const uint32_t* x, int64_t t, uint64_t n, uint64_t e, uint32_t* dst,
                        uint32_t* tmp);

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
    uint64_t slice;  // bytes per leaf
    uint32_t thread_levels;
    uint64_t unit;
    uint64_t threshold;
    uint32_t result;
};
uint32_t hntt_range_thread(void* args);  // HnttRangeArgs*
uint32_t hntt_range_run(uint32_t (*run)(void*, uint64_t, uint64_t, void*), void* context,
                        uint64_t lo, uint64_t hi, void* scratch, uint64_t slice, uint32_t T,
                        uint64_t unit, uint64_t threshold);

// Element words n = m 2^k / 128 and piece words p = m 2^k / 256 - 1 of (k, m).
inline uint64_t hntt_element_words(uint32_t k, uint32_t m) { return ((uint64_t)m << k) >> 7; }
inline uint64_t hntt_piece_words(uint32_t k, uint32_t m) { return (((uint64_t)m << k) >> 8) - 1; }

// sqrt2 exponent step of a 2^L-point transform over elements of n words:
// 4N / 2^L = 32n >> (L - 2).
inline uint64_t hntt_root_step(uint64_t n, uint32_t L) {
    return L >= 2 ? (32 * n) >> (L - 2) : (128 * n) >> L;
}
