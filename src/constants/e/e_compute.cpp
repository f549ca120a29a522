// e by one series in each memory mode: the whole series [1, n) summed
// exactly along the mode's halvings, then one division at the working
// precision pp = p + 2 words:
//
//   exp(1):   e = 2 + T/Q      T/Q = sum_{k=2..n} 1/k!
//   exp(-1):  e = Q/T          T/Q = sum_{k=2..n} (-1)^k/k!
//
// The division is the mode's (e_modes.h): a Newton quotient in RAM, a
// reciprocal and one product in the swap modes. Before it, Ram Only slides
// T and Q down the pool and Basic Swap moves both to swap.
#include "constants/e/e_modes.h"

namespace {

template <class M>
void e_compute(const ESeries* s, Heap* heap, typename M::Number* out, uint64_t p, uint32_t k,
               int32_t status) {
    const uint64_t pp = p + 2;
    const bool show = status > 0;
    int64_t t0 = timer_now();
    typename M::Number T, Q;
    M::series(s, heap, &T, &Q, pp, k, show, status);
    M::compact(&T, &Q);
    M::to_swap(&T);
    M::to_swap(&Q);
    if (show) status_pop();
    const bool exp1 = s == &E_EXP1;
    typename M::Number* dividend = exp1 ? &T : &Q;
    M::divide(heap, dividend, exp1 ? &Q : &T, out, pp, k, status, show);
    M::release(dividend);
    if (exp1) {
        M::to_ram(heap, out);
        e_put_integer_word(out);
    }
    if (show) {
        timer_phase_print();
        timer_print_labeled(L"e", t0);
    }
}

} // namespace

void e_put_integer_word(BigFloat* x) {
    Mantissa* m = &x->mantissa;
    if ((int64_t)m->length != -x->exponent || m->capacity <= m->length)
        fatal_assertion(L"Critical Algorithmic Failure: ", L"e", L"Fraction out of range");
    m->words[m->length++] = 2;
}

// A product's file keeps room for the word above its top.
void e_put_integer_word(SwapFloat* x) {
    if (x->exponent + int64_t(x->length) != 0 || x->pointer.offset / 4 + x->length >= x->capacity)
        fatal_assertion(L"Critical Algorithmic Failure: ", L"e", L"Fraction out of range");
    const uint32_t two = 2;
    raidfile_write(x->pointer.file, x->pointer.offset + 4 * x->length, &two, 4, run_io_buffer,
                   run_io_buffer_bytes);
    x->length++;
}

void e_exp1_compute_ram(Heap* heap, BigFloat* out, uint64_t p, uint32_t k, int32_t status_level) {
    e_compute<ERam>(&E_EXP1, heap, out, p, k, status_level);
}

void e_expm1_compute_ram(Heap* heap, BigFloat* out, uint64_t p, uint32_t k, int32_t status_level) {
    e_compute<ERam>(&E_EXPM1, heap, out, p, k, status_level);
}

void e_exp1_compute_swap(Heap* heap, BigFloat* out, uint64_t p, uint32_t k, int32_t status_level) {
    e_compute<ESwap>(&E_EXP1, heap, out, p, k, status_level);
}

void e_expm1_compute_swap(Heap* heap, BigFloat* out, uint64_t p, uint32_t k, int32_t status_level) {
    e_compute<ESwap>(&E_EXPM1, heap, out, p, k, status_level);
}

void e_exp1_compute_advswap(Heap* heap, SwapFloat* out, uint64_t p, uint32_t k,
                            int32_t status_level) {
    e_compute<EAdvswap>(&E_EXP1, heap, out, p, k, status_level);
}

void e_expm1_compute_advswap(Heap* heap, SwapFloat* out, uint64_t p, uint32_t k,
                             int32_t status_level) {
    e_compute<EAdvswap>(&E_EXPM1, heap, out, p, k, status_level);
}
