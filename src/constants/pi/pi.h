// Pi by binary splitting of the Chudnovsky or the Ramanujan series, and the
// series machinery the other series constants reuse: the series memory plan,
// the exact merges on BigInts and the float-level merge on BigFloats.
//
//   Chudnovsky: Pi = 4270934400 Q / (13591409 Q + T) * 1/sqrt(10005)
//   Ramanujan:  Pi = 9801 Q / (1103 Q + T) * 1/sqrt(8)
//
// with T/Q the sum of the terms k = 1 .. N-1 (term 0 enters through the final
// formula). A term range [a, b) holds the terms a+1 .. b.
#pragma once

#include <cstdint>

struct ComputeSettings;
struct Heap;
struct BigFloat;
struct BigInt;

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

// T and Q of the whole series [0, N) at working precision pw, without P.
void pi_chudnovsky_series_ram(Heap* heap, BigFloat* T, BigFloat* Q, uint64_t pw,
                              int32_t levels, int32_t status_level);
void pi_ramanujan_series_ram(Heap* heap, BigFloat* T, BigFloat* Q, uint64_t pw,
                             int32_t levels, int32_t status_level);

// ---------------------------------------------------------------------------
// Series memory plan
// ---------------------------------------------------------------------------

struct SeriesPlanStep {
    uint64_t precision;      // words still needed at the step's first term
    uint64_t first;          // first term (inclusive)
    uint64_t last;           // end term (exclusive)
    uint32_t split_depth;    // marked halvings before the threaded recursion
    uint32_t ram_depth;      // swap modes: halvings until a piece fits the pool
    uint32_t hntt_depth;     // Advanced Swap: halvings until an HNTT product fits
    uint32_t swap_merge;     // swap modes: the step's full-size merge runs in swap
    uint32_t hntt_overflow;  // Advanced Swap: one full-size HNTT product does not fit
    uint32_t float_level;    // 0 exact; else halvings of the precision past split_depth
};

struct SeriesPlan {
    Heap* heap;  // always null: the steps never take memory from the measured pool
    uint64_t first;
    uint64_t last;  // the term count N
    uint64_t count;
    SeriesPlanStep* steps;
    uint64_t capacity;
};

void series_plan_init(Heap* heap, SeriesPlan* plan, uint64_t first, uint64_t last);
void series_plan_push(SeriesPlan* plan, const SeriesPlanStep* step);
void series_plan_release(SeriesPlan* plan);

// Fill the plan for precision p (words), free bytes M, thread levels L and
// type (1 Ram Only, 2 Basic Swap, 3 Advanced Swap); return N.
uint64_t pi_chudnovsky_plan(SeriesPlan* plan, uint64_t M, uint64_t p, int32_t L, int32_t type);
uint64_t pi_ramanujan_plan(SeriesPlan* plan, uint64_t M, uint64_t p, int32_t L, int32_t type);

// ---------------------------------------------------------------------------
// Exact binary splitting (BigInt magnitudes; the first term of every range
// counts positive, so Chudnovsky halves subtract when m - a is odd)
// ---------------------------------------------------------------------------

// The plain number of the leaf level: words is also the start of its block.
struct WordArray {
    uint64_t length;  // no zero word on top
    uint32_t* words;
    uint64_t capacity;
};

struct SplitThreadArgs {
    Heap* heap;
    uint64_t first;
    uint64_t last;
    BigInt* T;
    BigInt* Q;
    BigInt* P;
    int32_t levels;
};

void pi_chudnovsky_split(Heap* heap, uint64_t first, uint64_t last, BigInt* T, BigInt* Q,
                         BigInt* P, const SeriesPlanStep* step, int32_t depth, uint32_t levels,
                         int32_t flag);
void pi_chudnovsky_split_mt(Heap* heap, uint64_t first, uint64_t last, BigInt* T, BigInt* Q,
                            BigInt* P, int32_t levels);
void pi_chudnovsky_split_seq(Heap* heap, uint64_t first, uint64_t last, BigInt* T, BigInt* Q,
                             BigInt* P);
void pi_chudnovsky_split_leaf(Heap* heap, uint64_t first, uint64_t last, WordArray* T,
                              WordArray* Q, WordArray* P);
uint32_t pi_chudnovsky_split_thread(void* args);  // SplitThreadArgs*
uint64_t pi_chudnovsky_split_point(uint64_t first, uint64_t last);
// Term k: 1 <= k <= 715827882 (6k - 1 < 2^32); the wide form serves every k.
void pi_chudnovsky_term(Heap* heap, uint32_t k, WordArray* T, WordArray* Q, WordArray* P);
void pi_chudnovsky_term_wide(Heap* heap, uint64_t k, WordArray* T, WordArray* Q, WordArray* P);

void pi_ramanujan_split(Heap* heap, uint64_t first, uint64_t last, BigInt* T, BigInt* Q,
                        BigInt* P, const SeriesPlanStep* step, int32_t depth, uint32_t levels,
                        int32_t flag);
void pi_ramanujan_split_mt(Heap* heap, uint64_t first, uint64_t last, BigInt* T, BigInt* Q,
                           BigInt* P, int32_t levels);
void pi_ramanujan_split_seq(Heap* heap, uint64_t first, uint64_t last, BigInt* T, BigInt* Q,
                            BigInt* P);
void pi_ramanujan_split_leaf(Heap* heap, uint64_t first, uint64_t last, WordArray* T,
                             WordArray* Q, WordArray* P);
