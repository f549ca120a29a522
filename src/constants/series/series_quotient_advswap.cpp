// The quotient finish (T + c0 Q) / (D Q) of a series constant in Advanced
// Swap mode: the sums as swap numbers from the Advanced Swap driver, then
//
//   X = c0 Q,   T = T + X,   Q = D Q,   Q = 1/Q,   out = T Q
//
// every step on swap numbers at p + 2 words: streamed word products and sums,
// the swap reciprocal and one out-of-core product.
#include "constants/series/series.h"
#include "multiply/swap/swapmul.h"
#include "runtime/runtime.h"
#include "swapnum/swapnum.h"

void series_quotient_advswap(const SeriesDescriptor* s, Heap* heap, SwapFloat* out, uint64_t p,
                             uint32_t k, int32_t status_level, uint32_t c0, uint32_t divisor,
                             const wchar_t* label) {
    uint64_t pw = p + 2;
    bool show = status_level >= 1;
    if (show) timer_phase_start();
    int64_t t0 = timer_now();

    SwapFloat T, Q, X, sum;
    series_sum_advswap(s, heap, &T, &Q, pw, k > 0 ? (int32_t)k + 1 : 0, status_level);
    if (show) {
        status_clear_line();
        console_print(L"Finalizing...");
    }
    // X is the minuend of a mixed-sign sum on equal tops: T's first term is
    // negative in an alternating series, and X outweighs it.
    swapnum_mul_u32_advswap(heap, &Q, c0, &X);
    if (X.length != 0) {
        series_signed_sum_advswap(heap, &X, &T, &sum, pw);
        T = sum;
    } else {
        swapnum_release_advswap(&X);
    }
    swapnum_mul_u32_inplace_advswap(heap, &Q, divisor);

    if (show) status_push_text(L"Iterating: ", 'W', 0);
    swapnum_reciprocal_advswap(heap, &Q, pw, (int32_t)k, status_level);
    if (show) {
        status_pop();
        status_push_text(L"Multiplying...  ", 'W', 0);
        status_push_number(series_status_digits(pw), 'Y', 1);
    }
    const bool zero = T.length == 0 || Q.length == 0;
    if (!zero) swapmul_multiply_advswap(heap, &T, &Q, out, pw, (int32_t)k, status_level);
    swapnum_release_advswap(&T);
    swapnum_release_advswap(&Q);
    if (zero) *out = T; // the zero state the release left
    if (show) {
        status_pop();
        status_pop();
        timer_phase_print();
        timer_print_labeled(label, t0);
    }
}
