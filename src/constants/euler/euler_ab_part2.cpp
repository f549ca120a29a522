// Part 2 of series A and B: the rising terms (0, n]. The plan cuts them from
// the top down into steps whose exact numbers hold about p words (the
// weight W, the words of n^(2x) (x + 1)!, grows by p over a step); the driver
// sums the bottom step truncated, then adds the steps above it one by one,
// each summed exactly and merged after the running sums.
#include "constants/euler/euler_internal.h"

void euler_series_ab_part2_plan(SeriesPlan* plan, uint64_t free_bytes, uint64_t p, uint32_t a,
                                int64_t R, int32_t t, int32_t mode) {
    (void)R;
    uint64_t n = (uint64_t)1 << a;
    series_plan_init(nullptr, plan, 0, n);
    int32_t s = euler_plan_split_levels(p, t + 1);
    for (uint64_t c = n;;) {
        double target = euler_ab_weight(a, c) - (double)p;
        uint64_t lo = 0;
        if (target >= 0 && c > 1) {
            uint64_t hi = c;
            while (hi - lo > 1) {
                uint64_t mid = (lo + hi) >> 1;
                if (target > euler_ab_weight(a, mid))
                    lo = mid;
                else
                    hi = mid;
            }
        }
        SeriesPlanStep st = {};
        st.precision = p;
        st.first = lo;
        st.last = c;
        st.split_depth = (uint32_t)s;
        if (mode == 2) {
            // Four bytes for every word the step's exact numbers grow by
            // (X = 2 W + the words of (x + 1)!), besides the merge's eleven
            // numbers of p words and its product.
            auto X = [a](uint64_t x) {
                return 2.0L * euler_ab_weight(a, x) + (long double)euler_ab_factorial_size(x);
            };
            uint64_t m1 = mulsize_multiply_memory(p, (uint32_t)t);
            uint64_t m2 = mulsize_multiply_memory_mt(p, (uint32_t)t, 1, 1);
            uint64_t m = 44 * p + 1 + (m1 > m2 ? m1 : m2) + (uint64_t)(4 * (X(c) - X(lo)));
            euler_plan_swap_fields(&st, m, free_bytes);
        }
        series_plan_push(plan, &st);
        if (lo == 0) break;
        c = lo;
    }
}

// The bottom step is summed truncated, in Basic Swap mode halved in swap
// down to its swap-out depth; the other steps are summed exactly, in Basic
// Swap mode by the swap step.
static void part2(Heap* heap, BigFloat* C, BigFloat* D, BigFloat* T, BigFloat* V, uint64_t p,
                  uint32_t a, int32_t t, int32_t status_level, bool swap) {
    int32_t detail = status_level >= 2 ? status_level : 0;
    bool show = status_level >= 1;
    uint64_t n = (uint64_t)1 << a;
    int64_t R = euler_ab_term_size(a, n);
    uint64_t N = euler_series_ab_term_count(p, a, R);
    SeriesPlan plan;
    euler_series_ab_part2_plan(&plan, heap_free_bytes(heap), p, a, R, t, swap ? 2 : 1);
    EulerAbTerms sums;
    if (n < EULER_SEQ_SERIES_TERMS) {
        euler_series_ab_split_float_seq(heap, EULER_AB_PART2, 0, n, &sums, true, p, a, R);
    } else {
        // Part 1's terms count as done in the percentage.
        const SeriesPlanStep* step = &plan.steps[--plan.count];
        if (show) {
            status_push_text(L"Summing...  ", 'W', 0);
            status_push_percent(N - n, N);
        }
        euler_status_steps_left(L"  0 ", detail, plan.count);
        if (detail == 0 && show) status_redraw_now();
        if (swap)
            euler_series_ab_split_swap(heap, EULER_AB_PART2, step->first, step->last, &sums, true,
                                       false, p, a, R, step, 0, t, detail);
        else
            euler_series_ab_split_float(heap, EULER_AB_PART2, step->first, step->last, &sums, true,
                                        p, a, R, step, 0, t, detail);
        if (detail > 0) euler_status_pop(3);
        bool sums_in_swap = false;
        while (plan.count) {
            if (show) euler_status_pop(1);
            step = &plan.steps[--plan.count];
            if (show) status_push_percent(N - n + step->first, N);
            euler_status_steps_left(L"  0 ", detail, plan.count);
            if (detail == 0 && show) status_redraw();
            euler_series_ab_step(heap, EULER_AB_PART2, &sums, step, p, a, R, t, detail,
                                 swap ? &sums_in_swap : nullptr);
            if (detail > 0) euler_status_pop(3);
        }
        if (show) euler_status_pop(2);
    }
    series_plan_release(&plan);
    *C = sums.C;
    *D = sums.D;
    *T = sums.T;
    *V = sums.V;
}

void euler_series_ab_part2_ram(Heap* heap, BigFloat* C, BigFloat* D, BigFloat* T, BigFloat* V,
                               uint64_t p, uint32_t a, int32_t t, int32_t status_level) {
    part2(heap, C, D, T, V, p, a, t, status_level, false);
}

void euler_series_ab_part2_swap(Heap* heap, BigFloat* C, BigFloat* D, BigFloat* T, BigFloat* V,
                                uint64_t p, uint32_t a, int32_t t, int32_t status_level) {
    part2(heap, C, D, T, V, p, a, t, status_level, true);
}
