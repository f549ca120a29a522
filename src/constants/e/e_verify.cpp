// Compute and verify e in each memory mode: one combined series gives Q = n!
// and the two numerators, and two final divisions (the mode's, e_modes.h)
// give two results by two formulas,
//
//   Rv = Q/Tb         ("Verification", 1/exp(-1))
//   Rc = 2 + Ta/Q     ("Computation", exp(1))
//
// both written, converted with different cutting parameters, and compared by
// the last digits of their decimal files; a mismatch is a failed run.
//
// Between the steps the numbers wait as the mode has them wait: Ram Only
// compacts them after the series, after the first division and before the
// output; Basic Swap moves each to swap as soon as a step stops using it.
#include "constants/e/e_modes.h"

namespace {

// The test hook's fault in the verification result: every bit of its middle
// word, which changes the value by far more than the last digit written.
constexpr uint32_t E_VERIFY_FAULT = 0xFFFFFFFFu;

// A final division's title line and a new timed phase.
void division_phase(const wchar_t* title) {
    console_print(title);
    console_print(L"\n");
    timer_phase_start();
}

template <class M>
void e_verify(ComputeSettings* settings) {
    Heap* heap = settings->heap;
    const uint64_t pp = settings->precision_words + 2;
    const uint32_t k = settings->thread_exponent;
    const int32_t s = (int32_t)settings->status_level;

    // The driver's own lines show whatever the status level; s only goes on.
    int64_t t0 = timer_now();
    typename M::Number T[2], Q, Rc, Rv; // T: Ta, Tb
    M::series(&E_VERIFY, heap, T, &Q, pp, k, true, s);
    M::compact(&T[0], &T[1], &Q);
    M::to_swap(&T[0]);
    M::to_swap(&T[1]);
    M::to_swap(&Q);
    timer_phase_print();
    status_pop();

    // Rv = Q / Tb, then Rc = Ta / Q: Tb, Q and Ta go once they are read.
    division_phase(L"Final Division - 1/exp(-1)...");
    M::divide(heap, &Q, &T[1], &Rv, pp, k, s, true);
    M::compact(&T[0], &Rv, &Q);
    timer_phase_print();
    M::to_swap(&Rv);
    M::to_swap(&Q);
    division_phase(L"Final Division - exp(1)...");
    M::divide(heap, &T[0], &Q, &Rc, pp, k, s, true);
    M::release(&T[0]);
    timer_phase_print();
    M::to_ram(heap, &Rc);
    e_put_integer_word(&Rc);

    M::compact(&Rc, &Rv);
    timer_print_labeled(L"Compute + Verify", t0);
    console_print(L"\n");
    if (run_test_hooks.verify_fault) M::corrupt(heap, &Rv, E_VERIFY_FAULT);
    mode_write_verified<M>(settings, &Rc, &Rv, 1);
}

} // namespace

void e_verify_ram(ComputeSettings* settings) {
    e_verify<ERam>(settings);
}

void e_verify_swap(ComputeSettings* settings) {
    e_verify<ESwap>(settings);
}

void e_verify_advswap(ComputeSettings* settings) {
    e_verify<EAdvswap>(settings);
}
