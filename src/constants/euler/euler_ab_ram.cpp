// Series A and B: part 1 (the falling terms), part 2 (the rising terms), and
// their merge with part 2 as the left range. In Basic Swap mode each part's
// results wait in swap while the other part is summed, and the final merge
// keeps every operand in swap when it is not in use.
#include "constants/euler/euler_internal.h"

void euler_series_ab(Heap* heap, BigFloat* D, BigFloat* T, BigFloat* V, uint64_t p, uint32_t a,
                     uint32_t k, int32_t status_level, bool swap) {
    int32_t t = k == 0 ? 0 : (int32_t)k + 1;
    if (status_level >= 1) {
        int64_t R = euler_ab_term_size(a, (uint64_t)1 << a);
        console_print(L"Series A and B:  ");
        console_print_grouped(euler_series_ab_term_count(p, a, R), 0);
        console_print(L" terms\n");
    }
    EulerAbTerms part1, part2, out;
    part1.C = bigfloat_empty();
    if (swap) {
        euler_series_ab_part1_swap(heap, &part1.D, &part1.T, &part1.V, p, a, t, status_level);
        euler_series_ab_park(&part1);
        euler_series_ab_part2_swap(heap, &part2.C, &part2.D, &part2.T, &part2.V, p, a, t,
                                   status_level);
        euler_series_ab_park(&part2);
    } else {
        euler_series_ab_part1_ram(heap, &part1.D, &part1.T, &part1.V, p, a, t, status_level);
        euler_series_ab_part2_ram(heap, &part2.C, &part2.D, &part2.T, &part2.V, p, a, t,
                                  status_level);
    }
    if (status_level >= 1) status_push_text(L"Final Merge...", 'W', 1);
    EulerAbPrecisions pr = euler_ab_uniform_precisions(p);
    if (swap)
        euler_series_ab_merge_swap(heap, &out, false, &part2, &part1, &pr, (int32_t)k);
    else
        euler_series_ab_final_merge(heap, &out, false, &part2, &part1, &pr, (int32_t)k, false);
    if (status_level >= 1) status_pop();
    *D = out.D;
    *T = out.T;
    *V = out.V;
}

void euler_series_ab_ram(Heap* heap, BigFloat* D, BigFloat* T, BigFloat* V, uint64_t p, uint32_t a,
                         uint32_t k, int32_t status_level) {
    euler_series_ab(heap, D, T, V, p, a, k, status_level, false);
}
