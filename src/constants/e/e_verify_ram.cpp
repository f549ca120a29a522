// Compute and verify e in Ram Only mode: one combined series gives Q = n!
// and the two numerators, and two final divisions give two results by two
// formulas,
//
//   Rc = 2 + Ta/Q     ("Computation", exp(1))
//   Rv = Q/Tb         ("Verification", 1/exp(-1))
//
// both written, converted with different cutting parameters, and compared by
// the last digits of their decimal files.
#include "constants/e/e_internal.h"
#include "output/output.h"
#include "settings/settings.h"

void e_verify_phase(const wchar_t* title) {
    console_print(title);
    console_print(L"\n");
    timer_phase_start();
}

namespace {

void phase_title(const wchar_t* title) {
    e_verify_phase(title);
    status_push_text(L"Iterating: ", 'W', 0);
}

// The test hook's fault: every bit of the middle word of the mantissa
// flipped, which changes the value by far more than the last digit written.
void corrupt_one_word(BigFloat* x) {
    x->mantissa.words[x->mantissa.length / 2] ^= 0xFFFFFFFFu;
}

} // namespace

void e_verify_ram(ComputeSettings* settings) {
    Heap* heap = settings->heap;
    const uint64_t pp = settings->precision_words + 2;
    const uint32_t k = settings->thread_exponent;
    const int32_t s = (int32_t)settings->status_level;

    // The driver's own lines show whatever the status level; s only goes on.
    int64_t t0 = timer_now();
    BigFloat R[2], Q; // Rc, Rv
    BigFloat* Rc = &R[0];
    BigFloat* Rv = &R[1];
    e_series_ram(&E_VERIFY, heap, R, &Q, pp, k, true, s);
    bigfloat_compact3(Rc, Rv, &Q);
    timer_phase_print();
    status_pop();

    // Rv = Q / Tb, then Rc = Ta / Q: Tb, Q and Ta go once they are read.
    BigFloat quotient;
    phase_title(L"Final Division - 1/exp(-1)...");
    series_divide_ram(heap, &Q, Rv, &quotient, pp, k, s, true);
    *Rv = quotient;
    bigfloat_compact3(Rc, Rv, &Q);
    status_pop();
    timer_phase_print();

    phase_title(L"Final Division - exp(1)...");
    series_divide_ram(heap, Rc, &Q, &quotient, pp, k, s, true);
    bigfloat_release(Rc);
    *Rc = quotient;
    status_pop();
    timer_phase_print();
    e_put_integer_word(Rc);

    bigfloat_compact2(Rc, Rv);
    timer_print_labeled(L"Compute + Verify", t0);
    console_print(L"\n");
    if (run_test_hooks.verify_fault) corrupt_one_word(Rv);

    digits_write_hex(settings, Rc, 1, 0, s);
    digits_write_hex(settings, Rv, 1, 1, s);
    console_print(L"\n");
    BaseConversionTable table;
    basetable_build_ram(heap, Rc, &table, k, s);
    digits_write_dec(settings, Rc, 1, &table, 0, s);
    uint64_t computation_key = run_last_digits_key(settings);
    console_print(L"\n");
    digits_write_dec(settings, Rv, 1, &table, 1, s);
    uint64_t verification_key = run_last_digits_key(settings);
    console_print(L"\n");
    run_verify_verdict(settings, computation_key, verification_key);
    basetable_release_ram(&table);
}
