// Exact binary splitting of the e series in five levels:
//
//   top       e_split_top     marked halvings down to the step's split depth,
//                             each half compacted down the pool
//   threaded  e_split_mt      one half on a new thread in a forked Heap
//   seq       e_split_seq     plain recursion on BigInts
//   leaf      e_split_leaf    WordArrays, ranges of up to 32 terms
//   direct    e_range_direct  2 to 9 terms by single-word passes
//
// Two adjacent ranges merge as Q = Q_l Q_r, T = T_l Q_r +- T_r, minus for an
// alternating numerator when the left range has an odd number of terms. The
// results do not depend on where ranges split or how many threads run.
#include "constants/e/e_internal.h"
#include "settings/settings.h"

namespace {

// Needs at least two terms: for one, the middle would equal first and the recursion would not
// shrink. [1, 33) splits at 1 + 16 = 17.
uint64_t split_point_small(uint64_t first, uint64_t last) {
    if (last - first < E_SPLIT_BALANCED_TERMS) return first + (last - first) / 2;
    return e_split_point(first, last);
}

void compact_results(const ESeries* s, BigInt* T, BigInt* Q) {
    if (s->count == 1)
        bigint_compact2(T, Q);
    else
        bigint_compact3(&T[0], &T[1], Q);
}

} // namespace

// Each range is summed with its own first term positive. After an odd number of left terms the
// right range really begins with a minus, hence the subtraction. Merging [1, 2) and [2, 3) for
// exp(-1) gives (1 * 3 - 1) / 6 = 1/3, which is 1/2! - 1/3!.
uint32_t e_subtract_mask(const ESeries* s, uint64_t left_terms) {
    return (left_terms & 1) ? s->alternating : 0;
}

void e_merge(const ESeries* s, Heap* heap, BigInt* T, BigInt* Q, BigInt* T_l, BigInt* Q_l,
             BigInt* T_r, BigInt* Q_r, uint64_t left_terms, uint32_t levels) {
    // The cap applies to E_EXP1 and E_VERIFY; E_EXPM1 passes levels on unchanged.
    uint32_t t = levels;
    if (s->capped && run_thread_exponent < t) t = run_thread_exponent;
    series_merge_tq_ram(heap, s->count, T, Q, T_l, Q_l, T_r, Q_r, e_subtract_mask(s, left_terms), t);
}

void e_split_leaf(const ESeries* s, Heap* heap, uint64_t first, uint64_t last, WordArray* t,
                  WordArray* q) {
    // One term is the fraction 1/last, so [1, 2) gives T = 1 and Q = 2. Signs enter only in the
    // merges, which is why every numerator starts at 1.
    if (last - first == 1) {
        for (uint32_t j = 0; j < s->count; j++)
            wordarray_alloc(heap, &t[j], 2, 1);
        wordarray_alloc(heap, q, 2, last);
        return;
    }
    // The second bound makes the casts to 32 bits lossless; beyond it even short ranges keep
    // splitting down to single terms. Below it a 32-term range is halved to 16, then 8, and goes
    // direct.
    if (last - first <= E_DIRECT_TERMS && last <= E_DIRECT_LAST_MAX) {
        e_range_direct(s, heap, (uint32_t)first, (uint32_t)last, t, q);
        return;
    }
    uint64_t m = split_point_small(first, last);
    WordArray tl[2], tr[2], ql, qr;
    e_split_leaf(s, heap, first, m, tl, &ql);
    e_split_leaf(s, heap, m, last, tr, &qr);
    wordarray_product(heap, &ql, &qr, q);
    // Q_l serves only the product Q, so its block is freed at once. Q_r multiplies every left
    // numerator and must live until the loop ends.
    heap_free(ql.words);
    const uint32_t sub = e_subtract_mask(s, m - first);
    for (uint32_t j = 0; j < s->count; j++) {
        wordarray_product(heap, &tl[j], &qr, &t[j]);
        heap_free(tl[j].words);
        wordarray_combine(&t[j], &tr[j], (sub >> j) & 1);
        heap_free(tr[j].words);
    }
    heap_free(qr.words);
}

void e_split_seq(const ESeries* s, Heap* heap, uint64_t first, uint64_t last, BigInt* T,
                 BigInt* Q) {
    if (last - first <= E_LEAF_TERMS) {
        WordArray t[2], q;
        e_split_leaf(s, heap, first, last, t, &q);
        for (uint32_t j = 0; j < s->count; j++)
            wordarray_to_bigint(&t[j], &T[j]);
        wordarray_to_bigint(&q, Q);
        return;
    }
    uint64_t m = split_point_small(first, last);
    BigInt Tl[2], Tr[2], Ql, Qr;
    e_split_seq(s, heap, first, m, Tl, &Ql);
    e_split_seq(s, heap, m, last, Tr, &Qr);
    // Zero levels, because this recursion may itself be running on one of several threads.
    e_merge(s, heap, T, Q, Tl, &Ql, Tr, &Qr, m - first, 0);
}

