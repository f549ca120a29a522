// Merges of two adjacent ranges (a, m] and (m, b] of Ramanujan's series:
//
//   P = P1 P2   Q = Q1 Q2   B = B1 B2   T = T1 (Q2 B2) + T2 (P1 B1)
//
// The products run in this order, each input freed after its last use:
//   1. P = P1 P2   2. Q = Q1 Q2   3. Q2 <- Q2 B2   4. P1 <- P1 B1
//   5. B = B1 B2   6. T2 <- T2 P1   7. T = T1 Q2   8. T += T2
// Everything is non-negative. T1 Q2 B2 dominates T2 P1 B1 (about 16^-len(a, m]
// times it), so the sum has at most one carry word.
#include "constants/catalan/catalan_internal.h"
#include "runtime/runtime.h"

namespace {

// T = T1 Q2 written t words up in its block, t chosen so that T's shift is
// at most T2's: T2 is then added in place.
void aligned_product(Heap* heap, const BigInt* T1, const BigInt* Q2, const BigInt* T2, BigInt* T,
                     uint32_t threads) {
    int64_t v = T1->shift + Q2->shift;
    uint64_t t = v > T2->shift ? (uint64_t)(v - T2->shift) : 0;
    T->capacity = T1->length + Q2->length + t + 2;
    T->block = heap_alloc_words(heap, T->capacity);
    for (uint64_t i = 0; i < t; i++)
        T->block[i] = 0;
    uint64_t n =
        mul_checked(heap, T1->words, T1->length, Q2->words, Q2->length, T->block + t, threads);
    T->words = T->block;
    T->length = t + n;
    T->shift = v - (int64_t)t;
}

// x += y at y's word offset y.shift - x.shift >= 0; y < x.
void add_aligned(BigInt* x, const BigInt* y) {
    uint64_t o = (uint64_t)(y->shift - x->shift);
    uint64_t top = x->length;
    x->words[top] = 0;
    uint64_t carry = 0, i = 0;
    for (; i < y->length; i++) {
        uint64_t s = (uint64_t)x->words[o + i] + y->words[i] + carry;
        x->words[o + i] = (uint32_t)s;
        carry = s >> 32;
    }
    for (i += o; carry; i++) {
        uint64_t s = (uint64_t)x->words[i] + carry;
        x->words[i] = (uint32_t)s;
        carry = s >> 32;
    }
    if (x->words[top] != 0) x->length = top + 1;
}

} // namespace

void catalan_ramanujan_merge_exact(Heap* heap, BigInt* T, BigInt* P, BigInt* Q, BigInt* B,
                                   BigInt* T1, BigInt* P1, BigInt* Q1, BigInt* B1, BigInt* T2,
                                   BigInt* P2, BigInt* Q2, BigInt* B2, uint32_t levels,
                                   int32_t compact) {
    auto th = [levels](const BigInt* a, const BigInt* b) {
        return catalan_product_threads(levels, a->length, b->length);
    };
    bigint_multiply(heap, P1, P2, P, th(P1, P2));
    catalan_bigint_free(P2);
    bigint_multiply(heap, Q1, Q2, Q, th(Q1, Q2));
    catalan_bigint_free(Q1);
    bigint_multiply_in_place(heap, Q2, B2, th(Q2, B2));
    bigint_multiply_in_place(heap, P1, B1, th(P1, B1));
    bigint_multiply(heap, B1, B2, B, th(B1, B2));
    catalan_bigint_free(B1);
    catalan_bigint_free(B2);
    if (compact) {
        bigint_compact4(T1, T2, P, Q);
        bigint_compact3(Q2, P1, B);
    }
    bigint_multiply_in_place(heap, T2, P1, th(T2, P1));
    catalan_bigint_free(P1);
    aligned_product(heap, T1, Q2, T2, T, th(T1, Q2));
    catalan_bigint_free(T1);
    catalan_bigint_free(Q2);
    add_aligned(T, T2);
    catalan_bigint_free(T2);
    bigint_strip_low_zeros(T);
    bigint_strip_low_zeros(P);
    bigint_strip_low_zeros(Q);
}

