// ArcCoth(n) in Basic Swap mode: the template's Basic Swap driver sums the
// series along the Basic Swap plan (steps too large for the pool halved in
// swap, their merges made with every operand in swap before each product),
// and the finish keeps each number in swap while it waits:
//
//   T = T + Q  -> swap     Q = 1 / (n Q) by the Basic Swap reciprocal -> swap
//   result = T Q
#include "constants/log/log_internal.h"
#include "settings/settings.h"
#include "swap/swap.h"
#include "swapnum/swapnum.h"

void arccoth_series_swap(Heap* heap, uint32_t n2, double w, BigFloat* T, BigFloat* Q, uint64_t p,
                         uint32_t e, int32_t status) {
    SeriesDescriptor d = arccoth_descriptor(n2, w);
    series_sum_swap(&d, heap, T, Q, p, (int32_t)e, status);
}

void arccoth_bsr_swap(Heap* heap, uint32_t n2, double w, uint64_t a, uint64_t b, BigFloat* T,
                      BigFloat* Q, BigFloat* P, uint64_t p, const SeriesPlanStep* step,
                      uint32_t depth, uint32_t e, int32_t status) {
    SeriesDescriptor d = arccoth_descriptor(n2, w);
    series_split_swap(&d, heap, a, b, T, Q, P, p, step, depth, (int32_t)e, status);
}

void arccoth_merge_swap(Heap* heap, BigFloat* T, BigFloat* Q, BigFloat* P, BigFloat* T1,
                        BigFloat* Q1, BigFloat* P1, BigFloat* T2, BigFloat* Q2, BigFloat* P2,
                        uint64_t p_left, uint64_t p_right, uint32_t e) {
    series_merge_swap(heap, T, Q, P, T1, Q1, P1, T2, Q2, P2, p_left, p_right, e);
}

void arccoth_swap(Heap* heap, uint32_t n, BigFloat* result, uint64_t p, uint32_t k,
                  int32_t status) {
    double w = arccoth_words_per_term(n);
    uint32_t e = k > 0 ? k + 1 : 0;
    uint32_t threads = k < run_thread_exponent ? k : run_thread_exponent;
    arccoth_heading(n, status);
    BigFloat Q;
    arccoth_series_swap(heap, n * n, w, result, &Q, p, e, status);
    if (status > 0) {
        status_clear_line();
        console_print(L"Finalizing...");
    }
    bigfloat_add_in_place(heap, result, &Q, p);
    bigfloat_move_to_swap(result);
    bigfloat_mul_u32_in_place(heap, &Q, n, p);
    if (status > 0) status_push_text(L"Iterating: ", 'W', 0);
    swapnum_reciprocal_swap(heap, &Q, p, (int32_t)threads, status);
    bigfloat_move_to_swap(&Q);
    if (status > 0) {
        status_pop();
        status_push_text(L"Multiplying...  ", 'W', 0);
        status_push_number(series_status_digits(p), 'Y', 1);
    }
    bigfloat_multiply_in_place(heap, result, &Q, p, threads);
    bigfloat_release(&Q);
    if (status > 0) {
        series_status_pop(2);
        timer_phase_print();
    }
}
