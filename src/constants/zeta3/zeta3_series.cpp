// The two Zeta(3) series as instances of the series template: their size
// estimates, split points and descriptors, and the named entries.
//
// Sizes in words, x a term index, lambda(m) = (m + 1/2)(ln m - 1) + 1/2 +
// ln(2 pi)/2 Stirling's ln m!, 1 / (32 ln 2) = 0.0450842... words per unit:
//
//              S(x): Q(0, x) and T(0, x)           E(x): P(0, x)
//   Formula 1  2.5 lambda(2x + 1)      / (32 ln 2)  5 lambda(x + 1) / (32 ln 2)
//   Formula 2  (8 lambda(x + 1) + x ln 110592)      (1.5 lambda(2x + 1)
//                                  / (32 ln 2)       + 5 lambda(x + 1)) / (32 ln 2)
//
// (q(k) = 32 (2k+1)^5 grows as ((2x+1)!)^(5/2) up to powers of 2 that the
// exact levels drop as zero words; Formula 2's q(k) as (x!)^8 110592^x.)
// Formula 1 gains 10 bits per term, Formula 2 12 + 3 log2 3.
#include <cmath>

#include "bignum/bignum.h"
#include "constants/zeta3/zeta3_internal.h"

namespace {

// Stirling's ln m!, the logarithm in double as the estimates need no more.
long double lambda(long double m) {
    return (m + 0.5L) * ((long double)std::log((double)m) - 1) + SERIES_STIRLING_CONSTANT;
}

long double az1_size(long double x) {
    return 0.11271055006945027L * lambda(2 * x + 1);
}

long double az1_p_size(long double x) {
    return 0.22542110013890054L * lambda(x + 1);
}

long double az2_size(long double x) {
    return 0.045084220027780106L * (8 * lambda(x + 1) + 11.613603032723672L * x);
}

long double az2_p_size(long double x) {
    return 0.045084220027780106L * (1.5L * lambda(2 * x + 1) + 5 * lambda(x + 1));
}

uint64_t split_point(long double (*size)(long double), uint64_t a, uint64_t b) {
    if (b - a < ZETA3_SPLIT_BALANCED_TERMS) return a + (b - a) / 2;
    return series_split_balanced(size, a, b);
}

} // namespace

uint64_t zeta3_az1_split_point(uint64_t a, uint64_t b) {
    return split_point(az1_size, a, b);
}

uint64_t zeta3_az2_split_point(uint64_t a, uint64_t b) {
    return split_point(az2_size, a, b);
}

const SeriesDescriptor ZETA3_AZ1 = {
    [](const SeriesDescriptor*, Heap* heap, uint64_t k, WordArray* T, WordArray* Q,
       WordArray* P) { zeta3_az1_terms(heap, k, T, Q, P); },
    [](const SeriesDescriptor*, long double x) { return az1_size(x); },
    [](const SeriesDescriptor*, long double x) { return az1_p_size(x); },
    [](const SeriesDescriptor*, uint64_t a, uint64_t b) { return zeta3_az1_split_point(a, b); },
    3.2L,    // 32 / 10 terms per word
    0.3125L, // 10 / 32 words per term: the terms fall by 1/1024
    ZETA3_LEAF_TERMS,
    ZETA3_SPLIT_BALANCED_TERMS,
    1, // alternating: term k has the sign (-1)^k
    1, // float leaves drop Q's and P's zero low words
    SERIES_TRIM_P_LOWER,
    0,       // no parameter
    nullptr, // leaves from single terms
    0,
    0, // "Summing Series:" before the term count
};

const SeriesDescriptor ZETA3_AZ2 = {
    [](const SeriesDescriptor*, Heap* heap, uint64_t k, WordArray* T, WordArray* Q,
       WordArray* P) { zeta3_az2_terms(heap, k, T, Q, P); },
    [](const SeriesDescriptor*, long double x) { return az2_size(x); },
    [](const SeriesDescriptor*, long double x) { return az2_p_size(x); },
    [](const SeriesDescriptor*, uint64_t a, uint64_t b) { return zeta3_az2_split_point(a, b); },
    1.909890472011108L,  // 1 / w
    0.5235902344426083L, // (12 + 3 log2 3) / 32: the terms fall by 1/110592
    ZETA3_LEAF_TERMS,
    ZETA3_SPLIT_BALANCED_TERMS,
    1, // alternating: term k has the sign (-1)^k
    1, // float leaves drop Q's and P's zero low words
    SERIES_TRIM_P_LOWER | SERIES_TRIM_P_UPPER,
    0,       // no parameter
    nullptr, // leaves from single terms
    0,
    0, // "Summing Series:" before the term count
};

// Named entries of the two series, in each memory mode.

