// The driver of Ramanujan's series in Ram Only and Basic Swap mode: the plan's
// steps from the end of the series to its start, each summed exactly (its
// numbers fit the precision it feeds) or truncated, and merged in front of the
// accumulator (T, Q, B) of the terms after it. The accumulator never carries
// P. In Basic Swap mode the accumulator waits in swap while a step halves in
// swap, and the plan's in-swap steps merge with every operand in swap.
#include "constants/catalan/catalan_internal.h"
#include "runtime/runtime.h"

namespace {

// The step's quadruple (with P) merged in front of the accumulator at the
// step's two precisions, in swap when in_swap; the step's numbers are
// released.
void merge_step(Heap* heap, BigFloat* T, BigFloat* Q, BigFloat* B, BigFloat* Ts, BigFloat* Ps,
                BigFloat* Qs, BigFloat* Bs, const SeriesPlanStep* step, uint64_t p, uint32_t levels,
                int32_t t, bool in_swap = false) {
    bigfloat_compact4(Ts, Ps, Qs, Bs);
    if (t >= 1) {
        status_push_text(L"  ", 'Y', 0);
        status_push_number(series_status_digits(Ts->mantissa.length), 'Y', 1);
    }
    BigFloat Tn, Qn, Bn;
    const uint64_t f = catalan_ramanujan_precision(p, step->first);
    const uint64_t g = catalan_ramanujan_precision(p, step->last);
    if (in_swap)
        catalan_ramanujan_merge_swap(heap, &Tn, nullptr, &Qn, &Bn, Ts, Ps, Qs, Bs, T, nullptr, Q, B,
                                     f, g, levels);
    else
        catalan_ramanujan_merge(heap, &Tn, nullptr, &Qn, &Bn, Ts, Ps, Qs, Bs, T, nullptr, Q, B, f,
                                g, levels);
    *T = Tn;
    *Q = Qn;
    *B = Bn;
    bigfloat_compact3(T, Q, B);
    if (t >= 1) {
        status_pop();
        status_pop();
    }
}

} // namespace

void catalan_ramanujan_sum_a(Heap* heap, BigFloat* T, BigFloat* Q, BigFloat* B,
                             const SeriesPlanStep* step, uint64_t p, uint32_t levels, int32_t t) {
    BigInt Ti, Pi, Qi, Bi;
    catalan_ramanujan_bsr_rec(heap, step->first, step->last, &Ti, &Pi, &Qi, &Bi, step, 0, levels,
                              t);
    BigFloat Ts, Ps, Qs, Bs;
    bigint_to_bigfloat(&Ti, &Ts);
    bigint_to_bigfloat(&Pi, &Ps);
    bigint_to_bigfloat(&Qi, &Qs);
    bigint_to_bigfloat(&Bi, &Bs);
    merge_step(heap, T, Q, B, &Ts, &Ps, &Qs, &Bs, step, p, levels, t);
}

void catalan_ramanujan_sum_b(Heap* heap, BigFloat* T, BigFloat* Q, BigFloat* B,
                             const SeriesPlanStep* step, uint64_t p, uint32_t levels, int32_t t) {
    BigFloat Ts, Ps, Qs, Bs;
    catalan_ramanujan_series_split(heap, step->first, step->last, &Ts, &Ps, &Qs, &Bs, p, step, 0,
                                   levels, t);
    merge_step(heap, T, Q, B, &Ts, &Ps, &Qs, &Bs, step, p, levels, t);
}

// One step of the Basic Swap plan: the accumulator leaves the pool to a step
// that must halve in swap.
static void sum_swap(Heap* heap, BigFloat* T, BigFloat* Q, BigFloat* B, const SeriesPlanStep* step,
                     uint64_t p, uint32_t levels, int32_t t) {
    if (step->ram_depth) {
        bigfloat_move_to_swap(T);
        bigfloat_move_to_swap(Q);
        bigfloat_move_to_swap(B);
    }
    BigFloat Ts, Ps, Qs, Bs;
    catalan_ramanujan_bsr_swap(heap, step->first, step->last, &Ts, &Ps, &Qs, &Bs, p, step, 0,
                               levels, t);
    merge_step(heap, T, Q, B, &Ts, &Ps, &Qs, &Bs, step, p, levels, t, step->swap_merge != 0);
}

static void sum(Heap* heap, BigFloat* T, BigFloat* Q, BigFloat* B, uint64_t p, uint32_t levels,
                int32_t status_level, bool swap) {
    SeriesPlan plan;
    uint64_t N =
        catalan_ramanujan_series_plan(&plan, heap_free_bytes(heap), p, levels, swap ? 2 : 1);
    if (status_level >= 1) {
        console_print(L"Summing Series:  ");
        console_print_grouped(2 * N, 0); // the terms of the unpaired series
        console_print(L" terms\n");
    }
    if (N < CATALAN_SERIES_SEQ_TERMS) {
        catalan_ramanujan_series_seq(heap, 0, N, T, nullptr, Q, B, p);
        series_plan_release(&plan);
        return;
    }
    int32_t t = status_level >= 2 ? status_level : 0;
    const SeriesPlanStep* step = &plan.steps[--plan.count];
    if (status_level >= 1) {
        status_push_text(L"Summing...  ", 'W', 0);
        status_push_percent(0, N);
    }
    if (t >= 1)
        series_status_push_steps_left(plan.count);
    else if (status_level >= 1)
        status_redraw_now();
    catalan_ramanujan_series_split(heap, step->first, step->last, T, nullptr, Q, B, p, step, 0,
                                   levels, t);
    if (t >= 1) series_status_pop(3);
    while (plan.count) {
        step = &plan.steps[--plan.count];
        if (status_level >= 1) {
            status_pop();
            status_push_percent(N - step->last, N);
        }
        if (t >= 1)
            series_status_push_steps_left(plan.count);
        else if (status_level >= 1)
            status_redraw();
        if (swap)
            sum_swap(heap, T, Q, B, step, p, levels, t);
        else if (step->float_level == 0)
            catalan_ramanujan_sum_a(heap, T, Q, B, step, p, levels, t);
        else
            catalan_ramanujan_sum_b(heap, T, Q, B, step, p, levels, t);
        if (t >= 1) series_status_pop(3);
    }
    if (status_level >= 1) series_status_pop(2);
    series_plan_release(&plan);
}

void catalan_ramanujan_series_ram(Heap* heap, BigFloat* T, BigFloat* Q, BigFloat* B, uint64_t p,
                                  uint32_t levels, int32_t status_level) {
    sum(heap, T, Q, B, p, levels, status_level, false);
}

void catalan_ramanujan_series_swap(Heap* heap, BigFloat* T, BigFloat* Q, BigFloat* B, uint64_t p,
                                   uint32_t levels, int32_t status_level) {
    sum(heap, T, Q, B, p, levels, status_level, true);
}
