// Pi by binary splitting of the Chudnovsky or the Ramanujan series, two
// instances of the series template of constants/series/.
//
//   Chudnovsky: Pi = 4270934400 Q / (13591409 Q + T) * 1/sqrt(10005)
//   Ramanujan:  Pi = 9801 Q / (1103 Q + T) * 1/sqrt(8)
//
// with T/Q the sum of the terms k = 1 .. N-1 (term 0 enters through the final
// formula). A term range [a, b) holds the terms a+1 .. b.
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

// Picks the run function by algorithm (0 Chudnovsky, 1 Ramanujan) and mode
// (1 Ram Only). Any other pair returns at once: nothing computed or written.
void pi_dispatch(ComputeSettings* settings);
void pi_chudnovsky_ram_entry(ComputeSettings* settings);
void pi_ramanujan_ram_entry(ComputeSettings* settings);

// ---------------------------------------------------------------------------
// Ram Only compute functions and series drivers
// ---------------------------------------------------------------------------

// out = Pi to p + 2 working words (at most p + 5 words kept), in heap.
// 1. out is an empty record; its old contents are not released.
// 2. status_level <= 0 prints nothing and pushes no status segment.
void pi_chudnovsky_ram(Heap* heap, BigFloat* out, uint64_t p, uint32_t k, int32_t status_level);
void pi_ramanujan_ram(Heap* heap, BigFloat* out, uint64_t p, uint32_t k, int32_t status_level);
// The same in Basic Swap mode: the series halved and merged in swap where the
// pool is too small, the finals with their numbers in swap between products.
// out may be held in swap only.
void pi_chudnovsky_swap(Heap* heap, BigFloat* out, uint64_t p, uint32_t k, int32_t status_level);
void pi_ramanujan_swap(Heap* heap, BigFloat* out, uint64_t p, uint32_t k, int32_t status_level);

// The Advanced Swap forms: the series merged in swap from the first step the
// pool cannot hold, the finals on swap numbers; D (an empty record) ends
// holding Pi to p + 2 words in a swap file of its own.
void pi_chudnovsky_advswap(Heap* heap, SwapFloat* D, uint64_t p, uint32_t k, int32_t status_level);
void pi_ramanujan_advswap(Heap* heap, SwapFloat* D, uint64_t p, uint32_t k, int32_t status_level);
// T and Q of [0, N) as swap numbers (T, Q empty records) at precision p.
void pi_chudnovsky_series_advswap(Heap* heap, SwapFloat* T, SwapFloat* Q, uint64_t p,
                                  int32_t thread_levels, int32_t status_level);
void pi_ramanujan_series_advswap(Heap* heap, SwapFloat* T, SwapFloat* Q, uint64_t p,
                                 int32_t thread_levels, int32_t status_level);

// T and Q of the whole series [0, N) at working precision pw, without P.
void pi_chudnovsky_series_ram(Heap* heap, BigFloat* T, BigFloat* Q, uint64_t pw, int32_t levels,
                              int32_t status_level);
void pi_ramanujan_series_ram(Heap* heap, BigFloat* T, BigFloat* Q, uint64_t pw, int32_t levels,
                             int32_t status_level);

// ---------------------------------------------------------------------------
// The two series as instances of the series template (constants/series/)
// ---------------------------------------------------------------------------

uint64_t pi_chudnovsky_plan(SeriesPlan* plan, uint64_t M, uint64_t p, int32_t L, int32_t type);
uint64_t pi_ramanujan_plan(SeriesPlan* plan, uint64_t M, uint64_t p, int32_t L, int32_t type);

// Exact T, Q, P of [first, last) (magnitudes: the first term counts positive).
void pi_chudnovsky_split(Heap* heap, uint64_t first, uint64_t last, BigInt* T, BigInt* Q, BigInt* P,
                         const SeriesPlanStep* step, int32_t depth, uint32_t levels, int32_t flag);
void pi_ramanujan_split(Heap* heap, uint64_t first, uint64_t last, BigInt* T, BigInt* Q, BigInt* P,
                        const SeriesPlanStep* step, int32_t depth, uint32_t levels, int32_t flag);
uint64_t pi_chudnovsky_split_point(uint64_t first, uint64_t last);
uint64_t pi_ramanujan_split_point(uint64_t first, uint64_t last);

// Term k: 1 <= k <= 715827882 (6k - 1 < 2^32); the wide form serves every k.
void pi_chudnovsky_term(Heap* heap, uint32_t k, WordArray* T, WordArray* Q, WordArray* P);
void pi_chudnovsky_term_wide(Heap* heap, uint64_t k, WordArray* T, WordArray* Q, WordArray* P);
// Term k: 1 <= k <= 2^30 (4k - 1 < 2^32); the wide form serves every k.
void pi_ramanujan_term(Heap* heap, uint32_t k, WordArray* T, WordArray* Q, WordArray* P);
void pi_ramanujan_term_wide(Heap* heap, uint64_t k, WordArray* T, WordArray* Q, WordArray* P);

// Float T (signed), Q, P of [first, last) at working precision c.
void pi_chudnovsky_split_float(Heap* heap, uint64_t first, uint64_t last, BigFloat* T, BigFloat* Q,
                               BigFloat* P, uint64_t c, const SeriesPlanStep* step, int32_t depth,
                               int32_t levels, int32_t flag);
void pi_ramanujan_split_float(Heap* heap, uint64_t first, uint64_t last, BigFloat* T, BigFloat* Q,
                              BigFloat* P, uint64_t c, const SeriesPlanStep* step, int32_t depth,
                              int32_t levels, int32_t flag);
void pi_chudnovsky_split_float_seq(Heap* heap, uint64_t first, uint64_t last, BigFloat* T,
                                   BigFloat* Q, BigFloat* P, uint64_t c);
void pi_ramanujan_split_float_seq(Heap* heap, uint64_t first, uint64_t last, BigFloat* T,
                                  BigFloat* Q, BigFloat* P, uint64_t c);
// A plan step summed at the float level or exactly, merged in front of the
// running sum.
void pi_chudnovsky_series_step_float(Heap* heap, BigFloat* T_sum, BigFloat* Q_sum,
                                     const SeriesPlanStep* step, uint64_t c, int32_t levels,
                                     int32_t flag);
void pi_chudnovsky_series_step_exact(Heap* heap, BigFloat* T_sum, BigFloat* Q_sum,
                                     const SeriesPlanStep* step, uint64_t c, int32_t levels,
                                     int32_t flag);
void pi_ramanujan_series_step_float(Heap* heap, BigFloat* T_sum, BigFloat* Q_sum,
                                    const SeriesPlanStep* step, uint64_t c, int32_t levels,
                                    int32_t flag);
void pi_ramanujan_series_step_exact(Heap* heap, BigFloat* T_sum, BigFloat* Q_sum,
                                    const SeriesPlanStep* step, uint64_t c, int32_t levels,
                                    int32_t flag);
