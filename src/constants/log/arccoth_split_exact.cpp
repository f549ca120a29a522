// The exact ArcCoth engine: T, Q, P of a range as BigInts, in three layers
//
//   upper     arccoth_bsr_rec            halvings down to the step's split
//                                        depth, status marks, pool compacted
//                                        after every half
//   threaded  arccoth_bsr_leaf_parallel  one half on a new thread in a forked
//                                        Heap while thread levels remain
//   seq       arccoth_bsr_leaf_seq       plain recursion down to term blocks
//
// Nothing is signed, so every merge
// is T = T_l Q_r + P_l T_r; the results do not depend on where ranges split
// or how many threads run.
#include "constants/log/log_internal.h"

namespace {

struct LeafThreadArgs {
    Heap* heap;
    uint32_t n2;
    double w;
    uint64_t first;
    uint64_t last;
    BigInt* T;
    BigInt* Q;
    BigInt* P;
    uint32_t e;
};

uint32_t arccoth_leaf_parallel_thread(void* argument) {
    LeafThreadArgs* a = (LeafThreadArgs*)argument;
    arccoth_bsr_leaf_parallel(a->heap, a->n2, a->w, a->first, a->last, a->T, a->Q, a->P, a->e);
    return 0;
}

} // namespace

void arccoth_bsr_leaf_seq(Heap* heap, uint32_t n2, double w, uint64_t first, uint64_t last,
                          BigInt* T, BigInt* Q, BigInt* P) {
    if (last <= first || last - first <= ARCCOTH_EXACT_BLOCK_TERMS) {
        WordArray t, q, pw;
        arccoth_bsr_leaf(heap, n2, first, last, &t, &q, &pw);
        wordarray_to_bigint(&t, T);
        wordarray_to_bigint(&q, Q);
        wordarray_to_bigint(&pw, P);
        return;
    }
    uint64_t s = last - first < ARCCOTH_SPLIT_BALANCED_TERMS ? first + (last - first) / 2
                                                             : arccoth_split_point(w, first, last);
    BigInt Tl, Ql, Pl, Tr, Qr, Pr;
    arccoth_bsr_leaf_seq(heap, n2, w, first, s, &Tl, &Ql, &Pl);
    arccoth_bsr_leaf_seq(heap, n2, w, s, last, &Tr, &Qr, &Pr);
    arccoth_merge(heap, T, Q, P, &Tl, &Ql, &Pl, &Tr, &Qr, &Pr, 0);
}

void arccoth_bsr_leaf_parallel(Heap* heap, uint32_t n2, double w, uint64_t first, uint64_t last,
                               BigInt* T, BigInt* Q, BigInt* P, uint32_t e) {
    if (e == 0 || last <= first || last - first < ARCCOTH_SPLIT_MT_TERMS) {
        arccoth_bsr_leaf_seq(heap, n2, w, first, last, T, Q, P);
        return;
    }
    uint64_t s = arccoth_split_point(w, first, last);
    BigInt Tl, Ql, Pl, Tr, Qr, Pr;
    heap_fork(heap, 3);
    LeafThreadArgs args = {heap_child(heap, 0), n2, w, first, s, &Tl, &Ql, &Pl, e - 1};
    ThreadSlot slot;
    thread_start_plain(&slot, arccoth_leaf_parallel_thread, &args);
    arccoth_bsr_leaf_parallel(heap_child(heap, 1), n2, w, s, last, &Tr, &Qr, &Pr, e - 1);
    thread_join(&slot);
    heap_join(heap);
    arccoth_merge(heap, T, Q, P, &Tl, &Ql, &Pl, &Tr, &Qr, &Pr, e);
}

void arccoth_bsr_rec(Heap* heap, uint32_t n2, double w, uint64_t first, uint64_t last, BigInt* T,
                     BigInt* Q, BigInt* P, const SeriesPlanStep* step, uint32_t depth, uint32_t e,
                     int32_t status) {
    if (depth == step->split_depth || last <= first || last - first < ARCCOTH_SPLIT_MT_TERMS) {
        if (status > 0) status_redraw();
        arccoth_bsr_leaf_parallel(heap, n2, w, first, last, T, Q, P, e);
        return;
    }
    uint64_t s = arccoth_split_point(w, first, last);
    BigInt Tl, Ql, Pl, Tr, Qr, Pr;
    if (status > 0) status_push_text(L"0", 'G', 0);
    arccoth_bsr_rec(heap, n2, w, first, s, &Tl, &Ql, &Pl, step, depth + 1, e, status);
    bigint_compact3(&Tl, &Ql, &Pl);
    if (status > 0) {
        status_pop();
        status_push_text(L"1", 'G', 0);
    }
    arccoth_bsr_rec(heap, n2, w, s, last, &Tr, &Qr, &Pr, step, depth + 1, e, status);
    bigint_compact3(&Tr, &Qr, &Pr);
    if (status > 0) {
        status_pop();
        status_push_text(L"-  ", 'Y', 0);
        status_push_number(series_status_digits(Tl.length > Tr.length ? Tl.length : Tr.length), 'Y',
                           1);
    }
    // Below twice the Hybrid NTT switch the merge compacts its first results
    // before the second half of its products.
    bool large = Pl.length > SERIES_MERGE_LARGE_WORDS && Pr.length > SERIES_MERGE_LARGE_WORDS;
    if (large)
        arccoth_merge(heap, T, Q, P, &Tl, &Ql, &Pl, &Tr, &Qr, &Pr, e);
    else
        series_merge_exact(heap, T, Q, P, &Tl, &Ql, &Pl, &Tr, &Qr, &Pr, 0, e, 1);
    if (status > 0) {
        status_pop();
        status_pop();
    }
}
