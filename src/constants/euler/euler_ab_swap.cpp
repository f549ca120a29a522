// Series A and B in Basic Swap mode: the same plan, split points and
// precisions as in Ram Only mode, with numbers waiting in swap between the
// operations that use them.
//
//   halves  euler_series_ab_split_swap   a step halved down to its swap-out
//                                        depth, each finished left half in swap
//   merge   euler_series_ab_merge_swap   the truncated merge, every operand
//                                        in swap whenever it is not in use
//
// Exact steps halve with uncut merges, so a step's numbers are the exact
// integers the Ram Only step makes, and every result is word for word the
// Ram Only one.
#include <algorithm>

#include "constants/euler/euler_internal.h"
#include "settings/settings.h"

namespace {

void park(std::initializer_list<BigFloat*> list) {
    for (BigFloat* x : list)
        bigfloat_move_to_swap(x);
}

void park_terms(EulerAbTerms* x) {
    euler_series_ab_park(x);
}

// Resident, without low zero words, so that what waits in swap holds none.
void strip_terms(Heap* heap, EulerAbTerms* x, bool with_c) {
    if (with_c) bigfloat_strip_low_zeros(heap, &x->C);
    bigfloat_strip_low_zeros(heap, &x->D);
    bigfloat_strip_low_zeros(heap, &x->T);
    bigfloat_strip_low_zeros(heap, &x->V);
}

uint64_t longest(std::initializer_list<const BigFloat*> list) {
    uint64_t n = 0;
    for (const BigFloat* x : list)
        n = std::max(n, x->mantissa.length);
    return n;
}

} // namespace

void euler_series_ab_park(EulerAbTerms* x) {
    park({&x->C, &x->D, &x->T, &x->V});
}

void euler_series_ab_merge_swap(Heap* heap, EulerAbTerms* out, bool want_c, EulerAbTerms* L,
                                EulerAbTerms* R, const EulerAbPrecisions* pr, int32_t t) {
    uint32_t u = std::min((uint32_t)t, run_thread_exponent);
    auto thr = [u](const BigFloat& x, const BigFloat& y) {
        return series_product_threads(u, x.mantissa.length, y.mantissa.length);
    };
    park_terms(L);
    park({&R->D, &R->T, &R->V});
    if (want_c) park({&R->C});
    out->C = bigfloat_empty();

    bigfloat_multiply_in_place(heap, &R->V, &L->D, pr->cross, thr(R->V, L->D));
    park({&R->V});
    if (want_c) {
        bigfloat_multiply(heap, &R->C, &L->D, &out->C, pr->c, thr(R->C, L->D));
        bigfloat_release(&R->C);
        park({&out->C});
    }
    bigfloat_multiply(heap, &L->D, &R->D, &out->D, pr->d, thr(L->D, R->D));
    bigfloat_release(&L->D);
    bigfloat_strip_low_zeros(heap, &out->D);
    park({&out->D});
    bigfloat_multiply_in_place(heap, &L->C, &R->D, want_c ? pr->c : pr->cross, thr(L->C, R->D));
    if (want_c) {
        bigfloat_add_in_place(heap, &out->C, &L->C, pr->c);
        park({&out->C});
    }
    park({&L->C});

    bigfloat_multiply_in_place(heap, &L->V, &R->D, pr->scale, thr(L->V, R->D));
    park({&L->V});
    bigfloat_square_in_place(heap, &R->D, pr->scale, thr(R->D, R->D));
    park({&R->D});
    bigfloat_multiply_in_place(heap, &L->V, &R->D, pr->scale, thr(L->V, R->D));
    park({&L->V, &R->D});
    bigfloat_multiply_in_place(heap, &L->C, &R->T, pr->cross, thr(L->C, R->T));
    park({&R->T, &L->C});

    bigfloat_add(heap, &L->V, &L->C, &out->V, pr->sum);
    bigfloat_release(&L->V);
    bigfloat_release(&L->C);
    bigfloat_add_in_place(heap, &out->V, &R->V, pr->sum);
    bigfloat_release(&R->V);
    park({&out->V});

    bigfloat_multiply_in_place(heap, &L->T, &R->D, pr->scale, thr(L->T, R->D));
    bigfloat_release(&R->D);
    bigfloat_add(heap, &L->T, &R->T, &out->T, pr->sum);
    bigfloat_release(&L->T);
    bigfloat_release(&R->T);
}

void euler_series_ab_split_swap(Heap* heap, int32_t part, uint64_t lo, uint64_t hi,
                                EulerAbTerms* out, bool want_c, bool exact, uint64_t p, uint32_t a,
                                int64_t R, const SeriesPlanStep* step, uint32_t depth, int32_t t,
                                int32_t detail) {
    if (depth == step->ram_depth || hi - lo < EULER_SPLIT_MT_TERMS) {
        const bool mark = detail > 0 && step->swap_merge;
        if (mark) status_push_text(L":", 'G', 0);
        if (exact) {
            EulerAbExact e;
            euler_series_ab_split(heap, part, lo, hi, &e, a, step, 0, t, detail);
            euler_ab_exact_to_terms(&e, out);
            if (!want_c) {
                bigfloat_release(&out->C);
                out->C = bigfloat_empty();
            }
        } else {
            euler_series_ab_split_float(heap, part, lo, hi, out, want_c, p, a, R, step, 0, t,
                                        detail);
        }
        strip_terms(heap, out, want_c);
        if (mark) status_pop();
        return;
    }
    uint64_t m = euler_ab_split_point(part, a, lo, hi);
    EulerAbPrecisions pr = exact ? euler_ab_uniform_precisions(EULER_NO_CUT)
                                 : euler_ab_merge_precisions(part, p, a, R, lo, m, hi);
    EulerAbTerms L, Rt;
    if (detail > 0) status_push_text(L"0", 'G', 0);
    euler_series_ab_split_swap(heap, part, lo, m, &L, true, exact, p, a, R, step, depth + 1, t,
                               detail);
    park_terms(&L);
    if (detail > 0) {
        status_pop();
        status_push_text(L"1", 'G', 0);
    }
    euler_series_ab_split_swap(heap, part, m, hi, &Rt, want_c, exact, p, a, R, step, depth + 1, t,
                               detail);
    if (detail > 0) {
        status_pop();
        status_push_text(L"-  ", 'Y', 0);
        status_push_number(series_status_digits(longest({&L.D, &L.V, &Rt.D, &Rt.V})), 'Y', 1);
    }
    euler_series_ab_merge_swap(heap, out, want_c, &L, &Rt, &pr, t);
    if (detail > 0) {
        status_pop();
        status_pop();
    }
}

void euler_series_ab_swap(Heap* heap, BigFloat* D, BigFloat* T, BigFloat* V, uint64_t p, uint32_t a,
                          uint32_t k, int32_t status_level) {
    euler_series_ab(heap, D, T, V, p, a, k, status_level, true);
}
