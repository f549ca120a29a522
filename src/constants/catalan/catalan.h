// Catalan's constant G = 0.915965... by two formulas:
//
//   Lupas:      G = (T + 19 Q) / (18 Q), T/Q an alternating series of
//               2 bits per term (the shared P/Q/T series template)
//   Ramanujan:  G = (pi/8) ln(2 + sqrt 3) + (3/8) sum (n!)^2 / ((2n)! (2n+1)^2)
//
// with ln(2 + sqrt 3) from an arithmetic-geometric mean. A term range
// (a, b] holds the terms a+1 .. b.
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

// Picks the run function by algorithm (0 Lupas, 1 Ramanujan) and mode (1 Ram
// Only, 2 Basic Swap, 3 Advanced Swap for Lupas). Any other pair returns at
// once: nothing computed or written.
void catalan_dispatch(ComputeSettings* settings);
void catalan_lupas_run_ram(ComputeSettings* settings);
void catalan_ramanujan_run_ram(ComputeSettings* settings);
void catalan_lupas_run_swap(ComputeSettings* settings);
void catalan_ramanujan_run_swap(ComputeSettings* settings);
void catalan_lupas_run_advswap(ComputeSettings* settings);

// ---------------------------------------------------------------------------
// Ram Only compute functions (also called by the Stress Test)
// ---------------------------------------------------------------------------

// out = G to w + 2 working words (products keep 3 more), in heap.
// 1. out is an empty record; its old contents are not released.
// 2. status_level <= 0 prints nothing and pushes no status segment.
void catalan_lupas_compute_ram(Heap* heap, BigFloat* out, uint64_t w, uint32_t k,
                               int32_t status_level);
void catalan_ramanujan_compute_ram(Heap* heap, BigFloat* out, uint64_t w, uint32_t k,
                                   int32_t status_level);

// The same in Basic Swap mode: large numbers wait in swap between the steps
// that use them; the same words as Ram Only. out may be held in swap only.
void catalan_lupas_compute_swap(Heap* heap, BigFloat* out, uint64_t w, uint32_t k,
                                int32_t status_level);
void catalan_ramanujan_compute_swap(Heap* heap, BigFloat* out, uint64_t w, uint32_t k,
                                    int32_t status_level);
// The Lupas series in Advanced Swap mode: out (an empty record) ends holding G
// to w + 2 words as a swap number in files of its own.
void catalan_lupas_compute_advswap(Heap* heap, SwapFloat* out, uint64_t w, uint32_t k,
                                   int32_t status_level);

// 0 for k = 0, 2k below the limit, else k + limit.
uint32_t catalan_series_thread_levels(uint32_t k, uint32_t limit);

// ---------------------------------------------------------------------------
// Lupas series
// ---------------------------------------------------------------------------

// Term k >= 1 as three new word arrays (exact for every k a plan reaches).
void catalan_lupas_terms(Heap* heap, uint64_t k, WordArray* T, WordArray* Q, WordArray* P);
// W(n): words of Q(0, n).
double catalan_lupas_size(double n);
// The size-balanced split of (first, last].
uint64_t catalan_lupas_split_point(uint64_t first, uint64_t last);
// The Lupas instance of the shared series template.
extern const SeriesDescriptor CATALAN_LUPAS;
// T and Q of (0, N] at precision p, without P; N = 16p + 1.
void catalan_lupas_series_ram(Heap* heap, BigFloat* T, BigFloat* Q, uint64_t p, uint32_t levels,
                              int32_t status_level);

// ---------------------------------------------------------------------------
// AGM of the log term: ln(s) = pi s / (2 AGM(s, 4)) for large s
// ---------------------------------------------------------------------------

