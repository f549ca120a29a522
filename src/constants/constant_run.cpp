// The Ram Only run function of a constant, the same for every constant: the
// value, its hexadecimal digits, the base conversion table and its decimal
// digits. The decimal writer takes the result over; the table is released
// last.
#include "bignum/bignum.h"
#include "constants/constants.h"
#include "output/output.h"
#include "runtime/runtime.h"

static void run(ComputeSettings* settings, ConstantComputeRam compute, uint32_t integer_digits,
                uint32_t secondary, bool swap, bool compact) {
    Heap* heap = settings->heap;
    uint64_t p = settings->precision_words;
    uint32_t k = settings->thread_exponent;
    int32_t status = (int32_t)settings->status_level;

    BigFloat result;
    compute(heap, &result, p, k, status);
    if (swap) mantissa_make_resident(heap, &result.mantissa, 0);
    // The free space above the result is one piece for the table and the
    // conversion.
    if (compact) bigfloat_compact1(&result);
    console_print(L"\n");
    digits_write_hex(settings, &result, integer_digits, secondary, status);
    console_print(L"\n");
    if (swap) bigfloat_move_to_swap(&result);
    BaseConversionTable table;
    basetable_build(heap, &result, &table, k, status, swap);
    digits_write_dec(settings, &result, integer_digits, &table, secondary, status);
    basetable_release_ram(&table);
}

void constant_run_ram(ComputeSettings* settings, ConstantComputeRam compute,
                      uint32_t integer_digits, uint32_t secondary) {
    run(settings, compute, integer_digits, secondary, false, true);
}

void constant_run_swap(ComputeSettings* settings, ConstantComputeRam compute,
                       uint32_t integer_digits, uint32_t secondary) {
    run(settings, compute, integer_digits, secondary, true, true);
}

void constant_run_swap_in_place(ComputeSettings* settings, ConstantComputeRam compute,
                                uint32_t integer_digits, uint32_t secondary) {
    run(settings, compute, integer_digits, secondary, true, false);
}
