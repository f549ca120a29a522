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
// The Machin-like formulas
// ---------------------------------------------------------------------------

struct LogTerm {
    uint32_t c;
    uint32_t n;
    int32_t subtract; // the first term starts the sum; its flag is unused
};

struct LogFormula {
    const wchar_t* label;
    uint32_t count;
    LogTerm terms[4];
    bool leading_break; // Ram Only: a line break before the start time, at status >= 1
};

extern const LogFormula LOG2_MACHIN1;
extern const LogFormula LOG2_MACHIN2;
extern const LogFormula LOG10_MACHIN1;
extern const LogFormula LOG10_MACHIN2;

// The coefficients of a compute-and-verify run: C(99) and C(251) feed one
// formula each (A and B); a and b scale the shared values into A and B, with
// A's signs -, +, - and B's +, -, + for n = 449, 4801, 8749.
struct VerifyCoefficients {
    uint32_t c99, c251;
    uint32_t a449, b449, a4801, b4801, a8749, b8749;
    uint32_t integer_digits;
};

extern const VerifyCoefficients LOG2_VERIFY;
extern const VerifyCoefficients LOG10_VERIFY;

// ---------------------------------------------------------------------------
// Size estimates and the plan
// ---------------------------------------------------------------------------

// w = log2(n^2) / 32 = ln(n) / (16 ln 2): the words by which a term shrinks.
double arccoth_words_per_term(uint32_t n);
// At status >= 1: "ArcCoth( n ):  " and the start of the evaluation's timed
// phase; the evaluators of all three modes open with it.
void arccoth_heading(uint32_t n, int32_t status);
// Words of P(0, x): half the bits of (2x + 1)! by Stirling.
long double arccoth_p_words(long double x);
// g(x) = w x + arccoth_p_words(x): words of Q(0, x).
long double arccoth_q_words(double w, long double x);
// The balanced split of [first, last): the least index whose g reaches the
// mean of g(first) and g(last), kept inside (first, last) so no half is empty.
uint64_t arccoth_split_point(double w, uint64_t first, uint64_t last);
// The series of ArcCoth(n) as a series template instance: n^2 its parameter,
// w = log2(n^2) / 32 its words per term.
SeriesDescriptor arccoth_descriptor(uint32_t n2, double w);
// Fills plan with the steps of [0, N) for precision p, e thread levels and
// type (1 Ram Only, 2 Basic Swap, 3 Advanced Swap: the swap types mark the
// steps whose products do not fit free_bytes) and returns N = trunc(p / w) + 1.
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
// Basic Swap: the template's Basic Swap driver on the ArcCoth descriptor
// ---------------------------------------------------------------------------

void arccoth_series_swap(Heap* heap, uint32_t n2, double w, BigFloat* T, BigFloat* Q, uint64_t p,
                         uint32_t e, int32_t status);
// T, Q, P of [a, b): halved in swap down to the step's ram_depth, each left
// half waiting in swap, the leaves summed in RAM.
void arccoth_bsr_swap(Heap* heap, uint32_t n2, double w, uint64_t a, uint64_t b, BigFloat* T,
                      BigFloat* Q, BigFloat* P, uint64_t p, const SeriesPlanStep* step,
                      uint32_t depth, uint32_t e, int32_t status);
// The merge of two ranges with every operand in swap before each product
// (P null: not formed); all six inputs are consumed.
void arccoth_merge_swap(Heap* heap, BigFloat* T, BigFloat* Q, BigFloat* P, BigFloat* T1,
                        BigFloat* Q1, BigFloat* P1, BigFloat* T2, BigFloat* Q2, BigFloat* P2,
                        uint64_t p_left, uint64_t p_right, uint32_t e);

// T and Q of [0, N) as swap numbers (empty records on entry) along the
// Advanced Swap plan.
void arccoth_series_advswap(Heap* heap, uint32_t n2, double w, SwapFloat* T, SwapFloat* Q,
                            uint64_t p, uint32_t e, int32_t status);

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
