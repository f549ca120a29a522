// Compute and Verify for Log(2) and Log(10) in Advanced Swap mode: the run of
// Ram Only on swap numbers. A multiple of a shared value is its full word
// product (no precision cut); the sums run at p words; every temporary's
// files are deleted as soon as it has been added. One Advanced Swap table,
// sized from A, serves both decimal conversions.
#include "constants/log/log_internal.h"
#include "output/output.h"
#include "settings/settings.h"
#include "swap/swap.h"
#include "swapnum/swapnum.h"

namespace {

// V = ArcCoth(n); A -+ a V; B +- b V, V released before its second multiple
// is added.
void shared_value(Heap* heap, uint32_t n, SwapFloat* A, SwapFloat* B, uint32_t a, uint32_t b,
                  bool a_subtracts, uint64_t p, uint32_t k, int32_t status) {
    SwapFloat V, M;
    arccoth_advswap(heap, n, &V, p, k, status);
    swapnum_mul_u32_advswap(heap, &V, a, &M);
    if (a_subtracts)
        swapnum_sub_advswap(heap, A, &M, p);
    else
        swapnum_add_advswap(heap, A, &M, p);
    swapnum_release_advswap(&M);
    swapnum_mul_u32_advswap(heap, &V, b, &M);
    swapnum_release_advswap(&V);
    if (a_subtracts)
        swapnum_add_advswap(heap, B, &M, p);
    else
        swapnum_sub_advswap(heap, B, &M, p);
    swapnum_release_advswap(&M);
}

// The test hook's fault: bits of a word in the middle of the stored words
// flip, so every digit from there on differs.
void corrupt_middle_word(SwapFloat* x) {
    if (x->length < 3) return;
    const int64_t at = x->exponent + int64_t(x->length / 2);
    uint32_t w;
    swapnum_read_words_advswap(x, at, 1, &w);
    w ^= 0x5A5A5A5Au;
    raidfile_write_ptr({x->pointer.file, x->pointer.offset + 4 * (x->length / 2)}, &w, 4,
                       run_io_buffer, run_io_buffer_bytes);
}

void log_verify_advswap(ComputeSettings* settings, const VerifyCoefficients* c) {
    int64_t start = timer_now();
    Heap* heap = settings->heap;
    uint64_t p = settings->precision_words + 2;
    uint32_t k = settings->thread_exponent;
    int32_t status = (int32_t)settings->status_level;

    SwapFloat A, B;
    arccoth_advswap(heap, 99, &A, p, k, status);
    swapnum_mul_u32_inplace_advswap(heap, &A, c->c99);
    arccoth_advswap(heap, 251, &B, p, k, status);
    swapnum_mul_u32_inplace_advswap(heap, &B, c->c251);
    shared_value(heap, 449, &A, &B, c->a449, c->b449, true, p, k, status);
    shared_value(heap, 4801, &A, &B, c->a4801, c->b4801, false, p, k, status);
    shared_value(heap, 8749, &A, &B, c->a8749, c->b8749, true, p, k, status);
    timer_print_labeled(L"Compute + Verify", start);
    if (run_test_hooks.verify_fault) corrupt_middle_word(&B);

    console_print(L"\n");
    digits_write_hex_advswap(settings, &A, c->integer_digits, 0, status);
    digits_write_hex_advswap(settings, &B, c->integer_digits, 1, status);
    console_print(L"\n");
    BaseConversionTable table;
    basetable_build_advswap(heap, A.length, &table, k, status);
    digits_write_dec_advswap(settings, &A, c->integer_digits, &table, 0, status);
    uint64_t key1 = run_last_digits_key(settings);
    console_print(L"\n");
    digits_write_dec_advswap(settings, &B, c->integer_digits, &table, 1, status);
    uint64_t key2 = run_last_digits_key(settings);
    console_print(L"\n");
    run_verify_verdict(settings, key1, key2);
    basetable_destroy(&table);
}

} // namespace

void log_log2_verify_advswap(ComputeSettings* settings) {
    log_verify_advswap(settings, &LOG2_VERIFY);
}

void log_log10_verify_advswap(ComputeSettings* settings) {
    log_verify_advswap(settings, &LOG10_VERIFY);
}
