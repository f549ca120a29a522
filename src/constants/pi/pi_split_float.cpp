// Float-level binary splitting: ranges whose numbers have outgrown the
// precision they feed are held as BigFloats cut to that precision. A merge at
// position a keeps prec(a) = c - w a words and the right half's cross product
// only prec(m), so distant ranges cost only what they contribute. T carries
// the true sign (-1)^k here, so halves always combine as T_l Q_r + P_l T_r.
#include <cmath>

#include "constants/pi/pi_internal.h"
#include "settings/settings.h"


// Sums a range of one of the two Pi series into rounded T, Q and P and folds it into a running
// sum. Control runs from pi_series_step through pi_split_float, which halves with status marks, to
// pi_split_float_mt, which hands one half to a new thread, and on to pi_split_float_seq, which
// recurses to single terms. Results climb back through series_merge_float_ram, which consumes both
// halves. Steps must arrive from the last to the first, because the running sum is always the
// right operand. The named entries at the end only bind a series descriptor.
void pi_split_float_seq(const PiSeries* s, Heap* heap, uint64_t first, uint64_t last,
                        BigFloat* T, BigFloat* Q, BigFloat* P, uint64_t c) {
    if (last - first == 1) {
        WordArray t, q, pw;
        // Terms count from 1, so the leaf [first, first + 1) holds term k = last. Leaf [4, 5) is
        // term 5: first & 1 gives sign 0, which means negative, while leaf [5, 6) gives 1,
        // positive.
        pi_term_of(s, heap, last, &t, &q, &pw);
        // Term k = first + 1 is negative for odd k in the alternating series.
        wordarray_to_bigfloat(&t, T, s->alternating ? (uint32_t)(first & 1) : 1);
        wordarray_to_bigfloat(&q, Q, 1);
        // T and Q take over their blocks, but without a caller's P nothing would own the block of
        // pw, so it is freed here.
        if (P)
            wordarray_to_bigfloat(&pw, P, 1);
        else
            heap_free(pw.words);
        return;
    }
    // The split must fall strictly inside the range, since an empty half would never reach the
    // one-term case. A pure size search cannot promise that on tiny ranges: for [0, 2)
    // split_point_of would return 2.
    uint64_t m = pi_split_point_small(s, first, last);
    // For Chudnovsky with c = 10000, first = 0 and m = 1000, p1 is 10000 and p2 is 10000 - 1472.2,
    // truncated to 8527.
    uint64_t p1 = series_position_precision(c, s->words_per_term, first);
    uint64_t p2 = series_position_precision(c, s->words_per_term, m);
    // Only Pr is initialised. The recursion fills the other five, but leaves Pr alone when P is
    // null, and its address still goes to the merge.
    BigFloat Tl, Ql, Pl, Tr, Qr, Pr = bigfloat_empty();
    pi_split_float_seq(s, heap, first, m, &Tl, &Ql, &Pl, c);
    // The left half above always forms P, which the cross product P_l T_r needs. The right half's
    // P serves only the caller's P, so a null P is passed down the right edge and saves those
    // products.
    pi_split_float_seq(s, heap, m, last, &Tr, &Qr, P ? &Pr : nullptr, c);
    series_merge_float_ram(heap, T, Q, P, &Tl, &Ql, &Pl, &Tr, &Qr, &Pr, p1, p2, 0);
}

// Each level gives the left half to a new thread and keeps the right half on the calling one, so
// levels = 3 leads to at most 8 concurrent ranges. Short ranges go sequential even with levels
// left.
void pi_split_float_mt(const PiSeries* s, Heap* heap, uint64_t first, uint64_t last, BigFloat* T,
                       BigFloat* Q, BigFloat* P, uint64_t c, int32_t levels) {
    if (levels <= 0 || last - first < PI_SPLIT_MT_TERMS) {
        pi_split_float_seq(s, heap, first, last, T, Q, P, c);
        return;
    }
    uint64_t m = pi_split_point_of(s, first, last);
    uint64_t p1 = series_position_precision(c, s->words_per_term, first);
    uint64_t p2 = series_position_precision(c, s->words_per_term, m);
    BigFloat Tl, Ql, Pl, Tr, Qr, Pr = bigfloat_empty();
    // The two halves allocate at the same time, so each works in its own child heap, and the
    // parent is used again only after heap_join.
    heap_fork(heap, 3);
    SplitFloatThreadArgs args = {heap_child(heap, 0), first, m, &Tl, &Ql, &Pl, c, levels - 1};
    ThreadSlot slot;
    // The argument struct carries no series, so the entry function must be the one that matches s.
    // The struct and the outputs it points to live in this stack frame, which therefore must not
    // be left before thread_join.
    thread_start_plain(&slot, s->split_float_thread, &args);
    pi_split_float_mt(s, heap_child(heap, 1), m, last, &Tr, &Qr, P ? &Pr : nullptr, c,
                      levels - 1);
    thread_join(&slot);
    heap_join(heap);
    series_merge_float_ram(heap, T, Q, P, &Tl, &Ql, &Pl, &Tr, &Qr, &Pr, p1, p2, levels);
}

