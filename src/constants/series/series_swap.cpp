// The Basic Swap merge of two ranges: every operand moves to swap before each
// product, so the pool holds little more than one product's operands and
// working set.
//
//   T = T1 Q2 + P1 T2      Q = Q1 Q2      P = P1 P2 (when asked for)
#include "bignum/bignum.h"
#include "constants/series/series.h"
#include "runtime/runtime.h"
#include "settings/settings.h"

void series_merge_swap(Heap* heap, BigFloat* T, BigFloat* Q, BigFloat* P, BigFloat* T1,
                       BigFloat* Q1, BigFloat* P1, BigFloat* T2, BigFloat* Q2, BigFloat* P2,
                       uint64_t pa, uint64_t pm, uint32_t t) {
    const uint32_t th = run_thread_exponent < t ? run_thread_exponent : t;
    bigfloat_move_to_swap(T1);
    bigfloat_move_to_swap(Q1);
    bigfloat_move_to_swap(P1);
    bigfloat_move_to_swap(T2);
    bigfloat_move_to_swap(Q2);
    if (P) bigfloat_move_to_swap(P2);
    bigfloat_multiply_in_place(heap, T2, P1, pm, th);
    if (P)
        bigfloat_move_to_swap(P1);
    else
        bigfloat_release(P1);
    bigfloat_move_to_swap(T2);
    bigfloat_multiply_in_place(heap, T1, Q2, pa, th);
    bigfloat_move_to_swap(Q2);
    bigfloat_add(heap, T1, T2, T, pa);
    bigfloat_release(T1);
    bigfloat_release(T2);
    bigfloat_move_to_swap(T);
    bigfloat_multiply(heap, Q1, Q2, Q, pa, th);
    bigfloat_release(Q1);
    bigfloat_release(Q2);
    bigfloat_move_to_swap(Q);
    if (P) {
        bigfloat_multiply(heap, P1, P2, P, pa, th);
        bigfloat_release(P1);
        bigfloat_release(P2);
    }
}
