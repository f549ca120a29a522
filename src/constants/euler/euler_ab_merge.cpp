// The truncated merge of two adjacent ranges of series A and B and the
// record helpers around it. Every product and sum keeps its precision + 3
// words (the cut low words go to the exponent):
//
//   V_R D_L, C_L D_R T_R   at cross   (smaller than V by the right's terms)
//   V_L D_R^3, T_L D_R^2   at scale
//   D = D_L D_R            at d       C = C_R D_L + C_L D_R at c
//   V, T sums              at sum
//
// Each input is released right after its last use.
#include <algorithm>

#include "constants/euler/euler_internal.h"
#include "settings/settings.h"

void euler_ab_exact_to_terms(EulerAbExact* x, EulerAbTerms* out) {
    bigint_to_bigfloat(&x->C, &out->C);
    bigint_to_bigfloat(&x->D, &out->D);
    bigint_to_bigfloat(&x->T, &out->T);
    bigint_to_bigfloat(&x->V, &out->V);
}

void euler_compact_floats(BigFloat** v, int n) {
    std::sort(v, v + n, [](BigFloat* l, BigFloat* r) {
        return (uintptr_t)l->mantissa.words < (uintptr_t)r->mantissa.words;
    });
    for (int i = 0; i < n; i++)
        bigfloat_compact1(v[i]);
}

void euler_ab_compact_terms(EulerAbTerms* x, bool with_c) {
    BigFloat* v[4] = {&x->D, &x->T, &x->V, &x->C};
    euler_compact_floats(v, with_c ? 4 : 3);
}

void euler_ab_release_terms(EulerAbTerms* x) {
    bigfloat_release(&x->C);
    bigfloat_release(&x->D);
    bigfloat_release(&x->T);
    bigfloat_release(&x->V);
}

void euler_series_ab_final_merge(Heap* heap, EulerAbTerms* out, bool want_c, EulerAbTerms* L,
                                 EulerAbTerms* R, const EulerAbPrecisions* pr, int32_t t,
                                 bool compact) {
    uint32_t u = std::min((uint32_t)t, run_thread_exponent);
    auto thr = [u](const BigFloat& x, const BigFloat& y) {
        return series_product_threads(u, x.mantissa.length, y.mantissa.length);
    };
    auto squeeze = [compact](std::initializer_list<BigFloat*> list) {
        if (!compact) return;
        BigFloat* v[8];
        int n = 0;
        for (BigFloat* x : list)
            v[n++] = x;
        euler_compact_floats(v, n);
    };
    out->C = bigfloat_empty();

    bigfloat_multiply_in_place(heap, &R->V, &L->D, pr->cross, thr(R->V, L->D));
    if (want_c) {
        bigfloat_multiply(heap, &R->C, &L->D, &out->C, pr->c, thr(R->C, L->D));
        bigfloat_release(&R->C);
    }
    bigfloat_multiply(heap, &L->D, &R->D, &out->D, pr->d, thr(L->D, R->D));
    bigfloat_release(&L->D);
    bigfloat_strip_low_zeros(heap, &out->D);
    bigfloat_multiply_in_place(heap, &L->C, &R->D, want_c ? pr->c : pr->cross, thr(L->C, R->D));
    if (want_c) bigfloat_add_in_place(heap, &out->C, &L->C, pr->c);

    bigfloat_multiply_in_place(heap, &L->V, &R->D, pr->scale, thr(L->V, R->D));
    squeeze({&L->T, &L->C, &R->V, &out->D, &L->V, &out->C});
    bigfloat_square_in_place(heap, &R->D, pr->scale, thr(R->D, R->D));
    bigfloat_multiply_in_place(heap, &L->V, &R->D, pr->scale, thr(L->V, R->D));
    squeeze({&R->D, &L->V});
    bigfloat_multiply_in_place(heap, &L->C, &R->T, pr->cross, thr(L->C, R->T));
    squeeze({&R->T, &L->T});

    bigfloat_add(heap, &L->V, &L->C, &out->V, pr->sum);
    bigfloat_release(&L->V);
    bigfloat_release(&L->C);
    bigfloat_add_in_place(heap, &out->V, &R->V, pr->sum);
    bigfloat_release(&R->V);

    bigfloat_multiply_in_place(heap, &L->T, &R->D, pr->scale, thr(L->T, R->D));
    bigfloat_release(&R->D);
    bigfloat_add(heap, &L->T, &R->T, &out->T, pr->sum);
    bigfloat_release(&L->T);
    bigfloat_release(&R->T);
}