void e_split_mt(const ESeries* s, Heap* heap, uint64_t first, uint64_t last, BigInt* T, BigInt* Q,
                int32_t levels) {
    if (levels <= 0 || last - first < E_SPLIT_MT_TERMS) {
        e_split_seq(s, heap, first, last, T, Q);
        return;
    }
    uint64_t m = e_split_point(first, last);
    BigInt Tl[2], Tr[2], Ql, Qr;
    // Each half hands back its numerators and Q.
    heap_fork(heap, s->count + 1);
    // The halves allocate from different child heaps, so both can run at once. args and the
    // results it points to lie in this frame, so thread_join must come before the function
    // returns.
    ESplitThreadArgs args = {heap_child(heap, 0), first, m, Tl, &Ql, levels - 1};
    ThreadSlot slot;
    // The routine receives only args, which does not name the series, so s->thread must be the
    // routine bound to this same series.
    thread_start_plain(&slot, s->thread, &args);
    e_split_mt(s, heap_child(heap, 1), m, last, Tr, &Qr, levels - 1);
    // The thread must have finished before the child heaps are joined, and both must precede the
    // merge, which reads the two halves and works in the parent heap.
    thread_join(&slot);
    heap_join(heap);
    // The merge gets levels, not levels - 1: both halves are done, so it can use the threads they
    // ran on.
    e_merge(s, heap, T, Q, Tl, &Ql, Tr, &Qr, m - first, (uint32_t)levels);
}

void e_split_top(const ESeries* s, Heap* heap, uint64_t first, uint64_t last, BigInt* T, BigInt* Q,
                 const SeriesPlanStep* step, int32_t depth, int32_t levels, int32_t status) {
    // With a split_depth of 0 the whole range goes to the threaded level at once, without marks or
    // compaction.
    if ((uint32_t)depth == step->split_depth || last - first < E_SPLIT_MT_TERMS) {
        if (status > 0) status_redraw();
        e_split_mt(s, heap, first, last, T, Q, levels);
        return;
    }
    uint64_t m = e_split_point(first, last);
    BigInt Tl[2], Tr[2], Ql, Qr;
    if (status > 0) status_push_text(L"0", 'G', 0);
    e_split_top(s, heap, first, m, Tl, &Ql, step, depth + 1, levels, status);
    // Done before the right half starts, so that half finds the space the left one's work has
    // given up.
    compact_results(s, Tl, &Ql);
    if (status > 0) {
        status_pop();
        status_push_text(L"1", 'G', 0);
    }
    e_split_top(s, heap, m, last, Tr, &Qr, step, depth + 1, levels, status);
    compact_results(s, Tr, &Qr);
    if (status > 0) {
        status_pop();
        status_push_text(L"-  ", 'Y', 0);
        // The size shown follows the first numerator alone, also when the series has two.
        uint64_t larger = Tl[0].length > Tr[0].length ? Tl[0].length : Tr[0].length;
        status_push_number(series_status_digits(larger), 'Y', 1);
    }
    e_merge(s, heap, T, Q, Tl, &Ql, Tr, &Qr, m - first, (uint32_t)levels);
    if (status > 0) {
        status_pop();
        status_pop();
    }
}

// Named entries of the three series.

const ESeries E_EXP1 = {1, 0, 1, e_exp1_bsr_thread};
const ESeries E_EXPM1 = {1, 1, 0, e_expm1_bsr_thread};
// Two numerators share one Q. The alternating value 2 is bit 1, so T[1] can be subtracted in a
// merge while T[0] is always added.
const ESeries E_VERIFY = {2, 2, 1, e_verify_bsr_thread};

namespace {

uint32_t run_thread_half(const ESeries* s, void* args) {
    ESplitThreadArgs* a = (ESplitThreadArgs*)args;
    // The results reach the parent through the T and Q pointers into its frame; the return value
    // carries nothing.
    e_split_mt(s, a->heap, a->first, a->last, a->T, a->Q, a->levels);
    return 0;
}

} // namespace

uint32_t e_exp1_bsr_thread(void* args) {
    return run_thread_half(&E_EXP1, args);
}
uint32_t e_expm1_bsr_thread(void* args) {
    return run_thread_half(&E_EXPM1, args);
}
uint32_t e_verify_bsr_thread(void* args) {
    return run_thread_half(&E_VERIFY, args);
}

