// Private to the Euler-Mascheroni module: the size estimates every routine
// shares, the four numbers of a series A and B range, and the recursions.
//
// A range (lo, hi] holds the terms lo + 1 .. hi of series A and B:
//
//   D = (lo + 1) ... hi               C = D (H_hi - H_lo)
//   T = D^2 sum_k n^(2k) / ((lo + 1) ... k)^2
//   V = D^3 sum_k n^(2k) / ((lo + 1) ... k)^2 (H_k - H_lo)
//
// and a left range L = (lo, m] joins the right range R = (m, hi] as
//
//   D = D_L D_R     C = C_L D_R + C_R D_L     T = T_L D_R^2 + T_R
//   V = V_L D_R^3 + C_L D_R T_R + V_R D_L
//
// The powers n^(2k) = 2^(2ak) are absolute, so they live in the shifts and
// exponents and are never multiplied.
#pragma once

#include <cstdint>

#include "bignum/bignum.h"
#include "constants/euler/euler.h"
#include "constants/euler/euler_params.h"

// Part 1 sums the falling terms (n, N], whose left ranges hold the larger
// terms; part 2 the rising terms (0, n], whose right ranges do. The two share
// one set of recursions that differ in split point and merge precisions.
enum EulerAbPart : int32_t { EULER_AB_PART1 = 1, EULER_AB_PART2 = 2 };

// ---------------------------------------------------------------------------
// Size estimates (euler_estimates.cpp), in 32-bit words
// ---------------------------------------------------------------------------

// E(k): words of (n^k / k!)^2, truncated toward zero; R = E(n) is the peak.
int64_t euler_ab_term_size(uint32_t a, uint64_t k);
// P(k) = p - R + E(k) clamped to [0, min(p, 2^62 - 1)]: the words the terms
// near k contribute to the result.
uint64_t euler_series_ab_term_precision(uint64_t p, uint32_t a, int64_t R, uint64_t k);
// F(x): words of (x + 1)!; G(x) = 3 F(x); W(x): words of n^(2x) (x + 1)!.
double euler_ab_factorial_size(uint64_t x);
double euler_ab_cube_size(uint64_t x);
double euler_ab_weight(uint32_t a, uint64_t x);
// N: the first term whose size is p words below the peak.
uint64_t euler_series_ab_term_count(uint64_t p, uint32_t a, int64_t R);
// Size-balanced split of (lo, hi]: part 1 balances F, part 2 W.
uint64_t euler_ab_split_point(int32_t part, uint32_t a, uint64_t lo, uint64_t hi);
// The split the sequential levels use: balanced from 100 terms, else the middle.
uint64_t euler_ab_split_point_small(int32_t part, uint32_t a, uint64_t lo, uint64_t hi);

// Series C: E_c(k) words of its term c_k (<= 0), W_c(k) words of
// q(1) ... q(k), the precision p + E_c(k) clamped like P, and its term count.
int64_t euler_c_term_size(uint32_t a, uint64_t k);
double euler_c_weight(uint32_t a, uint64_t k);
uint64_t euler_series_c_precision_at(uint64_t p, uint32_t a, uint64_t k);
uint64_t euler_series_c_term_count(uint64_t p, uint32_t a);
uint64_t euler_bsr_split_point(uint32_t a, uint64_t f, uint64_t l);
uint64_t euler_bsr_split_point_small(uint32_t a, uint64_t f, uint64_t l);

// The plans' thread-split budget: 1, or 2 when `halvings` halvings of the
// half precision bring a product below twice the Hybrid NTT switch point.
int32_t euler_plan_split_levels(uint64_t p, int32_t halvings);
// Basic Swap: the least c with (m >> c) <= free_bytes. A step of `terms`
// terms halves at most log2(terms) times; when even that does not fit, the
// program ends with a clear message instead of looping.
int32_t euler_plan_swap_depth(uint64_t m, uint64_t free_bytes, uint64_t terms);
// Basic Swap fields of an exact step needing m bytes: the swap-out depth and
// the in-swap flag (set when twice the piece does not fit).
void euler_plan_swap_fields(SeriesPlanStep* st, uint64_t m, uint64_t free_bytes);
// Each halving of the precision threshold that the working precision w has
// fallen below uses up one thread-split level for the following steps, or,
// once none is left, raises their precision-halving count. A step whose
// merges run in swap counts like any other, so the steps and their
// truncations are those of Ram Only mode and so are the result's words.
void euler_plan_halvings(int64_t w, uint64_t* threshold, int32_t* split, int32_t* halving);

// The status segments of a driver: the part's mark, the steps still waiting
// and a blank (colour P, detail level 1 or more only), and n pops.
void euler_status_steps_left(const wchar_t* mark, int32_t detail, uint64_t left);
void euler_status_pop(int32_t n);

// ---------------------------------------------------------------------------
// The numbers of a range
// ---------------------------------------------------------------------------

struct EulerAbExact {
    BigInt C, D, T, V;
};

// C is absent (no words, never read) where the caller does not want it.
struct EulerAbTerms {
    BigFloat C, D, T, V;
};