// The depth test is an equality, so callers start at or below split_depth, as pi_series_step does
// with 0. A split_depth of 0 goes straight to the threaded recursion. The halves here run one
// after the other, each with the full thread levels.
void pi_split_float(const PiSeries* s, Heap* heap, uint64_t first, uint64_t last, BigFloat* T,
                    BigFloat* Q, BigFloat* P, uint64_t c, const SeriesPlanStep* step,
                    int32_t depth, int32_t levels, int32_t flag) {
    if ((uint32_t)depth == step->split_depth || last - first < PI_SPLIT_MT_TERMS) {
        if (flag > 0) status_redraw();
        pi_split_float_mt(s, heap, first, last, T, Q, P, c, levels);
        return;
    }
    uint64_t m = pi_split_point_of(s, first, last);
    uint64_t p1 = series_position_precision(c, s->words_per_term, first);
    uint64_t p2 = series_position_precision(c, s->words_per_term, m);
    BigFloat Tl, Ql, Pl, Tr, Qr, Pr = bigfloat_empty();
    if (flag > 0) status_push_text(L"0", 'G', 0);
    pi_split_float(s, heap, first, m, &Tl, &Ql, &Pl, c, step, depth + 1, levels, flag);
    // Compacted before the right half starts allocating, as these three numbers stay live
    // throughout its recursion.
    bigfloat_compact3(&Tl, &Ql, &Pl);
    if (flag > 0) {
        status_pop();
        status_push_text(L"1", 'G', 0);
    }
    pi_split_float(s, heap, m, last, &Tr, &Qr, P ? &Pr : nullptr, c, step, depth + 1, levels,
                   flag);
    if (P)
        bigfloat_compact3(&Tr, &Qr, &Pr);
    else
        bigfloat_compact2(&Tr, &Qr);
    if (flag > 0) {
        status_pop();
        status_push_text(L"-  ", 'Y', 0);
        // The lengths are read before the merge because it releases its inputs.
        uint64_t lt = Tl.mantissa.length, lr = Tr.mantissa.length;
        status_push_number(series_status_digits(lt > lr ? lt : lr), 'Y', 1);
    }
    series_merge_float_ram(heap, T, Q, P, &Tl, &Ql, &Pl, &Tr, &Qr, &Pr, p1, p2, levels);
    // Two pops match the text and the number pushed before the merge; the "0" and "1" marks are
    // already gone.
    if (flag > 0) {
        status_pop();
        status_pop();
    }
}

// Puts the step's range [f, l), summed exactly or at the float level, in
// front of the running sum of the terms after it.
void pi_series_step(const PiSeries* s, Heap* heap, BigFloat* T_sum, BigFloat* Q_sum,
                    const SeriesPlanStep* step, uint64_t c, int32_t levels, int32_t flag,
                    int32_t exact) {
    uint64_t p1 = series_position_precision(c, s->words_per_term, step->first);
    // The running sum begins at step->last, so that is the merge position m, and p2 limits the
    // cross product of this step's P with T_sum.
    uint64_t p2 = series_position_precision(c, s->words_per_term, step->last);
    BigFloat Ts, Qs, Ps;
    if (exact) {
        BigInt Ti, Qi, Pi;
        // The exact recursion yields magnitudes only, so the sign of T has to be set after the
        // conversion below; the float path already returns it.
        pi_split_exact(s, heap, step->first, step->last, &Ti, &Qi, &Pi, step, 0,
                       (uint32_t)levels, flag);
        // Take the blocks over: the zero words below the lowest word join the
        // mantissa, the exponent drops by as many.
        BigInt* in[3] = {&Ti, &Qi, &Pi};
        BigFloat* out[3] = {&Ts, &Qs, &Ps};
        for (int i = 0; i < 3; i++) {
            *out[i] = bigfloat_empty();
            // A zero number stays the empty float set just above.
            if (in[i]->length == 0) continue;
            // With shift 5 and two zero words below the lowest word, j is 2: the exponent becomes
            // 3 and the length grows by 2, so the value is unchanged while the mantissa starts at
            // the block itself.
            uint64_t j = (uint64_t)(in[i]->words - in[i]->block);
            out[i]->exponent = in[i]->shift - (int64_t)j;
            out[i]->mantissa.length = in[i]->length + j;
            out[i]->mantissa.words = in[i]->block;
            out[i]->mantissa.capacity = in[i]->capacity;
        }
        // The exact T is relative to the range's first term, term first + 1.
        if (s->alternating) Ts.sign = (uint32_t)(step->first & 1);
    } else {
        pi_split_float(s, heap, step->first, step->last, &Ts, &Qs, &Ps, c, step, 0, levels,
                       flag);
    }
    bigfloat_compact3(&Ts, &Qs, &Ps);
    if (flag > 0) {
        status_push_text(L"  ", 'Y', 0);
        status_push_number(series_status_digits(Ts.mantissa.length), 'Y', 1);
    }
    // The merge may not write to its own inputs, so the new sums go to Tn and Qn first. The old
    // T_sum and Q_sum are released by the merge and can then be overwritten.
    BigFloat Tn, Qn, none = bigfloat_empty();
    // No P is formed: the running sum is only ever a right operand, and only a left operand's P
    // enters T. That is also why the empty placeholder is enough for P_r.
    series_merge_float_ram(heap, &Tn, &Qn, nullptr, &Ts, &Qs, &Ps, T_sum, Q_sum, &none, p1, p2,
                           levels);
    *T_sum = Tn;
    *Q_sum = Qn;
    bigfloat_compact2(T_sum, Q_sum);
    if (flag > 0) {
        status_pop();
        status_pop();
    }
}

