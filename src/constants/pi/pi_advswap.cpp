// Pi in Advanced Swap mode: the series T and Q as swap numbers, then
//
//   N = a Q,   D = 1 / (b Q + T),   Pi = D N / sqrt(r)
//
// with (a, b, r) = (4270934400, 13591409, 10005) for Chudnovsky and
// (9801, 1103, 8) for Ramanujan, every step on swap numbers at p + 2 words:
// streamed word products and sums, the swap reciprocal, two out-of-core
// products and the swap inverse square root.
#include "constants/pi/pi_internal.h"
#include "constants/sqrt/sqrt.h"
#include "multiply/swap/swapmul.h"
#include "swapnum/swapnum.h"

namespace {

// D = D * N at pw (zero factors give zero), N released.
void multiply_into(Heap* heap, SwapFloat* D, SwapFloat* N, uint64_t pw, uint32_t k, int32_t s) {
    if (D->length != 0) {
        if (N->length == 0) {
            swapnum_release_advswap(D);
        } else {
            SwapFloat R;
            swapmul_multiply_advswap(heap, D, N, &R, pw, k, s);
            swapnum_release_advswap(D);
            *D = R;
        }
    }
    swapnum_release_advswap(N);
}

} // namespace

void pi_compute_advswap(const PiSeries* ps, Heap* heap, SwapFloat* D, uint64_t p, uint32_t k,
                        int32_t s) {
    uint64_t pw = p + 2;
    bool show = s > 0;
    if (show) timer_phase_start();
    int64_t t0 = timer_now();
    SwapFloat T, Q, N;
    int32_t levels = k > 0 ? int32_t(k) + 1 : 0;
    series_sum_advswap(&ps->series, heap, &T, &Q, pw, levels, s);
    if (show) {
        status_clear_line();
        console_print(L"Finalizing...");
    }
    swapnum_mul_u32_advswap(heap, &Q, ps->q_factor, &N);
    swapnum_mul_u32_inplace_advswap(heap, &Q, ps->t_factor);
    series_signed_sum_advswap(heap, &Q, &T, D, pw);
    if (show) status_push_text(L"Iterating: ", 'W', 0);
    swapnum_reciprocal_advswap(heap, D, pw, k, s);
    if (show) {
        status_pop();
        pi_push_multiplying(pw);
    }
    multiply_into(heap, D, &N, pw, k, s);
    if (show) {
        status_pop();
        status_pop();
        pi_next_phase(L"InvSqrt...");
        status_push_text(L"Iterating: ", 'W', 0);
    }
    invsqrt_advswap(heap, ps->radicand, &N, pw, k, s);
    if (show) {
        status_pop();
        pi_next_phase(L"Final Multiply...");
        pi_push_multiplying(pw);
    }
    multiply_into(heap, D, &N, pw, k, s);
    if (show) {
        status_pop();
        status_pop();
        timer_phase_print();
        timer_print_labeled(L"Pi", t0);
    }
}

void pi_chudnovsky_advswap(Heap* heap, SwapFloat* D, uint64_t p, uint32_t k, int32_t s) {
    pi_compute_advswap(&PI_CHUDNOVSKY, heap, D, p, k, s);
}

void pi_ramanujan_advswap(Heap* heap, SwapFloat* D, uint64_t p, uint32_t k, int32_t s) {
    pi_compute_advswap(&PI_RAMANUJAN, heap, D, p, k, s);
}

void pi_chudnovsky_series_advswap(Heap* heap, SwapFloat* T, SwapFloat* Q, uint64_t p,
                                  int32_t thread_levels, int32_t status_level) {
    series_sum_advswap(&PI_CHUDNOVSKY.series, heap, T, Q, p, thread_levels, status_level);
}

void pi_ramanujan_series_advswap(Heap* heap, SwapFloat* T, SwapFloat* Q, uint64_t p,
                                 int32_t thread_levels, int32_t status_level) {
    series_sum_advswap(&PI_RAMANUJAN.series, heap, T, Q, p, thread_levels, status_level);
}
