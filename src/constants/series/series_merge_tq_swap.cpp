// The exact merges of series without P factors (series_merge_tq_ram) in the
// two swap modes, for one numerator or two over one denominator:
//
//   Q = Q_l Q_r     T[i] = T_l[i] Q_r +- T_r[i]
//
// Every product keeps all its words. Q_r is read by every product, so it is
// released after the last; each T_r[i] is folded in after all products, as
// the three-number merge of compute and verify needs only one Q product.
#include "bignum/bignum.h"
#include "constants/series/series.h"
#include "constants/series/series_params.h"
#include "multiply/swap/swapmul.h"
#include "runtime/runtime.h"
#include "settings/settings.h"
#include "swap/swap.h"
#include "swapnum/swapnum.h"

void series_merge_tq_swap(Heap* heap, uint32_t count, BigFloat* T, BigFloat* Q, BigFloat* T_l,
                          BigFloat* Q_l, BigFloat* T_r, BigFloat* Q_r, uint32_t subtract,
                          uint32_t threads) {
    const uint32_t th = run_thread_exponent < threads ? run_thread_exponent : threads;
    for (uint32_t i = 0; i < count; i++)
        bigfloat_move_to_swap(&T_l[i]);
    bigfloat_move_to_swap(Q_l);
    for (uint32_t i = 0; i < count; i++)
        bigfloat_move_to_swap(&T_r[i]);
    bigfloat_move_to_swap(Q_r);
    bigfloat_multiply(heap, Q_l, Q_r, Q, SERIES_NO_CUT, th);
    bigfloat_release(Q_l);
    // The product may have read Q_r back into the pool.
    bigfloat_move_to_swap(Q_r);
    bigfloat_move_to_swap(Q);
    for (uint32_t i = 0; i < count; i++) {
        bigfloat_multiply(heap, &T_l[i], Q_r, &T[i], SERIES_NO_CUT, th);
        bigfloat_release(&T_l[i]);
    }
    bigfloat_release(Q_r);
    for (uint32_t i = 0; i < count; i++) {
        const bool flip = ((subtract >> i) & 1) && T_r[i].mantissa.length != 0;
        if (flip) T_r[i].sign ^= 1;
        BigFloat sum;
        bigfloat_add(heap, &T[i], &T_r[i], &sum, SERIES_NO_CUT);
        bigfloat_release(&T[i]);
        bigfloat_release(&T_r[i]);
        T[i] = sum;
    }
}

namespace {

int64_t top_of(const SwapFloat* x) {
    return x->exponent + int64_t(x->length);
}

// x = a b with every word kept.
void exact_product(Heap* heap, const SwapFloat* a, const SwapFloat* b, SwapFloat* x, uint32_t t,
                   int32_t status) {
    swapmul_multiply_advswap(heap, a, b, x, a->length + b->length, (int32_t)t, status);
}

void push_label(const wchar_t* kind, uint32_t index) {
    wchar_t label[4] = {L' ', wchar_t(L'0' + index), kind[0], 0};
    status_pop();
    status_push_text(label, 'T', 1);
}

} // namespace

void series_merge_tq_advswap(Heap* heap, uint32_t count, SwapFloat* T, SwapFloat* Q,
                             SwapFloat* T_l, SwapFloat* Q_l, SwapFloat* T_r, SwapFloat* Q_r,
                             uint32_t subtract, uint32_t threads, int32_t status) {
    const uint32_t t = threads < run_thread_exponent ? threads : run_thread_exponent;
    if (status > 0) {
        uint64_t l = T_l[0].length > T_r[0].length ? T_l[0].length : T_r[0].length;
        status_push_text(L"  ", 'T', 0);
        status_push_number(series_status_digits(l), 'Y', 0);
        status_push_text(L" 0M", 'T', 2);
    }
    exact_product(heap, Q_l, Q_r, Q, t, status);
    swapnum_release_advswap(Q_l);
    for (uint32_t i = 0; i < count; i++) {
        if (status > 0) push_label(L"M", 1 + i);
        exact_product(heap, &T_l[i], Q_r, &T[i], t, status);
        swapnum_release_advswap(&T_l[i]);
    }
    swapnum_release_advswap(Q_r);
    for (uint32_t i = 0; i < count; i++) {
        if (status > 0) push_label(L"A", 1 + count + i);
        // A zero addend leaves the product as it is.
        if (T_r[i].length == 0) continue;
        if ((subtract >> i) & 1) T_r[i].sign ^= 1;
        const int64_t top = top_of(&T[i]) > top_of(&T_r[i]) ? top_of(&T[i]) : top_of(&T_r[i]);
        const int64_t low = T[i].exponent < T_r[i].exponent ? T[i].exponent : T_r[i].exponent;
        SwapFloat sum;
        series_signed_sum_advswap(heap, &T[i], &T_r[i], &sum, uint64_t(top - low) + 1);
        T[i] = sum;
    }
    if (status > 0) series_status_pop(3);
}
