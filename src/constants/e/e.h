// e by the Taylor series of exp(1) or of exp(-1), summed by exact binary
// splitting over the terms k = 2 .. n:
//
//   exp(1):   T/Q = sum 1/k!          e = 2 + T/Q
//   exp(-1):  T/Q = sum (-1)^k / k!   e = Q/T
//
// and compute and verify, which sums both numerators over their one
// denominator Q = n! and compares the digits of the two results. A term range
// [a, b) holds the terms a+1 .. b:
//
//   Q(a, b) = (a+1)..b     T(a, b) = sum_{j=a+1..b} (+-1) (j+1)..b
//
// the first term of every range counting positive, so an alternating sum
// subtracts its right half exactly when m - a is odd. 0 < T < Q for a >= 1.
#pragma once

#include <cstdint>

#include "constants/series/series.h"

struct ComputeSettings;
struct Heap;
struct BigFloat;
struct BigInt;
struct SwapFloat;

// ---------------------------------------------------------------------------
// Dispatch and run functions
// ---------------------------------------------------------------------------

// Algorithm 0 exp(1), 1 exp(-1), any other compute and verify; mode 1 Ram
// Only, 2 Basic Swap, 3 Advanced Swap. Any other mode returns at once:
// nothing computed or written.
void e_dispatch(ComputeSettings* settings);
void e_exp1_run_ram(ComputeSettings* settings);
void e_expm1_run_ram(ComputeSettings* settings);
void e_exp1_run_swap(ComputeSettings* settings);
void e_expm1_run_swap(ComputeSettings* settings);
void e_exp1_run_advswap(ComputeSettings* settings);
void e_expm1_run_advswap(ComputeSettings* settings);
// Both results from one series, both written ("Computation", "Verification"),
// their last digits compared; a mismatch is a failed run (run_verify_verdict).
void e_verify_ram(ComputeSettings* settings);
void e_verify_swap(ComputeSettings* settings);
void e_verify_advswap(ComputeSettings* settings);

// ---------------------------------------------------------------------------
// Ram Only compute functions (the Stress Test calls them directly)
// ---------------------------------------------------------------------------

// out = e to p + 2 working words, the integer word 2 on top, in one block of
// heap. 1. out is an empty record; its old contents are not released.
// 2. status_level <= 0 prints nothing and leaves the status line alone, so two
// threads may run them at once in different Heaps.
void e_exp1_compute_ram(Heap* heap, BigFloat* out, uint64_t p, uint32_t k, int32_t status_level);
void e_expm1_compute_ram(Heap* heap, BigFloat* out, uint64_t p, uint32_t k, int32_t status_level);
// The same in Basic Swap mode: the halves of the series wait in swap, the
// final reciprocal is the swap one. exp(1) leaves out in RAM without a swap
// copy; exp(-1) leaves it in RAM or in swap only.
void e_exp1_compute_swap(Heap* heap, BigFloat* out, uint64_t p, uint32_t k, int32_t status_level);
void e_expm1_compute_swap(Heap* heap, BigFloat* out, uint64_t p, uint32_t k, int32_t status_level);
// The same in Advanced Swap mode: out (an empty record) ends as a swap number.
void e_exp1_compute_advswap(Heap* heap, SwapFloat* out, uint64_t p, uint32_t k,
                            int32_t status_level);
void e_expm1_compute_advswap(Heap* heap, SwapFloat* out, uint64_t p, uint32_t k,
                             int32_t status_level);

// ---------------------------------------------------------------------------
// Series
// ---------------------------------------------------------------------------

// The least n >= 1 whose (n + 1)! has, by Stirling's estimate, at least
// `words` words: the terms k = 2 .. n leave a tail below B^-words.
uint64_t e_term_count(uint64_t words);
// Where the estimated sizes of Q(first, m) and Q(m, last) balance.
uint64_t e_split_point(uint64_t first, uint64_t last);
inline uint64_t e_verify_split_point(uint64_t first, uint64_t last) {
    return e_split_point(first, last);
}
// The split depth of a whole-series step at working precision pp words with
// 2^k threads: 2 in the band where the series' halves reach the Hybrid NTT
// but the threaded level's ranges do not, else 1.
uint32_t e_split_depth(uint64_t pp, uint32_t k);