uint64_t zeta3_az1_series_plan(SeriesPlan* plan, uint64_t M, uint64_t p, int32_t L, int32_t mode) {
    return series_plan_build(&ZETA3_AZ1, plan, M, p, L, mode);
}
uint64_t zeta3_az2_series_plan(SeriesPlan* plan, uint64_t M, uint64_t p, int32_t L, int32_t mode) {
    return series_plan_build(&ZETA3_AZ2, plan, M, p, L, mode);
}
void zeta3_az1_series_ram(Heap* heap, BigFloat* T, BigFloat* Q, uint64_t pw, int32_t levels,
                          int32_t status_level) {
    series_sum_ram(&ZETA3_AZ1, heap, T, Q, pw, levels, status_level);
}
void zeta3_az2_series_ram(Heap* heap, BigFloat* T, BigFloat* Q, uint64_t pw, int32_t levels,
                          int32_t status_level) {
    series_sum_ram(&ZETA3_AZ2, heap, T, Q, pw, levels, status_level);
}
void zeta3_az1_series_swap(Heap* heap, BigFloat* T, BigFloat* Q, uint64_t pw, int32_t levels,
                           int32_t status_level) {
    series_sum_swap(&ZETA3_AZ1, heap, T, Q, pw, levels, status_level);
}
void zeta3_az2_series_swap(Heap* heap, BigFloat* T, BigFloat* Q, uint64_t pw, int32_t levels,
                           int32_t status_level) {
    series_sum_swap(&ZETA3_AZ2, heap, T, Q, pw, levels, status_level);
}
void zeta3_az1_series_advswap(Heap* heap, SwapFloat* T, SwapFloat* Q, uint64_t pw, int32_t levels,
                              int32_t status_level) {
    series_sum_advswap(&ZETA3_AZ1, heap, T, Q, pw, levels, status_level);
}
void zeta3_az2_series_advswap(Heap* heap, SwapFloat* T, SwapFloat* Q, uint64_t pw, int32_t levels,
                              int32_t status_level) {
    series_sum_advswap(&ZETA3_AZ2, heap, T, Q, pw, levels, status_level);
}
void zeta3_az1_bsr_rec(Heap* heap, uint64_t a, uint64_t b, BigInt* T, BigInt* Q, BigInt* P,
                       const SeriesPlanStep* step, int32_t depth, uint32_t levels, int32_t status) {
    series_split_exact(&ZETA3_AZ1, heap, a, b, T, Q, P, step, depth, levels, status);
}
void zeta3_az2_bsr_rec(Heap* heap, uint64_t a, uint64_t b, BigInt* T, BigInt* Q, BigInt* P,
                       const SeriesPlanStep* step, int32_t depth, uint32_t levels, int32_t status) {
    series_split_exact(&ZETA3_AZ2, heap, a, b, T, Q, P, step, depth, levels, status);
}
void zeta3_az1_series_split(Heap* heap, uint64_t a, uint64_t b, BigFloat* T, BigFloat* Q,
                            BigFloat* P, uint64_t p, const SeriesPlanStep* step, int32_t depth,
                            int32_t levels, int32_t status) {
    series_split_float(&ZETA3_AZ1, heap, a, b, T, Q, P, p, step, depth, levels, status);
}
void zeta3_az2_series_split(Heap* heap, uint64_t a, uint64_t b, BigFloat* T, BigFloat* Q,
                            BigFloat* P, uint64_t p, const SeriesPlanStep* step, int32_t depth,
                            int32_t levels, int32_t status) {
    series_split_float(&ZETA3_AZ2, heap, a, b, T, Q, P, p, step, depth, levels, status);
}
void zeta3_az1_series_rec(Heap* heap, uint64_t a, uint64_t b, BigFloat* T, BigFloat* Q, BigFloat* P,
                          uint64_t p) {
    series_split_float_seq(&ZETA3_AZ1, heap, a, b, T, Q, P, p);
}
void zeta3_az2_series_rec(Heap* heap, uint64_t a, uint64_t b, BigFloat* T, BigFloat* Q, BigFloat* P,
                          uint64_t p) {
    series_split_float_seq(&ZETA3_AZ2, heap, a, b, T, Q, P, p);
}
void zeta3_az1_sum_a(Heap* heap, BigFloat* T, BigFloat* Q, const SeriesPlanStep* step, uint64_t p,
                     int32_t levels, int32_t status) {
    series_step_ram(&ZETA3_AZ1, heap, T, Q, step, p, levels, status, 0);
}
void zeta3_az1_sum_b(Heap* heap, BigFloat* T, BigFloat* Q, const SeriesPlanStep* step, uint64_t p,
                     int32_t levels, int32_t status) {
    series_step_ram(&ZETA3_AZ1, heap, T, Q, step, p, levels, status, 1);
}
void zeta3_az2_sum_a(Heap* heap, BigFloat* T, BigFloat* Q, const SeriesPlanStep* step, uint64_t p,
                     int32_t levels, int32_t status) {
    series_step_ram(&ZETA3_AZ2, heap, T, Q, step, p, levels, status, 0);
}
void zeta3_az2_sum_b(Heap* heap, BigFloat* T, BigFloat* Q, const SeriesPlanStep* step, uint64_t p,
                     int32_t levels, int32_t status) {
    series_step_ram(&ZETA3_AZ2, heap, T, Q, step, p, levels, status, 1);
}
