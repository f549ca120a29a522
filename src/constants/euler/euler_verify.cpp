// Compute and verify in Ram Only and Basic Swap mode: the constant with
// refinement at a ("Computation"), then without refinement at a + 1
// ("Verification"), which shares the first run's Log(2) and base conversion
// table; both results are written and their last 16 decimal digits compared.
// A mismatch is a failed run in either mode (red verdict, exit code 1, no
// validation file).
#include "constants/euler/euler_internal.h"
#include "output/output.h"
#include "settings/settings.h"

void euler_verify(ComputeSettings* settings, bool swap) {
    Heap* heap = settings->heap;
    const uint32_t a = settings->parameter;
    const uint64_t p = settings->precision_words + 2;
    const uint32_t k = settings->thread_exponent;
    const int32_t level = (int32_t)settings->status_level;
    if (swap) euler_swap_plans_check(heap, p, a, k, true);

    // The driver's own texts show whatever the status level.
    int64_t start = timer_now();
    timer_phase_start();
    BigFloat result, L, w;
    euler_quotient(heap, a, &result, p, k, k, true, true, level, swap);
    euler_log2(heap, &L, p, k, true, level, start, swap);
    // a Log(2) from a one-word copy of a, so L keeps its value for the second run.
    bigfloat_set_u32(heap, &w, a);
    bigfloat_multiply_in_place(heap, &w, &L, p, k);
    if (swap) bigfloat_move_to_swap(&L);
    bigfloat_sub_in_place(heap, &result, &w, p);
    bigfloat_release(&w);
    if (swap)
        mantissa_make_resident(heap, &result.mantissa, 0);
    else
        bigfloat_compact2(&result, &L);
    timer_print_labeled(L"Compute", start);
    console_print(L"\n");
    digits_write_hex(settings, &result, 0, 0, level);
    console_print(L"\n");
    if (swap) bigfloat_move_to_swap(&result);
    BaseConversionTable table;
    basetable_build(heap, &result, &table, k, level, swap);
    digits_write_dec(settings, &result, 0, &table, 0, level);
    uint64_t computation_key = run_last_digits_key(settings);

    console_print(L"\n\nBegin Verification:\n\n");
    start = timer_now();
    if (swap)
        basetable_move_to_swap(&table);
    else
        bigfloat_compact1(&L);
    timer_phase_start();
    euler_quotient(heap, a + 1, &result, p, k, k, false, true, level, swap);
    bigfloat_mul_u32_in_place(heap, &L, a + 1, p);
    bigfloat_sub_in_place(heap, &result, &L, p);
    bigfloat_release(&L);
    mantissa_make_resident(heap, &result.mantissa, 0);
    // The test hook: every bit of the middle word flipped changes the value
    // far above the last digit written.
    if (run_test_hooks.verify_fault) result.mantissa.words[result.mantissa.length / 2] ^= 0xFFFFFFFFu;
    timer_print_labeled(L"Verify", start);
    console_print(L"\n");
    digits_write_hex(settings, &result, 0, 1, level);
    console_print(L"\n");
    if (swap) bigfloat_move_to_swap(&result);
    digits_write_dec(settings, &result, 0, &table, 1, level);
    uint64_t verification_key = run_last_digits_key(settings);
    console_print(L"\n");
    run_verify_verdict(settings, computation_key, verification_key);
    basetable_release_ram(&table);
}

void euler_verify_ram(ComputeSettings* settings) {
    euler_verify(settings, false);
}

void euler_verify_swap(ComputeSettings* settings) {
    euler_verify(settings, true);
}