// Named entries of the two series.

void pi_chudnovsky_split_float(Heap* heap, uint64_t first, uint64_t last, BigFloat* T,
                               BigFloat* Q, BigFloat* P, uint64_t c, const SeriesPlanStep* step,
                               int32_t depth, int32_t levels, int32_t flag) {
    pi_split_float(&PI_CHUDNOVSKY, heap, first, last, T, Q, P, c, step, depth, levels, flag);
}
void pi_chudnovsky_split_float_mt(Heap* heap, uint64_t first, uint64_t last, BigFloat* T,
                                  BigFloat* Q, BigFloat* P, uint64_t c, int32_t levels) {
    pi_split_float_mt(&PI_CHUDNOVSKY, heap, first, last, T, Q, P, c, levels);
}
void pi_chudnovsky_split_float_seq(Heap* heap, uint64_t first, uint64_t last, BigFloat* T,
                                   BigFloat* Q, BigFloat* P, uint64_t c) {
    pi_split_float_seq(&PI_CHUDNOVSKY, heap, first, last, T, Q, P, c);
}
// Runs on the thread started by pi_split_float_mt, with a child heap and a level count already
// lowered by one, so it can fork again until the levels run out.
uint32_t pi_chudnovsky_split_float_thread(void* args) {
    SplitFloatThreadArgs* a = (SplitFloatThreadArgs*)args;
    pi_chudnovsky_split_float_mt(a->heap, a->first, a->last, a->T, a->Q, a->P, a->precision,
                                 a->levels);
    return 0;
}
void pi_chudnovsky_series_step_float(Heap* heap, BigFloat* T_sum, BigFloat* Q_sum,
                                     const SeriesPlanStep* step, uint64_t c, int32_t levels,
                                     int32_t flag) {
    pi_series_step(&PI_CHUDNOVSKY, heap, T_sum, Q_sum, step, c, levels, flag, 0);
}
void pi_chudnovsky_series_step_exact(Heap* heap, BigFloat* T_sum, BigFloat* Q_sum,
                                     const SeriesPlanStep* step, uint64_t c, int32_t levels,
                                     int32_t flag) {
    pi_series_step(&PI_CHUDNOVSKY, heap, T_sum, Q_sum, step, c, levels, flag, 1);
}

// This series does not alternate, so its leaves get sign 1. Its precision also falls more slowly:
// with c = 10000, position 1000 still keeps 9171 words.
void pi_ramanujan_split_float(Heap* heap, uint64_t first, uint64_t last, BigFloat* T,
                              BigFloat* Q, BigFloat* P, uint64_t c, const SeriesPlanStep* step,
                              int32_t depth, int32_t levels, int32_t flag) {
    pi_split_float(&PI_RAMANUJAN, heap, first, last, T, Q, P, c, step, depth, levels, flag);
}
void pi_ramanujan_split_float_mt(Heap* heap, uint64_t first, uint64_t last, BigFloat* T,
                                 BigFloat* Q, BigFloat* P, uint64_t c, int32_t levels) {
    pi_split_float_mt(&PI_RAMANUJAN, heap, first, last, T, Q, P, c, levels);
}
void pi_ramanujan_split_float_seq(Heap* heap, uint64_t first, uint64_t last, BigFloat* T,
                                  BigFloat* Q, BigFloat* P, uint64_t c) {
    pi_split_float_seq(&PI_RAMANUJAN, heap, first, last, T, Q, P, c);
}
uint32_t pi_ramanujan_split_float_thread(void* args) {
    SplitFloatThreadArgs* a = (SplitFloatThreadArgs*)args;
    pi_ramanujan_split_float_mt(a->heap, a->first, a->last, a->T, a->Q, a->P, a->precision,
                                a->levels);
    return 0;
}
void pi_ramanujan_series_step_float(Heap* heap, BigFloat* T_sum, BigFloat* Q_sum,
                                    const SeriesPlanStep* step, uint64_t c, int32_t levels,
                                    int32_t flag) {
    pi_series_step(&PI_RAMANUJAN, heap, T_sum, Q_sum, step, c, levels, flag, 0);
}
// Differs from the float step only in how the range is summed; the merge into the running sum is
// cut to the same precisions in both.
void pi_ramanujan_series_step_exact(Heap* heap, BigFloat* T_sum, BigFloat* Q_sum,
                                    const SeriesPlanStep* step, uint64_t c, int32_t levels,
                                    int32_t flag) {
    pi_series_step(&PI_RAMANUJAN, heap, T_sum, Q_sum, step, c, levels, flag, 1);
}
