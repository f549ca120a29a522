// ArcCoth(n) in Advanced Swap mode: the template's Advanced Swap driver sums
// the series (the running pair in RAM while the steps fit the pool, in swap
// from the first step that does not, steps too large for the pool split in
// swap), and the finish runs on swap numbers:
//
//   T = T + Q     Q = 1 / (n Q)     result = T Q
//
// with the swap reciprocal and the out-of-core product.
#include "constants/log/log_internal.h"
#include "settings/settings.h"
#include "swap/swap.h"
#include "swapnum/swapnum.h"

void arccoth_series_advswap(Heap* heap, uint32_t n2, double w, SwapFloat* T, SwapFloat* Q,
                            uint64_t p, uint32_t e, int32_t status) {
    SeriesDescriptor d = arccoth_descriptor(n2, w);
    series_sum_advswap(&d, heap, T, Q, p, (int32_t)e, status);
}

void arccoth_advswap(Heap* heap, uint32_t n, SwapFloat* result, uint64_t p, uint32_t k,
                     int32_t status) {
    double w = arccoth_words_per_term(n);
    uint32_t e = k > 0 ? k + 1 : 0;
    int32_t threads = (int32_t)(k < run_thread_exponent ? k : run_thread_exponent);
    arccoth_heading(n, status);
    SwapFloat Q;
    arccoth_series_advswap(heap, n * n, w, result, &Q, p, e, status);
    if (status > 0) {
        status_clear_line();
        console_print(L"Finalizing...");
    }
    swapnum_add_advswap(heap, result, &Q, p);
    swapnum_mul_u32_inplace_advswap(heap, &Q, n);
    if (status > 0) status_push_text(L"Iterating: ", 'W', 0);
    swapnum_reciprocal_advswap(heap, &Q, p, threads, status);
    if (status > 0) {
        status_pop();
        status_push_text(L"Multiplying...  ", 'W', 0);
        status_push_number(series_status_digits(p), 'Y', 1);
    }
    swapnum_mul_inplace_advswap(heap, result, &Q, p, threads, status);
    swapnum_release_advswap(&Q);
    if (status > 0) {
        series_status_pop(2);
        timer_phase_print();
    }
}
