// Compute and verify e in the two swap modes: the combined series gives Q
// and both numerators in swap, and two reciprocals with one product each
// give the two results,
//
//   Rv = (1/Tb) Q     ("Verification", 1/exp(-1))
//   Rc = 2 + Ta (1/Q) ("Computation", exp(1))
//
// both written, converted with different cutting parameters, and compared by
// the last digits of their decimal files; a mismatch is a failed run.
#include "constants/e/e_internal.h"
#include "output/output.h"
#include "settings/settings.h"
#include "swap/swap.h"
#include "swapnum/swapnum.h"

namespace {

// The test hook's fault: every bit of the middle word flipped.
void corrupt_one_word(Heap* heap, BigFloat* x) {
    mantissa_make_resident(heap, &x->mantissa, 0);
    x->mantissa.words[x->mantissa.length / 2] ^= 0xFFFFFFFFu;
}

void corrupt_one_word_advswap(SwapFloat* x) {
    const uint64_t at = x->pointer.offset + 4 * (x->length / 2);
    uint32_t w = 0;
    raidfile_read(x->pointer.file, at, &w, 4, run_io_buffer, run_io_buffer_bytes);
    w ^= 0xFFFFFFFFu;
    raidfile_write(x->pointer.file, at, &w, 4, run_io_buffer, run_io_buffer_bytes);
}

// x = 1/x in swap, then out = factor x; x is released.
void divide_swap(Heap* heap, BigFloat* x, BigFloat* factor, BigFloat* out, uint64_t pp, uint32_t k,
                 int32_t s) {
    status_push_text(L"Iterating: ", 'W', 0);
    swapnum_reciprocal_swap(heap, x, pp, (int32_t)k, s);
    bigfloat_move_to_swap(x);
    status_pop();
    e_push_multiplying(pp);
    bigfloat_multiply(heap, factor, x, out, pp, k);
    bigfloat_release(x);
    series_status_pop(2);
    timer_phase_print();
}

} // namespace

void e_verify_swap(ComputeSettings* settings) {
    Heap* heap = settings->heap;
    const uint64_t pp = settings->precision_words + 2;
    const uint32_t k = settings->thread_exponent;
    const int32_t s = (int32_t)settings->status_level;

    // The driver's own lines show whatever the status level; s only goes on.
    int64_t t0 = timer_now();
    BigFloat T[2], Q, Rc, Rv;
    e_series_swap(&E_VERIFY, heap, T, &Q, pp, k, true, s);
    bigfloat_move_to_swap(&T[0]);
    bigfloat_move_to_swap(&T[1]);
    bigfloat_move_to_swap(&Q);
    timer_phase_print();
    status_pop();

    // Tb goes with the first division; Q waits in swap for the second.
    e_verify_phase(L"Final Division - 1/exp(-1)...");
    divide_swap(heap, &T[1], &Q, &Rv, pp, k, s);
    bigfloat_move_to_swap(&Rv);
    bigfloat_move_to_swap(&Q);
    e_verify_phase(L"Final Division - exp(1)...");
    divide_swap(heap, &Q, &T[0], &Rc, pp, k, s);
    bigfloat_release(&T[0]);
    mantissa_make_resident(heap, &Rc.mantissa, 0);
    e_put_integer_word(&Rc);

    timer_print_labeled(L"Compute + Verify", t0);
    console_print(L"\n");
    if (run_test_hooks.verify_fault) corrupt_one_word(heap, &Rv);

    for (uint32_t i = 0; i < 2; i++) {
        BigFloat* x = i == 0 ? &Rc : &Rv;
        mantissa_make_resident(heap, &x->mantissa, 1);
        digits_write_hex(settings, x, 1, i, s);
        bigfloat_move_to_swap(x);
    }
    console_print(L"\n");
    BaseConversionTable table;
    basetable_build_swap(heap, &Rc, &table, k, s);
    digits_write_dec(settings, &Rc, 1, &table, 0, s);
    uint64_t computation_key = run_last_digits_key(settings);
    console_print(L"\n");
    basetable_move_to_swap(&table);
    digits_write_dec(settings, &Rv, 1, &table, 1, s);
    uint64_t verification_key = run_last_digits_key(settings);
    console_print(L"\n");
    run_verify_verdict(settings, computation_key, verification_key);
    basetable_release_ram(&table);
}

void e_verify_advswap(ComputeSettings* settings) {
    Heap* heap = settings->heap;
    const uint64_t pp = settings->precision_words + 2;
    const uint32_t k = settings->thread_exponent;
    const int32_t s = (int32_t)settings->status_level;

    int64_t t0 = timer_now();
    SwapFloat T[2], Q;
    e_series_advswap(&E_VERIFY, heap, T, &Q, pp, k, true, s);
    timer_phase_print();
    status_pop();

    // Rv = (1/Tb) Q in Tb's record, Q kept; then Rc = (1/Q) Ta in Q's.
    SwapFloat* Rv = &T[1];
    SwapFloat* Rc = &Q;
    e_verify_phase(L"Final Division - 1/exp(-1)...");
    e_quotient_advswap(heap, &T[1], &Q, pp, k, s, true);
    timer_phase_print();
    e_verify_phase(L"Final Division - exp(1)...");
    e_quotient_advswap(heap, &Q, &T[0], pp, k, s, true);
    swapnum_release_advswap(&T[0]);
    timer_phase_print();
    e_put_integer_word_advswap(Rc);

    timer_print_labeled(L"Compute + Verify", t0);
    console_print(L"\n");
    if (run_test_hooks.verify_fault) corrupt_one_word_advswap(Rv);

    digits_write_hex_advswap(settings, Rc, 1, 0, s);
    digits_write_hex_advswap(settings, Rv, 1, 1, s);
    console_print(L"\n");
    BaseConversionTable table;
    basetable_build_advswap(heap, Rc->length, &table, k, s);
    digits_write_dec_advswap(settings, Rc, 1, &table, 0, s);
    uint64_t computation_key = run_last_digits_key(settings);
    console_print(L"\n");
    basetable_move_to_swap(&table);
    digits_write_dec_advswap(settings, Rv, 1, &table, 1, s);
    uint64_t verification_key = run_last_digits_key(settings);
    console_print(L"\n");
    run_verify_verdict(settings, computation_key, verification_key);
    basetable_destroy(&table);
}
