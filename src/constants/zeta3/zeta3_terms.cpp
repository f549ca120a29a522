// Single terms of the two Amdeberhan-Zeilberger series as WordArrays.
//
//   Formula 1:  p(k) = k^5          q(k) = 32 (2k+1)^5
//               a(k) = 205 k^2 + 250 k + 77
//   Formula 2:  p(k) = k^5 (2k-1)^3 q(k) = 24 (3k+1)(3k+2)(4k+1)^3(4k+3)^3
//               a(k) = 126392 k^5 + 412708 k^4 + 531578 k^3 + 336367 k^2
//                      + 104000 k + 12463
//
// Term k gives P = p(k), Q = q(k), T = p(k) a(k) (the sign is the merge's).
// Every factor is below 2^64 for k < ZETA3_TERM_MAX, and each block has a
// fixed capacity by the size class of k that holds the value and the carry
// word of every step (Q = (4k+2)^5 < 2^160 while 4k + 2 < 2^32, and so on).
#include "bignum/bignum.h"
#include "constants/zeta3/zeta3_internal.h"

namespace {

// x = f1 f2 ... fn in a new block of the given capacity.
void product_of(Heap* heap, WordArray* x, uint64_t capacity, const uint64_t* f, int n) {
    wordarray_alloc(heap, x, capacity, f[0]);
    for (int i = 1; i < n; i++)
        wordarray_mul(x, f[i]);
}

// T = P A in a new block (A at most as long as P), length trimmed.
void times_p(Heap* heap, WordArray* T, uint64_t capacity, const WordArray* P, const WordArray* A) {
    T->words = heap_alloc_words(heap, capacity);
    T->capacity = capacity;
    if (A->length <= P->length)
        basecase_multiply_unbalanced(P->words, P->length, A->words, A->length, T->words);
    else
        basecase_multiply_unbalanced(A->words, A->length, P->words, P->length, T->words);
    T->length = P->length + A->length;
    while (T->words[T->length - 1] == 0)
        T->length--;
}

} // namespace

void zeta3_az1_terms(Heap* heap, uint64_t k, WordArray* T, WordArray* Q, WordArray* P) {
    // Size classes: 4k + 2 below 2^32, k below 2^32, beyond.
    uint64_t cap_q = k < 1073741824ull ? 5 : 10;
    uint64_t cap_p = k < 4294967296ull ? 5 : 10;
    uint64_t cap_t = k < 4294967296ull ? 9 : 15;
    uint64_t j = 4 * k + 2;
    const uint64_t q[5] = {j, j, j, j, j};
    const uint64_t p[5] = {k, k, k, k, k};
    product_of(heap, Q, cap_q, q, 5);
    product_of(heap, P, cap_p, p, 5);
    // a(k) = k (205 k + 250) + 77: at most 5 words.
    uint32_t a[8];
    WordArray A = {0, a, 8};
    A.words[0] = (uint32_t)(205 * k + 250);
    A.words[1] = (uint32_t)((205 * k + 250) >> 32);
    A.length = A.words[1] ? 2 : 1;
    wordarray_mul(&A, k);
    A.length = words_add_u32(A.words, A.length, 77);
    times_p(heap, T, cap_t, P, &A);
}

void zeta3_az2_terms(Heap* heap, uint64_t k, WordArray* T, WordArray* Q, WordArray* P) {
    // Size classes: 9k + 3 below 2^32, 2k - 1 below 2^32, beyond.
    uint64_t cap_q = k <= 477218588ull ? 8 : 16;
    uint64_t cap_p = k <= 2147483648ull ? 8 : 16;
    uint64_t cap_t = k <= 2147483648ull ? 15 : 27;
    uint64_t d1 = 8 * k + 2, d2 = 4 * k + 3, h = 2 * k - 1;
    const uint64_t q[8] = {9 * k + 3, 3 * k + 2, d1, d2, d1, d2, d1, d2};
    const uint64_t p[8] = {k, k, k, k, k, h, h, h};
    product_of(heap, Q, cap_q, q, 8);
    product_of(heap, P, cap_p, p, 8);
    // a(k) by Horner's rule from 126392 k: at most 11 words.
    static const uint32_t COEFFICIENTS[4] = {412708, 531578, 336367, 104000};
    uint32_t a[16];
    WordArray A = {0, a, 16};
    A.words[0] = (uint32_t)(126392 * k);
    A.words[1] = (uint32_t)((126392 * k) >> 32);
    A.length = A.words[1] ? 2 : 1;
    for (uint32_t c : COEFFICIENTS) {
        A.length = words_add_u32(A.words, A.length, c);
        wordarray_mul(&A, k);
    }
    A.length = words_add_u32(A.words, A.length, 12463);
    times_p(heap, T, cap_t, P, &A);
}