// a = AGM(a, b), b = the last geometric mean, at p + 8 words. Returns the top
// words in which the last pair agreed. A pair that still disagrees after three
// times the passes a true AGM needs (its products were wrong) ends the run
// with "Critical Algorithmic Failure: ".
// The passes after which the AGM gives up; 0 (always, but in tests that show
// the failure's end) for the bound from the precision.
extern uint64_t catalan_agm_max_passes;
uint64_t catalan_agm_log_ram(Heap* heap, BigFloat* a, BigFloat* b, uint64_t p, uint32_t k,
                             int32_t status_level);
// sum = a + b (both >= 0) over the top V + 3 word positions; returns the
// position of the highest word in which a and b differ.
int64_t catalan_agm_sum(Heap* heap, const BigFloat* a, const BigFloat* b, BigFloat* sum,
                        uint64_t V);
// y = 1/sqrt(x) to n words, x > 0; y is an empty record.
void catalan_agm_invsqrt(Heap* heap, const BigFloat* x, BigFloat* y, uint64_t n, uint32_t k,
                         int32_t status);
// The same in Basic Swap mode: the pair and the means wait in swap between
// the products, and the inverse square root's top two Newton levels from
// 1000 words (depth below 2) move x, y and their temporaries to swap. The
// same words as the RAM forms.
uint64_t catalan_agm_log_swap(Heap* heap, BigFloat* a, BigFloat* b, uint64_t p, uint32_t k,
                              int32_t status_level);
void catalan_agm_invsqrt_swap(Heap* heap, BigFloat* x, BigFloat* y, uint64_t n, uint32_t depth,
                              uint32_t k);

// ---------------------------------------------------------------------------
// Ramanujan's series: S = sum_{k=1..N} (prod_{j<=k} p(j)/q(j)) c(k)/b(k)
//   p(k) = k(2k-1)   q(k) = 2(4k-3)(4k-1)   b(k) = ((4k+1)(4k+3))^2
//   c(k) = 40k^2 + 54k + 19
// A range gives T, P, Q, B with P, Q, B the products and T/(Q B) its sum.
// ---------------------------------------------------------------------------

// Term k >= 1 as four new word arrays.
void catalan_ramanujan_terms(Heap* heap, uint64_t k, WordArray* T, WordArray* P, WordArray* Q,
                             WordArray* B);
// 1 <= last - first <= 4.
void catalan_ramanujan_bsr_leaf(Heap* heap, uint64_t first, uint64_t last, WordArray* T,
                                WordArray* P, WordArray* Q, WordArray* B);
uint64_t catalan_ramanujan_split_point(uint64_t first, uint64_t last);
// Words of the exact numbers of (0, n].
double catalan_ramanujan_size(double n);
// Words still needed at term x: p - x/8, truncated, 0 below.
uint64_t catalan_ramanujan_precision(uint64_t p, uint64_t x);

// Exact merge of (a, m] and (m, b]; every input consumed; products on
// min(levels, run_thread_exponent) thread levels. compact != 0 moves the
// survivors down the pool mid-merge.
void catalan_ramanujan_merge_exact(Heap* heap, BigInt* T, BigInt* P, BigInt* Q, BigInt* B,
                                   BigInt* T1, BigInt* P1, BigInt* Q1, BigInt* B1, BigInt* T2,
                                   BigInt* P2, BigInt* Q2, BigInt* B2, uint32_t levels,
                                   int32_t compact);
// Truncated merge at the range precision f and the right half's g. P null:
// not formed and P2 not read (it may be null too).
void catalan_ramanujan_merge(Heap* heap, BigFloat* T, BigFloat* P, BigFloat* Q, BigFloat* B,
                             BigFloat* T1, BigFloat* P1, BigFloat* Q1, BigFloat* B1, BigFloat* T2,
                             BigFloat* P2, BigFloat* Q2, BigFloat* B2, uint64_t f, uint64_t g,
                             uint32_t levels);

// The plan for precision p, free bytes, thread levels and mode (1 Ram Only,
// 2 Basic Swap); returns N.
uint64_t catalan_ramanujan_series_plan(SeriesPlan* plan, uint64_t free, uint64_t p, uint32_t levels,
                                       int32_t mode);

