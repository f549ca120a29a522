// The truncating ArcCoth engine: ranges whose numbers have outgrown the
// precision they feed are held as BigFloats cut to it. A merge at the range
// start a keeps prec(a) = p - w a words and the right half's P_l T_r only
// prec(m), so the far terms cost only what they contribute. The right half of
// a range never needs its P, so a range whose P is not wanted asks for none
// on its right. Layers as in the exact engine: upper (status marks,
// compaction), threaded, sequential down to blocks of ten terms.
#include "constants/log/log_internal.h"

namespace {

struct FloatThreadArgs {
    Heap* heap;
    uint32_t n2;
    double w;
    uint64_t first;
    uint64_t last;
    BigFloat* T;
    BigFloat* Q;
    BigFloat* P;
    uint64_t p;
    uint32_t e;
};

uint32_t arccoth_bsr_parallel_thread(void* argument) {
    FloatThreadArgs* a = (FloatThreadArgs*)argument;
    arccoth_bsr_parallel(a->heap, a->n2, a->w, a->first, a->last, a->T, a->Q, a->P, a->p, a->e);
    return 0;
}

void strip_q_and_p(Heap* heap, BigFloat* Q, BigFloat* P) {
    bigfloat_strip_low_zeros(heap, Q);
    if (P) bigfloat_strip_low_zeros(heap, P);
}

// The split point s of [first, last) (balanced, or the middle below
// ARCCOTH_SPLIT_BALANCED_TERMS when small) and the precisions of a merge at
// first (pL) and of the cross product at s (pR).
uint64_t split_with_precisions(double w, uint64_t first, uint64_t last, uint64_t p, bool small,
                               uint64_t* pL, uint64_t* pR) {
    uint64_t s = small && last - first < ARCCOTH_SPLIT_BALANCED_TERMS
                     ? first + (last - first) / 2
                     : arccoth_split_point(w, first, last);
    *pL = series_position_precision(p, w, first);
    *pR = series_position_precision(p, w, s);
    return s;
}

} // namespace

void arccoth_bsr_seq(Heap* heap, uint32_t n2, double w, uint64_t first, uint64_t last, BigFloat* T,
                     BigFloat* Q, BigFloat* P, uint64_t p) {
    if (last <= first || last - first <= ARCCOTH_FLOAT_BLOCK_TERMS) {
        WordArray t, q, pw;
        arccoth_bsr_leaf(heap, n2, first, last, &t, &q, &pw);
        wordarray_to_bigfloat(&t, T, 1);
        wordarray_to_bigfloat(&q, Q, 1);
        if (P)
            wordarray_to_bigfloat(&pw, P, 1);
        else
            heap_free(pw.words);
        return;
    }
    uint64_t pL, pR;
    uint64_t s = split_with_precisions(w, first, last, p, true, &pL, &pR);
    BigFloat Tl, Ql, Pl, Tr, Qr, Pr = bigfloat_empty();
    arccoth_bsr_seq(heap, n2, w, first, s, &Tl, &Ql, &Pl, p);
    arccoth_bsr_seq(heap, n2, w, s, last, &Tr, &Qr, P ? &Pr : nullptr, p);
    series_merge_float_ram(heap, T, Q, P, &Tl, &Ql, &Pl, &Tr, &Qr, &Pr, pL, pR, 0);
}

void arccoth_bsr_parallel(Heap* heap, uint32_t n2, double w, uint64_t first, uint64_t last,
                          BigFloat* T, BigFloat* Q, BigFloat* P, uint64_t p, uint32_t e) {
    if (e == 0 || last <= first || last - first < ARCCOTH_SPLIT_MT_TERMS) {
        arccoth_bsr_seq(heap, n2, w, first, last, T, Q, P, p);
        strip_q_and_p(heap, Q, P);
        return;
    }
    uint64_t pL, pR;
    uint64_t s = split_with_precisions(w, first, last, p, false, &pL, &pR);
    BigFloat Tl, Ql, Pl, Tr, Qr, Pr = bigfloat_empty();
    heap_fork(heap, 3);
    FloatThreadArgs args = {heap_child(heap, 0), n2, w, first, s, &Tl, &Ql, &Pl, p, e - 1};
    ThreadSlot slot;
    thread_start_plain(&slot, arccoth_bsr_parallel_thread, &args);
    arccoth_bsr_parallel(heap_child(heap, 1), n2, w, s, last, &Tr, &Qr, P ? &Pr : nullptr, p,
                         e - 1);
    thread_join(&slot);
    heap_join(heap);
    series_merge_float_ram(heap, T, Q, P, &Tl, &Ql, &Pl, &Tr, &Qr, &Pr, pL, pR, (int32_t)e);
}

void arccoth_bsr_ram(Heap* heap, uint32_t n2, double w, uint64_t first, uint64_t last, BigFloat* T,
                     BigFloat* Q, BigFloat* P, uint64_t p, const SeriesPlanStep* step,
                     uint32_t depth, uint32_t e, int32_t status) {
    if (depth == step->split_depth || last <= first || last - first < ARCCOTH_SPLIT_MT_TERMS) {
        if (status > 0) status_redraw();
        arccoth_bsr_parallel(heap, n2, w, first, last, T, Q, P, p, e);
        strip_q_and_p(heap, Q, P);
        return;
    }
    uint64_t pL, pR;
    uint64_t s = split_with_precisions(w, first, last, p, false, &pL, &pR);
    BigFloat Tl, Ql, Pl, Tr, Qr, Pr = bigfloat_empty();
    if (status > 0) status_push_text(L"0", 'G', 0);
    arccoth_bsr_ram(heap, n2, w, first, s, &Tl, &Ql, &Pl, p, step, depth + 1, e, status);
    bigfloat_compact3(&Tl, &Ql, &Pl);
    if (status > 0) {
        status_pop();
        status_push_text(L"1", 'G', 0);
    }
    arccoth_bsr_ram(heap, n2, w, s, last, &Tr, &Qr, P ? &Pr : nullptr, p, step, depth + 1, e,
                    status);
    if (P)
        bigfloat_compact3(&Tr, &Qr, &Pr);
    else
        bigfloat_compact2(&Tr, &Qr);
    if (status > 0) {
        status_pop();
        status_push_text(L"-  ", 'Y', 0);
        uint64_t lt = Tl.mantissa.length, lr = Tr.mantissa.length;
        status_push_number(series_status_digits(lt > lr ? lt : lr), 'Y', 1);
    }
    series_merge_float_ram(heap, T, Q, P, &Tl, &Ql, &Pl, &Tr, &Qr, &Pr, pL, pR, (int32_t)e);
    if (status > 0) {
        status_pop();
        status_pop();
    }
}
