// The ArcCoth series plan: the term count N and the cut of [0, N) into steps
// that the driver sums from the last to the first, each merged in front of
// the running sums. A step ends where the estimated size of its Q reaches the
// precision still needed there (2^i times that once i > 0), so the exact
// steps stay about as large as what they feed and later steps, summed by the
// truncating engine, may grow while their precision shrinks.
#include <cmath>

#include "constants/log/log_internal.h"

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

uint64_t arccoth_series_plan(SeriesPlan* plan, uint64_t free_bytes, uint64_t p, double w,
                             uint32_t e, int32_t type) {
    (void)free_bytes; // read by the swap types' memory checks only
    (void)type;
    uint64_t N = (uint64_t)((double)p / w) + 1;
    series_plan_init(nullptr, plan, 0, N);

    // Sequential levels of the first steps: two when the halved precision
    // falls below the large-merge size only after the thread levels have
    // halved it e + 1 times more.
    const uint64_t L = SERIES_MERGE_LARGE_WORDS;
    uint64_t E = ((p + 100) >> 1) + 10;
    uint32_t n = 1;
    if (E >= L && e != 0xFFFFFFFFu) {
        for (uint64_t j = 0; j < (uint64_t)e + 1; j++)
            E = E / 2 + 10;
        n = E < L ? 2 : 1;
    }
    uint64_t a = p >> 1;
    uint32_t i = 0;
    uint64_t t = 0;
    for (;;) {
        uint64_t hi = N;
        if (N - t > 1) {
            uint64_t lo = t;
            long double gt = arccoth_q_words(w, t);
            while (hi - lo > 1) {
                uint64_t mid = lo + (hi - lo) / 2;
                long double H =
                    std::ldexp((long double)series_position_precision(p, w, mid), (int)i);
                if (gt + H > arccoth_q_words(w, mid))
                    lo = mid;
                else
                    hi = mid;
            }
        }
        SeriesPlanStep st = {};
        st.precision = series_position_precision(p, w, t);
        st.first = t;
        st.last = hi;
        st.split_depth = n;
        st.float_level = i;
        // Each halving of the precision still needed first uses up a
        // sequential level, then raises the level of the steps that follow.
        while (st.precision < a) {
            a >>= 1;
            if (!st.swap_merge) {
                if (n > 0)
                    n--;
                else
                    i++;
            }
        }
        series_plan_push(plan, &st);
        if (hi >= N) return N;
        t = hi;
    }
}
