// ArcCoth(n) in each memory mode: the series of [0, N) summed step by step
// along the plan of the mode (the last step first, each earlier one merged
// in front of the running sums T, Q), then finished by one reciprocal and one
// product:
//
//   T = T + Q     Q = 1 / (n Q)     ArcCoth(n) = T Q = (T + Q) / (n Q)
//
// N = trunc(p / w) + 1 with w = log2(n^2) / 32 words per term: the first
// term left out, 1 / ((2N + 3) n^(2N + 2)), lies below 2^(-32p).
//
// Ram Only compacts T and Q after the reciprocal and the result after the
// product. Basic Swap sums along the Basic Swap plan (steps too large for the
// pool halved in swap, their merges made with every operand in swap) and
// keeps T in swap through the reciprocal, then Q too, so the product reads
// both from their stores. Advanced Swap sums on swap numbers from the first
// step the pool cannot hold and finishes with the swap reciprocal and the
// out-of-core product.
#include "constants/log/log_modes.h"

namespace {

template <class M>
void arccoth_eval(Heap* heap, uint32_t n, typename M::Number* result, uint64_t p, uint32_t k,
                  int32_t status) {
    double w = arccoth_words_per_term(n);
    uint32_t e = k > 0 ? k + 1 : 0;
    uint32_t threads = k < run_thread_exponent ? k : run_thread_exponent;
    arccoth_heading(n, status);
    typename M::Number Q;
    M::series(heap, n * n, w, result, &Q, p, e, status);
    if (status > 0) {
        status_clear_line();
        console_print(L"Finalizing...");
    }
    log_combine(heap, result, &Q, false, p);
    M::to_swap(result);
    log_scale(heap, &Q, n, p);
    if (status > 0) status_push_text(L"Iterating: ", 'W', 0);
    M::reciprocal(heap, &Q, p, threads, status);
    M::compact(result, &Q);
    M::to_swap(&Q);
    if (status > 0) {
        status_pop();
        status_push_text(L"Multiplying...  ", 'W', 0);
        status_push_number(series_status_digits(p), 'Y', 1);
    }
    log_multiply(heap, result, &Q, p, threads, status);
    M::release(&Q);
    M::compact(result);
    if (status > 0) {
        series_status_pop(2);
        timer_phase_print();
    }
}

} // namespace

void arccoth_ram(Heap* heap, uint32_t n, BigFloat* result, uint64_t p, uint32_t k, int32_t status) {
    arccoth_eval<LogRam>(heap, n, result, p, k, status);
}

void arccoth_swap(Heap* heap, uint32_t n, BigFloat* result, uint64_t p, uint32_t k,
                  int32_t status) {
    arccoth_eval<LogSwap>(heap, n, result, p, k, status);
}

void arccoth_advswap(Heap* heap, uint32_t n, SwapFloat* result, uint64_t p, uint32_t k,
                     int32_t status) {
    arccoth_eval<LogAdvswap>(heap, n, result, p, k, status);
}