// Exact splitting of [first, last), 1 <= first < last, into new blocks of
// heap. Top level: marked halvings down to step->split_depth, then one half
// of each split on a new thread for `levels` levels; status > 0 shows the
// path and the merges on the status line.
void e_exp1_bsr_ram(Heap* heap, uint64_t first, uint64_t last, BigInt* T, BigInt* Q,
                    const SeriesPlanStep* step, int32_t depth, int32_t levels, int32_t status);
void e_expm1_bsr_ram(Heap* heap, uint64_t first, uint64_t last, BigInt* T, BigInt* Q,
                     const SeriesPlanStep* step, int32_t depth, int32_t levels, int32_t status);
void e_verify_bsr_ram(Heap* heap, uint64_t first, uint64_t last, BigInt* Ta, BigInt* Tb, BigInt* Q,
                      const SeriesPlanStep* step, int32_t depth, int32_t levels, int32_t status);
// WordArray levels: ranges of up to 32 terms, and 2 to 9 terms ending at
// E_DIRECT_LAST_MAX or below by single-word multiplier passes.
void e_exp1_bsr_leaf(Heap* heap, uint64_t first, uint64_t last, WordArray* T, WordArray* Q);
void e_expm1_bsr_leaf(Heap* heap, uint64_t first, uint64_t last, WordArray* T, WordArray* Q);
void e_verify_bsr_leaf(Heap* heap, uint64_t first, uint64_t last, WordArray* Ta, WordArray* Tb,
                       WordArray* Q);
void e_exp1_range_direct(Heap* heap, uint32_t a, uint32_t b, WordArray* T, WordArray* Q);
void e_expm1_range_direct(Heap* heap, uint32_t a, uint32_t b, WordArray* T, WordArray* Q);
void e_verify_range_direct(Heap* heap, uint32_t a, uint32_t b, WordArray* Ta, WordArray* Tb,
                           WordArray* Q);
// Merges of adjacent ranges [a, m), [m, b); all six (nine) inputs consumed.
// The exp(1) and combined merges cap their products' thread levels by
// run_thread_exponent; the exp(-1) merge passes `levels` on uncapped.
void e_exp1_merge_ram(Heap* heap, BigInt* T, BigInt* Q, BigInt* T_l, BigInt* Q_l, BigInt* T_r,
                      BigInt* Q_r, uint32_t levels);
void e_expm1_merge_ram(Heap* heap, BigInt* T, BigInt* Q, BigInt* T_l, BigInt* Q_l, BigInt* T_r,
                       BigInt* Q_r, int32_t subtract, uint32_t levels);
void e_verify_merge_ram(Heap* heap, BigInt* Ta, BigInt* Tb, BigInt* Q, BigInt* Ta_l, BigInt* Tb_l,
                        BigInt* Q_l, BigInt* Ta_r, BigInt* Tb_r, BigInt* Q_r, int32_t subtract,
                        uint32_t levels);
// Thread routines of the threaded level (ESplitThreadArgs).
uint32_t e_exp1_bsr_thread(void* args);
uint32_t e_expm1_bsr_thread(void* args);
uint32_t e_verify_bsr_thread(void* args);

// Basic Swap recursion: [first, last) halved down to step->ram_depth with each
// finished left half in swap, the leaves by the RAM recursion (split at
// step->split_depth); merges exact with their operands in swap.
void e_exp1_bsr_swap(Heap* heap, uint64_t first, uint64_t last, BigFloat* T, BigFloat* Q,
                     const SeriesPlanStep* step, int32_t depth, int32_t levels, int32_t status);
