// The driver of a series in Ram Only and Basic Swap mode: the plan's steps
// summed from the last to the first, each merged in front of the running sum
// of the terms after it, with the progress display of the status line.
#include "bignum/bignum.h"
#include "constants/series/series.h"
#include "constants/series/series_params.h"
#include "runtime/runtime.h"

// The tail of the series, summed first, is a float-level RAM sum in both
// modes; the other steps go to the mode's step.
static void sum(const SeriesDescriptor* s, Heap* heap, BigFloat* T, BigFloat* Q, uint64_t pw,
                int32_t levels, int32_t status_level, bool swap) {
    // The recursions show their markers only from status level 2.
    int32_t d = status_level >= 2 ? status_level : 0;
    uint64_t M = heap_free_bytes(heap);
    SeriesPlan plan;
    const int32_t mode = swap ? 2 : 1;
    uint64_t N = s->plan ? s->plan(s, &plan, M, pw, levels, mode)
                         : series_plan_build(s, &plan, M, pw, levels, mode);
    if (status_level >= 1) {
        if (s->title)
            console_print(s->title);
        else if (!s->bare_term_count)
            console_print(L"Summing Series:  ");
        console_print_grouped(N, 0);
        console_print(L" terms\n");
    }
    if (N < SERIES_SEQUENTIAL_TERMS) {
        series_split_float_seq(s, heap, 0, N, T, Q, nullptr, pw);
        series_plan_release(&plan);
        return;
    }

    SeriesPlanStep* step = &plan.steps[--plan.count];
    if (status_level >= 1) {
        status_push_text(L"Summing...  ", 'W', 0);
        status_push_percent(0, N);
    }
    // Status level 0 leaves the console alone (the Stress Test's testers).
    if (d >= 1)
        series_status_push_steps_left(plan.count);
    else if (status_level >= 1)
        status_redraw_now();
    series_split_float(s, heap, step->first, step->last, T, Q, nullptr, pw, step, 0, levels, d);
    if (d >= 1) series_status_pop(3);
    if (status_level >= 1) series_status_pop(1);

    // Once a step has halved or merged in swap, the running sum waits in swap
    // before every later step and merges there, whatever order the plan
    // gives its steps.
    bool sum_in_swap = false;
    while (plan.count) {
        step = &plan.steps[--plan.count];
        if (status_level >= 1) status_push_percent(N - step->last, N);
        if (d >= 1)
            series_status_push_steps_left(plan.count);
        else if (status_level >= 1)
            status_redraw();
        if (swap) {
            sum_in_swap = sum_in_swap || step->ram_depth || step->swap_merge;
            SeriesPlanStep st = *step;
            if (sum_in_swap) {
                bigfloat_move_to_swap(T);
                bigfloat_move_to_swap(Q);
                st.swap_merge = 1;
            }
            series_step_swap(s, heap, T, Q, &st, pw, levels, d);
        } else {
            series_step_ram(s, heap, T, Q, step, pw, levels, d, step->float_level == 0);
        }
        if (d >= 1) series_status_pop(3);
        if (status_level >= 1) series_status_pop(1);
    }
    if (status_level >= 1) series_status_pop(1);
    series_plan_release(&plan);
}

void series_sum_ram(const SeriesDescriptor* s, Heap* heap, BigFloat* T, BigFloat* Q, uint64_t pw,
                    int32_t levels, int32_t status_level) {
    sum(s, heap, T, Q, pw, levels, status_level, false);
}

void series_sum_swap(const SeriesDescriptor* s, Heap* heap, BigFloat* T, BigFloat* Q, uint64_t pw,
                     int32_t levels, int32_t status_level) {
    sum(s, heap, T, Q, pw, levels, status_level, true);
}
