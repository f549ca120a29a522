// Compute and Verify for Log(2) and Log(10) in Basic Swap mode: the run of
// Ram Only (five shared ArcCoth values, two sums A and B, both written, the
// last 16 decimal digits compared) with the accumulators resting in swap
// between their changes, each result back in swap right after its
// hexadecimal digits, and the conversion table moved to swap between the two
// decimal conversions.
#include "constants/log/log_internal.h"
#include "output/output.h"
#include "settings/settings.h"

namespace {

// x = x +- M, then x back to swap; M released.
void combine(Heap* heap, BigFloat* x, BigFloat* M, bool subtract, uint64_t p) {
    if (subtract)
        bigfloat_sub_in_place(heap, x, M, p);
    else
        bigfloat_add_in_place(heap, x, M, p);
    bigfloat_release(M);
    bigfloat_move_to_swap(x);
}

// V = ArcCoth(n); A -+ a V; B +- b V, V released before its second multiple
// is added.
void shared_value(Heap* heap, uint32_t n, BigFloat* A, BigFloat* B, uint32_t a, uint32_t b,
                  bool a_subtracts, uint64_t p, uint32_t k, int32_t status) {
    BigFloat V, M;
    arccoth_swap(heap, n, &V, p, k, status);
    log_mul_u32_trunc_ram(heap, &V, a, &M, p);
    combine(heap, A, &M, a_subtracts, p);
    log_mul_u32_trunc_ram(heap, &V, b, &M, p);
    bigfloat_release(&V);
    combine(heap, B, &M, !a_subtracts, p);
}

void scaled_value(Heap* heap, uint32_t n, uint32_t c, BigFloat* x, uint64_t p, uint32_t k,
                  int32_t status) {
    arccoth_swap(heap, n, x, p, k, status);
    bigfloat_mul_u32_in_place(heap, x, c, p);
    bigfloat_move_to_swap(x);
}

// The hexadecimal digits of x, read back from swap for the writer; x waits
// in swap again afterwards.
void write_hex(ComputeSettings* settings, BigFloat* x, uint32_t integer_digits, uint32_t secondary,
               int32_t status) {
    mantissa_make_resident(settings->heap, &x->mantissa, 1);
    digits_write_hex(settings, x, integer_digits, secondary, status);
    bigfloat_move_to_swap(x);
}

void log_verify_swap(ComputeSettings* settings, const VerifyCoefficients* c) {
    int64_t start = timer_now();
    Heap* heap = settings->heap;
    uint64_t p = settings->precision_words + 2;
    uint32_t k = settings->thread_exponent;
    int32_t status = (int32_t)settings->status_level;

    BigFloat A, B;
    scaled_value(heap, 99, c->c99, &A, p, k, status);
    scaled_value(heap, 251, c->c251, &B, p, k, status);
    shared_value(heap, 449, &A, &B, c->a449, c->b449, true, p, k, status);
    shared_value(heap, 4801, &A, &B, c->a4801, c->b4801, false, p, k, status);
    shared_value(heap, 8749, &A, &B, c->a8749, c->b8749, true, p, k, status);
    timer_print_labeled(L"Compute + Verify", start);
    if (run_test_hooks.verify_fault) {
        // The test hook's fault: one word of B flipped, its swap copy dropped
        // so the flipped words are the ones written back.
        mantissa_make_resident(heap, &B.mantissa, 0);
        if (B.mantissa.length >= 3) B.mantissa.words[B.mantissa.length / 2] ^= 0x5A5A5A5Au;
        bigfloat_move_to_swap(&B);
    }

    console_print(L"\n");
    write_hex(settings, &A, c->integer_digits, 0, status);
    write_hex(settings, &B, c->integer_digits, 1, status);
    console_print(L"\n");
    BaseConversionTable table;
    basetable_build_swap(heap, &A, &table, k, status);
    digits_write_dec(settings, &A, c->integer_digits, &table, 0, status);
    uint64_t key1 = run_last_digits_key(settings);
    console_print(L"\n");
    basetable_move_to_swap(&table);
    digits_write_dec(settings, &B, c->integer_digits, &table, 1, status);
    uint64_t key2 = run_last_digits_key(settings);
    console_print(L"\n");
    run_verify_verdict(settings, key1, key2);
    basetable_release_ram(&table);
}

} // namespace

void log_log2_verify_swap(ComputeSettings* settings) {
    log_verify_swap(settings, &LOG2_VERIFY);
}

void log_log10_verify_swap(ComputeSettings* settings) {
    log_verify_swap(settings, &LOG10_VERIFY);
}
