// The finish of a series constant whose value is a quotient of its sums:
//
//   x = (T + c0 Q) / (D Q)
//
// with T/Q the series (term 0 excluded), c0 its term 0 over any common
// factor and D the outer divisor. Zeta(3) (c0 = 77 and D = 64, or 12463 and
// 10368) and Catalan's Lupas series finish this way. Everything runs at
// p + 2 words; products keep at most p + 5.
#include "bignum/bignum.h"
#include "constants/series/series.h"
#include "runtime/runtime.h"
#include "swapnum/swapnum.h"

// Basic Swap keeps T in swap while 1/(D Q) is iterated (the swap reciprocal,
// whose top levels wait in swap too) and Q in swap before the product; Ram
// Only compacts the pool instead. Both give the same words.
static void quotient(const SeriesDescriptor* s, Heap* heap, BigFloat* out, uint64_t p, uint32_t k,
                     int32_t status_level, uint32_t c0, uint32_t divisor, const wchar_t* label,
                     bool swap) {
    uint64_t pw = p + 2;
    bool show = status_level >= 1;
    if (show) timer_phase_start();
    int64_t t0 = timer_now();

    BigFloat Q, C;
    int32_t levels = k > 0 ? (int32_t)k + 1 : 0;
    if (swap)
        series_sum_swap(s, heap, out, &Q, pw, levels, status_level);
    else
        series_sum_ram(s, heap, out, &Q, pw, levels, status_level);
    if (show) {
        status_clear_line();
        console_print(L"Finalizing...");
    }
    bigfloat_set_u32(heap, &C, c0);
    bigfloat_multiply_in_place(heap, &C, &Q, pw, k);
    bigfloat_add_in_place(heap, out, &C, pw);
    bigfloat_release(&C);
    bigfloat_mul_u32_in_place(heap, &Q, divisor, pw);

    if (show) status_push_text(L"Iterating: ", 'W', 0);
    if (swap) {
        bigfloat_move_to_swap(out);
        bigfloat_move_to_swap(&Q);
        swapnum_reciprocal_swap(heap, &Q, pw, (int32_t)k, status_level);
    } else {
        bigfloat_reciprocal_in_place(heap, &Q, pw, k, status_level);
        bigfloat_compact2(out, &Q);
    }
    if (show) {
        status_pop();
        status_push_text(L"Multiplying...  ", 'W', 0);
        status_push_number(series_status_digits(pw), 'Y', 1);
    }
    if (swap) bigfloat_move_to_swap(&Q);
    bigfloat_multiply_in_place(heap, out, &Q, pw, k);
    bigfloat_release(&Q);
    bigfloat_compact1(out);
    if (show) {
        status_pop();
        status_pop();
        timer_phase_print();
        timer_print_labeled(label, t0);
    }
}

void series_quotient_ram(const SeriesDescriptor* s, Heap* heap, BigFloat* out, uint64_t p,
                         uint32_t k, int32_t status_level, uint32_t c0, uint32_t divisor,
                         const wchar_t* label) {
    quotient(s, heap, out, p, k, status_level, c0, divisor, label, false);
}

void series_quotient_swap(const SeriesDescriptor* s, Heap* heap, BigFloat* out, uint64_t p,
                          uint32_t k, int32_t status_level, uint32_t c0, uint32_t divisor,
                          const wchar_t* label) {
    quotient(s, heap, out, p, k, status_level, c0, divisor, label, true);
}
