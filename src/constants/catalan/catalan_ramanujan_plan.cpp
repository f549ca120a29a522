// The plan of Ramanujan's series: (0, N] with N = 8p + 1 cut into steps that
// the drivers sum from the last to the first. A step (l, h] ends where its
// exact numbers, big(h) - big(l) words, first reach the precision still
// needed at h (times 2^s once the steps are summed truncated), so exact steps
// stay about as large as the precision they feed.
//
//   big(n)   = (12 ln2 n + 6 ln((n+1)!)) / (32 ln2)   T, or Q B, of (0, n]
//   small(n) = (ln2 n + 2 ln((n+1)!)) / (32 ln2)      P of (0, n]
//
// Each halving of the step precision below p/2 takes one planned split level
// away; once none is left it raises s instead.
#include <cmath>

#include "constants/catalan/catalan_internal.h"
#include "runtime/runtime.h"

namespace {

long double stirling(long double x) {
    return (x + 1.5L) * (std::log(x + 1) - 1) + (long double)SERIES_STIRLING_CONSTANT;
}
long double big_words(uint64_t n) {
    long double x = (long double)n;
    return (8.317766166719343L * x + 6 * stirling(x)) * (long double)SERIES_WORDS_PER_LN;
}
long double small_words(uint64_t n) {
    long double x = (long double)n;
    return (0.6931471805599453L * x + 2 * stirling(x)) * (long double)SERIES_WORDS_PER_LN;
}

// The first term h in (l, N] at which the exact numbers of (l, h] reach the
// precision at h shifted left by s.
uint64_t step_end(uint64_t p, uint64_t l, uint64_t N, uint32_t s) {
    if (N - l <= 1) return N;
    long double base = big_words(l);
    uint64_t lo = l, hi = N;
    while (hi - lo > 1) {
        uint64_t mid = lo + (hi - lo) / 2;
        uint64_t cap = catalan_ramanujan_precision(p, mid);
        long double budget = s < 64 ? (long double)cap * (long double)(1ull << s) : 0;
        if (budget + base <= big_words(mid))
            hi = mid;
        else
            lo = mid;
    }
    return hi;
}

// Bytes of one step: its four exact numbers, eleven numbers of prec words
// and one product of prec words, times 2^s.
uint64_t step_memory(uint64_t l, uint64_t h, uint64_t prec, uint32_t levels, uint32_t s) {
    long double exact = 4 * (2 * (big_words(h) - big_words(l)) + small_words(h) - small_words(l));
    uint64_t a = mulsize_multiply_memory(prec, levels);
    uint64_t b = mulsize_multiply_memory_mt(prec, levels, 1, 1);
    uint64_t m = (uint64_t)exact + 1 + 44 * prec + (a > b ? a : b);
    return s < 64 ? m << s : ~(uint64_t)0;
}

} // namespace

uint64_t catalan_ramanujan_series_plan(SeriesPlan* plan, uint64_t free, uint64_t p, uint32_t levels,
                                       int32_t mode) {
    uint64_t N = (uint64_t)(8 * (long double)p) + 1;
    series_plan_init(nullptr, plan, 0, N);

    // Planned levels: 2 only when half the precision reaches twice the Hybrid
    // NTT switch point but falls below it after levels + 1 halvings.
    uint64_t h = (p + 100) / 2 + 10;
    uint32_t n = 1;
    if (h >= SERIES_MERGE_LARGE_WORDS) {
        for (uint32_t j = 0; j < levels + 1; j++)
            h = h / 2 + 10;
        n = h < SERIES_MERGE_LARGE_WORDS ? 2 : 1;
    }
    uint32_t s = 0;
    uint64_t X = p / 2;
    uint64_t l = 0;
    for (;;) {
        uint64_t end = step_end(p, l, N, s);
        SeriesPlanStep st = {};
        st.precision = catalan_ramanujan_precision(p, l);
        st.first = l;
        st.last = end;
        st.float_level = s;
        if (s == 0) {
            st.split_depth = n;
            if (mode == 2) {
                // Swap-out depth: halvings of the step's memory until a piece
                // fits. A piece is at least one term: when even that does not
                // fit, no plan can run, and the run ends here, before any of
                // the series is summed.
                uint64_t M = step_memory(l, end, st.precision, levels, s);
                uint32_t d = 0;
                while ((M >> d) > free) {
                    if (d == 63 || ((end - l) >> (d + 1)) == 0)
                        fatal_error(L"Insufficient Memory: a step of the series plan does not fit "
                                    L"even when split into single terms.");
                    d++;
                }
                st.ram_depth = d;
                st.swap_merge = 2 * (M >> d) > free ? 1 : 0;
            }
        }
        // The budget of the steps that follow: each halving of X that the
        // step's precision falls below costs a planned level, or once none is
        // left doubles the truncated steps' reach.
        while (st.precision < X) {
            X /= 2;
            if (st.swap_merge) continue;
            if (n > 0)
                n--;
            else
                s++;
        }
        series_plan_push(plan, &st);
        if (end >= N) return N;
        l = end;
    }
}
