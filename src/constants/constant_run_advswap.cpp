// The Advanced Swap run function of a constant: the result stays in swap
// files from its computation to the decimal conversion, which consumes it.
#include "constants/constants.h"
#include "output/output.h"
#include "runtime/runtime.h"
#include "swap/swap.h"

void constant_write_advswap(ComputeSettings* settings, SwapFloat* result, uint64_t hex_integer,
                            uint64_t dec_integer, uint32_t secondary) {
    int32_t status = (int32_t)settings->status_level;
    console_print(L"\n");
    digits_write_hex_advswap(settings, result, hex_integer, secondary, status);
    console_print(L"\n");
    BaseConversionTable table;
    basetable_build_advswap(settings->heap, result->length, &table, settings->thread_exponent,
                            status);
    digits_write_dec_advswap(settings, result, dec_integer, &table, secondary, status);
    basetable_destroy(&table);
}

void constant_run_advswap(ComputeSettings* settings, ConstantComputeAdvswap compute,
                          uint32_t integer_digits, uint32_t secondary) {
    SwapFloat result;
    compute(settings->heap, &result, settings->precision_words, settings->thread_exponent,
            (int32_t)settings->status_level);
    constant_write_advswap(settings, &result, integer_digits, integer_digits, secondary);
}
