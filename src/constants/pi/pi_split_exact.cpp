// Exact binary splitting of the Pi series in four levels:
//
//   top       pi_*_split       marked halvings down to the step's split depth,
//                              pool compacted after every half
//   threaded  pi_*_split_mt    one half on a new thread in a forked Heap
//   seq       pi_*_split_seq   plain recursion on BigInts
//   leaf      pi_*_split_leaf  WordArrays down to single terms
//
// Values are magnitudes: the first term of every range counts positive, so
// an alternating series subtracts its right half exactly when m - a is odd.
// The results do not depend on where ranges split or how many threads run.
#include "constants/pi/pi_internal.h"


// Merges two halves by P = Pl Pr, Q = Ql Qr and T = Tl Qr +/- Pl Tr. The range must hold at least
// one term, as a single term is what ends the recursion.
void pi_split_exact_leaf(const PiSeries* s, Heap* heap, uint64_t first, uint64_t last,
                         WordArray* T, WordArray* Q, WordArray* P) {
    if (last - first == 1) {
        // [first, last) holds the terms first+1 .. last, so the single term is number last: [4, 5)
        // is term 5.
        pi_term_of(s, heap, last, T, Q, P);
        return;
    }
    uint64_t m = pi_split_point_small(s, first, last);
    WordArray Tl, Ql, Pl, Tr, Qr, Pr, Tn;
    pi_split_exact_leaf(s, heap, first, m, &Tl, &Ql, &Pl);
    pi_split_exact_leaf(s, heap, m, last, &Tr, &Qr, &Pr);
    // The products are ordered so that a factor can be freed right after its last use, which keeps
    // few arrays alive at once. Pl is needed for P and Tn, Qr for Q and T, so these two outlive
    // their first product.
    wordarray_product(heap, &Pl, &Pr, P);
    heap_free(Pr.words);
    wordarray_product(heap, &Tr, &Pl, &Tn);
    heap_free(Tr.words);
    heap_free(Pl.words);
    wordarray_product(heap, &Ql, &Qr, Q);
    heap_free(Ql.words);
    wordarray_product(heap, &Tl, &Qr, T);
    heap_free(Tl.words);
    heap_free(Qr.words);
    // For [0, 3) cut at m = 1 the right half starts with term 2, which is negative but was counted
    // positive, so it is subtracted. For [0, 4) cut at m = 2 it starts with term 3, which is
    // positive, and is added.
    wordarray_combine(T, &Tn, s->alternating && ((m - first) & 1));
    heap_free(Tn.words);
}

// Recurses on one thread and changes number type at the leaf size: small ranges are summed on
// WordArrays and converted once, larger ones are merged as BigInts.
void pi_split_exact_seq(const PiSeries* s, Heap* heap, uint64_t first, uint64_t last, BigInt* T,
                        BigInt* Q, BigInt* P) {
    if (last - first <= s->leaf_terms) {
        WordArray t, q, p;
        pi_split_exact_leaf(s, heap, first, last, &t, &q, &p);
        wordarray_to_bigint(&t, T);
        wordarray_to_bigint(&q, Q);
        wordarray_to_bigint(&p, P);
        return;
    }
    uint64_t m = pi_split_point_small(s, first, last);
    BigInt Tl, Ql, Pl, Tr, Qr, Pr;
    pi_split_exact_seq(s, heap, first, m, &Tl, &Ql, &Pl);
    pi_split_exact_seq(s, heap, m, last, &Tr, &Qr, &Pr);
    series_merge_exact(heap, T, Q, P, &Tl, &Ql, &Pl, &Tr, &Qr, &Pr,
                   s->alternating && ((m - first) & 1), 0, 0);
}

// The level count falls by one per halving and ends the threading at 0. With levels = 2 and enough
// terms, three extra threads start and four ranges are summed sequentially.
void pi_split_exact_mt(const PiSeries* s, Heap* heap, uint64_t first, uint64_t last, BigInt* T,
                       BigInt* Q, BigInt* P, int32_t levels) {
    if (levels <= 0 || last - first < PI_SPLIT_MT_TERMS) {
        pi_split_exact_seq(s, heap, first, last, T, Q, P);
        return;
    }
    uint64_t m = pi_split_point_of(s, first, last);
    BigInt Tl, Ql, Pl, Tr, Qr, Pr;
    // The two halves allocate at the same time, so they work in separate children: 0 for the new
    // thread, 1 for this one.
    heap_fork(heap, 3);
    // args and the left results live in this stack frame and are used by the new thread, so the
    // function must not return before the join.
    SplitThreadArgs args = {heap_child(heap, 0), first, m, &Tl, &Ql, &Pl, levels - 1};
    ThreadSlot slot;
    // The arguments name no series. The thread function taken from s supplies it, so it has to
    // belong to the same series as s.
    thread_start_plain(&slot, s->split_thread, &args);
    pi_split_exact_mt(s, heap_child(heap, 1), m, last, &Tr, &Qr, &Pr, levels - 1);
    // The thread must have ended before its child heap is joined and before the merge reads Tl, Ql
    // and Pl. The merge then allocates from the parent heap again.
    thread_join(&slot);
    heap_join(heap);
    series_merge_exact(heap, T, Q, P, &Tl, &Ql, &Pl, &Tr, &Qr, &Pr,
                   s->alternating && ((m - first) & 1), (uint32_t)levels, 0);
}

