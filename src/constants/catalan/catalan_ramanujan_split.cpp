// Binary splitting of Ramanujan's series in three stages per recursion:
//
//   planned top  *_bsr_rec / *_series_split     halvings on the driver's
//                                               thread with status marks,
//                                               down to the step's depth
//   parallel     *_bsr_parallel / *_parallel    one half on a new thread in
//                                               a forked Heap
//   sequential   *_bsr_seq / *_series_seq       plain recursion down to
//                                               word-array leaves (exact) or
//                                               single terms (truncated)
//
// Exact numbers are BigInts; truncated ones BigFloats cut to the precision of
// their position, p - first/8 words, the right half's cross products to
// p - m/8. The left half always forms P; the right half only when the caller
// wants it (the rightmost range of a sum never needs its P).
#include "constants/catalan/catalan_internal.h"
#include "runtime/runtime.h"

namespace {

// Pushes two status entries, the label and the digits of the longer operand, so a caller must pop
// twice once its merge is done.
void status_merge_digits(uint64_t l1, uint64_t l2) {
    status_push_text(L"-  ", 'Y', 0);
    status_push_number(series_status_digits(l1 > l2 ? l1 : l2), 'Y', 1);
}

} // namespace

// ---------------------------------------------------------------------------
// Exact recursion
// ---------------------------------------------------------------------------

void catalan_ramanujan_bsr_seq(Heap* heap, uint64_t first, uint64_t last, BigInt* T, BigInt* P,
                               BigInt* Q, BigInt* B) {
    // Expects last > first. A range of up to 4 terms is one leaf on WordArrays, whose four results
    // then become BigInts; 5 terms already split.
    if (last - first <= CATALAN_RAMANUJAN_LEAF_TERMS) {
        WordArray t, p, q, b;
        catalan_ramanujan_bsr_leaf(heap, first, last, &t, &p, &q, &b);
        wordarray_to_bigint(&t, T);
        wordarray_to_bigint(&p, P);
        wordarray_to_bigint(&q, Q);
        wordarray_to_bigint(&b, B);
        return;
    }
    uint64_t m = catalan_ramanujan_split_point(first, last);
    BigInt T1, P1, Q1, B1, T2, P2, Q2, B2;
    catalan_ramanujan_bsr_seq(heap, first, m, &T1, &P1, &Q1, &B1);
    catalan_ramanujan_bsr_seq(heap, m, last, &T2, &P2, &Q2, &B2);
    // The merge consumes all eight inputs, so nothing is left to free here. Levels 0 matches the
    // sequential stage, and compact 0 leaves the other numbers in the pool where they are.
    catalan_ramanujan_merge_exact(heap, T, P, Q, B, &T1, &P1, &Q1, &B1, &T2, &P2, &Q2, &B2, 0, 0);
}

// Each split uses up one level for both halves, so levels = 3 gives at most 8 ranges and 7 new
// threads; ranges below CATALAN_SPLIT_MT_TERMS stop splitting sooner. The results are the same
// four numbers as from the sequential recursion.
void catalan_ramanujan_bsr_parallel(Heap* heap, uint64_t first, uint64_t last, BigInt* T, BigInt* P,
                                    BigInt* Q, BigInt* B, uint32_t levels) {
    if (levels == 0 || last - first < CATALAN_SPLIT_MT_TERMS) {
        catalan_ramanujan_bsr_seq(heap, first, last, T, P, Q, B);
        return;
    }
    uint64_t m = catalan_ramanujan_split_point(first, last);
    BigInt T1, P1, Q1, B1, T2, P2, Q2, B2;
    heap_fork(heap, 4);
    // args, slot and the left half's results live in this stack frame, so the frame must outlast
    // the thread. The 0 fills the precision field, which the exact thread entry doesn't read.
    CatalanSplitArgs args = {heap_child(heap, 0), first, m, &T1, &P1, &Q1, &B1, 0, levels - 1};
    ThreadSlot slot;
    thread_start_plain(&slot, catalan_ramanujan_bsr_thread, &args);
    // The right half runs on the calling thread in its own child heap, so the two halves never
    // allocate from the same Heap at once.
    catalan_ramanujan_bsr_parallel(heap_child(heap, 1), m, last, &T2, &P2, &Q2, &B2, levels - 1);
    // The order matters: the thread must have finished before its child heap is joined back, and
    // both must be done before the merge reads T1 to B1 and allocates from the parent. With both
    // halves complete, the merge gets the full levels for its products.
    thread_join(&slot);
    heap_join(heap);
    catalan_ramanujan_merge_exact(heap, T, P, Q, B, &T1, &P1, &Q1, &B1, &T2, &P2, &Q2, &B2, levels,
                                  0);
}

