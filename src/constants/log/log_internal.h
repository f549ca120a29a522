// Private to the Log module: the ArcCoth series, its plan, its two
// binary-splitting engines and its term blocks.
//
//   ArcCoth(n) = (1 + S) / n,   S = sum_{j >= 1} 1 / ((2j + 1) n^(2j))
//
// Term j is the range [j - 1, j) with p_j = 2j + 1, q_j = n^2 (2j + 1) and
// t_j = 1, so a range [a, b) holds
//
//   P = prod p_j     Q = n^(2(b - a)) P     T/Q = sum_{j=a+1}^{b} 1/((2j + 1) n^(2(j - a)))
//
// and adjacent ranges merge as P = P_l P_r, Q = Q_l Q_r, T = T_l Q_r + P_l T_r
// (nothing signed). Over [0, N): ArcCoth(n) = (T + Q) / (n Q).
#pragma once

#include <cstdint>

#include "bignum/bignum.h"
#include "constants/log/log.h"
#include "constants/log/log_params.h"
#include "constants/series/series.h"

// ---------------------------------------------------------------------------
// Size estimates and the plan
// ---------------------------------------------------------------------------

// Words of P(0, x): half the bits of (2x + 1)! by Stirling.
long double arccoth_p_words(long double x);
// g(x) = w x + arccoth_p_words(x): words of Q(0, x).
long double arccoth_q_words(double w, long double x);
// The balanced split of [first, last): the least index whose g reaches the
// mean of g(first) and g(last), kept inside (first, last) so no half is empty.
uint64_t arccoth_split_point(double w, uint64_t first, uint64_t last);
// Fills plan with the steps of [0, N) for precision p, e thread levels and
// type (1 Ram Only; the swap types' memory checks come with those modes) and
// returns N = trunc(p / w) + 1.
uint64_t arccoth_series_plan(SeriesPlan* plan, uint64_t free_bytes, uint64_t p, double w,
                             uint32_t e, int32_t type);

// ---------------------------------------------------------------------------
// The series driver
// ---------------------------------------------------------------------------

// T and Q of [0, N) as BigFloats at precision p; P is never formed.
void arccoth_series_ram(Heap* heap, uint32_t n2, double w, BigFloat* T, BigFloat* Q, uint64_t p,
                        uint32_t e, int32_t status);

// ---------------------------------------------------------------------------
// Exact engine (BigInts; low zero words stripped into the shift)
// ---------------------------------------------------------------------------

// One plan step summed exactly, merged as the left part into the running
// sums T_acc, Q_acc (replaced; their old blocks freed).
void arccoth_bsr_split_ram(Heap* heap, uint32_t n2, double w, BigFloat* T_acc, BigFloat* Q_acc,
                           const SeriesPlanStep* step, uint64_t p, uint32_t e, int32_t status);
void arccoth_bsr_rec(Heap* heap, uint32_t n2, double w, uint64_t first, uint64_t last, BigInt* T,
                     BigInt* Q, BigInt* P, const SeriesPlanStep* step, uint32_t depth, uint32_t e,
                     int32_t status);
void arccoth_bsr_leaf_parallel(Heap* heap, uint32_t n2, double w, uint64_t first, uint64_t last,
                               BigInt* T, BigInt* Q, BigInt* P, uint32_t e);
void arccoth_bsr_leaf_seq(Heap* heap, uint32_t n2, double w, uint64_t first, uint64_t last,
                          BigInt* T, BigInt* Q, BigInt* P);

// ---------------------------------------------------------------------------
// Truncating engine (BigFloats cut to the precision of their position; P
// null: not wanted)
// ---------------------------------------------------------------------------

void arccoth_series_eval_ram(Heap* heap, uint32_t n2, double w, BigFloat* T_acc, BigFloat* Q_acc,
                             const SeriesPlanStep* step, uint64_t p, uint32_t e, int32_t status);
void arccoth_bsr_ram(Heap* heap, uint32_t n2, double w, uint64_t first, uint64_t last, BigFloat* T,
                     BigFloat* Q, BigFloat* P, uint64_t p, const SeriesPlanStep* step,
                     uint32_t depth, uint32_t e, int32_t status);
void arccoth_bsr_parallel(Heap* heap, uint32_t n2, double w, uint64_t first, uint64_t last,
                          BigFloat* T, BigFloat* Q, BigFloat* P, uint64_t p, uint32_t e);
void arccoth_bsr_seq(Heap* heap, uint32_t n2, double w, uint64_t first, uint64_t last, BigFloat* T,
                     BigFloat* Q, BigFloat* P, uint64_t p);

// ---------------------------------------------------------------------------
// Term blocks: T, Q, P of a short range by word-by-word products
// ---------------------------------------------------------------------------

// An empty range (last <= first) gives T = 0, Q = P = 1.
void arccoth_bsr_leaf(Heap* heap, uint32_t n2, uint64_t first, uint64_t last, WordArray* T,
                      WordArray* Q, WordArray* P);
// Term indices up to ARCCOTH_TERMS_NARROW_MAX (32-bit odd factors).
void arccoth_terms_a(Heap* heap, uint32_t n2, uint32_t first, uint32_t last, WordArray* T,
                     WordArray* Q, WordArray* P);
// Any term index (64-bit odd factors).
void arccoth_terms_b(Heap* heap, uint32_t n2, uint64_t first, uint64_t last, WordArray* T,
                     WordArray* Q, WordArray* P);
