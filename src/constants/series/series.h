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
struct SwapFloat;

// ---------------------------------------------------------------------------
// Series memory plan
// ---------------------------------------------------------------------------

struct SeriesPlanStep {
    uint64_t precision;     // words still needed at the step's first term
    uint64_t first;         // first term (inclusive)
    uint64_t last;          // end term (exclusive)
    uint32_t split_depth;   // marked halvings before the threaded recursion
    uint32_t ram_depth;     // swap modes: halvings until a piece fits the pool
    uint32_t hntt_depth;    // Advanced Swap: halvings until an HNTT product fits
    uint32_t swap_merge;    // swap modes: the step's full-size merge runs in swap
    uint32_t hntt_overflow; // Advanced Swap: one full-size HNTT product does not fit
    uint32_t float_level;   // 0 exact; else halvings of the precision past split_depth
};

struct SeriesPlan {
    Heap* heap; // always null: the steps never take memory from the measured pool
    uint64_t first;
    uint64_t last; // the term count N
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
    uint64_t length; // no zero word on top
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
// w *= f for a 64-bit f (n <= 30); returns the new length.
uint64_t words_mul_u64(uint32_t* w, uint64_t n, uint64_t f);
// w[0, n) += v in place; returns the new length (one carry word at most).
uint64_t words_add_u32(uint32_t* w, uint64_t n, uint32_t v);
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
// Products side by side: run(child, data, 0) on a new thread in one half of
// the forked heap and run(child, data, 1) on the calling thread in the other.
// Returns false, having done nothing, when the free pool cannot give each
// half `bytes` with a quarter to spare.
typedef void (*SeriesHalfProducts)(Heap* heap, void* data, int half);
bool series_products_side_by_side(Heap* heap, uint64_t bytes, SeriesHalfProducts run, void* data);
// Bytes of two products made one after the other in one half: both results
// and the larger scratch.
uint64_t series_pair_bytes(uint64_t la0, uint64_t lb0, uint64_t la1, uint64_t lb1,
                           uint32_t threads);
// Whether a merge with 2^t threads and halves of these lengths makes its
// products in pairs.
bool series_pairs_pay(uint32_t t, uint64_t la, uint64_t lb);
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
void series_merge_tq_ram(Heap* heap, uint32_t count, BigInt* T, BigInt* Q, BigInt* T_l, BigInt* Q_l,
                         BigInt* T_r, BigInt* Q_r, uint32_t subtract, uint32_t threads);
// The same merge in Basic Swap mode on BigFloats (every product exact): the
// inputs go to swap before the products; Q ends held only in swap, the T[i]
// in memory. Products use min(threads, run_thread_exponent).
void series_merge_tq_swap(Heap* heap, uint32_t count, BigFloat* T, BigFloat* Q, BigFloat* T_l,
                          BigFloat* Q_l, BigFloat* T_r, BigFloat* Q_r, uint32_t subtract,
                          uint32_t threads);
// The same merge on swap numbers, every product out of core and exact; the
// inputs end as +0. A zero T_l[i] Q_r beside a non-zero T_r[i] ends the
// program with "GFPs: Zero encountered.". status > 0 shows the merge's size
// and its steps (" 0M", " 1M", ..., then the sums " 2A", ...).
void series_merge_tq_advswap(Heap* heap, uint32_t count, SwapFloat* T, SwapFloat* Q,
                             SwapFloat* T_l, SwapFloat* Q_l, SwapFloat* T_r, SwapFloat* Q_r,
                             uint32_t subtract, uint32_t threads, int32_t status);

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
// A swap number +0, owning no file.
SwapFloat swapfloat_zero();
// Thread levels of one merge product: t, or 0 below
// SERIES_PRODUCT_THREADS_MIN_WORDS in the shorter operand.
uint32_t series_product_threads(uint32_t t, uint64_t la, uint64_t lb);
// Words of a status-line size: floor(words * 32 log10 2) + 1.
int64_t series_status_digits(uint64_t words);
// text, then the decimal digits of a size of `words` words (throttled redraw),
// both yellow: the recursions' and merges' size marks (two status entries).
void series_status_push_size(const wchar_t* text, uint64_t words);
// "  ", the count of plan steps still waiting, " ": the drivers' progress
// marker from status level 2 (three status entries).
void series_status_push_steps_left(uint64_t left);
// Pops n status entries.
void series_status_pop(int n);
// S(x) = (x + 1.5)(ln(x + 1) - 1) + 1.41893...: Stirling's ln((x + 1)!).
double series_stirling(double x);

// ---------------------------------------------------------------------------
// The P/Q/T series template
// ---------------------------------------------------------------------------
//
// One code sums every hypergeometric series of the program: Pi (Chudnovsky,
// Ramanujan), Zeta(3) (both Amdeberhan-Zeilberger formulas) and Catalan's
// Lupas series are instances, each a SeriesDescriptor. With the terms
// p(k), q(k), a(k) of an instance, the sum over [0, N) is
//
//   T/Q = sum_{k=1..N} s(k) p(1)..p(k) a(k) / (q(1)..q(k)),  s(k) = (-1)^k or 1
//
// and the instance's own final formula turns T and Q into the constant.
//
//   driver      series_sum_ram, _swap,    plan steps, last to first, each merged
//               _advswap                  in front of the running T, Q: one body
//                                         over the mode (series_sum.cpp)
//   step        series_step_ram           one step, exact or float, then merged
//   swap halves series_split_swap         a step halved with its halves in swap
//   float       series_split_float        marked halvings to the step's split_depth
//               series_split_float_mt     one half on a new thread per level
//               series_split_float_seq    plain recursion down to single terms
//   exact       series_split_exact        marked halvings, pool compacted per half
//               series_split_exact_mt     one half on a new thread per level
//               series_split_exact_seq    plain recursion on BigInts
//               series_split_exact_leaf   WordArrays down to single terms
//   plan        series_plan_build         N and the steps for a precision
//
// The exact levels hold magnitudes: the first term of every range counts
// positive, so an alternating series subtracts the right half of a merge
// exactly when m - a is odd. The float levels carry the true sign in T.
// Exact results do not depend on split points or thread counts; float
// results depend only on the plan and the split points, never on threads.

struct SeriesDescriptor {
    // Term k >= 1 as three new blocks of heap (Q first, then P, then T):
    // P = p(k), Q = q(k), T = p(k) a(k), all positive.
    void (*term)(const SeriesDescriptor* s, Heap* heap, uint64_t k, WordArray* T, WordArray* Q,
                 WordArray* P);
    // S(x): estimated words of Q(0, x), and of T; S(b) - S(a) sizes a range.
    long double (*size)(const SeriesDescriptor* s, long double x);
    // E(x): estimated words of P(0, x) (the swap modes' memory checks).
    long double (*p_size)(const SeriesDescriptor* s, long double x);
    // Where [first, last) splits so both halves have the same estimated size;
    // first < result < last for ranges of balanced_terms or more.
    uint64_t (*split_point)(const SeriesDescriptor* s, uint64_t first, uint64_t last);
    long double terms_per_word; // c: N = c p + 1 terms for p words; 0: N = p / w + 1
                                // with the quotient rounded to a double
    long double words_per_term; // w: a range from term x needs p - w x words
    uint64_t leaf_terms;        // exact ranges up to this size run on WordArrays
    uint64_t balanced_terms;    // sequential ranges from this size split at split_point
    int32_t alternating;        // term k carries the sign (-1)^k
    int32_t strip_float_leaves; // float leaves drop Q's and P's zero low words: 1 at
                                // the top recursion's leaves, 2 also under its threads
    // Advanced Swap recursions: after each half Q's low zero words go, and
    // P's too where a bit is set (SERIES_TRIM_P_LOWER, SERIES_TRIM_P_UPPER).
    uint32_t advswap_trim_p;
    // The instance's own parameter, read by its hooks (n^2 of ArcCoth(n)).
    uint64_t parameter;
    // Optional: T, Q, P of a whole short range [first, last) in three new
    // blocks, in place of single terms merged word by word: exact leaves up
    // to leaf_terms and float leaves up to block_float_terms use it.
    void (*block)(const SeriesDescriptor* s, Heap* heap, uint64_t first, uint64_t last,
                  WordArray* T, WordArray* Q, WordArray* P);
    uint64_t block_float_terms;
    // Ram Only and Basic Swap print the term count without "Summing Series:".
    int32_t bare_term_count;
    // Optional hooks of an instance that needs them (the Euler-Mascheroni
    // series C); a null hook keeps the default named with it. Words a range
    // from term x needs under working precision c (c - w x):
    uint64_t (*precision_at)(const SeriesDescriptor* s, uint64_t c, uint64_t x) = nullptr;
    // The memory plan (series_plan_build).
    uint64_t (*plan)(const SeriesDescriptor* s, SeriesPlan* plan, uint64_t M, uint64_t p, int32_t L,
                     int32_t mode) = nullptr;
    // Float ranges of fewer terms merge uncut: their numbers are a few words.
    uint64_t full_precision_terms = 0;
    // The driver's line before the term count ("Summing Series:  ").
    const wchar_t* title = nullptr;
};
constexpr uint32_t SERIES_TRIM_P_LOWER = 1; // the lower recursion (leaves in RAM)
constexpr uint32_t SERIES_TRIM_P_UPPER = 2; // the upper recursion

// The instance's precision at term x, through its hook.
uint64_t series_precision_at(const SeriesDescriptor* s, uint64_t c, uint64_t x);

// Split point of [first, last) where size() reaches the mean of its values at
// the ends: the least mid with (size(first) + size(last)) / 2 <= size(mid),
// the mean rounded to double. The split_point of an instance whose size is
// its split estimate.
uint64_t series_split_balanced(long double (*size)(long double), uint64_t first, uint64_t last);
// The middle term below s->balanced_terms, else s->split_point.
uint64_t series_split_small(const SeriesDescriptor* s, uint64_t first, uint64_t last);

// Fills plan for precision p (words), free pool bytes M, thread levels L and
// memory mode (1 Ram Only, 2 Basic Swap, 3 Advanced Swap); returns N.
// 1. Steps are contiguous from 0 to N; precision and split_depth never grow
//    from one step to the next, float_level never falls.
// 2. Mode 1 never calls a product estimate and leaves the memory fields 0.
uint64_t series_plan_build(const SeriesDescriptor* s, SeriesPlan* plan, uint64_t M, uint64_t p,
                           int32_t L, int32_t mode);
// The end of a swap-mode run whose pool cannot hold even the smallest
// products its halvings reach: "Insufficient Memory..." before the series
// takes any memory.
[[noreturn]] void series_fatal_insufficient_memory();

// Exact T, Q, P of [first, last) (magnitudes, each in its own new block).
// 1. first < last. 2. Halvings marked on the status line when flag > 0 down
//    to step->split_depth, then up to 2^levels threads.
void series_split_exact(const SeriesDescriptor* s, Heap* heap, uint64_t first, uint64_t last,
                        BigInt* T, BigInt* Q, BigInt* P, const SeriesPlanStep* step, int32_t depth,
                        uint32_t levels, int32_t flag);
void series_split_exact_mt(const SeriesDescriptor* s, Heap* heap, uint64_t first, uint64_t last,
                           BigInt* T, BigInt* Q, BigInt* P, int32_t levels);
void series_split_exact_seq(const SeriesDescriptor* s, Heap* heap, uint64_t first, uint64_t last,
                            BigInt* T, BigInt* Q, BigInt* P);
void series_split_exact_leaf(const SeriesDescriptor* s, Heap* heap, uint64_t first, uint64_t last,
                             WordArray* T, WordArray* Q, WordArray* P);

// Float T (signed), Q, P of [first, last), every merge cut to the precision
// of its position for working precision c (P null: not formed).
void series_split_float(const SeriesDescriptor* s, Heap* heap, uint64_t first, uint64_t last,
                        BigFloat* T, BigFloat* Q, BigFloat* P, uint64_t c,
                        const SeriesPlanStep* step, int32_t depth, int32_t levels, int32_t flag);
void series_split_float_mt(const SeriesDescriptor* s, Heap* heap, uint64_t first, uint64_t last,
                           BigFloat* T, BigFloat* Q, BigFloat* P, uint64_t c, int32_t levels);
void series_split_float_seq(const SeriesDescriptor* s, Heap* heap, uint64_t first, uint64_t last,
                            BigFloat* T, BigFloat* Q, BigFloat* P, uint64_t c);
// T, Q, P of [first, last) in RAM as BigFloats, summed exactly (the BigInts
// taken over, as series_exact_to_float) or at the float level, from depth 0
// of the step's recursions: the leaves of every mode's steps.
void series_split_ram(const SeriesDescriptor* s, Heap* heap, uint64_t first, uint64_t last,
                      BigFloat* T, BigFloat* Q, BigFloat* P, uint64_t c, const SeriesPlanStep* step,
                      int32_t levels, int32_t flag, bool exact);
// The step's range, summed exactly (exact != 0) or at the float level, merged
// in front of the running sum (T_sum, Q_sum) of the terms after it.
void series_step_ram(const SeriesDescriptor* s, Heap* heap, BigFloat* T_sum, BigFloat* Q_sum,
                     const SeriesPlanStep* step, uint64_t c, int32_t levels, int32_t flag,
                     int32_t exact);
// The exact T, Q, P of [first, last) taken over as BigFloats (their blocks,
// the zero words below the lowest word joining the mantissa), T with the sign
// of the range's first term.
void series_exact_to_float(const SeriesDescriptor* s, uint64_t first, BigInt* T, BigInt* Q,
                           BigInt* P, BigFloat* Tf, BigFloat* Qf, BigFloat* Pf);

// ---------------------------------------------------------------------------
// Basic Swap forms
// ---------------------------------------------------------------------------

// T = T1 Q2 + P1 T2, Q = Q1 Q2 and, when P is given, P = P1 P2 (P2 null
// exactly when P is), the products cut to pa and the cross product to pm,
// every operand moved to swap before each product. All inputs are consumed;
// T and Q end held only in swap. Products use min(t, run_thread_exponent).
void series_merge_swap(Heap* heap, BigFloat* T, BigFloat* Q, BigFloat* P, BigFloat* T1,
                       BigFloat* Q1, BigFloat* P1, BigFloat* T2, BigFloat* Q2, BigFloat* P2,
                       uint64_t pa, uint64_t pm, uint32_t t);

// ---------------------------------------------------------------------------
// The driver of every mode (series_sum.cpp)
// ---------------------------------------------------------------------------

// T and Q of the whole series [0, N) at working precision pw, N from the
// plan; status_level >= 1 prints "Summing Series:" and shows progress.
void series_sum_ram(const SeriesDescriptor* s, Heap* heap, BigFloat* T, BigFloat* Q, uint64_t pw,
                    int32_t levels, int32_t status_level);
// series_sum_ram along the Basic Swap plan: steps halved and merged in swap
// where the plan says so; T and Q may end held only in swap.
void series_sum_swap(const SeriesDescriptor* s, Heap* heap, BigFloat* T, BigFloat* Q, uint64_t pw,
                     int32_t levels, int32_t status_level);
// T and Q of [0, N) along the Advanced Swap plan, as swap numbers (empty
// records on entry): the running sum moves to swap files at the first step
// that does not fit the pool, and a step too large for memory halves on swap
// numbers.
void series_sum_advswap(const SeriesDescriptor* s, Heap* heap, SwapFloat* T, SwapFloat* Q,
                        uint64_t p, int32_t levels, int32_t status_level);
// The Basic Swap recursion of a step: T, Q, P of [first, last) halved down to
// the step's ram_depth (ranges of 1000 terms or more), each finished left
// half waiting in swap, the leaves summed in RAM (exact or float level as the
// step says).
void series_split_swap(const SeriesDescriptor* s, Heap* heap, uint64_t first, uint64_t last,
                       BigFloat* T, BigFloat* Q, BigFloat* P, uint64_t c,
                       const SeriesPlanStep* step, uint32_t depth, int32_t levels, int32_t flag);

// out = (T + c0 Q) / (D Q), T/Q the sum of the series s at p + 2 working
// words with 2^k threads; at status level 1 or more it shows "Finalizing...",
// the reciprocal and the product, and ends with the time since its start
// under label.
// 1. out is an empty record; its old contents are not released.
// 2. status_level <= 0 prints nothing and pushes no status segment.
void series_quotient_ram(const SeriesDescriptor* s, Heap* heap, BigFloat* out, uint64_t p,
                         uint32_t k, int32_t status_level, uint32_t c0, uint32_t divisor,
                         const wchar_t* label);
// The same in Basic Swap mode (series_sum_swap, T and Q in swap around the
// swap reciprocal); out may be held in swap only.
void series_quotient_swap(const SeriesDescriptor* s, Heap* heap, BigFloat* out, uint64_t p,
                          uint32_t k, int32_t status_level, uint32_t c0, uint32_t divisor,
                          const wchar_t* label);
// The same in Advanced Swap mode (series_sum_advswap, every step on swap
// numbers); out (an empty record) ends as a swap number.
void series_quotient_advswap(const SeriesDescriptor* s, Heap* heap, SwapFloat* out, uint64_t p,
                             uint32_t k, int32_t status_level, uint32_t c0, uint32_t divisor,
                             const wchar_t* label);

// ---------------------------------------------------------------------------
// Advanced Swap forms (series_advswap.cpp)
// ---------------------------------------------------------------------------

// T = T1 Q2 + P1 T2 (cross product at cross_precision), Q = Q1 Q2 and, when P
// is given, P = P1 P2 (P2 null exactly when P is), all swap numbers, every
// product out of core with min(thread_levels, run_thread_exponent).
// 1. T, Q, P own nothing live and are none of the inputs. 2. All inputs are
// consumed (+0 on return). 3. T1 and T2 are both zero or both non-zero.
void series_merge_advswap(Heap* heap, SwapFloat* T, SwapFloat* Q, SwapFloat* P, SwapFloat* T1,
                          SwapFloat* Q1, SwapFloat* P1, SwapFloat* T2, SwapFloat* Q2, SwapFloat* P2,
                          uint64_t precision, uint64_t cross_precision, uint32_t thread_levels,
                          int32_t status);
// out = A + B, signed, formed from the magnitudes into a new number at the
// precision; A and B are consumed. Exactly one of them zero ends the program
// with "GFPs: Zero encountered."; both zero give +0.
void series_signed_sum_advswap(Heap* heap, SwapFloat* A, SwapFloat* B, SwapFloat* out,
                               uint64_t precision);
// The same merge under the names of the other series constants.
void catalan_merge_advswap(Heap* heap, SwapFloat* T, SwapFloat* Q, SwapFloat* P, SwapFloat* T1,
                           SwapFloat* Q1, SwapFloat* P1, SwapFloat* T2, SwapFloat* Q2,
                           SwapFloat* P2, uint64_t precision, uint64_t cross_precision,
                           uint32_t thread_levels, int32_t status);
void zeta3_merge_advswap(Heap* heap, SwapFloat* T, SwapFloat* Q, SwapFloat* P, SwapFloat* T1,
                         SwapFloat* Q1, SwapFloat* P1, SwapFloat* T2, SwapFloat* Q2, SwapFloat* P2,
                         uint64_t precision, uint64_t cross_precision, uint32_t thread_levels,
                         int32_t status);
void arccoth_merge_advswap(Heap* heap, SwapFloat* T, SwapFloat* Q, SwapFloat* P, SwapFloat* T1,
                           SwapFloat* Q1, SwapFloat* P1, SwapFloat* T2, SwapFloat* Q2,
                           SwapFloat* P2, uint64_t precision, uint64_t cross_precision,
                           uint32_t thread_levels, int32_t status);
