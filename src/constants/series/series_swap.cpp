// The Basic Swap steps of a series: a step too large for the pool is halved
// with each finished half waiting in swap, and large merges move every
// operand to swap before each product, so the pool holds little more than one
// product's operands and working set.
#include "bignum/bignum.h"
#include "constants/series/series.h"
#include "constants/series/series_params.h"
#include "runtime/runtime.h"
#include "settings/settings.h"

namespace {

// Ranges below this size are one leaf whatever the step's ram_depth.
constexpr uint64_t SWAP_SPLIT_MIN_TERMS = 1000;

void push_size(const wchar_t* text, uint64_t words) {
    status_push_text(text, 'Y', 0);
    status_push_number(series_status_digits(words), 'Y', 1);
}

} // namespace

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

void series_split_swap(const SeriesDescriptor* s, Heap* heap, uint64_t first, uint64_t last,
                       BigFloat* T, BigFloat* Q, BigFloat* P, uint64_t c,
                       const SeriesPlanStep* step, uint32_t depth, int32_t levels, int32_t flag) {
    if (depth == step->ram_depth || last - first < SWAP_SPLIT_MIN_TERMS) {
        const bool mark = flag > 0 && step->swap_merge;
        if (mark) status_push_text(L":", 'G', 0);
        if (step->float_level) {
            series_split_float(s, heap, first, last, T, Q, P, c, step, 0, levels, flag);
        } else {
            BigInt Ti, Qi, Pi;
            series_split_exact(s, heap, first, last, &Ti, &Qi, &Pi, step, 0, (uint32_t)levels,
                               flag);
            series_exact_to_float(s, first, &Ti, &Qi, &Pi, T, Q, P);
        }
        bigfloat_strip_low_zeros(heap, Q);
        bigfloat_strip_low_zeros(heap, P);
        if (mark) status_pop();
        return;
    }
    const uint64_t m = s->split_point(s, first, last);
    BigFloat T1, Q1, P1, T2, Q2, P2;
    if (flag > 0) status_push_text(L"0", 'G', 0);
    series_split_swap(s, heap, first, m, &T1, &Q1, &P1, c, step, depth + 1, levels, flag);
    bigfloat_move_to_swap(&T1);
    bigfloat_move_to_swap(&Q1);
    bigfloat_move_to_swap(&P1);
    if (flag > 0) {
        status_pop();
        status_push_text(L"1", 'G', 0);
    }
    series_split_swap(s, heap, m, last, &T2, &Q2, &P2, c, step, depth + 1, levels, flag);
    if (flag > 0) {
        status_pop();
        const uint64_t l1 = T1.mantissa.length, l2 = T2.mantissa.length;
        push_size(L"-  ", l1 > l2 ? l1 : l2);
    }
    // The halves of an exact step merge uncut: the step's numbers are the
    // exact integers of the Ram Only step, whatever the size estimates say.
    const bool exact = step->float_level == 0;
    series_merge_swap(heap, T, Q, P, &T1, &Q1, &P1, &T2, &Q2, &P2,
                      exact ? SERIES_NO_CUT : series_precision_at(s, c, first),
                      exact ? SERIES_NO_CUT : series_precision_at(s, c, m), (uint32_t)levels);
    if (flag > 0) series_status_pop(2);
}

void series_step_swap(const SeriesDescriptor* s, Heap* heap, BigFloat* T_sum, BigFloat* Q_sum,
                      const SeriesPlanStep* step, uint64_t c, int32_t levels, int32_t flag) {
    const uint64_t pa = series_precision_at(s, c, step->first),
                   pb = series_precision_at(s, c, step->last);
    // The running sum leaves the pool to a step that must halve in swap.
    if (step->ram_depth) {
        bigfloat_move_to_swap(T_sum);
        bigfloat_move_to_swap(Q_sum);
    }
    BigFloat Ts, Qs, Ps, Tn, Qn;
    series_split_swap(s, heap, step->first, step->last, &Ts, &Qs, &Ps, c, step, 0, levels, flag);
    if (flag > 0) push_size(L"  ", Ts.mantissa.length);
    if (step->swap_merge) {
        series_merge_swap(heap, &Tn, &Qn, nullptr, &Ts, &Qs, &Ps, T_sum, Q_sum, nullptr, pa, pb,
                          (uint32_t)levels);
        bigfloat_move_to_swap(&Tn);
        bigfloat_move_to_swap(&Qn);
    } else {
        BigFloat none = bigfloat_empty();
        series_merge_float_ram(heap, &Tn, &Qn, nullptr, &Ts, &Qs, &Ps, T_sum, Q_sum, &none, pa, pb,
                               levels);
        bigfloat_compact2(&Tn, &Qn);
    }
    *T_sum = Tn;
    *Q_sum = Qn;
    if (flag > 0) series_status_pop(2);
}