// Precisions of a truncated merge: d for D, c for C, scale for the products
// that scale the left range by powers of D_R, cross for V_R D_L and
// C_L D_R T_R, sum for the sums that form T and V.
struct EulerAbPrecisions {
    uint64_t d, c, scale, cross, sum;
};

// The merge precisions of (lo, m] + (m, hi] under p: part 1 keeps P(lo) for
// the left range's terms and P(m) for the cross products, part 2 P(m) for the
// scaled left range and P(hi) for the rest; below 5 terms nothing is cut.
EulerAbPrecisions euler_ab_merge_precisions(int32_t part, uint64_t p, uint32_t a, int64_t R,
                                            uint64_t lo, uint64_t m, uint64_t hi);
// Every precision p: the final merge of part 2 with part 1.
EulerAbPrecisions euler_ab_uniform_precisions(uint64_t p);

// BigInts take over their blocks as BigFloats (no copy): the zero words
// between a block's start and its first word join the mantissa.
void euler_ab_exact_to_terms(EulerAbExact* x, EulerAbTerms* out);
// Moves the numbers' blocks down the pool in address order.
void euler_compact_floats(BigFloat** v, int n);
void euler_ab_compact_terms(EulerAbTerms* x, bool with_c);
void euler_ab_release_terms(EulerAbTerms* x);

// ---------------------------------------------------------------------------
// Exact binary splitting (euler_ab_exact.cpp, euler_ab_int.cpp)
// ---------------------------------------------------------------------------

// out = x y as a new BigInt whose shift is min(x.shift + y.shift, target),
// the words below the product zero; returns the product's own length.
uint64_t euler_series_ab_int_mul_aligned(Heap* heap, const BigInt* x, const BigInt* y, BigInt* out,
                                         int64_t target, uint32_t threads);
// out = x + y (non-negative) as a new BigInt.
void euler_series_ab_int_add(Heap* heap, const BigInt* x, const BigInt* y, BigInt* out);
// x = x + y; y is released. The sum stays in the block of either operand
// when it fits there, else it takes a new one.
void euler_ab_int_sum(Heap* heap, BigInt* x, BigInt* y);
void euler_bigint_release(BigInt* x);

// Ranges of up to EULER_LEAF_TERMS terms (indices below 2^32) in one pass
// over their terms (euler_ab_leaf.cpp): the words of C, D, T, V, T and V
// relative to 2^(32 shift); the arrays' capacities; the exact BigInts; and
// BigFloats cut to keep[] + 3 words (C, D, T, V), the precisions of a merge
// at the range's top.
bool euler_ab_leaf_fits(uint64_t hi);
void euler_ab_leaf_capacity(uint64_t lo, uint64_t hi, uint32_t a, uint64_t cap[4]);
void euler_ab_leaf_words(uint64_t lo, uint64_t hi, uint32_t a, uint32_t* const w[4],
                         uint64_t len[4], int64_t* shift);
void euler_ab_leaf_range_exact(Heap* heap, uint64_t lo, uint64_t hi, uint32_t a, EulerAbExact* out);
void euler_ab_leaf_range_float(Heap* heap, uint64_t lo, uint64_t hi, uint32_t a, EulerAbTerms* out,
                               bool want_c, const uint64_t keep[4]);

// One term k: C = 1, D = k, T = V = 2^(2ak).
void euler_ab_leaf_exact(Heap* heap, uint64_t k, uint32_t a, EulerAbExact* out);
// The exact merge of adjacent ranges; consumes L and R. Products use
// min(process-wide thread exponent, t) levels.
void euler_series_ab_merge(Heap* heap, EulerAbExact* out, EulerAbExact* L, EulerAbExact* R,
                           int32_t t);
// Status recursion down to the step's thread-split levels or 1000 terms,
// threaded recursion, sequential recursion.
void euler_series_ab_split(Heap* heap, int32_t part, uint64_t lo, uint64_t hi, EulerAbExact* out,
                           uint32_t a, const SeriesPlanStep* step, int32_t depth, int32_t t,
                           int32_t detail);
void euler_series_ab_split_mt(Heap* heap, int32_t part, uint64_t lo, uint64_t hi, EulerAbExact* out,
                              uint32_t a, int32_t t);
void euler_series_ab_split_seq(Heap* heap, int32_t part, uint64_t lo, uint64_t hi,
                               EulerAbExact* out, uint32_t a);

// ---------------------------------------------------------------------------
// Truncated binary splitting (euler_ab_float.cpp, euler_ab_merge.cpp)
// ---------------------------------------------------------------------------

void euler_ab_leaf_float(Heap* heap, uint64_t k, uint32_t a, EulerAbTerms* out, bool want_c);
// The truncated merge; consumes L and R (R.C read only when want_c). compact
// moves the survivors down the pool between the products.
void euler_series_ab_final_merge(Heap* heap, EulerAbTerms* out, bool want_c, EulerAbTerms* L,
                                 EulerAbTerms* R, const EulerAbPrecisions* pr, int32_t t,
                                 bool compact);
