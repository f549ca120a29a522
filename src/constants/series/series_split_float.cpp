// Float-level binary splitting: ranges whose numbers have outgrown the
// precision they feed are held as BigFloats cut to that precision. A merge at
// position a keeps prec(a) = c - w a words and the right half's cross product
// only prec(m), so distant ranges cost only what they contribute. T carries
// the true sign (-1)^k here, so halves always combine as T_l Q_r + P_l T_r.
#include "bignum/bignum.h"
#include "constants/series/series.h"
#include "constants/series/series_params.h"
#include "runtime/runtime.h"

namespace {

// Carries the descriptor and one half's arguments through the thread entry's single pointer. It
// and the numbers it points to sit on the parent's stack, so the parent must join before it
// returns.
struct FloatThreadArgs {
    const SeriesDescriptor* series;
    SplitFloatThreadArgs range;
};

uint32_t split_float_thread(void* arg) {
    FloatThreadArgs* a = (FloatThreadArgs*)arg;
    series_split_float_mt(a->series, a->range.heap, a->range.first, a->range.last, a->range.T,
                          a->range.Q, a->range.P, a->range.precision, a->range.levels);
    return 0;
}

// T takes the sign of term first + 1: negative for odd k when alternating.
uint32_t leaf_sign(const SeriesDescriptor* s, uint64_t first) {
    // Sign 1 is plus and 0 is minus. In an alternating series first = 0 starts at term 1 and gives
    // 0, while first = 1 starts at term 2 and gives 1.
    return s->alternating ? (uint32_t)(first & 1) : 1;
}

} // namespace

// The range is half-open and holds terms first + 1 to last. P may be null when the caller has
// nothing to merge on the right.
void series_split_float_seq(const SeriesDescriptor* s, Heap* heap, uint64_t first, uint64_t last,
                            BigFloat* T, BigFloat* Q, BigFloat* P, uint64_t c) {
    // Without a block function a leaf is exactly one term, so an empty range is no leaf and must
    // not be passed in.
    const bool leaf = s->block ? last - first <= s->block_float_terms : last - first == 1;
    if (leaf) {
        WordArray t, q, pw;
        if (s->block)
            s->block(s, heap, first, last, &t, &q, &pw);
        else
            s->term(s, heap, last, &t, &q, &pw);
        // The BigFloats take over the leaf's word blocks rather than copying them, so t and q are
        // not freed here.
        wordarray_to_bigfloat(&t, T, leaf_sign(s, first));
        wordarray_to_bigfloat(&q, Q, 1);
        // The leaf fills pw whether or not P is wanted; with no taker its block has to be freed
        // here.
        if (P)
            wordarray_to_bigfloat(&pw, P, 1);
        else
            heap_free(pw.words);
        return;
    }
    // Below balanced_terms this is the middle: [0, 7) gives m = 3, terms 1 to 3 on the left and 4
    // to 7 on the right.
    uint64_t m = series_split_small(s, first, last);
    // Pr starts empty because the right half leaves it untouched when P is null, yet the merge
    // still receives it. Pl is always computed, since T needs Pl Tr.
    BigFloat Tl, Ql, Pl, Tr, Qr, Pr = bigfloat_empty();
    series_split_float_seq(s, heap, first, m, &Tl, &Ql, &Pl, c);
    series_split_float_seq(s, heap, m, last, &Tr, &Qr, P ? &Pr : nullptr, c);
    // Short ranges merge at the full c instead of the precision of their positions.
    const bool uncut = last - first < s->full_precision_terms;
    series_merge_float_ram(heap, T, Q, P, &Tl, &Ql, &Pl, &Tr, &Qr, &Pr,
                           uncut ? c : series_precision_at(s, c, first),
                           uncut ? c : series_precision_at(s, c, m), 0);
}

// The left half runs in a new thread and the right half in the calling one, each with one level
// less, so levels = 3 ends in at most 8 sequential ranges at once.
void series_split_float_mt(const SeriesDescriptor* s, Heap* heap, uint64_t first, uint64_t last,
                           BigFloat* T, BigFloat* Q, BigFloat* P, uint64_t c, int32_t levels) {
    if (levels <= 0 || last - first < SERIES_SPLIT_MT_TERMS) {
        series_split_float_seq(s, heap, first, last, T, Q, P, c);
        // A value above 1 strips here, after each sequential piece; series_split_float strips for
        // any nonzero value, once per threaded range. T is left alone in both.
        if (s->strip_float_leaves > 1) {
            bigfloat_strip_low_zeros(heap, Q);
            if (P) bigfloat_strip_low_zeros(heap, P);
        }
        return;
    }
    uint64_t m = s->split_point(s, first, last);
    BigFloat Tl, Ql, Pl, Tr, Qr, Pr = bigfloat_empty();
    // Each half allocates from its own child heap, so the two threads do not share one.
    heap_fork(heap, 3);
    FloatThreadArgs args = {s, {heap_child(heap, 0), first, m, &Tl, &Ql, &Pl, c, levels - 1}};
    ThreadSlot slot;
    thread_start_plain(&slot, split_float_thread, &args);
    series_split_float_mt(s, heap_child(heap, 1), m, last, &Tr, &Qr, P ? &Pr : nullptr, c,
                          levels - 1);
    // Tl, Ql and Pl are complete only after this join, and the left child heap is in use until
    // then, so the heaps are joined second.
    thread_join(&slot);
    heap_join(heap);
    series_merge_float_ram(heap, T, Q, P, &Tl, &Ql, &Pl, &Tr, &Qr, &Pr,
                           series_precision_at(s, c, first), series_precision_at(s, c, m), levels);
}

