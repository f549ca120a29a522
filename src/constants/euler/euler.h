// The Euler-Mascheroni constant by the Brent-McMillan method with n = 2^a:
//
//   B  = sum_{k>=0} (n^k / k!)^2          A = sum_{k>=0} (n^k / k!)^2 H_k
//   Cn = 1/(4n) sum_{k=0}^{2n} ((2k)!)^3 / ((k!)^4 (16n)^(2k))
//
//   gamma = A/B - Cn/B^2 - a Log(2)   (error about e^(-8n)), or
//   gamma = A/B - a Log(2)            (error about e^(-4n)), run with a + 1.
//
// Series A and B deliver D, T, V of the terms 1..N with B = (D^2 + T) / D^2
// and A = V / D^3, so A/B = V / (D (D^2 + T)); series C delivers Tc / Qc,
// the sum of its terms 1..N, so Cn = (Tc + Qc) / (2^(a+2) Qc).
#pragma once

#include <cstdint>

#include "constants/series/series.h"

struct ComputeSettings;
struct Heap;
struct BigFloat;
struct BigInt;

// ---------------------------------------------------------------------------
// Dispatch, run functions and compute functions
// ---------------------------------------------------------------------------

// Algorithm 0 with refinement, 1 without, any other compute and verify; Ram
// Only and Basic Swap mode (every other mode returns at once).
void euler_dispatch(ComputeSettings* settings);
void euler_bmr_run_ram(ComputeSettings* settings);
void euler_bm_run_ram(ComputeSettings* settings);
void euler_verify_ram(ComputeSettings* settings);
void euler_bmr_run_swap(ComputeSettings* settings);
void euler_bm_run_swap(ComputeSettings* settings);
void euler_verify_swap(ComputeSettings* settings);

// out = gamma to words + 2 working words (at most 3 more kept), from heap.
// 1. out is an empty record; its old contents are not released.
// 2. status_level <= 0 prints nothing. The run without refinement is given
//    a + 1 for the digit count that gives the refined run a.
void euler_bmr_compute_ram(Heap* heap, uint32_t a, BigFloat* out, uint64_t words, uint32_t k,
                           int32_t status_level);
void euler_bm_compute_ram(Heap* heap, uint32_t a, BigFloat* out, uint64_t words, uint32_t k,
                          int32_t status_level);
// The same in Basic Swap mode: numbers wait in swap between the operations
// that use them; out's words are in RAM on return.
void euler_bmr_compute_swap(Heap* heap, uint32_t a, BigFloat* out, uint64_t words, uint32_t k,
                            int32_t status_level);
void euler_bm_compute_swap(Heap* heap, uint32_t a, BigFloat* out, uint64_t words, uint32_t k,
                           int32_t status_level);

// ---------------------------------------------------------------------------
// Series A and B
// ---------------------------------------------------------------------------

// D, T, V of the terms 1..N at precision p (words); the caller releases them.
void euler_series_ab_ram(Heap* heap, BigFloat* D, BigFloat* T, BigFloat* V, uint64_t p, uint32_t a,
                         uint32_t k, int32_t status_level);
// The same in Basic Swap mode: D and V are returned in swap, T in RAM.
void euler_series_ab_swap(Heap* heap, BigFloat* D, BigFloat* T, BigFloat* V, uint64_t p, uint32_t a,
                          uint32_t k, int32_t status_level);
// Part 1, the falling terms (n, N], and part 2, the rising terms (0, n], in
// Ram Only and Basic Swap mode.
void euler_series_ab_part1_swap(Heap* heap, BigFloat* D, BigFloat* T, BigFloat* V, uint64_t p,
                                uint32_t a, int32_t t, int32_t status_level);
void euler_series_ab_part2_swap(Heap* heap, BigFloat* C, BigFloat* D, BigFloat* T, BigFloat* V,
                                uint64_t p, uint32_t a, int32_t t, int32_t status_level);
void euler_series_ab_part1_ram(Heap* heap, BigFloat* D, BigFloat* T, BigFloat* V, uint64_t p,
                               uint32_t a, int32_t t, int32_t status_level);
void euler_series_ab_part2_ram(Heap* heap, BigFloat* C, BigFloat* D, BigFloat* T, BigFloat* V,
                               uint64_t p, uint32_t a, int32_t t, int32_t status_level);
// The plans fill `plan` (mode 1 Ram Only, 2 Basic Swap; free_bytes is read in
// mode 2 only) and part 1's returns N.
uint64_t euler_series_ab_part1_plan(SeriesPlan* plan, uint64_t free_bytes, uint64_t p, uint32_t a,
                                    int64_t R, int32_t t, int32_t mode);
void euler_series_ab_part2_plan(SeriesPlan* plan, uint64_t free_bytes, uint64_t p, uint32_t a,
                                int64_t R, int32_t t, int32_t mode);

// ---------------------------------------------------------------------------
// Series C
// ---------------------------------------------------------------------------

// Tc, Qc with Tc / Qc = c_1 + ... + c_N at precision p; the entry turns the
// thread exponent k into the thread levels (0, 2, k + 2).
void euler_series_c_ram_entry(Heap* heap, BigFloat* T, BigFloat* Q, uint64_t p, uint32_t a,
                              int32_t k, int32_t status_level);
void euler_series_c_ram(Heap* heap, BigFloat* T, BigFloat* Q, uint64_t p, uint32_t a, int32_t L,
                        int32_t status_level);
void euler_series_c_swap_entry(Heap* heap, BigFloat* T, BigFloat* Q, uint64_t p, uint32_t a,
                               int32_t k, int32_t status_level);
uint64_t euler_series_c_plan(SeriesPlan* plan, uint64_t free_bytes, uint64_t p, uint32_t a,
                             int32_t L, int32_t mode);