uint32_t pi_ramanujan_split_thread(void* args);  // SplitThreadArgs*
uint64_t pi_ramanujan_split_point(uint64_t first, uint64_t last);
// Term k: 1 <= k <= 2^30 (4k - 1 < 2^32); the wide form serves every k.
void pi_ramanujan_term(Heap* heap, uint32_t k, WordArray* T, WordArray* Q, WordArray* P);
void pi_ramanujan_term_wide(Heap* heap, uint64_t k, WordArray* T, WordArray* Q, WordArray* P);

// ---------------------------------------------------------------------------
// Exact merges
// ---------------------------------------------------------------------------

// P = P_l P_r, Q = Q_l Q_r, T = T_l Q_r +- P_l T_r (minus when subtract != 0).
// 1. T, Q, P own nothing live and are none of the inputs.
// 2. All six inputs are consumed; products use min(cap, run_thread_exponent).
void series_merge_ram(Heap* heap, BigInt* T, BigInt* Q, BigInt* P, BigInt* T_l, BigInt* Q_l,
                      BigInt* P_l, BigInt* T_r, BigInt* Q_r, BigInt* P_r, int32_t subtract,
                      uint32_t cap);
// x = x - y in place, y aligned by its shift. 1. y.shift >= x.shift. 2. x >= y.
// Returns x's new length; a zero result releases x's block.
uint64_t series_sub_in_place(Heap* heap, BigInt* x, const BigInt* y);
// series_merge_ram without the subtraction (Ramanujan Pi, ArcCoth series).
void arccoth_merge(Heap* heap, BigInt* T, BigInt* Q, BigInt* P, BigInt* T_l, BigInt* Q_l,
                   BigInt* P_l, BigInt* T_r, BigInt* Q_r, BigInt* P_r, uint32_t cap);
// Moves the low zero words of x into its shift (the block stays).
void bigint_strip_low_zeros(BigInt* x);

// ---------------------------------------------------------------------------
// Float-level binary splitting (BigFloats cut to the precision of their
// position; T carries the true sign; P optional)
// ---------------------------------------------------------------------------

struct SplitFloatThreadArgs {
    Heap* heap;
    uint64_t first;
    uint64_t last;
    BigFloat* T;
    BigFloat* Q;
    BigFloat* P;
    uint64_t precision;
    int32_t levels;
};

// Precision still needed at term x: c - w x truncated, 0 below, 2^62-1 above.
uint64_t series_position_precision(uint64_t c, double w, uint64_t x);

void pi_chudnovsky_split_float(Heap* heap, uint64_t first, uint64_t last, BigFloat* T,
                               BigFloat* Q, BigFloat* P, uint64_t c, const SeriesPlanStep* step,
                               int32_t depth, int32_t levels, int32_t flag);
void pi_chudnovsky_split_float_mt(Heap* heap, uint64_t first, uint64_t last, BigFloat* T,
                                  BigFloat* Q, BigFloat* P, uint64_t c, int32_t levels);
void pi_chudnovsky_split_float_seq(Heap* heap, uint64_t first, uint64_t last, BigFloat* T,
                                   BigFloat* Q, BigFloat* P, uint64_t c);
uint32_t pi_chudnovsky_split_float_thread(void* args);  // SplitFloatThreadArgs*
void pi_chudnovsky_series_step_float(Heap* heap, BigFloat* T_sum, BigFloat* Q_sum,
                                     const SeriesPlanStep* step, uint64_t c, int32_t levels,
                                     int32_t flag);
void pi_chudnovsky_series_step_exact(Heap* heap, BigFloat* T_sum, BigFloat* Q_sum,
                                     const SeriesPlanStep* step, uint64_t c, int32_t levels,
                                     int32_t flag);

void pi_ramanujan_split_float(Heap* heap, uint64_t first, uint64_t last, BigFloat* T,
                              BigFloat* Q, BigFloat* P, uint64_t c, const SeriesPlanStep* step,
                              int32_t depth, int32_t levels, int32_t flag);
void pi_ramanujan_split_float_mt(Heap* heap, uint64_t first, uint64_t last, BigFloat* T,
                                 BigFloat* Q, BigFloat* P, uint64_t c, int32_t levels);
void pi_ramanujan_split_float_seq(Heap* heap, uint64_t first, uint64_t last, BigFloat* T,
                                  BigFloat* Q, BigFloat* P, uint64_t c);
uint32_t pi_ramanujan_split_float_thread(void* args);  // SplitFloatThreadArgs*
void pi_ramanujan_series_step_float(Heap* heap, BigFloat* T_sum, BigFloat* Q_sum,
                                    const SeriesPlanStep* step, uint64_t c, int32_t levels,
                                    int32_t flag);
void pi_ramanujan_series_step_exact(Heap* heap, BigFloat* T_sum, BigFloat* Q_sum,
                                    const SeriesPlanStep* step, uint64_t c, int32_t levels,
                                    int32_t flag);

// Q = Q_l Q_r and P = P_l P_r (P null: not formed, P_r not read) cut to p;
// T = T_l Q_r (cut to p) + P_l T_r (cut to q), the sum cut to p.
// All inputs read are released; products use min(levels, run_thread_exponent).
void series_merge_float_ram(Heap* heap, BigFloat* T, BigFloat* Q, BigFloat* P, BigFloat* T_l,
                            BigFloat* Q_l, BigFloat* P_l, BigFloat* T_r, BigFloat* Q_r,
                            BigFloat* P_r, uint64_t p, uint64_t q, int32_t levels);
