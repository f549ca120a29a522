// The refinement series C: its plan and its drivers, the series template's
// in Ram Only and Basic Swap mode. The series is asymptotic (its terms fall
// until 2n and grow after), so it is cut where a term is p words small, at 2n
// at the latest. The blocks' working precision p + E_c(f) falls from block to
// block; the first blocks are summed exactly, the later ones truncated, and
// they are folded together from the last to the first, so no running P is
// ever kept.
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
                // The block's numbers, and the scratch of one product of
                // its precision, which they do not count.
                uint64_t pw = st.precision;
                uint64_t m1 = mulsize_multiply_memory(pw, (uint32_t)L);
                uint64_t m2 = mulsize_multiply_memory_mt(pw, (uint32_t)L, 1, 1);
                uint64_t m = (uint64_t)std::floor((double)pw * sysinfo_series_c_factor) * 4 +
                             (m1 > m2 ? m1 : m2);
                euler_plan_swap_fields(&st, m, free_bytes);
            }
        }
        euler_plan_halvings(w, &threshold, &split, &i);
        series_plan_push(plan, &st);
        f = l;
    } while (l < N);
    return N;
}

int32_t euler_series_c_levels(int32_t k) {
    return k <= 0 ? 0 : k == 1 ? 2 : k + 2;
}

void euler_series_c_ram_entry(Heap* heap, BigFloat* T, BigFloat* Q, uint64_t p, uint32_t a,
                              int32_t k, int32_t status_level) {
    euler_series_c_ram(heap, T, Q, p, a, euler_series_c_levels(k), status_level);
}

void euler_series_c_ram(Heap* heap, BigFloat* T, BigFloat* Q, uint64_t p, uint32_t a, int32_t L,
                        int32_t status_level) {
    SeriesDescriptor s = euler_series_c_descriptor(a);
    series_sum_ram(&s, heap, T, Q, p, L, status_level);
}

void euler_series_c_swap_entry(Heap* heap, BigFloat* T, BigFloat* Q, uint64_t p, uint32_t a,
                               int32_t k, int32_t status_level) {
    SeriesDescriptor s = euler_series_c_descriptor(a);
    series_sum_swap(&s, heap, T, Q, p, euler_series_c_levels(k), status_level);
}
