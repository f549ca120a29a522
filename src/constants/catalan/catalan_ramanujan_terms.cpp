// Terms, small ranges and split points of the series of Ramanujan's formula.
//
// Term k (k >= 1), all exact and non-negative:
//
//   p(k) = k (2k - 1)          q(k) = (8k - 6)(4k - 1)
//   b(k) = ((4k + 1)(4k + 3))^2   c(k) = (5k + 3)(8k + 6) + 1 = 40k^2 + 54k + 19
//
// and a range (a, b] holds P, Q, B (products) and T with
// T / (Q B) = sum_k (prod_{a<j<=k} p(j)/q(j)) c(k)/b(k). Two ranges merge as
//
//   P = P1 P2   Q = Q1 Q2   B = B1 B2   T = T1 Q2 B2 + T2 P1 B1.
#include <cmath>

#include "constants/catalan/catalan_internal.h"
#include "constants/series/series.h"
#include "runtime/runtime.h"
#include "settings/settings.h"

namespace {

// Below this every factor fits 32 bits and p(k), q(k), (4k+1)(4k+3) fit 64.
constexpr uint64_t TERM_NARROW_MAX = 536870911; // 2^29 - 1

// x = x y in a new block; the old one freed.
void mul_in_place(Heap* heap, WordArray* x, const WordArray* y) {
    WordArray r;
    wordarray_product(heap, x, y, &r);
    heap_free(x->words);
    *x = r;
}

} // namespace

void catalan_ramanujan_terms(Heap* heap, uint64_t k, WordArray* T, WordArray* P, WordArray* Q,
                             WordArray* B) {
    bool narrow = k <= TERM_NARROW_MAX;
    uint64_t small = narrow ? 2 : 4, large = narrow ? 4 : 8;
    wordarray_alloc(heap, P, small, k);
    wordarray_mul(P, 2 * k - 1);
    wordarray_alloc(heap, Q, small, 8 * k - 6);
    wordarray_mul(Q, 4 * k - 1);
    wordarray_alloc(heap, B, large, 4 * k + 1);
    wordarray_mul(B, 4 * k + 3);
    wordarray_mul(B, 4 * k + 1);
    wordarray_mul(B, 4 * k + 3);
    wordarray_copy(heap, T, P, large);
    wordarray_mul(T, 5 * k + 3);
    wordarray_mul(T, 8 * k + 6);
    catalan_words_add(T, P);
}

void catalan_ramanujan_bsr_leaf(Heap* heap, uint64_t first, uint64_t last, WordArray* T,
                                WordArray* P, WordArray* Q, WordArray* B) {
    if (last - first == 1) {
        catalan_ramanujan_terms(heap, last, T, P, Q, B);
        return;
    }
    uint64_t m = first + (last - first) / 2;
    WordArray T1, P1, Q1, B1, T2, P2, Q2, B2;
    catalan_ramanujan_bsr_leaf(heap, first, m, &T1, &P1, &Q1, &B1);
    catalan_ramanujan_bsr_leaf(heap, m, last, &T2, &P2, &Q2, &B2);
    wordarray_product(heap, &P1, &P2, P);
    heap_free(P2.words);
    wordarray_product(heap, &Q1, &Q2, Q);
    heap_free(Q1.words);
    mul_in_place(heap, &Q2, &B2);
    mul_in_place(heap, &P1, &B1);
    wordarray_product(heap, &B1, &B2, B);
    heap_free(B1.words);
    heap_free(B2.words);
    mul_in_place(heap, &T2, &P1);
    heap_free(P1.words);
    wordarray_product(heap, &T1, &Q2, T);
    heap_free(T1.words);
    heap_free(Q2.words);
    wordarray_combine(T, &T2, false);
    heap_free(T2.words);
}

// size(n) = (8 ln2 n + 4 ln((n+1)!)) / (32 ln2): B of (0, n], the largest of
// P, Q and B.
double catalan_ramanujan_size(double n) {
    return (5.545177444479562 * n + 4 * series_stirling(n)) * SERIES_WORDS_PER_LN;
}

uint64_t catalan_ramanujan_split_point(uint64_t first, uint64_t last) {
    if (last - first < CATALAN_SPLIT_BALANCED_TERMS) return first + (last - first) / 2;
    double target =
        0.5 * (catalan_ramanujan_size((double)first) + catalan_ramanujan_size((double)last));
    uint64_t lo = first, hi = last;
    while (hi - lo > 1) {
        uint64_t mid = lo + (hi - lo) / 2;
        if (target <= catalan_ramanujan_size((double)mid))
            hi = mid;
        else
            lo = mid;
    }
    return hi;
}

void catalan_words_add(WordArray* x, const WordArray* y) {
    uint64_t carry = 0, i = 0;
    for (; i < y->length; i++) {
        uint64_t s = (uint64_t)x->words[i] + y->words[i] + carry;
        x->words[i] = (uint32_t)s;
        carry = s >> 32;
    }
    for (; carry; i++) {
        uint64_t s = (i < x->length ? (uint64_t)x->words[i] : 0) + carry;
        x->words[i] = (uint32_t)s;
        carry = s >> 32;
    }
    if (i > x->length) x->length = i;
}

uint64_t catalan_ramanujan_precision(uint64_t p, uint64_t x) {
    return series_position_precision(p, CATALAN_RAMANUJAN_WORDS_PER_TERM, x);
}

uint32_t catalan_product_threads(uint32_t levels, uint64_t la, uint64_t lb) {
    uint32_t t = levels < run_thread_exponent ? levels : run_thread_exponent;
    return series_product_threads(t, la, lb);
}

void catalan_bigint_free(BigInt* x) {
    if (x->block) heap_free(x->block);
    x->block = nullptr;
    x->words = nullptr;
    x->length = 0;
    x->capacity = 0;
}