// Thread entry for the left half. CatalanSplitArgs serves both recursions, so the casts must match
// the number type the starter stored: BigInt here, BigFloat in the truncated entry.
uint32_t catalan_ramanujan_bsr_thread(void* args) {
    CatalanSplitArgs* a = (CatalanSplitArgs*)args;
    catalan_ramanujan_bsr_parallel(a->heap, a->first, a->last, (BigInt*)a->T, (BigInt*)a->P,
                                   (BigInt*)a->Q, (BigInt*)a->B, a->levels);
    return 0;
}

void catalan_ramanujan_bsr_rec(Heap* heap, uint64_t first, uint64_t last, BigInt* T, BigInt* P,
                               BigInt* Q, BigInt* B, const SeriesPlanStep* step, int32_t depth,
                               uint32_t levels, int32_t t) {
    // The depth test is an equality, so callers start at depth 0 and each recursion adds 1. With
    // split_depth 2 a long range becomes four pieces, each handed to the parallel stage;
    // split_depth 0 hands over the whole range at once.
    if ((uint32_t)depth == step->split_depth || last - first < CATALAN_SPLIT_MT_TERMS) {
        if (t >= 1) status_redraw();
        catalan_ramanujan_bsr_parallel(heap, first, last, T, P, Q, B, levels);
        return;
    }
    uint64_t m = catalan_ramanujan_split_point(first, last);
    BigInt T1, P1, Q1, B1, T2, P2, Q2, B2;
    // Marks the half in progress: 0 for the left, 1 for the right. Nested marks add up to a path,
    // so 0 followed by 1 is the second quarter of the step.
    if (t >= 1) status_push_text(L"0", 'G', 0);
    catalan_ramanujan_bsr_rec(heap, first, m, &T1, &P1, &Q1, &B1, step, depth + 1, levels, t);
    // Moves the left half's numbers together before the right half allocates, so that the free
    // pool space stays in one piece.
    bigint_compact4(&T1, &P1, &Q1, &B1);
    if (t >= 1) {
        status_pop();
        status_push_text(L"1", 'G', 0);
    }
    catalan_ramanujan_bsr_rec(heap, m, last, &T2, &P2, &Q2, &B2, step, depth + 1, levels, t);
    bigint_compact4(&T2, &P2, &Q2, &B2);
    if (t >= 1) {
        status_pop();
        status_merge_digits(T1.length, T2.length);
    }
    // Taken before the merge, which frees P2 and overwrites P1 with P1 B1.
    uint64_t shorter = P1.length < P2.length ? P1.length : P2.length;
    catalan_ramanujan_merge_exact(heap, T, P, Q, B, &T1, &P1, &Q1, &B1, &T2, &P2, &Q2, &B2, levels,
                                  shorter <= CATALAN_MERGE_COMPACT_WORDS ? 1 : 0);
    if (t >= 1) {
        status_pop();
        status_pop();
    }
}

// ---------------------------------------------------------------------------
// Truncated recursion
// ---------------------------------------------------------------------------

void catalan_ramanujan_series_seq(Heap* heap, uint64_t first, uint64_t last, BigFloat* T,
                                  BigFloat* P, BigFloat* Q, BigFloat* B, uint64_t p) {
    // The range (last - 1, last] holds just the term with index last. Its P is formed in any case,
    // so it must be freed here when the caller passes no P.
    if (last - first == 1) {
        WordArray t, pw, q, b;
        catalan_ramanujan_terms(heap, last, &t, &pw, &q, &b);
        wordarray_to_bigfloat(&t, T, 1);
        wordarray_to_bigfloat(&q, Q, 1);
        wordarray_to_bigfloat(&b, B, 1);
        if (P)
            wordarray_to_bigfloat(&pw, P, 1);
        else
            heap_free(pw.words);
        return;
    }
    uint64_t m = catalan_ramanujan_split_point(first, last);
    // P2 starts empty because the right half leaves it untouched when P is null.
    BigFloat T1, P1, Q1, B1, T2, P2 = bigfloat_empty(), Q2, B2;
    catalan_ramanujan_series_seq(heap, first, m, &T1, &P1, &Q1, &B1, p);
    catalan_ramanujan_series_seq(heap, m, last, &T2, P ? &P2 : nullptr, &Q2, &B2, p);
    // The cross product T2 P1 B1 is smaller than T1 Q2 B2 by about 4 bits per term of the left
    // half, so it needs fewer words: with m - first = 800, about 100 fewer.
    catalan_ramanujan_merge(heap, T, P, Q, B, &T1, &P1, &Q1, &B1, &T2, &P2, &Q2, &B2,
                            catalan_ramanujan_precision(p, first),
                            catalan_ramanujan_precision(p, m), 0);
}

