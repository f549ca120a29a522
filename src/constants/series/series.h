// The series machinery shared by the series constants: the memory plan of a
// term range, the leaf-level WordArrays and their word arithmetic, the exact
// merges on BigInts (P, Q, T of adjacent ranges) and the float-level merge on
// BigFloats cut to the precision of their position.
//
// A range [a, b) of a series sum_k p(1)..p(k) a(k) / (q(1)..q(k)) is held as
//
//   P = p(a+1)..p(b)     Q = q(a+1)..q(b)     T = sum over the range, over Q
//
// and two adjacent ranges merge as P = P_l P_r, Q = Q_l Q_r,
// T = T_l Q_r +- P_l T_r.
#pragma once

#include <cstdint>

struct Heap;
struct BigFloat;
struct BigInt;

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

// ---------------------------------------------------------------------------
// Leaf-level numbers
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

// w[0, n) *= f in place; returns the new length (one carry word at most).
uint64_t words_mul_u32(uint32_t* w, uint64_t n, uint32_t f);
// w *= f for a 64-bit f (n <= 10); returns the new length.
uint64_t words_mul_u64(uint32_t* w, uint64_t n, uint64_t f);
// x = value (below 2^64) in a new block of capacity words (at least 2).
void wordarray_alloc(Heap* heap, WordArray* x, uint64_t capacity, uint64_t value);
// x *= f in place (the block has room for two more words).
void wordarray_mul(WordArray* x, uint64_t f);
void wordarray_copy(Heap* heap, WordArray* dst, const WordArray* src, uint64_t capacity);
// out = a b in a new block of la + lb + 2 words.
void wordarray_product(Heap* heap, const WordArray* a, const WordArray* b, WordArray* out);
// t -= r (sub) or t += r, both from word 0; r < t. A zero result frees t.
void wordarray_combine(WordArray* t, const WordArray* r, bool sub);
// x takes over w's block as a BigInt (low zero words moved into the shift).
void wordarray_to_bigint(const WordArray* w, BigInt* x);
// x takes over w's block as a BigFloat of the given sign, exponent 0.
void wordarray_to_bigfloat(const WordArray* w, BigFloat* x, uint32_t sign);

// ---------------------------------------------------------------------------
// Exact merges
// ---------------------------------------------------------------------------

// Exact merge; compact != 0 also compacts (Q_r, P, T_r) after the second
// product, as the top levels do for halves below SERIES_MERGE_LARGE_WORDS.
void series_merge_exact(Heap* heap, BigInt* T, BigInt* Q, BigInt* P, BigInt* T_l, BigInt* Q_l,
                        BigInt* P_l, BigInt* T_r, BigInt* Q_r, BigInt* P_r, int32_t subtract,
                        uint32_t threads, int32_t compact);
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
// out = a b into a new block of la + lb + low + 2 words, the product written
// `low` zero words up (shift lowered by as many); products use `threads`
// thread levels from SERIES_PRODUCT_THREADS_MIN_WORDS on.
void series_product_block(Heap* heap, const BigInt* a, const BigInt* b, BigInt* out, uint64_t low,
                          uint32_t threads);
// x += y in place, y's lowest word at x's word y.shift - x.shift. 1. y.shift >=
// x.shift. 2. x's block has a spare word above its top for the carry.
void series_add_in_place(BigInt* x, const BigInt* y);
// Frees x's block and leaves x empty.
void bigint_release(BigInt* x);
// x takes over the block of the non-negative y as a BigFloat of sign 1: the
// zero words below y's lowest word join the mantissa, the exponent drops by as
// many. A zero y gives an empty BigFloat.
void bigint_to_bigfloat(BigInt* y, BigFloat* x);

// Ranges of a series whose terms have no P factor (every p(k) = 1), with
// `count` numerators (1 or 2) over one common denominator:
//
//   Q = Q_l Q_r     T[i] = T_l[i] Q_r +- T_r[i]   (minus when bit i of subtract)
//
// 1. T, Q own nothing live and are none of the inputs. 2. T_l[i] Q_r > T_r[i]
// where bit i of subtract is set. All inputs are consumed; products use
// `threads` thread levels (the caller applies any cap).
void series_merge_tq_ram(Heap* heap, uint32_t count, BigInt* T, BigInt* Q, BigInt* T_l,
                         BigInt* Q_l, BigInt* T_r, BigInt* Q_r, uint32_t subtract,
                         uint32_t threads);

// ---------------------------------------------------------------------------
// Float-level merges and helpers
// ---------------------------------------------------------------------------

// Q = Q_l Q_r and P = P_l P_r (P null: not formed, P_r not read) cut to p;
// T = T_l Q_r (cut to p) + P_l T_r (cut to q), the sum cut to p.
// All inputs read are released; products use min(levels, run_thread_exponent).
void series_merge_float_ram(Heap* heap, BigFloat* T, BigFloat* Q, BigFloat* P, BigFloat* T_l,
                            BigFloat* Q_l, BigFloat* P_l, BigFloat* T_r, BigFloat* Q_r,
                            BigFloat* P_r, uint64_t p, uint64_t q, int32_t levels);
// out = a / b to p words (a, b > 0) by a reciprocal of b's top at half the
// precision and one correction; a is only read, b is released after its last
// product when release_b. out is a new number; its old contents are ignored.
void series_divide_ram(Heap* heap, const BigFloat* a, BigFloat* b, BigFloat* out, uint64_t p,
                       uint32_t threads, int32_t status, bool release_b);
// Resident, with its low zero words moved into the exponent.
void bigfloat_strip_low_zeros(Heap* heap, BigFloat* x);
// A zero BigFloat of sign 1 with no words.
BigFloat bigfloat_empty();
// Thread levels of one merge product: t, or 0 below
// SERIES_PRODUCT_THREADS_MIN_WORDS in the shorter operand.
uint32_t series_product_threads(uint32_t t, uint64_t la, uint64_t lb);
// Words of a status-line size: floor(words * 32 log10 2) + 1.
int64_t series_status_digits(uint64_t words);
// S(x) = (x + 1.5)(ln(x + 1) - 1) + 1.41893...: Stirling's ln((x + 1)!).
double series_stirling(double x);
