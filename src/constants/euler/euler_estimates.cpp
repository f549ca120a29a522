// Size estimates of the Euler-Mascheroni series, in 32-bit words, by
// Stirling's ln(x!) ~ (x + 1/2)(ln x - 1) + 1/2 + ln(2 pi)/2. Every plan and
// every recursion takes its term counts, split points and precisions from
// these, so the steps and the recursions agree to the term.
#include <cmath>

#include "constants/euler/euler_internal.h"
#include "runtime/runtime.h"

namespace {

// ln(x!) for x >= 1 (series_stirling(x) is ln((x + 1)!)).
double ln_factorial(uint64_t x) {
    return series_stirling((double)x - 1);
}

int64_t clamp_to_words(double v) {
    if (v >= 9.2e18) return INT64_MAX;
    if (v <= -9.2e18) return INT64_MIN;
    return (int64_t)v; // truncation toward zero
}

uint64_t clamp_precision(int64_t v, uint64_t p) {
    if (v <= 0) return 0;
    uint64_t u = (uint64_t)v;
    if (u > p) u = p;
    return u > EULER_NO_CUT ? EULER_NO_CUT : u;
}

// The last index whose value lies below target, plus one: the bisection of
// every split point and step end, for a rising size estimate.
template <typename Size>
uint64_t bisect_rising(uint64_t lo, uint64_t hi, double target, Size size) {
    while (hi - lo > 1) {
        uint64_t mid = (lo + hi) >> 1;
        if (target > size(mid))
            lo = mid;
        else
            hi = mid;
    }
    return hi;
}

} // namespace

// (a k ln 2 - ln k!) / (16 ln 2): the words of (n^k / k!)^2.
int64_t euler_ab_term_size(uint32_t a, uint64_t k) {
    if (k == 0) return 0;
    double ak = (double)((uint64_t)a * k);
    return clamp_to_words((ak * EULER_LN2 - ln_factorial(k)) * EULER_TERM_WORDS_PER_LN);
}

uint64_t euler_series_ab_term_precision(uint64_t p, uint32_t a, int64_t R, uint64_t k) {
    return clamp_precision((int64_t)p - R + euler_ab_term_size(a, k), p);
}

double euler_ab_factorial_size(uint64_t x) {
    return series_stirling((double)x) * SERIES_WORDS_PER_LN;
}

double euler_ab_cube_size(uint64_t x) {
    return series_stirling((double)x) * EULER_CUBE_WORDS_PER_LN;
}

double euler_ab_weight(uint32_t a, uint64_t x) {
    return (2.0 * a * (double)x * EULER_LN2 + series_stirling((double)x)) * SERIES_WORDS_PER_LN;
}

// Doubling from the peak n until a term is p words below it, then bisection;
// an exact hit ends the search early.
uint64_t euler_series_ab_term_count(uint64_t p, uint32_t a, int64_t R) {
    int64_t target = R - (int64_t)p;
    uint64_t n = (uint64_t)1 << a;
    uint64_t hi = n;
    if (target < R)
        while (euler_ab_term_size(a, hi) > target)
            hi *= 2;
    uint64_t lo = n;
    while (hi - lo > 1) {
        uint64_t mid = (lo + hi) >> 1;
        int64_t e = euler_ab_term_size(a, mid);
        if (e == target) return mid;
        if (e < target)
            hi = mid;
        else
            lo = mid;
    }
    return hi;
}

// Part 1 balances the size of D (the factorial), part 2 that of T and V,
// which the powers of n dominate.
uint64_t euler_ab_split_point(int32_t part, uint32_t a, uint64_t lo, uint64_t hi) {
    if (part == EULER_AB_PART1) {
        double target = (euler_ab_factorial_size(lo) + euler_ab_factorial_size(hi)) / 2;
        return bisect_rising(lo, hi, target, euler_ab_factorial_size);
    }
    double target = (euler_ab_weight(a, lo) + euler_ab_weight(a, hi)) / 2;
    return bisect_rising(lo, hi, target, [a](uint64_t x) { return euler_ab_weight(a, x); });
}

uint64_t euler_ab_split_point_small(int32_t part, uint32_t a, uint64_t lo, uint64_t hi) {
    if (hi - lo >= EULER_SPLIT_BALANCED_TERMS) return euler_ab_split_point(part, a, lo, hi);
    return (lo + hi) >> 1;
}

// c_k = ((2k)!)^3 / ((k!)^4 (16n)^(2k)): 3 ln (2k)! - 4 ln k! - 2k (a + 4) ln 2.
int64_t euler_c_term_size(uint32_t a, uint64_t k) {
    if (k == 0) return 0;
    double e = 3 * series_stirling((double)(2 * k)) - 4 * series_stirling((double)k) -
               (double)(2 * k * ((uint64_t)a + 4)) * EULER_LN2;
    return clamp_to_words(e * SERIES_WORDS_PER_LN);
}

// ln(q(1) ... q(k)) = ln (k + 1)! - ln(k + 1) + k ln(32 n^2), read as the
// Stirling form of ln (k + 1)! plus k (2a + 5) ln 2.
double euler_c_weight(uint32_t a, uint64_t k) {
    return (series_stirling((double)k) +
            (double)k * (a * 1.3862943611198906 + 3.4657359027997265)) *
           SERIES_WORDS_PER_LN;
}

