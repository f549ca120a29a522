// Exact merge of two adjacent ranges of a series without P factors (e's
// Taylor series: every term is the previous one divided by q(k)), for one
// numerator or for two numerators that share the denominator:
//
//   Q = Q_l Q_r     T[i] = T_l[i] Q_r +- T_r[i]
//
// Q_r is read by every product, so it goes last; each T_l[i] Q_r is written
// d words up in its block so that T_r[i] lands on it in place whichever has
// the lower shift, and T_r[i] is folded in (and released) before the next
// numerator's product, which keeps one half-size number fewer alive.
#include "bignum/bignum.h"
#include "constants/series/series.h"
#include "runtime/runtime.h"

void bigint_to_bigfloat(BigInt* y, BigFloat* x) {
    *x = bigfloat_empty();
    if (y->length == 0) {
        heap_free(y->block); // a zero owns no words; null is ignored
        *y = BigInt{};
        return;
    }
    uint64_t g = (uint64_t)(y->words - y->block);
    x->exponent = y->shift - (int64_t)g;
    x->mantissa.length = y->length + g;
    x->mantissa.words = y->block;
    x->mantissa.capacity = y->capacity;
}

void series_merge_tq_ram(Heap* heap, uint32_t count, BigInt* T, BigInt* Q, BigInt* T_l, BigInt* Q_l,
                         BigInt* T_r, BigInt* Q_r, uint32_t subtract, uint32_t threads) {
    series_product_block(heap, Q_l, Q_r, Q, 0, threads);
    bigint_release(Q_l);
    for (uint32_t i = 0; i < count; i++) {
        int64_t s = T_l[i].shift + Q_r->shift;
        uint64_t d = s > T_r[i].shift ? (uint64_t)(s - T_r[i].shift) : 0;
        series_product_block(heap, &T_l[i], Q_r, &T[i], d, threads);
        bigint_release(&T_l[i]);
        if (i + 1 == count) bigint_release(Q_r);
        if ((subtract >> i) & 1)
            series_sub_in_place(heap, &T[i], &T_r[i]);
        else
            series_add_in_place(&T[i], &T_r[i]);
        bigint_release(&T_r[i]);
    }
    for (uint32_t i = 0; i < count; i++)
        bigint_strip_low_zeros(&T[i]);
    bigint_strip_low_zeros(Q);
}