namespace {

// The truncated merge in both memory modes. What differs is what happens
// between the products: in the pool, a merge at the top of a sum (no P)
// moves its survivors down to keep the free space in one piece before the
// largest products; in Basic Swap every number waits in swap except while a
// product reads it, and P and Q keep their low zero words (stripping them
// would read them back).
void merge_truncated(Heap* heap, BigFloat* T, BigFloat* P, BigFloat* Q, BigFloat* B, BigFloat* T1,
                     BigFloat* P1, BigFloat* Q1, BigFloat* B1, BigFloat* T2, BigFloat* P2,
                     BigFloat* Q2, BigFloat* B2, uint64_t f, uint64_t g, uint32_t levels,
                     bool swap) {
    auto th = [levels](const BigFloat* a, const BigFloat* b) {
        return catalan_product_threads(levels, a->mantissa.length, b->mantissa.length);
    };
    auto park = [swap](BigFloat* a, BigFloat* b = nullptr) {
        if (!swap) return;
        bigfloat_move_to_swap(a);
        bigfloat_move_to_swap(b);
    };
    const bool compact = !swap && !P;
    if (swap) {
        catalan_bigfloat_to_swap4(T1, P1, Q1, B1);
        catalan_bigfloat_to_swap4(T2, P ? P2 : nullptr, Q2, B2);
    }
    if (P) {
        bigfloat_multiply(heap, P1, P2, P, f, th(P1, P2));
        bigfloat_release(P2);
        park(P, P1);
    }
    bigfloat_multiply(heap, Q1, Q2, Q, f, th(Q1, Q2));
    bigfloat_release(Q1);
    park(Q, Q2);
    bigfloat_multiply_in_place(heap, Q2, B2, f, th(Q2, B2));
    park(Q2, B2);
    if (compact) {
        bigfloat_compact2(T2, B2);
        bigfloat_compact3(T1, B1, P1);
        bigfloat_compact2(Q, Q2);
    }
    bigfloat_multiply_in_place(heap, P1, B1, g, th(P1, B1));
    park(P1, B1);
    bigfloat_multiply(heap, B1, B2, B, f, th(B1, B2));
    bigfloat_release(B1);
    bigfloat_release(B2);
    park(B);
    if (compact) {
        bigfloat_compact2(T2, T1);
        bigfloat_compact4(Q, Q2, P1, B);
    }
    bigfloat_multiply_in_place(heap, T2, P1, g, th(T2, P1));
    bigfloat_release(P1);
    park(T2);
    bigfloat_multiply(heap, T1, Q2, T, f, th(T1, Q2));
    bigfloat_release(T1);
    bigfloat_release(Q2);
    if (compact) bigfloat_compact2(T, T2);
    bigfloat_add_in_place(heap, T, T2, f);
    bigfloat_release(T2);
    if (swap) {
        if (!P && P2) bigfloat_release(P2);
        return;
    }
    if (P) bigfloat_strip_low_zeros(heap, P);
    bigfloat_strip_low_zeros(heap, Q);
}

} // namespace

void catalan_bigfloat_to_swap4(BigFloat* T, BigFloat* P, BigFloat* Q, BigFloat* B) {
    bigfloat_move_to_swap(T);
    bigfloat_move_to_swap(P);
    bigfloat_move_to_swap(Q);
    bigfloat_move_to_swap(B);
}

void catalan_ramanujan_merge(Heap* heap, BigFloat* T, BigFloat* P, BigFloat* Q, BigFloat* B,
                             BigFloat* T1, BigFloat* P1, BigFloat* Q1, BigFloat* B1, BigFloat* T2,
                             BigFloat* P2, BigFloat* Q2, BigFloat* B2, uint64_t f, uint64_t g,
                             uint32_t levels) {
    merge_truncated(heap, T, P, Q, B, T1, P1, Q1, B1, T2, P2, Q2, B2, f, g, levels, false);
}

void catalan_ramanujan_merge_swap(Heap* heap, BigFloat* T, BigFloat* P, BigFloat* Q, BigFloat* B,
                                  BigFloat* T1, BigFloat* P1, BigFloat* Q1, BigFloat* B1,
                                  BigFloat* T2, BigFloat* P2, BigFloat* Q2, BigFloat* B2,
                                  uint64_t f, uint64_t g, uint32_t levels) {
    merge_truncated(heap, T, P, Q, B, T1, P1, Q1, B1, T2, P2, Q2, B2, f, g, levels, true);
}