uint64_t euler_series_c_precision_at(uint64_t p, uint32_t a, uint64_t k) {
    return clamp_precision((int64_t)p + euler_c_term_size(a, k), p);
}

// The terms fall until 2n; the series is cut where a term is p words small,
// or at 2n when the precision asks for more than the series can give.
uint64_t euler_series_c_term_count(uint64_t p, uint32_t a) {
    uint64_t hi = (uint64_t)2 << a;
    if (hi - 1 <= 1) return 2;
    uint64_t lo = 1;
    int64_t target = -(int64_t)p;
    while (hi - lo > 1) {
        uint64_t mid = (lo + hi) >> 1;
        int64_t e = euler_c_term_size(a, mid);
        if (e == target) return mid;
        if (e > target)
            lo = mid;
        else
            hi = mid;
    }
    return hi;
}

uint64_t euler_bsr_split_point(uint32_t a, uint64_t f, uint64_t l) {
    double target = (euler_c_weight(a, f) + euler_c_weight(a, l)) / 2;
    return bisect_rising(f, l, target, [a](uint64_t x) { return euler_c_weight(a, x); });
}

uint64_t euler_bsr_split_point_small(uint32_t a, uint64_t f, uint64_t l) {
    if (l - f >= EULER_SPLIT_BALANCED_TERMS) return euler_bsr_split_point(a, f, l);
    return (f + l) >> 1;
}

// Above twice the Hybrid NTT switch point a product splits its own work over
// the threads; a step whose halves stay above it after the thread halvings
// keeps two top levels on one thread, else one.
int32_t euler_plan_split_levels(uint64_t p, int32_t halvings) {
    uint64_t x = ((p + 100) >> 1) + 10;
    if (x < SERIES_MERGE_LARGE_WORDS) return 1;
    for (int32_t i = 0; i < halvings; i++)
        x = (x >> 1) + 10;
    return x < SERIES_MERGE_LARGE_WORDS ? 2 : 1;
}

int32_t euler_plan_swap_depth(uint64_t m, uint64_t free_bytes, uint64_t terms) {
    int32_t limit = 0;
    while (limit < 63 && ((uint64_t)2 << limit) <= terms)
        limit++;
    for (int32_t c = 0; c <= limit; c++)
        if ((m >> c) <= free_bytes) return c;
    fatal_error(L"Insufficient Memory: the pool cannot hold the smallest series products.");
}

uint64_t euler_refinement_words(uint32_t a) {
    return (uint64_t)((double)((uint64_t)4 << a) * EULER_REFINEMENT_WORDS);
}

void euler_swap_plans_check(Heap* heap, uint64_t p, uint32_t a, uint32_t k, bool refine) {
    const uint64_t M = heap_free_bytes(heap);
    const int32_t t = k == 0 ? 0 : (int32_t)k + 1;
    const int64_t R = euler_ab_term_size(a, (uint64_t)1 << a);
    SeriesPlan plan;
    euler_series_ab_part1_plan(&plan, M, p, a, R, t, 2);
    series_plan_release(&plan);
    euler_series_ab_part2_plan(&plan, M, p, a, R, t, 2);
    series_plan_release(&plan);
    const uint64_t E = euler_refinement_words(a);
    if (refine && p > E + 3) {
        euler_series_c_plan(&plan, M, p - E, a, euler_series_c_levels((int32_t)k), 2);
        series_plan_release(&plan);
    }
}

void euler_plan_swap_fields(SeriesPlanStep* st, uint64_t m, uint64_t free_bytes) {
    int32_t c = euler_plan_swap_depth(m, free_bytes, st->last - st->first);
    st->ram_depth = (uint32_t)c;
    st->swap_merge = 2 * (m >> c) > free_bytes ? 1 : 0;
}

void euler_plan_halvings(int64_t w, uint64_t* threshold, int32_t* split, int32_t* halving) {
    while (*threshold > 0 && w < (int64_t)*threshold) {
        *threshold >>= 1;
        if (*split > 0)
            --*split;
        else
            ++*halving;
    }
}

EulerAbPrecisions euler_ab_merge_precisions(int32_t part, uint64_t p, uint32_t a, int64_t R,
                                            uint64_t lo, uint64_t m, uint64_t hi) {
    if (part == EULER_AB_PART1) {
        uint64_t pl = euler_series_ab_term_precision(p, a, R, lo);
        uint64_t pm = euler_series_ab_term_precision(p, a, R, m);
        return {pl, pm, pl, pm, pl};
    }
    uint64_t pf = p < EULER_NO_CUT ? p : EULER_NO_CUT;
    uint64_t ps = euler_series_ab_term_precision(p, a, R, m);
    uint64_t pe = euler_series_ab_term_precision(p, a, R, hi);
    return {pf, pf, ps, pe, pe};
}

EulerAbPrecisions euler_ab_uniform_precisions(uint64_t p) {
    return {p, p, p, p, p};
}
