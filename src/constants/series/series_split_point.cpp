// Where a range of terms splits: at the index where the estimated size of
// the first half's numbers reaches half of the whole, so both halves give
// products of equal length; small ranges at the middle term.
#include "constants/series/series.h"

uint64_t series_split_balanced(long double (*size)(long double), uint64_t first, uint64_t last) {
    double target = (double)((size((long double)first) + size((long double)last)) / 2);
    uint64_t lo = first, hi = last;
    while (hi - lo > 1) {
        uint64_t mid = lo + (hi - lo) / 2;
        if (target > size((long double)mid))
            lo = mid;
        else
            hi = mid;
    }
    return hi;
}

uint64_t series_split_small(const SeriesDescriptor* s, uint64_t first, uint64_t last) {
    if (last - first < s->balanced_terms) return first + (last - first) / 2;
    return s->split_point(s, first, last);
}

uint64_t series_precision_at(const SeriesDescriptor* s, uint64_t c, uint64_t x) {
    if (s->precision_at) return s->precision_at(s, c, x);
    return series_position_precision(c, (double)s->words_per_term, x);
}
