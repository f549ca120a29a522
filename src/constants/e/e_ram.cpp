// Ram Only e: the whole series [1, n) summed exactly, then one division at
// the working precision pp = p + 2 words:
//
//   exp(1):   e = 2 + T/Q      T/Q = sum_{k=2..n} 1/k!
//   exp(-1):  e = Q/T          T/Q = sum_{k=2..n} (-1)^k/k!
//
// The tail after term n is below 1/(n+1)! < B^-pp by the choice of n.
#include "constants/e/e_internal.h"
#include "settings/settings.h"

uint64_t e_series_begin(uint64_t pp, bool show) {
    uint64_t n = e_term_count(pp);
    if (show) {
        console_print(L"Summing Series:  ");
        console_print_grouped(n, 0);
        console_print(L" terms\n");
        timer_phase_start();
        status_push_text(L"Summing...  ", 'W', 0);
    }
    return n;
}

void e_push_multiplying(uint64_t pp) {
    status_push_text(L"Multiplying...  ", 'W', 0);
    status_push_number(series_status_digits(pp), 'Y', 1);
}

void e_series_ram(const ESeries* s, Heap* heap, BigFloat* T, BigFloat* Q, uint64_t pp, uint32_t k,
                  bool show, int32_t status) {
    uint64_t n = e_series_begin(pp, show);
    SeriesPlanStep step = {};
    step.precision = pp;
    step.first = 1;
    step.last = n;
    step.split_depth = e_split_depth(pp, k);
    BigInt Ti[2], Qi;
    e_split_top(s, heap, 1, n, Ti, &Qi, &step, 0, k > 0 ? (int32_t)k + 1 : 0, status);
    for (uint32_t j = 0; j < s->count; j++)
        bigint_to_bigfloat(&Ti[j], &T[j]);
    bigint_to_bigfloat(&Qi, Q);
}

void e_put_integer_word(BigFloat* x) {
    Mantissa* m = &x->mantissa;
    if ((int64_t)m->length != -x->exponent || m->capacity <= m->length)
        fatal_assertion(L"Critical Algorithmic Failure: ", L"e", L"Fraction out of range");
    m->words[m->length++] = 2;
}

namespace {

void compute_ram(const ESeries* s, Heap* heap, BigFloat* out, uint64_t p, uint32_t k,
                 int32_t status) {
    const uint64_t pp = p + 2;
    const bool show = status > 0;
    int64_t t0 = timer_now();
    BigFloat T, Q;
    e_series_ram(s, heap, &T, &Q, pp, k, show, status);
    // The free space in one piece for the division's products.
    bigfloat_compact2(&T, &Q);
    if (show) {
        status_pop();
        status_push_text(L"Iterating: ", 'W', 0);
    }
    if (s == &E_EXP1) {
        series_divide_ram(heap, &T, &Q, out, pp, k, status, true);
        bigfloat_release(&T);
        e_put_integer_word(out);
    } else {
        series_divide_ram(heap, &Q, &T, out, pp, k, status, true);
        bigfloat_release(&Q);
    }
    if (show) {
        status_pop();
        timer_phase_print();
        timer_print_labeled(L"e", t0);
    }
}

} // namespace

void e_exp1_compute_ram(Heap* heap, BigFloat* out, uint64_t p, uint32_t k, int32_t status_level) {
    compute_ram(&E_EXP1, heap, out, p, k, status_level);
}

void e_expm1_compute_ram(Heap* heap, BigFloat* out, uint64_t p, uint32_t k, int32_t status_level) {
    compute_ram(&E_EXPM1, heap, out, p, k, status_level);
}
