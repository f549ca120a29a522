// Ramanujan's series in Basic Swap mode: a plan step too large for the pool is
// halved down to its swap-out depth on the driver's thread, each finished
// left half waiting in swap while the right half is summed, and the halves
// merge with every operand in swap around each product (the merge's swap
// form). Below the swap-out depth the Ram Only recursions sum the pieces.
#include "constants/catalan/catalan_internal.h"
#include "runtime/runtime.h"

void catalan_ramanujan_bsr_swap(Heap* heap, uint64_t first, uint64_t last, BigFloat* T, BigFloat* P,
                                BigFloat* Q, BigFloat* B, uint64_t p, const SeriesPlanStep* step,
                                uint32_t depth, uint32_t levels, int32_t t) {
    if (depth == step->ram_depth || last - first < CATALAN_SPLIT_MT_TERMS) {
        const bool mark = t >= 1 && step->swap_merge;
        if (mark) status_push_text(L":", 'G', 0);
        if (step->float_level) {
            catalan_ramanujan_series_split(heap, first, last, T, P, Q, B, p, step, 0, levels, t);
        } else {
            BigInt Ti, Pi, Qi, Bi;
            catalan_ramanujan_bsr_rec(heap, first, last, &Ti, &Pi, &Qi, &Bi, step, 0, levels, t);
            bigint_to_bigfloat(&Ti, T);
            bigint_to_bigfloat(&Pi, P);
            bigint_to_bigfloat(&Qi, Q);
            bigint_to_bigfloat(&Bi, B);
        }
        bigfloat_strip_low_zeros(heap, P);
        bigfloat_strip_low_zeros(heap, Q);
        bigfloat_strip_low_zeros(heap, B);
        if (mark) status_pop();
        return;
    }
    const uint64_t m = catalan_ramanujan_split_point(first, last);
    BigFloat T1, P1, Q1, B1, T2, P2, Q2, B2;
    if (t >= 1) status_push_text(L"0", 'G', 0);
    catalan_ramanujan_bsr_swap(heap, first, m, &T1, &P1, &Q1, &B1, p, step, depth + 1, levels, t);
    catalan_bigfloat_to_swap4(&T1, &P1, &Q1, &B1);
    if (t >= 1) {
        status_pop();
        status_push_text(L"1", 'G', 0);
    }
    catalan_ramanujan_bsr_swap(heap, m, last, &T2, &P2, &Q2, &B2, p, step, depth + 1, levels, t);
    if (t >= 1) {
        status_pop();
        const uint64_t l1 = T1.mantissa.length, l2 = T2.mantissa.length;
        status_push_text(L"-  ", 'Y', 0);
        status_push_number(series_status_digits(l1 > l2 ? l1 : l2), 'Y', 1);
    }
    catalan_ramanujan_merge_swap(heap, T, P, Q, B, &T1, &P1, &Q1, &B1, &T2, &P2, &Q2, &B2,
                                 catalan_ramanujan_precision(p, first),
                                 catalan_ramanujan_precision(p, m), levels);
    if (t >= 1) series_status_pop(2);
}