// Runs the halves one after the other, giving each the full thread count. A split depth of 2
// yields up to four pieces in sequence, which limits how much is being computed at a time.
void pi_split_exact(const PiSeries* s, Heap* heap, uint64_t first, uint64_t last, BigInt* T,
                    BigInt* Q, BigInt* P, const SeriesPlanStep* step, int32_t depth,
                    uint32_t levels, int32_t flag) {
    // Depth is tested for equality, so a call has to start at or above the split depth in the
    // tree; started deeper, the recursion would stop on the term count alone.
    if ((uint32_t)depth == step->split_depth || last - first < PI_SPLIT_MT_TERMS) {
        // Shows the finished path of 0 and 1 segments before the long threaded part begins.
        if (flag > 0) status_redraw();
        pi_split_exact_mt(s, heap, first, last, T, Q, P, (int32_t)levels);
        return;
    }
    uint64_t m = pi_split_point_of(s, first, last);
    BigInt Tl, Ql, Pl, Tr, Qr, Pr;
    if (flag > 0) status_push_text(L"0", 'G', 0);
    pi_split_exact(s, heap, first, m, &Tl, &Ql, &Pl, step, depth + 1, levels, flag);
    // Packs the left results before the right half allocates, so that it finds the free room
    // undivided.
    bigint_compact3(&Tl, &Ql, &Pl);
    if (flag > 0) {
        status_pop();
        // Replaces the "0", so a tree level takes one segment: "01" is the right half of the left
        // half.
        status_push_text(L"1", 'G', 0);
    }
    pi_split_exact(s, heap, m, last, &Tr, &Qr, &Pr, step, depth + 1, levels, flag);
    bigint_compact3(&Tr, &Qr, &Pr);
    if (flag > 0) {
        status_pop();
        // The merge shows two segments in place of the "1", hence the two pops at the end. The
        // size shown is that of the longer T.
        status_push_text(L"-  ", 'Y', 0);
        status_push_number(series_status_digits(Tl.length > Tr.length ? Tl.length : Tr.length), 'Y',
                           1);
    }
    // Both P must exceed the limit; a single short one already turns the last merge argument to 1.
    // The sequential and threaded merges above pass 0 whatever the size.
    bool large = Pl.length > SERIES_MERGE_LARGE_WORDS && Pr.length > SERIES_MERGE_LARGE_WORDS;
    series_merge_exact(heap, T, Q, P, &Tl, &Ql, &Pl, &Tr, &Qr, &Pr,
                   s->alternating && ((m - first) & 1), levels, large ? 0 : 1);
    if (flag > 0) {
        status_pop();
        status_pop();
    }
}

// Named entries of the two series.

void pi_chudnovsky_split(Heap* heap, uint64_t first, uint64_t last, BigInt* T, BigInt* Q,
                         BigInt* P, const SeriesPlanStep* step, int32_t depth, uint32_t levels,
                         int32_t flag) {
    pi_split_exact(&PI_CHUDNOVSKY, heap, first, last, T, Q, P, step, depth, levels, flag);
}
void pi_chudnovsky_split_mt(Heap* heap, uint64_t first, uint64_t last, BigInt* T, BigInt* Q,
                            BigInt* P, int32_t levels) {
    pi_split_exact_mt(&PI_CHUDNOVSKY, heap, first, last, T, Q, P, levels);
}
void pi_chudnovsky_split_seq(Heap* heap, uint64_t first, uint64_t last, BigInt* T, BigInt* Q,
                             BigInt* P) {
    pi_split_exact_seq(&PI_CHUDNOVSKY, heap, first, last, T, Q, P);
}
// Makes no check against the leaf size, so the caller decides how long a range is summed on
// WordArrays.
void pi_chudnovsky_split_leaf(Heap* heap, uint64_t first, uint64_t last, WordArray* T,
                              WordArray* Q, WordArray* P) {
    pi_split_exact_leaf(&PI_CHUDNOVSKY, heap, first, last, T, Q, P);
}
// Thread entry for pi_split_exact_mt. The level count in the arguments is already lowered by the
// starting thread, and the results go out through the T, Q and P pointers, not the return value.
uint32_t pi_chudnovsky_split_thread(void* args) {
    SplitThreadArgs* a = (SplitThreadArgs*)args;
    pi_chudnovsky_split_mt(a->heap, a->first, a->last, a->T, a->Q, a->P, a->levels);
    return 0;
}

void pi_ramanujan_split(Heap* heap, uint64_t first, uint64_t last, BigInt* T, BigInt* Q,
                        BigInt* P, const SeriesPlanStep* step, int32_t depth, uint32_t levels,
                        int32_t flag) {
    pi_split_exact(&PI_RAMANUJAN, heap, first, last, T, Q, P, step, depth, levels, flag);
}
void pi_ramanujan_split_mt(Heap* heap, uint64_t first, uint64_t last, BigInt* T, BigInt* Q,
                           BigInt* P, int32_t levels) {
    pi_split_exact_mt(&PI_RAMANUJAN, heap, first, last, T, Q, P, levels);
}
void pi_ramanujan_split_seq(Heap* heap, uint64_t first, uint64_t last, BigInt* T, BigInt* Q,
                            BigInt* P) {
    pi_split_exact_seq(&PI_RAMANUJAN, heap, first, last, T, Q, P);
}
void pi_ramanujan_split_leaf(Heap* heap, uint64_t first, uint64_t last, WordArray* T,
                             WordArray* Q, WordArray* P) {
    pi_split_exact_leaf(&PI_RAMANUJAN, heap, first, last, T, Q, P);
}
// Counterpart for Ramanujan: the same argument record, with the series fixed by the function
// called.
uint32_t pi_ramanujan_split_thread(void* args) {
    SplitThreadArgs* a = (SplitThreadArgs*)args;
    pi_ramanujan_split_mt(a->heap, a->first, a->last, a->T, a->Q, a->P, a->levels);
    return 0;
}
