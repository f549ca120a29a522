// The whole e series [1, n) in RAM, summed exactly for working precision pp
// words: n = e_term_count(pp), so the tail after term n is below
// 1/(n+1)! < B^-pp. Also the series' heading and the final product's status.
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
