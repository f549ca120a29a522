// Terms and size estimate of the Lupas series
//
//   G = (1/18) [ 19 + sum_{k>=1} (-1)^k (prod_{j<=k} P(j)/Q(j)) (40k^2 + 56k + 19) ]
//
//   P(k) = k (4k - 2) (4k)^2 = 32 k^3 (2k - 1)     Q(k) = ((4k + 1)(4k + 3))^2
//   T(k) = P(k) ((5k + 2)(8k + 8) + 3) = P(k) (40k^2 + 56k + 19)
//
// P(k)/Q(k) tends to 1/4: two bits, 1/16 word, per term. Q(k) ~ 256 k^4, so
// Q(0, n) spans W(n) = (8 ln2 n + 4 ln((n+1)!)) / (32 ln2) words.
#include "constants/catalan/catalan_internal.h"
#include "constants/series/series.h"
#include "runtime/runtime.h"

void catalan_lupas_terms(Heap* heap, uint64_t k, WordArray* T, WordArray* Q, WordArray* P) {
    // 4k (2k - 1) needs 64 bits from k = 2^29 - 1 on, 4k + 3 from k = 2^30.
    uint64_t cap_p = k <= 536870910 ? 4 : 8, cap_t = k <= 536870910 ? 6 : 12;
    uint64_t cap_q = k < 1073741824 ? 4 : 8;
    wordarray_alloc(heap, Q, cap_q, 4 * k + 1);
    wordarray_mul(Q, 4 * k + 3);
    wordarray_mul(Q, 4 * k + 1);
    wordarray_mul(Q, 4 * k + 3);
    wordarray_alloc(heap, P, cap_p, k);
    wordarray_mul(P, 4 * k - 2);
    wordarray_mul(P, 4 * k);
    wordarray_mul(P, 4 * k);
    wordarray_copy(heap, T, P, cap_t);
    wordarray_mul(T, 5 * k + 2);
    wordarray_mul(T, 8 * k + 8);
    for (int i = 0; i < 3; i++)
        catalan_words_add(T, P);
}

double catalan_lupas_size(double n) {
    return (5.545177444479562 * n + 4 * series_stirling(n)) * SERIES_WORDS_PER_LN;
}
