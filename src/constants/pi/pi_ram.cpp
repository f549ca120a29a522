// Ram Only Pi: the series summed step by step along the memory plan, then
//
//   X = a Q,   R = 1 / (b Q + T),   Pi = R X / sqrt(r)
//
// with (a, b, r) = (4270934400, 13591409, 10005) for Chudnovsky and
// (9801, 1103, 8) for Ramanujan. Everything runs at p + 2 words.
#include "constants/pi/pi_internal.h"

namespace {

void one_word(Heap* heap, BigFloat* x, uint32_t value) {
    x->sign = 1;
    x->exponent = 0;
    x->mantissa.words = heap_alloc_words(heap, 3);
    x->mantissa.words[0] = value;
    x->mantissa.length = 1;
    x->mantissa.capacity = 3;
    x->mantissa.swap_store = nullptr;
    x->mantissa.swap_offset = 0;
}

void push_multiplying(uint64_t pw) {
    status_push_text(L"Multiplying...  ", 'W', 0);
    status_push_number(series_status_digits(pw), 'Y', 1);
}

void next_phase(const wchar_t* title) {
    timer_phase_print();
    console_print(title);
    console_print(L"\n");
    timer_phase_start();
}

}  // namespace

void pi_series_ram(const PiSeries* s, Heap* heap, BigFloat* T, BigFloat* Q, uint64_t pw,
                   int32_t levels, int32_t status_level) {
    int32_t d = status_level >= 2 ? status_level : 0;
    uint64_t M = heap_free_bytes(heap);
    SeriesPlan plan;
    uint64_t N = s == &PI_CHUDNOVSKY ? pi_chudnovsky_plan(&plan, M, pw, levels, 1)
                                     : pi_ramanujan_plan(&plan, M, pw, levels, 1);
    if (status_level >= 1) {
        console_print(L"Summing Series:  ");
        console_print_grouped(N, 0);
        console_print(L" terms\n");
    }
    if (N < PI_SERIES_SEQ_TERMS) {
        pi_split_float_seq(s, heap, 0, N, T, Q, nullptr, pw);
        series_plan_release(&plan);
        return;
    }
    auto push_detail = [&](uint64_t left) {
        status_push_text(L"  ", 'P', 0);
        status_push_number((int64_t)left, 'P', 0);
        status_push_text(L" ", 'P', 0);
    };
    auto pop_n = [](int n) {
        for (int i = 0; i < n; i++) status_pop();
    };

    SeriesPlanStep* step = &plan.steps[--plan.count];
    if (status_level >= 1) {
        status_push_text(L"Summing...  ", 'W', 0);
        status_push_percent(0, N);
    }
    if (d >= 1)
        push_detail(plan.count);
    else
        status_redraw_now();
    pi_split_float(s, heap, step->first, step->last, T, Q, nullptr, pw, step, 0, levels, d);
    if (d >= 1) pop_n(3);
    if (status_level >= 1) pop_n(1);

    while (plan.count) {
        step = &plan.steps[--plan.count];
        if (status_level >= 1) status_push_percent(N - step->last, N);
        if (d >= 1)
            push_detail(plan.count);
        else
            status_redraw();
        pi_series_step(s, heap, T, Q, step, pw, levels, d, step->float_level == 0);
        if (d >= 1) pop_n(3);
        if (status_level >= 1) pop_n(1);
    }
    if (status_level >= 1) pop_n(1);
    series_plan_release(&plan);
}

void pi_compute_ram(const PiSeries* s, Heap* heap, BigFloat* out, uint64_t p, uint32_t k,
                    int32_t status_level) {
    uint64_t pw = p + 2;
    bool show = status_level >= 1;
    if (show) timer_phase_start();
    int64_t t0 = timer_now();

    BigFloat T, Q, X;
    pi_series_ram(s, heap, &T, &Q, pw, k > 0 ? (int32_t)k + 1 : 0, status_level);
    if (show) {
        status_clear_line();
        console_print(L"Finalizing...");
    }
    one_word(heap, &X, s->q_factor);
    bigfloat_multiply_in_place(heap, &X, &Q, pw, 0);
    one_word(heap, out, s->t_factor);
    bigfloat_multiply_in_place(heap, out, &Q, pw, 0);
    bigfloat_release(&Q);
    bigfloat_add_in_place(heap, out, &T, pw);
    bigfloat_release(&T);

    if (show) status_push_text(L"Iterating: ", 'W', 0);
    bigfloat_reciprocal_in_place(heap, out, pw, k, status_level);
    bigfloat_compact2(&X, out);
    if (show) {
        status_pop();
        push_multiplying(pw);
    }
    bigfloat_multiply_in_place(heap, out, &X, pw, k);
    bigfloat_release(&X);
    bigfloat_compact1(out);

    if (show) {
        status_pop();
        status_pop();
        next_phase(L"InvSqrt...");
        status_push_text(L"Iterating: ", 'W', 0);
    }
    bigfloat_invsqrt_u32_core(heap, s->radicand, &X, pw, k, status_level);
    if (show) {
        status_pop();
        next_phase(L"Final Multiply...");
        push_multiplying(pw);
    }
    bigfloat_multiply_in_place(heap, out, &X, pw, k);
    bigfloat_release(&X);
    if (show) {
        status_pop();
        status_pop();
        timer_phase_print();
        timer_print_labeled(L"Pi", t0);
    }
}

void pi_chudnovsky_series_ram(Heap* heap, BigFloat* T, BigFloat* Q, uint64_t pw, int32_t levels,
                              int32_t status_level) {
    pi_series_ram(&PI_CHUDNOVSKY, heap, T, Q, pw, levels, status_level);
}
void pi_ramanujan_series_ram(Heap* heap, BigFloat* T, BigFloat* Q, uint64_t pw, int32_t levels,
                             int32_t status_level) {
    pi_series_ram(&PI_RAMANUJAN, heap, T, Q, pw, levels, status_level);
}
void pi_chudnovsky_ram(Heap* heap, BigFloat* out, uint64_t p, uint32_t k, int32_t status_level) {
    pi_compute_ram(&PI_CHUDNOVSKY, heap, out, p, k, status_level);
}
void pi_ramanujan_ram(Heap* heap, BigFloat* out, uint64_t p, uint32_t k, int32_t status_level) {
    pi_compute_ram(&PI_RAMANUJAN, heap, out, p, k, status_level);
}
