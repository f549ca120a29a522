// The compute functions and run functions of the constant, in Ram Only and
// Basic Swap mode:
//
//   with refinement      gamma = A/B - Cn/B^2 - a Log(2)     (n = 2^a)
//   without refinement   gamma = A/B - a Log(2)              (run with a + 1)
//
// Log(2) comes after the series, at the full precision. The compute functions
// read no settings, so the Stress Test calls them with a Heap alone.
#include <algorithm>

#include "constants/constants.h"
#include "constants/euler/euler_internal.h"
#include "constants/log/log.h"
#include "settings/settings.h"

namespace {

void log2_compute(Heap* heap, BigFloat* L, uint64_t p, uint32_t k, int32_t status_level,
                  bool swap) {
    if (swap)
        log_log2_machin1_compute_swap(heap, L, p, k, status_level);
    else
        log_log2_machin1_compute_ram(heap, L, p, k, status_level);
}

} // namespace

void euler_log2(Heap* heap, BigFloat* L, uint64_t p, uint32_t k, bool show, int32_t status_level,
                int64_t start, bool swap) {
    // The elapsed time counts from before the series, so a slow series alone turns on the detailed
    // display. On this path Log(2) gets the caller's status level and neither the heading nor the
    // phase timer here is used.
    if (show && timer_seconds_since(start) > EULER_LOG2_DETAIL_SECONDS) {
        log2_compute(heap, L, p, k, status_level, swap);
        return;
    }
    if (show) {
        console_print(L"Computing: Log(2)\n");
        timer_phase_start();
    }
    // Level 0 keeps Log(2) quiet under the single heading, and a caller with show false also lands
    // here, whatever level it passed.
    log2_compute(heap, L, p, k, 0, swap);
    if (show) timer_phase_print();
}

namespace {

// k is the thread exponent of the series, threads that of the final products, the reciprocals and
// Log(2). out first holds the quotient and then has a Log(2) subtracted in place.
void compute(Heap* heap, uint32_t a, BigFloat* out, uint64_t words, uint32_t k, uint32_t threads,
             bool refine, int32_t status_level, bool swap) {
    // Every step works at two words more than asked for, so 1000 words are computed at p = 1002;
    // out is not cut back here.
    uint64_t p = words + 2;
    if (swap) euler_swap_plans_check(heap, p, a, k, refine);
    bool show = status_level >= 1;
    if (show) timer_phase_start();
    // One stamp serves both the 30-second test in euler_log2 and the total time printed at the
    // end.
    int64_t start = timer_now();
    euler_quotient(heap, a, out, p, k, threads, refine, show, status_level, swap);
    BigFloat L;
    euler_log2(heap, &L, p, threads, show, status_level, start, swap);
    // With n = 2^a this makes ln n: a = 10 gives 10 Log(2) = ln 1024.
    bigfloat_mul_u32_in_place(heap, &L, a, p);
    bigfloat_sub_in_place(heap, out, &L, p);
    bigfloat_release(&L);
    if (show) timer_print_labeled(L"Euler-Mascheroni Constant", start);
}

// The run's a for the adapters below: one run function runs at a time.
uint32_t run_parameter = 0;

// The callback signature has no room for a, so it comes from run_parameter, which the run function
// must set first.
void bmr_adapter(Heap* heap, BigFloat* out, uint64_t words, uint32_t k, int32_t status_level) {
    euler_bmr_compute_ram(heap, run_parameter, out, words, k, status_level);
}

void bm_adapter(Heap* heap, BigFloat* out, uint64_t words, uint32_t k, int32_t status_level) {
    euler_bm_compute_ram(heap, run_parameter, out, words, k, status_level);
}

void bmr_swap_adapter(Heap* heap, BigFloat* out, uint64_t words, uint32_t k, int32_t status_level) {
    euler_bmr_compute_swap(heap, run_parameter, out, words, k, status_level);
}

void bm_swap_adapter(Heap* heap, BigFloat* out, uint64_t words, uint32_t k, int32_t status_level) {
    euler_bm_compute_swap(heap, run_parameter, out, words, k, status_level);
}

} // namespace

void euler_bmr_compute_ram(Heap* heap, uint32_t a, BigFloat* out, uint64_t words, uint32_t k,
                           int32_t status_level) {
    compute(heap, a, out, words, k, k, true, status_level, false);
}

// a is used as given; the increment that makes up for the missing refinement is the caller's job.
void euler_bm_compute_ram(Heap* heap, uint32_t a, BigFloat* out, uint64_t words, uint32_t k,
                          int32_t status_level) {
    // Only the work after the series is capped: with k = 5 and run_thread_exponent = 3 the series
    // still gets 5.
    compute(heap, a, out, words, k, std::min(k, run_thread_exponent), false, status_level, false);
}

void euler_bmr_compute_swap(Heap* heap, uint32_t a, BigFloat* out, uint64_t words, uint32_t k,
                            int32_t status_level) {
    compute(heap, a, out, words, k, k, true, status_level, true);
}

void euler_bm_compute_swap(Heap* heap, uint32_t a, BigFloat* out, uint64_t words, uint32_t k,
                           int32_t status_level) {
    compute(heap, a, out, words, k, std::min(k, run_thread_exponent), false, status_level, true);
}

void euler_bmr_run_ram(ComputeSettings* settings) {
    run_parameter = settings->parameter;
    constant_run_ram(settings, bmr_adapter, 0, 0);
}

void euler_bm_run_ram(ComputeSettings* settings) {
    // Doubling n makes the omitted Cn/B^2 smaller: parameter 10 gives n = 2048 and a term about
    // 369 words below 1, against 184 for n = 1024.
    run_parameter = settings->parameter + 1;
    constant_run_ram(settings, bm_adapter, 0, 0);
}

void euler_bmr_run_swap(ComputeSettings* settings) {
    run_parameter = settings->parameter;
    constant_run_swap(settings, bmr_swap_adapter, 0, 0);
}

void euler_bm_run_swap(ComputeSettings* settings) {
    run_parameter = settings->parameter + 1;
    constant_run_swap(settings, bm_swap_adapter, 0, 0);
}
