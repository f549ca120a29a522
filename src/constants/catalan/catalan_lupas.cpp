// Catalan's constant by the Lupas series, an instance of the shared P/Q/T
// series template, in all three memory modes (the template's drivers and
// quotient finish of each mode):
//
//   G = (T + 19 Q) / (18 Q),   T/Q = sum_{k=1..N} (-1)^k (prod_{j<=k} P(j)/Q(j)) (40k^2+56k+19)
//
// N = 16p + 1 terms for p words (two bits per term).
#include <cmath>

#include "constants/catalan/catalan_internal.h"
#include "constants/series/series.h"

namespace {

long double lupas_size(long double x) {
    return (long double)catalan_lupas_size((double)x);
}

// P(0, x) with one bit per term: the ln 2 x of P's (2k - 1)/(4k) ratio
// against 4 ln((x+1)!) of k^4, in words.
long double lupas_p_size(long double x) {
    return (4 * (long double)series_stirling((double)x) + x * 0.6931471805599453L) *
           (long double)SERIES_WORDS_PER_LN;
}

uint64_t lupas_split_point(uint64_t first, uint64_t last) {
    return series_split_balanced(lupas_size, first, last);
}

} // namespace

const SeriesDescriptor CATALAN_LUPAS = {
    [](const SeriesDescriptor*, Heap* heap, uint64_t k, WordArray* T, WordArray* Q,
       WordArray* P) { catalan_lupas_terms(heap, k, T, Q, P); },
    [](const SeriesDescriptor*, long double x) { return lupas_size(x); },
    [](const SeriesDescriptor*, long double x) { return lupas_p_size(x); },
    [](const SeriesDescriptor*, uint64_t a, uint64_t b) { return lupas_split_point(a, b); },
    16.0L,   // terms per word: 2 bits a term
    0.0625L, // LUPAS_WORDS_PER_TERM
    4,       // exact ranges of up to 4 terms on WordArrays
    100,     // sequential ranges from 100 terms split by size
    1,       // term k carries (-1)^k
    1,       // float leaves drop the low zero words of Q and P
    0,       // Advanced Swap halves drop Q's zero low words only
    0,       // no parameter
    nullptr, // leaves from single terms
    0,
    0, // "Summing Series:" before the term count
};

uint64_t catalan_lupas_split_point(uint64_t first, uint64_t last) {
    return lupas_split_point(first, last);
}

void catalan_lupas_series_ram(Heap* heap, BigFloat* T, BigFloat* Q, uint64_t p, uint32_t levels,
                              int32_t status_level) {
    series_sum_ram(&CATALAN_LUPAS, heap, T, Q, p, (int32_t)levels, status_level);
}

void catalan_lupas_compute_ram(Heap* heap, BigFloat* out, uint64_t w, uint32_t k,
                               int32_t status_level) {
    series_quotient_ram(&CATALAN_LUPAS, heap, out, w, k, status_level, 19, 18,
                        L"Catalan's Constant");
}

void catalan_lupas_compute_swap(Heap* heap, BigFloat* out, uint64_t w, uint32_t k,
                                int32_t status_level) {
    series_quotient_swap(&CATALAN_LUPAS, heap, out, w, k, status_level, 19, 18,
                         L"Catalan's Constant");
}

void catalan_lupas_compute_advswap(Heap* heap, SwapFloat* out, uint64_t w, uint32_t k,
                                   int32_t status_level) {
    series_quotient_advswap(&CATALAN_LUPAS, heap, out, w, k, status_level, 19, 18,
                            L"Catalan's Constant");
}