void e_expm1_bsr_swap(Heap* heap, uint64_t first, uint64_t last, BigFloat* T, BigFloat* Q,
                      const SeriesPlanStep* step, int32_t depth, int32_t levels, int32_t status);
void e_verify_bsr_swap(Heap* heap, uint64_t first, uint64_t last, BigFloat* Ta, BigFloat* Tb,
                       BigFloat* Q, const SeriesPlanStep* step, int32_t depth, int32_t levels,
                       int32_t status);
void e_exp1_merge_swap(Heap* heap, BigFloat* T, BigFloat* Q, BigFloat* T1, BigFloat* Q1,
                       BigFloat* T2, BigFloat* Q2, uint32_t levels);
void e_expm1_merge_swap(Heap* heap, BigFloat* T, BigFloat* Q, BigFloat* T1, BigFloat* Q1,
                        BigFloat* T2, BigFloat* Q2, int32_t subtract, uint32_t levels);
void e_verify_merge_swap(Heap* heap, BigFloat* Ta, BigFloat* Tb, BigFloat* Q, BigFloat* Ta_l,
                         BigFloat* Tb_l, BigFloat* Q_l, BigFloat* Ta_r, BigFloat* Tb_r,
                         BigFloat* Q_r, int32_t subtract, uint32_t levels);

// Advanced Swap recursions: the upper one halves down to step->hntt_depth and
// hands its leaves to the lower one, which halves down to step->ram_depth and
// sums its leaves in RAM; every merge is exact and out of core.
void e_exp1_bsr_advswap(Heap* heap, uint64_t first, uint64_t last, SwapFloat* T, SwapFloat* Q,
                        const SeriesPlanStep* step, int32_t depth, int32_t levels, int32_t status);
void e_exp1_bsr_advswap_lower(Heap* heap, uint64_t first, uint64_t last, SwapFloat* T,
                              SwapFloat* Q, const SeriesPlanStep* step, int32_t depth,
                              int32_t levels, int32_t status);
void e_expm1_bsr_advswap(Heap* heap, uint64_t first, uint64_t last, SwapFloat* T, SwapFloat* Q,
                         const SeriesPlanStep* step, int32_t depth, int32_t levels, int32_t status);
void e_expm1_bsr_advswap_lower(Heap* heap, uint64_t first, uint64_t last, SwapFloat* T,
                               SwapFloat* Q, const SeriesPlanStep* step, int32_t depth,
                               int32_t levels, int32_t status);
void e_verify_bsr_advswap(Heap* heap, uint64_t first, uint64_t last, SwapFloat* Ta, SwapFloat* Tb,
                          SwapFloat* Q, const SeriesPlanStep* step, int32_t depth, int32_t levels,
                          int32_t status);
void e_verify_bsr_advswap_lower(Heap* heap, uint64_t first, uint64_t last, SwapFloat* Ta,
                                SwapFloat* Tb, SwapFloat* Q, const SeriesPlanStep* step,
                                int32_t depth, int32_t levels, int32_t status);
void e_exp1_merge_advswap(Heap* heap, SwapFloat* T, SwapFloat* Q, SwapFloat* T1, SwapFloat* Q1,
                          SwapFloat* T2, SwapFloat* Q2, uint32_t levels, int32_t status);
void e_expm1_merge_advswap(Heap* heap, SwapFloat* T, SwapFloat* Q, SwapFloat* T1, SwapFloat* Q1,
                           SwapFloat* T2, SwapFloat* Q2, int32_t odd, uint32_t levels,
                           int32_t status);
void e_verify_merge_advswap(Heap* heap, SwapFloat* Ta, SwapFloat* Tb, SwapFloat* Q, SwapFloat* Ta1,
                            SwapFloat* Tb1, SwapFloat* Q1, SwapFloat* Ta2, SwapFloat* Tb2,
                            SwapFloat* Q2, int32_t odd, uint32_t levels, int32_t status);
