// Truncated binary splitting of series C: T, Q (and P when asked) as
// BigFloats cut to the precision of their range's first term, p + E_c(f),
// and the right half's cross product P_L T_R to that of the split point.
//
//   top       euler_series_c_parallel  halvings with marks
//   threaded  euler_series_c_fork      halvings over threads
//   leaf      euler_series_c_leaf      halvings down to single terms
//
// Every level splits a range of 100 terms or more where the halves'
// denominators balance, and a smaller one at its middle: the same tree for
// any number of thread levels, so the cut results are the same words
// whatever the thread exponent.
#include "constants/euler/euler_internal.h"

namespace {

struct CThreadArgs {
    Heap* heap;
    uint32_t a;
    uint64_t f;
    uint64_t l;
    BigFloat* T;
    BigFloat* Q;
    BigFloat* P;
    uint64_t p;
    int32_t L;
};

uint32_t c_thread(void* argument) {
    CThreadArgs* x = (CThreadArgs*)argument;
    euler_series_c_fork(x->heap, x->a, x->f, x->l, x->T, x->Q, x->P, x->p, x->L);
    return 0;
}

// The shared float merge; Q (and P) lose their low zero words either way.
void merge(Heap* heap, BigFloat* T, BigFloat* Q, BigFloat* P, BigFloat* TL, BigFloat* QL,
           BigFloat* PL, BigFloat* TR, BigFloat* QR, BigFloat* PR, uint64_t pf, uint64_t pm,
           int32_t L) {
    series_merge_float_ram(heap, T, Q, P, TL, QL, PL, TR, QR, PR, pf, pm, L);
    if (!P) bigfloat_strip_low_zeros(heap, Q);
}

} // namespace

void euler_series_c_leaf(Heap* heap, uint32_t a, uint64_t f, uint64_t l, BigFloat* T, BigFloat* Q,
                         BigFloat* P, uint64_t p) {
    if (l - f == 1) {
        BigInt Ti, Qi, Pi;
        euler_bsr_terms(heap, a, l, &Ti, &Qi, &Pi);
        bigint_to_bigfloat(&Ti, T);
        bigint_to_bigfloat(&Qi, Q);
        if (P)
            bigint_to_bigfloat(&Pi, P);
        else
            euler_bigint_release(&Pi);
        return;
    }
    uint64_t m = euler_bsr_split_point_small(a, f, l);
    uint64_t pf = p, pm = p;
    if (l - f >= EULER_FULL_PRECISION_TERMS) {
        pf = euler_series_c_precision_at(p, a, f);
        pm = euler_series_c_precision_at(p, a, m);
    }
    BigFloat TL, QL, PL, TR, QR, PR = bigfloat_empty();
    euler_series_c_leaf(heap, a, f, m, &TL, &QL, &PL, p);
    euler_series_c_leaf(heap, a, m, l, &TR, &QR, P ? &PR : nullptr, p);
    merge(heap, T, Q, P, &TL, &QL, &PL, &TR, &QR, &PR, pf, pm, 0);
}

void euler_series_c_fork(Heap* heap, uint32_t a, uint64_t f, uint64_t l, BigFloat* T, BigFloat* Q,
                         BigFloat* P, uint64_t p, int32_t L) {
    if (L <= 0 || l - f < EULER_SPLIT_MT_TERMS) {
        euler_series_c_leaf(heap, a, f, l, T, Q, P, p);
        return;
    }
    uint64_t m = euler_bsr_split_point(a, f, l);
    BigFloat TL, QL, PL, TR, QR, PR = bigfloat_empty();
    heap_fork(heap, 3);
    CThreadArgs args = {heap_child(heap, 0), a, f, m, &TL, &QL, &PL, p, L - 1};
    ThreadSlot slot;
    thread_start_plain(&slot, c_thread, &args);
    euler_series_c_fork(heap_child(heap, 1), a, m, l, &TR, &QR, P ? &PR : nullptr, p, L - 1);
    thread_join(&slot);
    heap_join(heap);
    merge(heap, T, Q, P, &TL, &QL, &PL, &TR, &QR, &PR, euler_series_c_precision_at(p, a, f),
          euler_series_c_precision_at(p, a, m), L);
}

void euler_series_c_parallel(Heap* heap, uint32_t a, uint64_t f, uint64_t l, BigFloat* T,
                             BigFloat* Q, BigFloat* P, uint64_t p, const SeriesPlanStep* step,
                             int32_t depth, int32_t L, int32_t w) {
    if ((L > 0 && (uint32_t)depth == step->split_depth) || l - f < EULER_SPLIT_MT_TERMS) {
        if (w > 0) status_redraw();
        euler_series_c_fork(heap, a, f, l, T, Q, P, p, L);
        if (P) bigfloat_strip_low_zeros(heap, P);
        bigfloat_strip_low_zeros(heap, Q);
        return;
    }
    uint64_t s = euler_bsr_split_point(a, f, l);
    BigFloat TL, QL, PL, TR, QR, PR = bigfloat_empty();
    if (w > 0) status_push_text(L"0", 'G', 0);
    euler_series_c_parallel(heap, a, f, s, &TL, &QL, &PL, p, step, depth + 1, L, w);
    bigfloat_compact3(&TL, &QL, &PL);
    if (w > 0) {
        status_pop();
        status_push_text(L"1", 'G', 0);
    }
    euler_series_c_parallel(heap, a, s, l, &TR, &QR, P ? &PR : nullptr, p, step, depth + 1, L, w);
    if (P)
        bigfloat_compact3(&TR, &QR, &PR);
    else
        bigfloat_compact2(&TR, &QR);
    if (w > 0) {
        status_pop();
        status_push_text(L"-  ", 'Y', 0);
        uint64_t lt = TL.mantissa.length, lr = TR.mantissa.length;
        status_push_number(series_status_digits(lt > lr ? lt : lr), 'Y', 1);
    }
    merge(heap, T, Q, P, &TL, &QL, &PL, &TR, &QR, &PR, euler_series_c_precision_at(p, a, f),
          euler_series_c_precision_at(p, a, s), L);
    if (w > 0) {
        status_pop();
        status_pop();
    }
}

void euler_series_c_sum_b(Heap* heap, BigFloat* T, BigFloat* Q, const SeriesPlanStep* step,
                          uint64_t p, uint32_t a, int32_t L, int32_t w) {
    BigFloat Tb, Qb, Pb;
    euler_series_c_parallel(heap, a, step->first, step->last, &Tb, &Qb, &Pb, p, step, 0, L, w);
    euler_series_c_fold(heap, T, Q, &Tb, &Qb, &Pb, step, p, a, L, w);
}
