// Basic Swap e: the series halved twice with each finished half waiting in
// swap, the quarters summed exactly in RAM, the merges exact with every
// operand in swap before each product; then one reciprocal in swap and one
// product at pp = p + 2 words:
//
//   exp(1):   e = 2 + T (1/Q)      exp(-1):   e = (1/T) Q
#include "constants/e/e_internal.h"
#include "settings/settings.h"
#include "swap/swap.h"
#include "swapnum/swapnum.h"

namespace {

// The swap halvings of the whole series and the RAM recursion's split depth.
SeriesPlanStep swap_step(uint64_t pp, uint64_t n) {
    SeriesPlanStep step = {};
    step.precision = pp;
    step.first = 1;
    step.last = n;
    step.split_depth = 1;
    step.ram_depth = E_SWAP_HALVINGS;
    step.swap_merge = 1;
    return step;
}

} // namespace

void e_split_swap(const ESeries* s, Heap* heap, uint64_t first, uint64_t last, BigFloat* T,
                  BigFloat* Q, const SeriesPlanStep* step, uint32_t depth, int32_t levels,
                  int32_t status) {
    if (depth == step->ram_depth || last - first < E_SPLIT_MT_TERMS) {
        const bool mark = status > 0 && step->swap_merge;
        if (mark) status_push_text(L":", 'G', 0);
        BigInt Ti[2], Qi;
        e_split_top(s, heap, first, last, Ti, &Qi, step, 0, levels, status);
        for (uint32_t j = 0; j < s->count; j++)
            bigint_to_bigfloat(&Ti[j], &T[j]);
        bigint_to_bigfloat(&Qi, Q);
        // The factors 2 of (first+1)..last stay out of every later product.
        bigfloat_strip_low_zeros(heap, Q);
        if (mark) status_pop();
        return;
    }
    const uint64_t m = e_split_point(first, last);
    BigFloat Tl[2], Tr[2], Ql, Qr;
    if (status > 0) status_push_text(L"0", 'G', 0);
    e_split_swap(s, heap, first, m, Tl, &Ql, step, depth + 1, levels, status);
    for (uint32_t j = 0; j < s->count; j++)
        bigfloat_move_to_swap(&Tl[j]);
    bigfloat_move_to_swap(&Ql);
    if (status > 0) {
        status_pop();
        status_push_text(L"1", 'G', 0);
    }
    e_split_swap(s, heap, m, last, Tr, &Qr, step, depth + 1, levels, status);
    if (status > 0) {
        status_pop();
        status_push_text(L"-  ", 'Y', 0);
        const uint64_t l = Tl[0].mantissa.length > Tr[0].mantissa.length ? Tl[0].mantissa.length
                                                                          : Tr[0].mantissa.length;
        status_push_number(series_status_digits(l), 'Y', 1);
    }
    series_merge_tq_swap(heap, s->count, T, Q, Tl, &Ql, Tr, &Qr, e_subtract_mask(s, m - first),
                         (uint32_t)levels);
    if (status > 0) series_status_pop(2);
}

void e_series_swap(const ESeries* s, Heap* heap, BigFloat* T, BigFloat* Q, uint64_t pp, uint32_t k,
                   bool show, int32_t status) {
    const uint64_t n = e_series_begin(pp, show);
    const SeriesPlanStep step = swap_step(pp, n);
    e_split_swap(s, heap, 1, n, T, Q, &step, 0, k > 0 ? (int32_t)k + 1 : 0, status);
}