void catalan_ramanujan_series_parallel(Heap* heap, uint64_t first, uint64_t last, BigFloat* T,
                                       BigFloat* P, BigFloat* Q, BigFloat* B, uint64_t p,
                                       uint32_t levels) {
    if (levels == 0 || last - first < CATALAN_SPLIT_MT_TERMS) {
        catalan_ramanujan_series_seq(heap, first, last, T, P, Q, B, p);
        return;
    }
    uint64_t m = catalan_ramanujan_split_point(first, last);
    BigFloat T1, P1, Q1, B1, T2, P2 = bigfloat_empty(), Q2, B2;
    heap_fork(heap, 4);
    CatalanSplitArgs args = {heap_child(heap, 0), first, m, &T1, &P1, &Q1, &B1, p, levels - 1};
    ThreadSlot slot;
    thread_start_plain(&slot, catalan_ramanujan_series_thread, &args);
    // Only the right half inherits a null P; the left half always gets &P1, since the merge
    // multiplies T2 by P1 B1.
    catalan_ramanujan_series_parallel(heap_child(heap, 1), m, last, &T2, P ? &P2 : nullptr, &Q2,
                                      &B2, p, levels - 1);
    thread_join(&slot);
    heap_join(heap);
    catalan_ramanujan_merge(heap, T, P, Q, B, &T1, &P1, &Q1, &B1, &T2, &P2, &Q2, &B2,
                            catalan_ramanujan_precision(p, first),
                            catalan_ramanujan_precision(p, m), levels);
}

uint32_t catalan_ramanujan_series_thread(void* args) {
    CatalanSplitArgs* a = (CatalanSplitArgs*)args;
    catalan_ramanujan_series_parallel(a->heap, a->first, a->last, (BigFloat*)a->T, (BigFloat*)a->P,
                                      (BigFloat*)a->Q, (BigFloat*)a->B, a->precision, a->levels);
    return 0;
}

// Truncated counterpart of the exact planned recursion, with the same depth rule and status marks.
// A null P is passed down the right edge only, so every range with another one after it still
// delivers its P.
void catalan_ramanujan_series_split(Heap* heap, uint64_t first, uint64_t last, BigFloat* T,
                                    BigFloat* P, BigFloat* Q, BigFloat* B, uint64_t p,
                                    const SeriesPlanStep* step, int32_t depth, uint32_t levels,
                                    int32_t t) {
    if ((uint32_t)depth == step->split_depth || last - first < CATALAN_SPLIT_MT_TERMS) {
        if (t >= 1) status_redraw();
        catalan_ramanujan_series_parallel(heap, first, last, T, P, Q, B, p, levels);
        // Merges in the pool already strip P and Q, but a range of a single term returns without a
        // merge, so the stripping is done here for every piece.
        if (P) bigfloat_strip_low_zeros(heap, P);
        bigfloat_strip_low_zeros(heap, Q);
        return;
    }
    uint64_t m = catalan_ramanujan_split_point(first, last);
    BigFloat T1, P1, Q1, B1, T2, P2 = bigfloat_empty(), Q2, B2;
    if (t >= 1) status_push_text(L"0", 'G', 0);
    catalan_ramanujan_series_split(heap, first, m, &T1, &P1, &Q1, &B1, p, step, depth + 1, levels,
                                   t);
    bigfloat_compact4(&T1, &P1, &Q1, &B1);
    if (t >= 1) {
        status_pop();
        status_push_text(L"1", 'G', 0);
    }
    catalan_ramanujan_series_split(heap, m, last, &T2, P ? &P2 : nullptr, &Q2, &B2, p, step,
                                   depth + 1, levels, t);
    bigfloat_compact4(&T2, &P2, &Q2, &B2);
    if (t >= 1) {
        status_pop();
        status_merge_digits(T1.mantissa.length, T2.mantissa.length);
    }
    // No compaction flag is passed, unlike in the exact merge: the truncated merge compacts
    // between its products exactly when P is null.
    catalan_ramanujan_merge(heap, T, P, Q, B, &T1, &P1, &Q1, &B1, &T2, &P2, &Q2, &B2,
                            catalan_ramanujan_precision(p, first),
                            catalan_ramanujan_precision(p, m), levels);
    if (t >= 1) {
        status_pop();
        status_pop();
    }
}
