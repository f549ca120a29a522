// ArcCoth(n) in RAM: the series of [0, N) summed step by step along its plan
// (the last step first, each earlier one merged in front of the running sums
// T, Q), then finished by one reciprocal and one product:
//
//   ArcCoth(n) = (T + Q) / (n Q)
//
// N = trunc(p / w) + 1 with w = log2(n^2) / 32 words per term: the first
// term left out, 1 / ((2N + 3) n^(2N + 2)), lies below 2^(-32p).
#include "constants/log/log_internal.h"
#include "settings/settings.h"

void arccoth_ram(Heap* heap, uint32_t n, BigFloat* result, uint64_t p, uint32_t k, int32_t status) {
    double w = arccoth_words_per_term(n);
    uint32_t e = k > 0 ? k + 1 : 0;
    uint32_t threads = k < run_thread_exponent ? k : run_thread_exponent;
    arccoth_heading(n, status);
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
