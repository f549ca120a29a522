// Truncated binary splitting of series A and B: the four numbers of a range
// as BigFloats from the one-term leaves up, every merge cut to the precision
// that the terms at its ends contribute (P of the term sizes), in three
// levels like the exact splitting:
//
//   top       euler_series_ab_split_float      marked halvings ("0", "1")
//   threaded  euler_series_ab_split_float_mt   one half on a new thread
//   seq       euler_series_ab_split_float_seq  down to single terms
//
// and the step of a plan: one range summed and merged with the running sums.
#include <algorithm>

#include "constants/euler/euler_internal.h"

namespace {

struct AbFloatThreadArgs {
    Heap* heap;
    int32_t part;
    uint64_t lo;
    uint64_t hi;
    EulerAbTerms* out;
    uint64_t p;
    uint32_t a;
    int64_t R;
    int32_t t;
};

// The left half always delivers C: the merge's cross term needs it.
uint32_t ab_float_thread(void* argument) {
    AbFloatThreadArgs* x = (AbFloatThreadArgs*)argument;
    euler_series_ab_split_float_mt(x->heap, x->part, x->lo, x->hi, x->out, true, x->p, x->a, x->R,
                                   x->t);
    return 0;
}

// Ranges of fewer than 5 terms merge without cutting (part 1 at p).
EulerAbPrecisions seq_precisions(int32_t part, uint64_t p, uint32_t a, int64_t R, uint64_t lo,
                                 uint64_t m, uint64_t hi) {
    if (hi - lo >= EULER_FULL_PRECISION_TERMS)
        return euler_ab_merge_precisions(part, p, a, R, lo, m, hi);
    if (part == EULER_AB_PART1) return euler_ab_uniform_precisions(p);
    uint64_t pf = std::min(p, EULER_NO_CUT);
    return {pf, pf, EULER_NO_CUT, EULER_NO_CUT, EULER_NO_CUT};
}

uint64_t longest(std::initializer_list<const BigFloat*> list) {
    uint64_t n = 0;
    for (const BigFloat* x : list)
        n = std::max(n, x->mantissa.length);
    return n;
}

// The merge's size on the status line: V, and for part 2 also D.
uint64_t merge_words(int32_t part, const EulerAbTerms& L, const EulerAbTerms& R) {
    if (part == EULER_AB_PART1) return longest({&L.V, &R.V});
    return longest({&L.D, &L.V, &R.D, &R.V});
}

} // namespace

void euler_ab_leaf_float(Heap* heap, uint64_t k, uint32_t a, EulerAbTerms* out, bool want_c) {
    out->C = bigfloat_empty();
    if (want_c) bigfloat_set_u64(heap, &out->C, 1);
    bigfloat_set_u64(heap, &out->D, k);
    bigfloat_set_u64(heap, &out->T, 1);
    bigfloat_shift_bits(heap, &out->T, (int64_t)(2 * (uint64_t)a * k));
    out->V = out->T;
    mantissa_copy(heap, &out->T.mantissa, &out->V.mantissa);
}

void euler_series_ab_split_float_seq(Heap* heap, int32_t part, uint64_t lo, uint64_t hi,
                                     EulerAbTerms* out, bool want_c, uint64_t p, uint32_t a,
                                     int64_t R) {
    if (hi - lo <= EULER_LEAF_TERMS && euler_ab_leaf_fits(hi)) {
        uint64_t keep[4] = {EULER_NO_CUT, EULER_NO_CUT, EULER_NO_CUT, EULER_NO_CUT};
        if (hi - lo >= EULER_FULL_PRECISION_TERMS) {
            EulerAbPrecisions pr = euler_ab_merge_precisions(part, p, a, R, lo, lo, hi);
            keep[0] = keep[1] = pr.d;
            keep[2] = keep[3] = pr.sum;
        }
        euler_ab_leaf_range_float(heap, lo, hi, a, out, want_c, keep);
        return;
    }
    if (hi - lo == 1) {
        euler_ab_leaf_float(heap, hi, a, out, want_c);
        return;
    }
    uint64_t m = euler_ab_split_point_small(part, a, lo, hi);
    EulerAbPrecisions pr = seq_precisions(part, p, a, R, lo, m, hi);
    EulerAbTerms L, Rt;
    euler_series_ab_split_float_seq(heap, part, lo, m, &L, true, p, a, R);
    euler_series_ab_split_float_seq(heap, part, m, hi, &Rt, want_c, p, a, R);
    euler_series_ab_final_merge(heap, out, want_c, &L, &Rt, &pr, 0, false);
}