namespace {

void compute_swap(const ESeries* s, Heap* heap, BigFloat* out, uint64_t p, uint32_t k,
                  int32_t status) {
    const uint64_t pp = p + 2;
    const bool show = status > 0;
    int64_t t0 = timer_now();
    BigFloat T, Q;
    e_series_swap(s, heap, &T, &Q, pp, k, show, status);
    bigfloat_move_to_swap(&T);
    bigfloat_move_to_swap(&Q);
    if (show) {
        status_pop();
        status_push_text(L"Iterating: ", 'W', 0);
    }
    // exp(1) inverts Q, exp(-1) inverts T; the other is the product's factor.
    const bool exp1 = s == &E_EXP1;
    BigFloat* inverted = exp1 ? &Q : &T;
    BigFloat* factor = exp1 ? &T : &Q;
    swapnum_reciprocal_swap(heap, inverted, pp, (int32_t)k, status);
    bigfloat_move_to_swap(inverted);
    if (show) {
        status_pop();
        e_push_multiplying(pp);
    }
    bigfloat_multiply(heap, factor, inverted, out, pp, k);
    bigfloat_release(&T);
    bigfloat_release(&Q);
    if (exp1) {
        mantissa_make_resident(heap, &out->mantissa, 0);
        e_put_integer_word(out);
    }
    if (show) {
        series_status_pop(2);
        timer_phase_print();
        timer_print_labeled(L"e", t0);
    }
}

} // namespace

void e_exp1_compute_swap(Heap* heap, BigFloat* out, uint64_t p, uint32_t k, int32_t status_level) {
    compute_swap(&E_EXP1, heap, out, p, k, status_level);
}

void e_expm1_compute_swap(Heap* heap, BigFloat* out, uint64_t p, uint32_t k,
                          int32_t status_level) {
    compute_swap(&E_EXPM1, heap, out, p, k, status_level);
}

// Named entries of the Basic Swap recursion and merges.

void e_exp1_bsr_swap(Heap* heap, uint64_t first, uint64_t last, BigFloat* T, BigFloat* Q,
                     const SeriesPlanStep* step, int32_t depth, int32_t levels, int32_t status) {
    e_split_swap(&E_EXP1, heap, first, last, T, Q, step, (uint32_t)depth, levels, status);
}
void e_expm1_bsr_swap(Heap* heap, uint64_t first, uint64_t last, BigFloat* T, BigFloat* Q,
                      const SeriesPlanStep* step, int32_t depth, int32_t levels, int32_t status) {
    e_split_swap(&E_EXPM1, heap, first, last, T, Q, step, (uint32_t)depth, levels, status);
}
void e_verify_bsr_swap(Heap* heap, uint64_t first, uint64_t last, BigFloat* Ta, BigFloat* Tb,
                       BigFloat* Q, const SeriesPlanStep* step, int32_t depth, int32_t levels,
                       int32_t status) {
    BigFloat T[2];
    e_split_swap(&E_VERIFY, heap, first, last, T, Q, step, (uint32_t)depth, levels, status);
    *Ta = T[0];
    *Tb = T[1];
}
void e_exp1_merge_swap(Heap* heap, BigFloat* T, BigFloat* Q, BigFloat* T1, BigFloat* Q1,
                       BigFloat* T2, BigFloat* Q2, uint32_t levels) {
    series_merge_tq_swap(heap, 1, T, Q, T1, Q1, T2, Q2, 0, levels);
}
void e_expm1_merge_swap(Heap* heap, BigFloat* T, BigFloat* Q, BigFloat* T1, BigFloat* Q1,
                        BigFloat* T2, BigFloat* Q2, int32_t subtract, uint32_t levels) {
    series_merge_tq_swap(heap, 1, T, Q, T1, Q1, T2, Q2, subtract ? 1 : 0, levels);
}
void e_verify_merge_swap(Heap* heap, BigFloat* Ta, BigFloat* Tb, BigFloat* Q, BigFloat* Ta_l,
                         BigFloat* Tb_l, BigFloat* Q_l, BigFloat* Ta_r, BigFloat* Tb_r,
                         BigFloat* Q_r, int32_t subtract, uint32_t levels) {
    BigFloat T[2], Tl[2] = {*Ta_l, *Tb_l}, Tr[2] = {*Ta_r, *Tb_r};
    series_merge_tq_swap(heap, 2, T, Q, Tl, Q_l, Tr, Q_r, subtract ? 2 : 0, levels);
    *Ta = T[0];
    *Tb = T[1];
}
