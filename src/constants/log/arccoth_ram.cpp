// ArcCoth(n) in RAM: the series of [0, N) summed step by step along its plan
// (the last step first, each earlier one merged in front of the running sums
// T, Q), then finished by one reciprocal and one product:
//
//   ArcCoth(n) = (T + Q) / (n Q)
//
// N = trunc(p / w) + 1 with w = log2(n^2) / 32 words per term: the first
// term left out, 1 / ((2N + 3) n^(2N + 2)), lies below 2^(-32p).
#include <cmath>

#include "constants/log/log_internal.h"
#include "settings/settings.h"

void arccoth_series_ram(Heap* heap, uint32_t n2, double w, BigFloat* T, BigFloat* Q, uint64_t p,
                        uint32_t e, int32_t status) {
    SeriesPlan plan;
    uint64_t N = arccoth_series_plan(&plan, heap_free_bytes(heap), p, w, e, 1);
    if (status > 0) {
        console_print_grouped(N, 0);
        console_print(L" terms\n");
    }
    if (N < ARCCOTH_SERIES_SEQ_TERMS) {
        arccoth_bsr_seq(heap, n2, w, 0, N, T, Q, nullptr, p);
        series_plan_release(&plan);
        return;
    }
    // The markers of the recursion show only from status level 2.
    int32_t inner = status >= 2 ? status : 0;
    const SeriesPlanStep* step = &plan.steps[--plan.count];
    if (status > 0) {
        status_push_text(L"Summing...  ", 'W', 0);
        status_push_percent(0, N);
    }
    if (inner > 0) series_status_push_steps_left(plan.count);
    if (status > 0) status_redraw_now();
    arccoth_bsr_ram(heap, n2, w, step->first, step->last, T, Q, nullptr, p, step, 0, e, inner);
    if (inner > 0) series_status_pop(3);
    if (status > 0) series_status_pop(1);

    while (plan.count) {
        step = &plan.steps[--plan.count];
        if (status > 0) status_push_percent(N - step->last, N);
        if (inner > 0) series_status_push_steps_left(plan.count);
        if (status > 0) status_redraw();
        if (step->float_level == 0)
            arccoth_bsr_split_ram(heap, n2, w, T, Q, step, p, e, inner);
        else
            arccoth_series_eval_ram(heap, n2, w, T, Q, step, p, e, inner);
        if (inner > 0) series_status_pop(3);
        if (status > 0) series_status_pop(1);
    }
    if (status > 0) series_status_pop(1);
    series_plan_release(&plan);
}

void arccoth_ram(Heap* heap, uint32_t n, BigFloat* result, uint64_t p, uint32_t k, int32_t status) {
    double w = std::log((double)n) * ARCCOTH_WORDS_PER_LN_N;
    uint32_t e = k > 0 ? k + 1 : 0;
    uint32_t threads = k < run_thread_exponent ? k : run_thread_exponent;
    if (status > 0) {
        console_printf("ArcCoth( %u ):  ", n);
        timer_phase_start();
    }
    BigFloat Q;
    arccoth_series_ram(heap, n * n, w, result, &Q, p, e, status);
    if (status > 0) {
        status_clear_line();
        console_print(L"Finalizing...");
    }
    bigfloat_add_in_place(heap, result, &Q, p);
    bigfloat_mul_u32_in_place(heap, &Q, n, p);
    if (status > 0) status_push_text(L"Iterating: ", 'W', 0);
    bigfloat_reciprocal_in_place(heap, &Q, p, threads, status);
    bigfloat_compact2(result, &Q);
    if (status > 0) {
        status_pop();
        status_push_text(L"Multiplying...  ", 'W', 0);
        status_push_number(series_status_digits(p), 'Y', 1);
    }
    bigfloat_multiply_in_place(heap, result, &Q, p, threads);
    bigfloat_release(&Q);
    bigfloat_compact1(result);
    if (status > 0) {
        series_status_pop(2);
        timer_phase_print();
    }
}