void e_exp1_bsr_ram(Heap* heap, uint64_t first, uint64_t last, BigInt* T, BigInt* Q,
                    const SeriesPlanStep* step, int32_t depth, int32_t levels, int32_t status) {
    e_split_top(&E_EXP1, heap, first, last, T, Q, step, depth, levels, status);
}
void e_expm1_bsr_ram(Heap* heap, uint64_t first, uint64_t last, BigInt* T, BigInt* Q,
                     const SeriesPlanStep* step, int32_t depth, int32_t levels, int32_t status) {
    e_split_top(&E_EXPM1, heap, first, last, T, Q, step, depth, levels, status);
}
void e_verify_bsr_ram(Heap* heap, uint64_t first, uint64_t last, BigInt* Ta, BigInt* Tb, BigInt* Q,
                      const SeriesPlanStep* step, int32_t depth, int32_t levels, int32_t status) {
    BigInt T[2];
    e_split_top(&E_VERIFY, heap, first, last, T, Q, step, depth, levels, status);
    *Ta = T[0];
    *Tb = T[1];
}

void e_exp1_bsr_leaf(Heap* heap, uint64_t first, uint64_t last, WordArray* T, WordArray* Q) {
    e_split_leaf(&E_EXP1, heap, first, last, T, Q);
}
void e_expm1_bsr_leaf(Heap* heap, uint64_t first, uint64_t last, WordArray* T, WordArray* Q) {
    e_split_leaf(&E_EXPM1, heap, first, last, T, Q);
}
void e_verify_bsr_leaf(Heap* heap, uint64_t first, uint64_t last, WordArray* Ta, WordArray* Tb,
                       WordArray* Q) {
    WordArray t[2];
    e_split_leaf(&E_VERIFY, heap, first, last, t, Q);
    *Ta = t[0];
    *Tb = t[1];
}

void e_exp1_range_direct(Heap* heap, uint32_t a, uint32_t b, WordArray* T, WordArray* Q) {
    // The caller must keep the bounds e_split_leaf checks before its own call: 2 to E_DIRECT_TERMS
    // terms, with b at most E_DIRECT_LAST_MAX.
    e_range_direct(&E_EXP1, heap, a, b, T, Q);
}
void e_expm1_range_direct(Heap* heap, uint32_t a, uint32_t b, WordArray* T, WordArray* Q) {
    e_range_direct(&E_EXPM1, heap, a, b, T, Q);
}
void e_verify_range_direct(Heap* heap, uint32_t a, uint32_t b, WordArray* Ta, WordArray* Tb,
                           WordArray* Q) {
    WordArray t[2];
    e_range_direct(&E_VERIFY, heap, a, b, t, Q);
    *Ta = t[0];
    *Tb = t[1];
}

void e_exp1_merge_ram(Heap* heap, BigInt* T, BigInt* Q, BigInt* T_l, BigInt* Q_l, BigInt* T_r,
                      BigInt* Q_r, uint32_t levels) {
    // The term count 0 is only a placeholder: E_EXP1 has no alternating bit, so any count gives an
    // addition.
    e_merge(&E_EXP1, heap, T, Q, T_l, Q_l, T_r, Q_r, 0, levels);
}
void e_expm1_merge_ram(Heap* heap, BigInt* T, BigInt* Q, BigInt* T_l, BigInt* Q_l, BigInt* T_r,
                       BigInt* Q_r, int32_t subtract, uint32_t levels) {
    e_merge(&E_EXPM1, heap, T, Q, T_l, Q_l, T_r, Q_r, subtract ? 1 : 0, levels);
}
void e_verify_merge_ram(Heap* heap, BigInt* Ta, BigInt* Tb, BigInt* Q, BigInt* Ta_l, BigInt* Tb_l,
                        BigInt* Q_l, BigInt* Ta_r, BigInt* Tb_r, BigInt* Q_r, int32_t subtract,
                        uint32_t levels) {
    BigInt T[2], Tl[2] = {*Ta_l, *Tb_l}, Tr[2] = {*Ta_r, *Tb_r};
    // Here the 1 is an odd left term count, not a mask: e_subtract_mask turns it into E_VERIFY's
    // alternating value 2, so Tb is subtracted and Ta added.
    e_merge(&E_VERIFY, heap, T, Q, Tl, Q_l, Tr, Q_r, subtract ? 1 : 0, levels);
    *Ta = T[0];
    *Tb = T[1];
}
