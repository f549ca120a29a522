// Private to the e module: the description of one of the three series, so
// that exp(1), exp(-1) and the combined series share one body per level.
#pragma once

#include <cstdint>

#include "bignum/bignum.h"
#include "constants/e/e.h"
#include "constants/e/e_params.h"

struct ESeries {
    uint32_t count;       // numerators over the common Q: 1, or 2 combined
    uint32_t alternating; // bit i: numerator i alternates in sign
    uint32_t capped;      // merges cap their products by run_thread_exponent
    ThreadRoutine thread; // the threaded level's routine
};

extern const ESeries E_EXP1;   // T
extern const ESeries E_EXPM1;  // T alternating
extern const ESeries E_VERIFY; // Ta, Tb (alternating)

// One thread of the threaded level: T points to count numerators.
struct ESplitThreadArgs {
    Heap* heap;
    uint64_t first;
    uint64_t last;
    BigInt* T;
    BigInt* Q;
    int32_t levels;
};

// The five levels (see e_split.cpp); T and t point to s->count numerators.
void e_split_top(const ESeries* s, Heap* heap, uint64_t first, uint64_t last, BigInt* T, BigInt* Q,
                 const SeriesPlanStep* step, int32_t depth, int32_t levels, int32_t status);
void e_split_mt(const ESeries* s, Heap* heap, uint64_t first, uint64_t last, BigInt* T, BigInt* Q,
                int32_t levels);
void e_split_seq(const ESeries* s, Heap* heap, uint64_t first, uint64_t last, BigInt* T, BigInt* Q);
void e_split_leaf(const ESeries* s, Heap* heap, uint64_t first, uint64_t last, WordArray* t,
                  WordArray* q);
void e_range_direct(const ESeries* s, Heap* heap, uint32_t a, uint32_t b, WordArray* t,
                    WordArray* q);
void e_merge(const ESeries* s, Heap* heap, BigInt* T, BigInt* Q, BigInt* T_l, BigInt* Q_l,
             BigInt* T_r, BigInt* Q_r, uint64_t left_terms, uint32_t levels);

// Bits of the numerators that subtract their right half when the left range
// has left_terms terms.
uint32_t e_subtract_mask(const ESeries* s, uint64_t left_terms);

// n = e_term_count(pp); show: "Summing Series:  n terms", a new phase and
// "Summing...  " on the status line.
uint64_t e_series_begin(uint64_t pp, bool show);
// "Multiplying...  " and the decimal size of pp words on the status line.
void e_push_multiplying(uint64_t pp);

// The whole series [1, n), n = e_term_count(pp), for working precision pp
// words into BigFloats (T to s->count numerators) that take the blocks over.
// show: "Summing Series:  n terms", a new phase and "Summing...  " on the
// status line; status > 0: the marks of the top level.
void e_series_ram(const ESeries* s, Heap* heap, BigFloat* T, BigFloat* Q, uint64_t pp, uint32_t k,
                  bool show, int32_t status);
// x = 2 + x for 1/2 <= x < 1: the word 2 directly above the top word (a
// quotient keeps spare words above it, in its block or in its file).
void e_put_integer_word(BigFloat* x);
void e_put_integer_word(SwapFloat* x);

// The whole series in Basic Swap mode: halved E_SWAP_HALVINGS times, each
// finished left half waiting in swap, the leaves summed by e_split_top and
// Q's low zero words dropped; the merges exact (series_merge_tq_swap).
void e_series_swap(const ESeries* s, Heap* heap, BigFloat* T, BigFloat* Q, uint64_t pp, uint32_t k,
                   bool show, int32_t status);
// The whole series in Advanced Swap mode, T and Q new swap numbers: halved on
// swap numbers e_upper_depth_advswap times (the leaves under a ":" mark),
// then E_SWAP_HALVINGS more, the leaves summed by e_split_top and stored, Q's
// low zero words dropped; the merges exact and out of core.
void e_series_advswap(const ESeries* s, Heap* heap, SwapFloat* T, SwapFloat* Q, uint64_t pp,
                      uint32_t k, bool show, int32_t status);
// Halvings of the operand size (pp + 100) / 2, 10 words added at each, after
// which one Hybrid NTT product of it fits free_bytes. A pool too small even
// for a product of 10 words ends the run with "Insufficient Memory...".
uint32_t e_upper_depth_advswap(uint64_t pp, uint32_t k, uint64_t free_bytes);