void euler_series_ab_split_float_mt(Heap* heap, int32_t part, uint64_t lo, uint64_t hi,
                                    EulerAbTerms* out, bool want_c, uint64_t p, uint32_t a,
                                    int64_t R, int32_t t) {
    if (t <= 0 || hi - lo < EULER_SPLIT_MT_TERMS) {
        euler_series_ab_split_float_seq(heap, part, lo, hi, out, want_c, p, a, R);
        return;
    }
    uint64_t m = euler_ab_split_point(part, a, lo, hi);
    EulerAbPrecisions pr = euler_ab_merge_precisions(part, p, a, R, lo, m, hi);
    EulerAbTerms L, Rt;
    heap_fork(heap, 4);
    AbFloatThreadArgs args = {heap_child(heap, 0), part, lo, m, &L, p, a, R, t - 1};
    ThreadSlot slot;
    thread_start_plain(&slot, ab_float_thread, &args);
    euler_series_ab_split_float_mt(heap_child(heap, 1), part, m, hi, &Rt, want_c, p, a, R, t - 1);
    thread_join(&slot);
    heap_join(heap);
    euler_series_ab_final_merge(heap, out, want_c, &L, &Rt, &pr, t, false);
}

void euler_series_ab_split_float(Heap* heap, int32_t part, uint64_t lo, uint64_t hi,
                                 EulerAbTerms* out, bool want_c, uint64_t p, uint32_t a, int64_t R,
                                 const SeriesPlanStep* step, int32_t depth, int32_t t,
                                 int32_t detail) {
    // Without thread levels only the range's size ends the marked recursion.
    if ((t != 0 && (uint32_t)depth == step->split_depth) || hi - lo < EULER_SPLIT_MT_TERMS) {
        if (detail > 0) status_redraw();
        euler_series_ab_split_float_mt(heap, part, lo, hi, out, want_c, p, a, R, t);
        return;
    }
    uint64_t m = euler_ab_split_point(part, a, lo, hi);
    EulerAbPrecisions pr = euler_ab_merge_precisions(part, p, a, R, lo, m, hi);
    EulerAbTerms L, Rt;
    if (detail > 0) status_push_text(L"0", 'G', 0);
    euler_series_ab_split_float(heap, part, lo, m, &L, true, p, a, R, step, depth + 1, t, detail);
    euler_ab_compact_terms(&L, true);
    if (detail > 0) {
        status_pop();
        status_push_text(L"1", 'G', 0);
    }
    euler_series_ab_split_float(heap, part, m, hi, &Rt, want_c, p, a, R, step, depth + 1, t,
                                detail);
    euler_ab_compact_terms(&Rt, want_c);
    if (detail > 0) {
        status_pop();
        status_push_text(L"-  ", 'Y', 0);
        status_push_number(series_status_digits(merge_words(part, L, Rt)), 'Y', 1);
    }
    euler_series_ab_final_merge(heap, out, want_c, &L, &Rt, &pr, t, false);
    if (detail > 0) {
        status_pop();
        status_pop();
    }
}

// Part 1 sums from the top down, so its step is the left range in front of
// the running sums (which need no C); part 2 sums upwards, so its step is the
// right range after them and the merge keeps C. In Basic Swap mode the step
// is halved in swap as its plan says, and once a step has halved or merged in
// swap the running sums wait there before every later step and merge there,
// whatever order the plan gives its steps.
void euler_series_ab_step(Heap* heap, int32_t part, EulerAbTerms* sums, const SeriesPlanStep* step,
                          uint64_t p, uint32_t a, int64_t R, int32_t t, int32_t detail,
                          bool* sums_in_swap) {
    uint64_t f = step->first, l = step->last;
    const bool swap = sums_in_swap != nullptr;
    bool in_swap = false;
    if (swap) {
        *sums_in_swap = *sums_in_swap || step->ram_depth != 0 || step->swap_merge != 0;
        in_swap = *sums_in_swap;
    }
    if (in_swap) euler_series_ab_park(sums);
    EulerAbTerms s;
    if (swap) {
        euler_series_ab_split_swap(heap, part, f, l, &s, true, step->float_level == 0, p, a, R,
                                   step, 0, t, detail);
    } else if (step->float_level == 0) {
        EulerAbExact e;
        euler_series_ab_split(heap, part, f, l, &e, a, step, 0, t, detail);
        euler_ab_exact_to_terms(&e, &s);
    } else {
        euler_series_ab_split_float(heap, part, f, l, &s, true, p, a, R, step, 0, t, detail);
    }
    bool part1 = part == EULER_AB_PART1;
    if (!in_swap) euler_ab_compact_terms(&s, true);
    if (detail > 0) {
        uint64_t w = part1 ? sums->V.mantissa.length : longest({&sums->V, &s.V, &s.D, &sums->D});
        status_push_text(L"  ", 'Y', 0);
        status_push_number(series_status_digits(w), 'Y', 1);
    }
    EulerAbTerms out;
    EulerAbPrecisions pr = part1 ? euler_ab_merge_precisions(part, p, a, R, f, l, l)
                                 : euler_ab_merge_precisions(part, p, a, R, 0, f, l);
    EulerAbTerms* left = part1 ? &s : sums;
    EulerAbTerms* right = part1 ? sums : &s;
    if (in_swap) {
        euler_series_ab_merge_swap(heap, &out, !part1, left, right, &pr, t);
        *sums = out;
        euler_series_ab_park(sums);
    } else {
        euler_series_ab_final_merge(heap, &out, !part1, left, right, &pr, t, part1);
        *sums = out;
        euler_ab_compact_terms(sums, !part1);
    }
    if (detail > 0) {
        status_pop();
        status_pop();
    }
}
