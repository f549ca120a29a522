// The refinement series C in Ram Only mode: its plan and its driver. The
// series is asymptotic (its terms fall until 2n and grow after), so it is cut
// where a term is p words small, at 2n at the latest. The blocks' working
// precision p + E_c(f) falls from block to block; the first blocks are summed
// exactly, the later ones truncated, and they are folded together from the
// last to the first, so no running P is ever kept.
#include <cmath>

#include "constants/euler/euler_internal.h"

uint64_t euler_series_c_plan(SeriesPlan* plan, uint64_t free_bytes, uint64_t p, uint32_t a,
                             int32_t L, int32_t mode) {
    uint64_t N = euler_series_c_term_count(p, a);
    series_plan_init(nullptr, plan, 0, N);
    int32_t split = euler_plan_split_levels(p, L + 2);
    uint64_t threshold = p >> 1;
    int32_t i = 0;
    int64_t base = (int64_t)p;
    uint64_t f = 0, l;
    do {
        // The block's denominator holds about base 2^i words.
        double target = euler_c_weight(a, f) + std::ldexp((double)base, i);
        l = N;
        if (N - f > 1) {
            uint64_t lo = f, hi = N;
            while (hi - lo > 1) {
                uint64_t mid = (lo + hi) >> 1;
                if (target > euler_c_weight(a, mid))
                    lo = mid;
                else
                    hi = mid;
            }
            l = hi;
        }
        int64_t w = (int64_t)p + euler_c_term_size(a, f);
        base = (int64_t)p + euler_c_term_size(a, l);
        SeriesPlanStep st = {};
        st.precision = w > 0 ? (uint64_t)w : 0;
        st.first = f;
        st.last = l;
        st.float_level = (uint32_t)i;
        if (i == 0) {
            st.split_depth = (uint32_t)split;
            if (mode == 2) {
                uint64_t m =
                    (uint64_t)std::floor((double)st.precision * sysinfo_series_c_factor) * 4;
                euler_plan_swap_fields(&st, m, free_bytes);
            }
        }
        euler_plan_halvings(w, st.swap_merge != 0, &threshold, &split, &i);
        series_plan_push(plan, &st);
        f = l;
    } while (l < N);
    return N;
}

void euler_series_c_ram_entry(Heap* heap, BigFloat* T, BigFloat* Q, uint64_t p, uint32_t a,
                              int32_t k, int32_t status_level) {
    int32_t L = k <= 0 ? 0 : k == 1 ? 2 : k + 2;
    euler_series_c_ram(heap, T, Q, p, a, L, status_level);
}

void euler_series_c_ram(Heap* heap, BigFloat* T, BigFloat* Q, uint64_t p, uint32_t a, int32_t L,
                        int32_t status_level) {
    SeriesPlan plan;
    uint64_t N = euler_series_c_plan(&plan, heap_free_bytes(heap), p, a, L, 1);
    bool show = status_level >= 1;
    if (show) {
        console_print(L"Series C:  ");
        console_print_grouped(N, 0);
        console_print(L" terms\n");
    }
    if (N < EULER_SEQ_SERIES_TERMS) {
        euler_series_c_leaf(heap, a, 0, N, T, Q, nullptr, p);
        series_plan_release(&plan);
        return;
    }
    int32_t w = status_level >= 2 ? status_level : 0;
    const SeriesPlanStep* step = &plan.steps[--plan.count];
    if (show) {
        status_push_text(L"Summing...  ", 'W', 0);
        status_push_percent(0, N);
    }
    euler_status_steps_left(L"  ", w, plan.count);
    if (w == 0) status_redraw_now();
    euler_series_c_parallel(heap, a, step->first, step->last, T, Q, nullptr, p, step, 0, L, w);
    if (w > 0) euler_status_pop(3);
    while (plan.count) {
        if (show) euler_status_pop(1);
        step = &plan.steps[--plan.count];
        if (show) status_push_percent(N - step->last, N);
        euler_status_steps_left(L"  ", w, plan.count);
        if (w == 0) status_redraw();
        if (step->float_level == 0)
            euler_series_c_sum_a(heap, T, Q, step, p, a, L, w);
        else
            euler_series_c_sum_b(heap, T, Q, step, p, a, L, w);
        if (w > 0) euler_status_pop(3);
    }
    // "Summing...  " stays until the caller's next phase.
    if (show) euler_status_pop(1);
    series_plan_release(&plan);
}
