// Exact merge of two adjacent ranges [a, m) and [m, b) on BigInts:
//
//   P = P_l P_r     Q = Q_l Q_r     T = T_l Q_r +- P_l T_r
//
// Products run in the order P, T_r P_l, Q, T_l Q_r so each input is released
// right after its last use. T_l Q_r is written d words up in its block so
// that P_l T_r can be added or subtracted in place whichever has the lower
// shift; every block keeps two spare words for the carry.
#include "bignum/bignum.h"
#include "constants/series/series.h"
#include "constants/series/series_params.h"
#include "runtime/runtime.h"
#include "settings/settings.h"

// out = a b into a new block of la + lb + 2 words placed `low` zero words up.
void series_product_block(Heap* heap, const BigInt* a, const BigInt* b, BigInt* out, uint64_t low,
                          uint32_t threads) {
    uint64_t capacity = a->length + b->length + low + 2;
    uint32_t* block = heap_alloc_words(heap, capacity);
    for (uint64_t i = 0; i < low; i++) block[i] = 0;
    uint64_t n = 0;
    if (a->length && b->length)
        n = mul_checked(heap, a->words, a->length, b->words, b->length, block + low,
                        series_product_threads(threads, a->length, b->length));
    out->block = block;
    out->words = block;
    out->capacity = capacity;
    out->length = n ? low + n : 0;
    out->shift = a->shift + b->shift - (int64_t)low;
}

void bigint_release(BigInt* x) {
    heap_free(x->block);
    x->block = nullptr;
    x->words = nullptr;
    x->length = 0;
    x->capacity = 0;
}

// x += y, y's lowest word at x's word y.shift - x.shift, the carry running
// upwards into the spare word above x.
void series_add_in_place(BigInt* x, const BigInt* y) {
    if (y->length == 0) return;
    if (x->length == 0) {  // only when a product was zero; not met by the series
        fatal_assertion(L"Critical Algorithmic Failure: ", L"Series Merge", L"Zero term product");
    }
    uint64_t o = (uint64_t)(y->shift - x->shift);
    uint64_t top = x->length;
    x->words[top] = 0;
    uint64_t carry = 0;
    uint64_t i = 0;
    for (; i < y->length; i++) {
        uint64_t t = (uint64_t)x->words[o + i] + y->words[i] + carry;
        x->words[o + i] = (uint32_t)t;
        carry = t >> 32;
    }
    for (i += o; carry; i++) {
        uint64_t t = (uint64_t)x->words[i] + carry;
        x->words[i] = (uint32_t)t;
        carry = t >> 32;
    }
    if (x->words[top] != 0) x->length = top + 1;
}

void bigint_strip_low_zeros(BigInt* x) {
    while (x->length != 0 && x->words[0] == 0) {
        x->words++;
        x->length--;
        x->shift++;
    }
}

uint64_t series_sub_in_place(Heap* heap, BigInt* x, const BigInt* y) {
    (void)heap;  // a released block goes back to the pool recorded in it
    uint64_t o = (uint64_t)(y->shift - x->shift);
    uint64_t borrow = 0;
    uint64_t i = 0;
    for (; i < y->length; i++) {
        uint64_t t = (uint64_t)x->words[o + i] - y->words[i] - borrow;
        x->words[o + i] = (uint32_t)t;
        borrow = (t >> 32) & 1;
    }
    for (i += o; borrow && i < x->length; i++) {
        uint64_t t = (uint64_t)x->words[i] - borrow;
        x->words[i] = (uint32_t)t;
        borrow = (t >> 32) & 1;
    }
    while (x->length != 0 && x->words[x->length - 1] == 0) x->length--;
    if (x->length == 0) bigint_release(x);
    return x->length;
}

void series_merge_exact(Heap* heap, BigInt* T, BigInt* Q, BigInt* P, BigInt* T_l, BigInt* Q_l,
                    BigInt* P_l, BigInt* T_r, BigInt* Q_r, BigInt* P_r, int32_t subtract,
                    uint32_t threads, int32_t compact) {
    uint32_t t = threads < run_thread_exponent ? threads : run_thread_exponent;

    series_product_block(heap, P_l, P_r, P, 0, t);
    bigint_release(P_r);

    BigInt Tr;
    series_product_block(heap, T_r, P_l, &Tr, 0, t);
    bigint_release(T_r);
    bigint_release(P_l);
    if (compact) bigint_compact3(Q_r, P, &Tr);

    series_product_block(heap, Q_l, Q_r, Q, 0, t);
    bigint_release(Q_l);

    int64_t s = T_l->shift + Q_r->shift;
    uint64_t d = s > Tr.shift ? (uint64_t)(s - Tr.shift) : 0;
    series_product_block(heap, T_l, Q_r, T, d, t);
    bigint_release(T_l);
    bigint_release(Q_r);

    if (subtract)
        series_sub_in_place(heap, T, &Tr);
    else
        series_add_in_place(T, &Tr);
    bigint_release(&Tr);

    bigint_strip_low_zeros(T);
    bigint_strip_low_zeros(Q);
    bigint_strip_low_zeros(P);
}

void series_merge_ram(Heap* heap, BigInt* T, BigInt* Q, BigInt* P, BigInt* T_l, BigInt* Q_l,
                      BigInt* P_l, BigInt* T_r, BigInt* Q_r, BigInt* P_r, int32_t subtract,
                      uint32_t cap) {
    series_merge_exact(heap, T, Q, P, T_l, Q_l, P_l, T_r, Q_r, P_r, subtract, cap, 0);
}

void arccoth_merge(Heap* heap, BigInt* T, BigInt* Q, BigInt* P, BigInt* T_l, BigInt* Q_l,
                   BigInt* P_l, BigInt* T_r, BigInt* Q_r, BigInt* P_r, uint32_t cap) {
    series_merge_exact(heap, T, Q, P, T_l, Q_l, P_l, T_r, Q_r, P_r, 0, cap, 0);
}