void euler_series_ab_split_float(Heap* heap, int32_t part, uint64_t lo, uint64_t hi,
                                 EulerAbTerms* out, bool want_c, uint64_t p, uint32_t a, int64_t R,
                                 const SeriesPlanStep* step, int32_t depth, int32_t t,
                                 int32_t detail);
void euler_series_ab_split_float_mt(Heap* heap, int32_t part, uint64_t lo, uint64_t hi,
                                    EulerAbTerms* out, bool want_c, uint64_t p, uint32_t a,
                                    int64_t R, int32_t t);
void euler_series_ab_split_float_seq(Heap* heap, int32_t part, uint64_t lo, uint64_t hi,
                                     EulerAbTerms* out, bool want_c, uint64_t p, uint32_t a,
                                     int64_t R);

// One plan step summed (exactly, or truncated when its precision-halving
// count is set) and merged with the running sums: part 1 puts the step in
// front of the terms above it, part 2 after the terms below it. Basic Swap
// mode when sums_in_swap is given (false before the first step): it is set by
// the first step that halves or merges in swap, and from then on the running
// sums wait in swap and merge there.
void euler_series_ab_step(Heap* heap, int32_t part, EulerAbTerms* sums, const SeriesPlanStep* step,
                          uint64_t p, uint32_t a, int64_t R, int32_t t, int32_t detail,
                          bool* sums_in_swap);

// ---------------------------------------------------------------------------
// Basic Swap forms (euler_ab_swap.cpp)
// ---------------------------------------------------------------------------

// D, T, V of the whole series, in Basic Swap mode when swap is set.
void euler_series_ab(Heap* heap, BigFloat* D, BigFloat* T, BigFloat* V, uint64_t p, uint32_t a,
                     uint32_t k, int32_t status_level, bool swap);
// Moves the numbers of x (those with words) to swap.
void euler_series_ab_park(EulerAbTerms* x);
// euler_series_ab_final_merge with every operand in swap whenever it is not
// in use; out's C, D and V end in swap, T in RAM.
void euler_series_ab_merge_swap(Heap* heap, EulerAbTerms* out, bool want_c, EulerAbTerms* L,
                                EulerAbTerms* R, const EulerAbPrecisions* pr, int32_t t);
// The numbers of (lo, hi]: halved down to the step's swap-out depth (ranges
// of 1000 terms or more), each finished left half waiting in swap, the
// pieces summed in RAM, exactly or truncated; exact pieces merge uncut.
void euler_series_ab_split_swap(Heap* heap, int32_t part, uint64_t lo, uint64_t hi,
                                EulerAbTerms* out, bool want_c, bool exact, uint64_t p, uint32_t a,
                                int64_t R, const SeriesPlanStep* step, uint32_t depth, int32_t t,
                                int32_t detail);

// ---------------------------------------------------------------------------
// Series C (euler_c_series.cpp, euler_c_ram.cpp)
// ---------------------------------------------------------------------------

// Term k: T = P = (2k - 1)^3, Q = k 2^(2a + 5).
void euler_bsr_terms(Heap* heap, uint32_t a, uint64_t k, BigInt* T, BigInt* Q, BigInt* P);
// Series C for n = 2^a as an instance of the series template.
SeriesDescriptor euler_series_c_descriptor(uint32_t a);
// Thread levels of series C for the thread exponent k: 0, 2 or k + 2.
int32_t euler_series_c_levels(int32_t k);

// ---------------------------------------------------------------------------
// The series part of a run (euler_quotient.cpp)
// ---------------------------------------------------------------------------

// out = A/B with n = 2^a at p words, less Cn/B^2 when refine is set and
// p > E + 3; in Basic Swap mode when swap is set (out ends in swap).
// threads: the final products' and reciprocals' thread exponent; show prints
// the phases ("Finalizing...", the phase times, "Series C not needed");
// status_level goes to the series.
void euler_quotient(Heap* heap, uint32_t a, BigFloat* out, uint64_t p, uint32_t k, uint32_t threads,
                    bool refine, bool show, int32_t status_level, bool swap);
// L = Log(2) at p words with k threads (in Basic Swap mode when swap is set).
// With show set, a run that has taken more than 30 seconds since start shows
// Log(2)'s own progress; a shorter one shows the single phase
// "Computing: Log(2)".
void euler_log2(Heap* heap, BigFloat* L, uint64_t p, uint32_t k, bool show, int32_t status_level,
                int64_t start, bool swap);
// E: the words by which Cn/B^2 lies below 1 (series C runs when p > E + 3).
uint64_t euler_refinement_words(uint32_t a);
// Basic Swap: ends the run with "Insufficient Memory..." before any number is
// made when the pool cannot hold even the smallest pieces of the series
// plans of precision p.
void euler_swap_plans_check(Heap* heap, uint64_t p, uint32_t a, uint32_t k, bool refine);
// Compute and verify in either mode.
void euler_verify(ComputeSettings* settings, bool swap);