// Exact recursion: planned top, parallel stage, sequential stage.
void catalan_ramanujan_bsr_rec(Heap* heap, uint64_t first, uint64_t last, BigInt* T, BigInt* P,
                               BigInt* Q, BigInt* B, const SeriesPlanStep* step, int32_t depth,
                               uint32_t levels, int32_t t);
void catalan_ramanujan_bsr_parallel(Heap* heap, uint64_t first, uint64_t last, BigInt* T, BigInt* P,
                                    BigInt* Q, BigInt* B, uint32_t levels);
void catalan_ramanujan_bsr_seq(Heap* heap, uint64_t first, uint64_t last, BigInt* T, BigInt* P,
                               BigInt* Q, BigInt* B);
uint32_t catalan_ramanujan_bsr_thread(void* args);

// Truncated recursion at precision p (P optional).
void catalan_ramanujan_series_split(Heap* heap, uint64_t first, uint64_t last, BigFloat* T,
                                    BigFloat* P, BigFloat* Q, BigFloat* B, uint64_t p,
                                    const SeriesPlanStep* step, int32_t depth, uint32_t levels,
                                    int32_t t);
void catalan_ramanujan_series_parallel(Heap* heap, uint64_t first, uint64_t last, BigFloat* T,
                                       BigFloat* P, BigFloat* Q, BigFloat* B, uint64_t p,
                                       uint32_t levels);
void catalan_ramanujan_series_seq(Heap* heap, uint64_t first, uint64_t last, BigFloat* T,
                                  BigFloat* P, BigFloat* Q, BigFloat* B, uint64_t p);
uint32_t catalan_ramanujan_series_thread(void* args);

// One plan step summed exactly (a) or truncated (b) and merged in front of
// the accumulator (T, Q, B) of the terms after it.
void catalan_ramanujan_sum_a(Heap* heap, BigFloat* T, BigFloat* Q, BigFloat* B,
                             const SeriesPlanStep* step, uint64_t p, uint32_t levels, int32_t t);
void catalan_ramanujan_sum_b(Heap* heap, BigFloat* T, BigFloat* Q, BigFloat* B,
                             const SeriesPlanStep* step, uint64_t p, uint32_t levels, int32_t t);
// T, Q, B of (0, N] at precision p, without P; S = T / (Q B).
void catalan_ramanujan_series_ram(Heap* heap, BigFloat* T, BigFloat* Q, BigFloat* B, uint64_t p,
                                  uint32_t levels, int32_t status_level);

// Basic Swap forms: the same numbers and words as the Ram Only ones.
// The truncated merge with every operand in swap around each product; T ends
// in RAM, P, Q and B in swap.
void catalan_ramanujan_merge_swap(Heap* heap, BigFloat* T, BigFloat* P, BigFloat* Q, BigFloat* B,
                                  BigFloat* T1, BigFloat* P1, BigFloat* Q1, BigFloat* B1,
                                  BigFloat* T2, BigFloat* P2, BigFloat* Q2, BigFloat* B2,
                                  uint64_t f, uint64_t g, uint32_t levels);
// The quadruple of (first, last], halved down to the step's swap-out depth
// (ranges of 1000 terms or more) with each finished left half in swap; the
// pieces summed by the Ram Only recursions.
void catalan_ramanujan_bsr_swap(Heap* heap, uint64_t first, uint64_t last, BigFloat* T, BigFloat* P,
                                BigFloat* Q, BigFloat* B, uint64_t p, const SeriesPlanStep* step,
                                uint32_t depth, uint32_t levels, int32_t t);
// The driver along the Basic Swap plan.
void catalan_ramanujan_series_swap(Heap* heap, BigFloat* T, BigFloat* Q, BigFloat* B, uint64_t p,
                                   uint32_t levels, int32_t status_level);
