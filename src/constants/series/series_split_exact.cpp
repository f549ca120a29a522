// Exact binary splitting of a series in four levels:
//
//   top       series_split_exact       marked halvings down to the step's split
//                                      depth, pool compacted after every half
//   threaded  series_split_exact_mt    one half on a new thread in a forked Heap
//   seq       series_split_exact_seq   plain recursion on BigInts
//   leaf      series_split_exact_leaf  WordArrays down to single terms
//
// Values are magnitudes: the first term of every range counts positive, so
// an alternating series subtracts its right half exactly when m - a is odd.
// The results do not depend on where ranges split or how many threads run.
#include "bignum/bignum.h"
#include "constants/series/series.h"
#include "constants/series/series_params.h"
#include "runtime/runtime.h"

namespace {

struct ExactThreadArgs {
    const SeriesDescriptor* series;
    SplitThreadArgs range;
};

uint32_t split_exact_thread(void* arg) {
    ExactThreadArgs* a = (ExactThreadArgs*)arg;
    series_split_exact_mt(a->series, a->range.heap, a->range.first, a->range.last, a->range.T,
                          a->range.Q, a->range.P, a->range.levels);
    return 0;
}

int32_t subtracts(const SeriesDescriptor* s, uint64_t first, uint64_t m) {
    return s->alternating && ((m - first) & 1);
}

} // namespace

void series_split_exact_leaf(const SeriesDescriptor* s, Heap* heap, uint64_t first, uint64_t last,
                             WordArray* T, WordArray* Q, WordArray* P) {
    if (s->block) {
        s->block(s, heap, first, last, T, Q, P);
        return;
    }
    if (last - first == 1) {
        s->term(s, heap, last, T, Q, P);
        return;
    }
    uint64_t m = series_split_small(s, first, last);
    WordArray Tl, Ql, Pl, Tr, Qr, Pr, Tn;
    series_split_exact_leaf(s, heap, first, m, &Tl, &Ql, &Pl);
    series_split_exact_leaf(s, heap, m, last, &Tr, &Qr, &Pr);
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
    wordarray_combine(T, &Tn, subtracts(s, first, m));
    heap_free(Tn.words);
}

void series_split_exact_seq(const SeriesDescriptor* s, Heap* heap, uint64_t first, uint64_t last,
                            BigInt* T, BigInt* Q, BigInt* P) {
    if (last - first <= s->leaf_terms) {
        WordArray t, q, p;
        series_split_exact_leaf(s, heap, first, last, &t, &q, &p);
        wordarray_to_bigint(&t, T);
        wordarray_to_bigint(&q, Q);
        wordarray_to_bigint(&p, P);
        return;
    }
    uint64_t m = series_split_small(s, first, last);
    BigInt Tl, Ql, Pl, Tr, Qr, Pr;
    series_split_exact_seq(s, heap, first, m, &Tl, &Ql, &Pl);
    series_split_exact_seq(s, heap, m, last, &Tr, &Qr, &Pr);
    series_merge_exact(heap, T, Q, P, &Tl, &Ql, &Pl, &Tr, &Qr, &Pr, subtracts(s, first, m), 0, 0);
}

void series_split_exact_mt(const SeriesDescriptor* s, Heap* heap, uint64_t first, uint64_t last,
                           BigInt* T, BigInt* Q, BigInt* P, int32_t levels) {
    if (levels <= 0 || last - first < SERIES_SPLIT_MT_TERMS) {
        series_split_exact_seq(s, heap, first, last, T, Q, P);
        return;
    }
    uint64_t m = s->split_point(s, first, last);
    BigInt Tl, Ql, Pl, Tr, Qr, Pr;
    heap_fork(heap, 3);
    ExactThreadArgs args = {s, {heap_child(heap, 0), first, m, &Tl, &Ql, &Pl, levels - 1}};
    ThreadSlot slot;
    thread_start_plain(&slot, split_exact_thread, &args);
    series_split_exact_mt(s, heap_child(heap, 1), m, last, &Tr, &Qr, &Pr, levels - 1);
    thread_join(&slot);
    heap_join(heap);
    series_merge_exact(heap, T, Q, P, &Tl, &Ql, &Pl, &Tr, &Qr, &Pr, subtracts(s, first, m),
                       (uint32_t)levels, 0);
}

void series_split_exact(const SeriesDescriptor* s, Heap* heap, uint64_t first, uint64_t last,
                        BigInt* T, BigInt* Q, BigInt* P, const SeriesPlanStep* step, int32_t depth,
                        uint32_t levels, int32_t flag) {
    if ((uint32_t)depth == step->split_depth || last - first < SERIES_SPLIT_MT_TERMS) {
        if (flag > 0) status_redraw();
        series_split_exact_mt(s, heap, first, last, T, Q, P, (int32_t)levels);
        return;
    }
    uint64_t m = s->split_point(s, first, last);
    BigInt Tl, Ql, Pl, Tr, Qr, Pr;
    if (flag > 0) status_push_text(L"0", 'G', 0);
    series_split_exact(s, heap, first, m, &Tl, &Ql, &Pl, step, depth + 1, levels, flag);
    bigint_compact3(&Tl, &Ql, &Pl);
    if (flag > 0) {
        status_pop();
        status_push_text(L"1", 'G', 0);
    }
    series_split_exact(s, heap, m, last, &Tr, &Qr, &Pr, step, depth + 1, levels, flag);
    bigint_compact3(&Tr, &Qr, &Pr);
    if (flag > 0) {
        status_pop();
        series_status_push_size(L"-  ", Tl.length > Tr.length ? Tl.length : Tr.length);
    }
    // Below the Hybrid NTT's sizes the merge compacts between its products
    // so the free space stays in one piece; above, its products dominate.
    bool large = Pl.length > SERIES_MERGE_LARGE_WORDS && Pr.length > SERIES_MERGE_LARGE_WORDS;
    series_merge_exact(heap, T, Q, P, &Tl, &Ql, &Pl, &Tr, &Qr, &Pr, subtracts(s, first, m), levels,
                       large ? 0 : 1);
    if (flag > 0) {
        status_pop();
        status_pop();
    }
}