// The upper recursion: the halves run one after the other, each with all the levels, until
// split_depth hands the range to the threaded split.
void series_split_float(const SeriesDescriptor* s, Heap* heap, uint64_t first, uint64_t last,
                        BigFloat* T, BigFloat* Q, BigFloat* P, uint64_t c,
                        const SeriesPlanStep* step, int32_t depth, int32_t levels, int32_t flag) {
    // The depth test is for equality, so a caller must start at or below split_depth; past it only
    // the size test would end the recursion.
    if ((uint32_t)depth == step->split_depth || last - first < SERIES_SPLIT_MT_TERMS) {
        if (flag > 0) status_redraw();
        series_split_float_mt(s, heap, first, last, T, Q, P, c, levels);
        if (s->strip_float_leaves) {
            bigfloat_strip_low_zeros(heap, Q);
            if (P) bigfloat_strip_low_zeros(heap, P);
        }
        return;
    }
    uint64_t m = s->split_point(s, first, last);
    BigFloat Tl, Ql, Pl, Tr, Qr, Pr = bigfloat_empty();
    if (flag > 0) status_push_text(L"0", 'G', 0);
    series_split_float(s, heap, first, m, &Tl, &Ql, &Pl, c, step, depth + 1, levels, flag);
    // The left half stays live through the whole right recursion, so it is compacted before that
    // starts allocating.
    bigfloat_compact3(&Tl, &Ql, &Pl);
    if (flag > 0) {
        status_pop();
        status_push_text(L"1", 'G', 0);
    }
    series_split_float(s, heap, m, last, &Tr, &Qr, P ? &Pr : nullptr, c, step, depth + 1, levels,
                       flag);
    // Without P the right half has produced only T and Q, and Pr is still empty.
    if (P)
        bigfloat_compact3(&Tr, &Qr, &Pr);
    else
        bigfloat_compact2(&Tr, &Qr);
    if (flag > 0) {
        status_pop();
        uint64_t lt = Tl.mantissa.length, lr = Tr.mantissa.length;
        series_status_push_size(L"-  ", lt > lr ? lt : lr);
    }
    series_merge_float_ram(heap, T, Q, P, &Tl, &Ql, &Pl, &Tr, &Qr, &Pr,
                           series_precision_at(s, c, first), series_precision_at(s, c, m), levels);
    // Two pops, because series_status_push_size leaves two entries.
    if (flag > 0) {
        status_pop();
        status_pop();
    }
}

void series_exact_to_float(const SeriesDescriptor* s, uint64_t first, BigInt* T, BigInt* Q,
                           BigInt* P, BigFloat* Tf, BigFloat* Qf, BigFloat* Pf) {
    bigint_to_bigfloat(T, Tf);
    bigint_to_bigfloat(Q, Qf);
    bigint_to_bigfloat(P, Pf);
    // The exact T is relative to the range's first term, term first + 1.
    Tf->sign = leaf_sign(s, first);
}

// The exact path ignores c and passes P on without a null check, so an exact caller supplies all
// three results.
void series_split_ram(const SeriesDescriptor* s, Heap* heap, uint64_t first, uint64_t last,
                      BigFloat* T, BigFloat* Q, BigFloat* P, uint64_t c, const SeriesPlanStep* step,
                      int32_t levels, int32_t flag, bool exact) {
    if (exact) {
        BigInt Ti, Qi, Pi;
        series_split_exact(s, heap, first, last, &Ti, &Qi, &Pi, step, 0, (uint32_t)levels, flag);
        series_exact_to_float(s, first, &Ti, &Qi, &Pi, T, Q, P);
    } else {
        series_split_float(s, heap, first, last, T, Q, P, c, step, 0, levels, flag);
    }
}

// The step lies in front of the running sum, giving T = Ts Q_sum + Ps T_sum and Q = Qs Q_sum. The
// sum is always the right operand, so its own P is never needed and none stands in for it.
void series_step_ram(const SeriesDescriptor* s, Heap* heap, BigFloat* T_sum, BigFloat* Q_sum,
                     const SeriesPlanStep* step, uint64_t c, int32_t levels, int32_t flag,
                     int32_t exact) {
    BigFloat Ts, Qs, Ps;
    series_split_ram(s, heap, step->first, step->last, &Ts, &Qs, &Ps, c, step, levels, flag,
                     exact != 0);
    bigfloat_compact3(&Ts, &Qs, &Ps);
    if (flag > 0) series_status_push_size(L"  ", Ts.mantissa.length);
    // The merge still reads the old sum, so its results go to fresh records and replace T_sum and
    // Q_sum afterwards.
    BigFloat Tn, Qn, none = bigfloat_empty();
    series_merge_float_ram(heap, &Tn, &Qn, nullptr, &Ts, &Qs, &Ps, T_sum, Q_sum, &none,
                           series_precision_at(s, c, step->first),
                           series_precision_at(s, c, step->last), levels);
    *T_sum = Tn;
    *Q_sum = Qn;
    bigfloat_compact2(T_sum, Q_sum);
    if (flag > 0) series_status_pop(2);
}
