// The ArcCoth series as an instance of the series template: the term of
// index k is the range [k - 1, k) with
//
//   p(k) = 2k + 1     q(k) = n^2 (2k + 1)     T = p(k) a(k) = 1
//
// so T/Q over [0, N) is sum_{j=1..N} 1 / ((2j + 1) n^(2j)) and nothing is
// signed. The descriptor carries n^2 as its parameter and w = log2(n^2) / 32
// as its words per term; leaves are the term blocks (up to 8 terms exact, 10
// at the float level) and the float levels drop Q's and P's zero low words at
// every leaf, the threaded ones included. The plan, the two engines, the step
// routines and the drivers of every mode are the template's; the names below
// are the ArcCoth entries of them.
#include <cmath>

#include "constants/log/log_internal.h"

double arccoth_words_per_term(uint32_t n) {
    return std::log((double)n) * ARCCOTH_WORDS_PER_LN_N;
}

void arccoth_heading(uint32_t n, int32_t status) {
    if (status <= 0) return;
    console_printf("ArcCoth( %u ):  ", n);
    timer_phase_start();
}

long double arccoth_p_words(long double x) {
    // Stirling's ln((2x + 1)!), halved in words: the product of the odd factors.
    long double y = 2 * x;
    return ((y + 1.5L) * (std::log(y + 1) - 1) + SERIES_STIRLING_CONSTANT) *
           ARCCOTH_ODD_WORDS_PER_LN;
}

long double arccoth_q_words(double w, long double x) {
    return (long double)w * x + arccoth_p_words(x);
}

uint64_t arccoth_split_point(double w, uint64_t first, uint64_t last) {
    long double target = (arccoth_q_words(w, first) + arccoth_q_words(w, last)) / 2;
    uint64_t lo = first, hi = last;
    while (hi - lo > 1) {
        uint64_t mid = lo + (hi - lo) / 2;
        if (target > arccoth_q_words(w, mid))
            lo = mid;
        else
            hi = mid;
    }
    // Never an empty half, whatever the estimate says.
    if (hi >= last && last - first >= 2) hi = last - 1;
    return hi;
}

namespace {

double words_per_term(const SeriesDescriptor* s) {
    return (double)s->words_per_term;
}

void block(const SeriesDescriptor* s, Heap* heap, uint64_t first, uint64_t last, WordArray* T,
           WordArray* Q, WordArray* P) {
    arccoth_bsr_leaf(heap, (uint32_t)s->parameter, first, last, T, Q, P);
}

} // namespace

SeriesDescriptor arccoth_descriptor(uint32_t n2, double w) {
    SeriesDescriptor d = {
        [](const SeriesDescriptor* s, Heap* heap, uint64_t k, WordArray* T, WordArray* Q,
           WordArray* P) { block(s, heap, k - 1, k, T, Q, P); },
        [](const SeriesDescriptor* s, long double x) { return arccoth_q_words(words_per_term(s), x); },
        [](const SeriesDescriptor*, long double x) { return arccoth_p_words(x); },
        [](const SeriesDescriptor* s, uint64_t a, uint64_t b) {
            return arccoth_split_point(words_per_term(s), a, b);
        },
        0, // N = trunc(p / w) + 1, the quotient in double
        (long double)w,
        ARCCOTH_EXACT_BLOCK_TERMS,
        ARCCOTH_SPLIT_BALANCED_TERMS,
        0, // every term positive
        2, // Q and P lose their zero low words at every float leaf
        0, // Advanced Swap halves drop Q's zero low words only
        n2,
        block,
        ARCCOTH_FLOAT_BLOCK_TERMS,
        1, // the term count alone, without "Summing Series:"
    };
    return d;
}

uint64_t arccoth_series_plan(SeriesPlan* plan, uint64_t free_bytes, uint64_t p, double w,
                             uint32_t e, int32_t type) {
    // Only the term count and the estimates matter to the plan, not n^2.
    SeriesDescriptor d = arccoth_descriptor(0, w);
    return series_plan_build(&d, plan, free_bytes, p, (int32_t)e, type);
}

// Named entries of the template's routines.

void arccoth_series_ram(Heap* heap, uint32_t n2, double w, BigFloat* T, BigFloat* Q, uint64_t p,
                        uint32_t e, int32_t status) {
    SeriesDescriptor d = arccoth_descriptor(n2, w);
    series_sum_ram(&d, heap, T, Q, p, (int32_t)e, status);
}

void arccoth_series_swap(Heap* heap, uint32_t n2, double w, BigFloat* T, BigFloat* Q, uint64_t p,
                         uint32_t e, int32_t status) {
    SeriesDescriptor d = arccoth_descriptor(n2, w);
    series_sum_swap(&d, heap, T, Q, p, (int32_t)e, status);
}

