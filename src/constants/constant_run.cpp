// The run functions every constant shares: compute the value, then its
// output in the memory mode of the run (hexadecimal digits, the base
// conversion table and decimal digits; mode_write_result). The decimal
// writer takes the result over; the table is released last.
#include "constants/constants.h"
#include "constants/mode_ops.h"

namespace {

// Basic Swap: the result comes back in RAM without its swap copy before it
// is compacted; the hexadecimal writer then leaves it in swap for the table.
void run(ComputeSettings* settings, ConstantComputeRam compute, uint32_t integer_digits,
         uint32_t secondary, bool swap, bool compact) {
    Heap* heap = settings->heap;
    BigFloat result;
    compute(heap, &result, settings->precision_words, settings->thread_exponent,
            (int32_t)settings->status_level);
    if (swap) SwapOps::to_ram(heap, &result);
    // The free space above the result is one piece for the table and the
    // conversion.
    if (compact) bigfloat_compact1(&result);
    if (swap)
        mode_write_result<SwapOps>(settings, &result, integer_digits, integer_digits, secondary);
    else
        mode_write_result<RamOps>(settings, &result, integer_digits, integer_digits, secondary);
}

} // namespace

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

void constant_write_advswap(ComputeSettings* settings, SwapFloat* result, uint64_t hex_integer,
                            uint64_t dec_integer, uint32_t secondary) {
    mode_write_result<AdvswapOps>(settings, result, hex_integer, dec_integer, secondary);
}

void constant_run_advswap(ComputeSettings* settings, ConstantComputeAdvswap compute,
                          uint32_t integer_digits, uint32_t secondary) {
    SwapFloat result;
    compute(settings->heap, &result, settings->precision_words, settings->thread_exponent,
            (int32_t)settings->status_level);
    constant_write_advswap(settings, &result, integer_digits, integer_digits, secondary);
}
