// Part 1 of series A and B: the falling terms (n, N]. Their sizes fall from
// the peak R at n to p words below it at N, so the precision they need falls
// along the range. The plan cuts (n, N] into steps whose exact V (about
// G(l) - G(f) words) reaches 2^h times the precision at the step's end; the
// driver sums the top step truncated and then every step below it, from the
// highest terms down, each merged in front of the running sums.
#include <cmath>

#include "constants/euler/euler_internal.h"

uint64_t euler_series_ab_part1_plan(SeriesPlan* plan, uint64_t free_bytes, uint64_t p, uint32_t a,
                                    int64_t R, int32_t t, int32_t mode) {
    uint64_t N = euler_series_ab_term_count(p, a, R);
    uint64_t n = (uint64_t)1 << a;
    series_plan_init(nullptr, plan, n, N);
    int32_t s = euler_plan_split_levels(p, t + 1);
    uint64_t threshold = p >> 1;
    int32_t h = 0;
    for (uint64_t f = n; f < N;) {
        uint64_t l = N;
        if (N - f > 1) {
            double base = euler_ab_cube_size(f);
            double scale = std::ldexp(1.0, h);
            uint64_t lo = f, hi = N;
            while (hi - lo > 1) {
                uint64_t mid = (lo + hi) >> 1;
                double budget = (double)((int64_t)p - R + euler_ab_term_size(a, mid)) * scale;
                if (base + budget > euler_ab_cube_size(mid))
                    lo = mid;
                else
                    hi = mid;
            }
            l = hi;
        }
        int64_t w = (int64_t)p - R + euler_ab_term_size(a, f);
        SeriesPlanStep st = {};
        st.precision = w > 0 ? (uint64_t)w : 0;
        st.first = f;
        st.last = l;
        st.float_level = (uint32_t)h;
        if (h == 0) st.split_depth = (uint32_t)s;
        if (mode == 2) {
            // 28 bytes a word of D: the exact C, D, T, V hold 1 + 1 + 2 + 3
            // times its words; 44 bytes a word of precision: eleven numbers.
            // A truncated step is costed as if exact: its numbers are those
            // cut to the precision, and its thread halves each hold numbers
            // of up to the precision, which the exact sizes bound.
            uint64_t pw = st.precision;
            uint64_t m1 = mulsize_multiply_memory(pw, (uint32_t)t);
            uint64_t m2 = mulsize_multiply_memory_mt(pw, (uint32_t)t, 1, 1);
            uint64_t m =
                (uint64_t)(28 * (euler_ab_factorial_size(l) - euler_ab_factorial_size(f))) +
                44 * pw + 1 + (m1 > m2 ? m1 : m2);
            euler_plan_swap_fields(&st, m, free_bytes);
        }
        euler_plan_halvings(w, &threshold, &s, &h);
        series_plan_push(plan, &st);
        f = l;
    }
    return N;
}

// The top step is summed in RAM in both modes; in Basic Swap mode the other
// steps go to the swap step.
static void part1(Heap* heap, BigFloat* D, BigFloat* T, BigFloat* V, uint64_t p, uint32_t a,
                  int32_t t, int32_t status_level, bool swap) {
    int64_t R = euler_ab_term_size(a, (uint64_t)1 << a);
    SeriesPlan plan;
    uint64_t N = euler_series_ab_part1_plan(&plan, heap_free_bytes(heap), p, a, R, t, swap ? 2 : 1);
    int32_t detail = status_level >= 2 ? status_level : 0;
    bool show = status_level >= 1;

    const SeriesPlanStep* step = &plan.steps[--plan.count];
    if (show) {
        status_push_text(L"Summing...  ", 'W', 0);
        status_push_percent(0, N);
    }
    euler_status_steps_left(L"  1 ", detail, plan.count);
    if (detail == 0 && show) status_redraw_now();
    EulerAbTerms sums;
    euler_series_ab_split_float(heap, EULER_AB_PART1, step->first, step->last, &sums, false, p, a,
                                R, step, 0, t, detail);
    if (detail > 0) euler_status_pop(3);
    if (show) euler_status_pop(1);

    bool sums_in_swap = false;
    while (plan.count) {
        step = &plan.steps[--plan.count];
        if (show) status_push_percent(N - step->last, N);
        euler_status_steps_left(L"  1 ", detail, plan.count);
        if (detail == 0 && show) status_redraw();
        euler_series_ab_step(heap, EULER_AB_PART1, &sums, step, p, a, R, t, detail,
                             swap ? &sums_in_swap : nullptr);
        if (detail > 0) euler_status_pop(3);
        if (show) euler_status_pop(1);
    }
    if (show) euler_status_pop(1);
    series_plan_release(&plan);
    *D = sums.D;
    *T = sums.T;
    *V = sums.V;
}

void euler_series_ab_part1_ram(Heap* heap, BigFloat* D, BigFloat* T, BigFloat* V, uint64_t p,
                               uint32_t a, int32_t t, int32_t status_level) {
    part1(heap, D, T, V, p, a, t, status_level, false);
}

void euler_series_ab_part1_swap(Heap* heap, BigFloat* D, BigFloat* T, BigFloat* V, uint64_t p,
                                uint32_t a, int32_t t, int32_t status_level) {
    part1(heap, D, T, V, p, a, t, status_level, true);
}