void arccoth_series_advswap(Heap* heap, uint32_t n2, double w, SwapFloat* T, SwapFloat* Q,
                            uint64_t p, uint32_t e, int32_t status) {
    SeriesDescriptor d = arccoth_descriptor(n2, w);
    series_sum_advswap(&d, heap, T, Q, p, (int32_t)e, status);
}

void arccoth_bsr_rec(Heap* heap, uint32_t n2, double w, uint64_t first, uint64_t last, BigInt* T,
                     BigInt* Q, BigInt* P, const SeriesPlanStep* step, uint32_t depth, uint32_t e,
                     int32_t status) {
    SeriesDescriptor d = arccoth_descriptor(n2, w);
    series_split_exact(&d, heap, first, last, T, Q, P, step, (int32_t)depth, e, status);
}

void arccoth_bsr_leaf_parallel(Heap* heap, uint32_t n2, double w, uint64_t first, uint64_t last,
                               BigInt* T, BigInt* Q, BigInt* P, uint32_t e) {
    SeriesDescriptor d = arccoth_descriptor(n2, w);
    series_split_exact_mt(&d, heap, first, last, T, Q, P, (int32_t)e);
}

void arccoth_bsr_leaf_seq(Heap* heap, uint32_t n2, double w, uint64_t first, uint64_t last,
                          BigInt* T, BigInt* Q, BigInt* P) {
    SeriesDescriptor d = arccoth_descriptor(n2, w);
    series_split_exact_seq(&d, heap, first, last, T, Q, P);
}

void arccoth_bsr_ram(Heap* heap, uint32_t n2, double w, uint64_t first, uint64_t last, BigFloat* T,
                     BigFloat* Q, BigFloat* P, uint64_t p, const SeriesPlanStep* step,
                     uint32_t depth, uint32_t e, int32_t status) {
    SeriesDescriptor d = arccoth_descriptor(n2, w);
    series_split_float(&d, heap, first, last, T, Q, P, p, step, (int32_t)depth, (int32_t)e, status);
}

void arccoth_bsr_parallel(Heap* heap, uint32_t n2, double w, uint64_t first, uint64_t last,
                          BigFloat* T, BigFloat* Q, BigFloat* P, uint64_t p, uint32_t e) {
    SeriesDescriptor d = arccoth_descriptor(n2, w);
    series_split_float_mt(&d, heap, first, last, T, Q, P, p, (int32_t)e);
}

void arccoth_bsr_seq(Heap* heap, uint32_t n2, double w, uint64_t first, uint64_t last, BigFloat* T,
                     BigFloat* Q, BigFloat* P, uint64_t p) {
    SeriesDescriptor d = arccoth_descriptor(n2, w);
    series_split_float_seq(&d, heap, first, last, T, Q, P, p);
}

static void step_ram(Heap* heap, uint32_t n2, double w, BigFloat* T_acc, BigFloat* Q_acc,
                     const SeriesPlanStep* step, uint64_t p, uint32_t e, int32_t status,
                     int32_t exact) {
    if (step->last <= step->first) return; // an empty step adds nothing
    SeriesDescriptor d = arccoth_descriptor(n2, w);
    series_step_ram(&d, heap, T_acc, Q_acc, step, p, (int32_t)e, status, exact);
}

void arccoth_bsr_split_ram(Heap* heap, uint32_t n2, double w, BigFloat* T_acc, BigFloat* Q_acc,
                           const SeriesPlanStep* step, uint64_t p, uint32_t e, int32_t status) {
    step_ram(heap, n2, w, T_acc, Q_acc, step, p, e, status, 1);
}

void arccoth_series_eval_ram(Heap* heap, uint32_t n2, double w, BigFloat* T_acc, BigFloat* Q_acc,
                             const SeriesPlanStep* step, uint64_t p, uint32_t e, int32_t status) {
    step_ram(heap, n2, w, T_acc, Q_acc, step, p, e, status, 0);
}

void arccoth_bsr_swap(Heap* heap, uint32_t n2, double w, uint64_t a, uint64_t b, BigFloat* T,
                      BigFloat* Q, BigFloat* P, uint64_t p, const SeriesPlanStep* step,
                      uint32_t depth, uint32_t e, int32_t status) {
    SeriesDescriptor d = arccoth_descriptor(n2, w);
    series_split_swap(&d, heap, a, b, T, Q, P, p, step, depth, (int32_t)e, status);
}

void arccoth_merge_swap(Heap* heap, BigFloat* T, BigFloat* Q, BigFloat* P, BigFloat* T1,
                        BigFloat* Q1, BigFloat* P1, BigFloat* T2, BigFloat* Q2, BigFloat* P2,
                        uint64_t p_left, uint64_t p_right, uint32_t e) {
    series_merge_swap(heap, T, Q, P, T1, Q1, P1, T2, Q2, P2, p_left, p_right, e);
}
