// Zeta(3) (Apery's constant) by the two Amdeberhan-Zeilberger series, each an
// instance of the series template of constants/series/:
//
//   Formula 1:  Zeta(3) = (77    + T/Q) / 64
//   Formula 2:  Zeta(3) = (12463 + T/Q) / 10368
//
// with T/Q the signed sum of the terms k = 1 .. N (term 0 is the constant;
// 10368 = 24 * 432). A term range [a, b) holds the terms a+1 .. b.
#pragma once

#include <cstdint>

#include "constants/series/series.h"

struct ComputeSettings;
struct Heap;
struct BigFloat;
struct BigInt;
struct SwapFloat;

// ---------------------------------------------------------------------------
// Dispatch, run and compute functions
// ---------------------------------------------------------------------------

// Algorithm 0 is Formula 2, 1 is Formula 1; modes 1 (Ram Only), 2 (Basic
// Swap) and 3 (Advanced Swap) run, any other pair returns at once: nothing
// computed or written.
void zeta3_dispatch(ComputeSettings* settings);
void zeta3_az2_run_ram(ComputeSettings* settings);
void zeta3_az1_run_ram(ComputeSettings* settings);
void zeta3_az2_run_swap(ComputeSettings* settings);
void zeta3_az1_run_swap(ComputeSettings* settings);
void zeta3_az2_run_advswap(ComputeSettings* settings);
void zeta3_az1_run_advswap(ComputeSettings* settings);

// out = Zeta(3) to p + 2 working words (at most p + 5 words kept), in heap;
// its top word is the integer part 1.
// 1. out is an empty record; its old contents are not released.
// 2. status_level <= 0 prints nothing and pushes no status segment.
// 3. A p whose series would need ZETA3_TERM_MAX terms or more ends the run.
void zeta3_az1_compute_ram(Heap* heap, BigFloat* out, uint64_t p, uint32_t k, int32_t status_level);
void zeta3_az2_compute_ram(Heap* heap, BigFloat* out, uint64_t p, uint32_t k, int32_t status_level);
// The same in Basic Swap mode (out may be held in swap only) and in Advanced
// Swap mode (out an empty SwapFloat that ends as a swap number).
void zeta3_az1_compute_swap(Heap* heap, BigFloat* out, uint64_t p, uint32_t k,
                            int32_t status_level);
void zeta3_az2_compute_swap(Heap* heap, BigFloat* out, uint64_t p, uint32_t k,
                            int32_t status_level);
void zeta3_az1_compute_advswap(Heap* heap, SwapFloat* out, uint64_t p, uint32_t k,
                               int32_t status_level);
void zeta3_az2_compute_advswap(Heap* heap, SwapFloat* out, uint64_t p, uint32_t k,
                               int32_t status_level);

// T (signed) and Q of the whole series [0, N) at working precision pw.
void zeta3_az1_series_ram(Heap* heap, BigFloat* T, BigFloat* Q, uint64_t pw, int32_t levels,
                          int32_t status_level);
void zeta3_az2_series_ram(Heap* heap, BigFloat* T, BigFloat* Q, uint64_t pw, int32_t levels,
                          int32_t status_level);
// The same along the Basic Swap plan, and along the Advanced Swap plan into
// new swap numbers (T, Q empty records).
void zeta3_az1_series_swap(Heap* heap, BigFloat* T, BigFloat* Q, uint64_t pw, int32_t levels,
                           int32_t status_level);
void zeta3_az2_series_swap(Heap* heap, BigFloat* T, BigFloat* Q, uint64_t pw, int32_t levels,
                           int32_t status_level);
void zeta3_az1_series_advswap(Heap* heap, SwapFloat* T, SwapFloat* Q, uint64_t pw, int32_t levels,
                              int32_t status_level);
void zeta3_az2_series_advswap(Heap* heap, SwapFloat* T, SwapFloat* Q, uint64_t pw, int32_t levels,
                              int32_t status_level);

// ---------------------------------------------------------------------------
// The two series as instances of the series template
// ---------------------------------------------------------------------------

// Term k >= 1: P = p(k), Q = q(k), T = p(k) a(k), new blocks of heap
// (Q first, then P, then T). k < ZETA3_TERM_MAX.
void zeta3_az1_terms(Heap* heap, uint64_t k, WordArray* T, WordArray* Q, WordArray* P);
void zeta3_az2_terms(Heap* heap, uint64_t k, WordArray* T, WordArray* Q, WordArray* P);

// The size-balanced split point of [a, b); the middle below 1000 terms.
uint64_t zeta3_az1_split_point(uint64_t a, uint64_t b);
uint64_t zeta3_az2_split_point(uint64_t a, uint64_t b);

// The plan for working precision p, free pool bytes M, thread levels L and
// memory mode (1 Ram Only, 2 Basic Swap, 3 Advanced Swap); returns N.
uint64_t zeta3_az1_series_plan(SeriesPlan* plan, uint64_t M, uint64_t p, int32_t L, int32_t mode);
uint64_t zeta3_az2_series_plan(SeriesPlan* plan, uint64_t M, uint64_t p, int32_t L, int32_t mode);

// Exact T, Q, P of [a, b) (magnitudes: the first term counts positive).
void zeta3_az1_bsr_rec(Heap* heap, uint64_t a, uint64_t b, BigInt* T, BigInt* Q, BigInt* P,
                       const SeriesPlanStep* step, int32_t depth, uint32_t levels, int32_t status);
void zeta3_az2_bsr_rec(Heap* heap, uint64_t a, uint64_t b, BigInt* T, BigInt* Q, BigInt* P,
                       const SeriesPlanStep* step, int32_t depth, uint32_t levels, int32_t status);

// Float T (signed), Q, P (null: not formed) of [a, b), cut to the precision
// of their position for working precision p.
void zeta3_az1_series_split(Heap* heap, uint64_t a, uint64_t b, BigFloat* T, BigFloat* Q,
                            BigFloat* P, uint64_t p, const SeriesPlanStep* step, int32_t depth,
                            int32_t levels, int32_t status);
void zeta3_az2_series_split(Heap* heap, uint64_t a, uint64_t b, BigFloat* T, BigFloat* Q,
                            BigFloat* P, uint64_t p, const SeriesPlanStep* step, int32_t depth,
                            int32_t levels, int32_t status);
void zeta3_az1_series_rec(Heap* heap, uint64_t a, uint64_t b, BigFloat* T, BigFloat* Q, BigFloat* P,
                          uint64_t p);
void zeta3_az2_series_rec(Heap* heap, uint64_t a, uint64_t b, BigFloat* T, BigFloat* Q, BigFloat* P,
                          uint64_t p);

// A plan step summed by the float recursion (sum_a) or exactly (sum_b),
// merged in front of the running sum of the terms after it.
void zeta3_az1_sum_a(Heap* heap, BigFloat* T, BigFloat* Q, const SeriesPlanStep* step, uint64_t p,
                     int32_t levels, int32_t status);
void zeta3_az1_sum_b(Heap* heap, BigFloat* T, BigFloat* Q, const SeriesPlanStep* step, uint64_t p,
                     int32_t levels, int32_t status);
void zeta3_az2_sum_a(Heap* heap, BigFloat* T, BigFloat* Q, const SeriesPlanStep* step, uint64_t p,
                     int32_t levels, int32_t status);
void zeta3_az2_sum_b(Heap* heap, BigFloat* T, BigFloat* Q, const SeriesPlanStep* step, uint64_t p,
                     int32_t levels, int32_t status);
