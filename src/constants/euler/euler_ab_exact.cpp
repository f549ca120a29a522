// Exact binary splitting of series A and B in three levels:
//
//   top       euler_series_ab_split      marked halvings down to the step's
//                                        thread-split levels, pool compacted
//                                        after every half
//   threaded  euler_series_ab_split_mt   one half on a new thread in a forked
//                                        Heap
//   seq       euler_series_ab_split_seq  plain recursion down to single terms
//
// The results are exact, so they do not depend on where ranges split or how
// many threads run.
#include <algorithm>

#include "constants/euler/euler_internal.h"
#include "settings/settings.h"

namespace {

struct AbExactThreadArgs {
    Heap* heap;
    int32_t part;
    uint64_t lo;
    uint64_t hi;
    EulerAbExact* out;
    uint32_t a;
    int32_t t;
};

uint32_t ab_exact_thread(void* argument) {
    AbExactThreadArgs* x = (AbExactThreadArgs*)argument;
    euler_series_ab_split_mt(x->heap, x->part, x->lo, x->hi, x->out, x->a, x->t);
    return 0;
}

void one_word(Heap* heap, BigInt* x, uint64_t value, int64_t shift) {
    x->block = heap_alloc_words(heap, 2);
    x->words = x->block;
    x->block[0] = (uint32_t)value;
    x->block[1] = (uint32_t)(value >> 32);
    x->length = value >> 32 ? 2 : 1;
    x->capacity = 2;
    x->shift = shift;
}

// Moves the four blocks down the pool in address order.
void compact_exact(EulerAbExact* x) {
    BigInt* v[4] = {&x->C, &x->D, &x->T, &x->V};
    std::sort(v, v + 4, [](BigInt* l, BigInt* r) { return l->block < r->block; });
    for (BigInt* b : v) {
        if (!b->words) continue;
        uintptr_t d = heap_block_slide_down(&b->block);
        b->words = (uint32_t*)((uintptr_t)b->words - d);
    }
}

int64_t min3(int64_t a, int64_t b, int64_t c) {
    return std::min(a, std::min(b, c));
}

} // namespace

void euler_ab_leaf_exact(Heap* heap, uint64_t k, uint32_t a, EulerAbExact* out) {
    uint64_t e = 2 * (uint64_t)a * k;
    one_word(heap, &out->C, 1, 0);
    one_word(heap, &out->D, k, 0);
    one_word(heap, &out->T, (uint64_t)1 << (e & 31), (int64_t)(e >> 5));
    one_word(heap, &out->V, (uint64_t)1 << (e & 31), (int64_t)(e >> 5));
}

// The terms of each sum are placed on the lowest of their shifts, so the sums
// run in place:
//
//   C = C_R D_L + C_L D_R                       on zc
//   V = V_R D_L + (C_L D_R) T_R + V_L D_R^3     on zv
//   T = T_L D_R^2 + T_R
//
// Each input is released right after its last use.
void euler_series_ab_merge(Heap* heap, EulerAbExact* out, EulerAbExact* L, EulerAbExact* R,
                           int32_t t) {
    uint32_t u = std::min((uint32_t)t, run_thread_exponent);
    auto thr = [u](const BigInt& x, const BigInt& y) {
        return series_product_threads(u, x.length, y.length);
    };
    int64_t zc = std::min(R->C.shift + L->D.shift, L->C.shift + R->D.shift);
    int64_t zv = min3(R->V.shift + L->D.shift, L->C.shift + R->D.shift + R->T.shift,
                      L->V.shift + 3 * R->D.shift);

    BigInt v, cl, x;
    euler_series_ab_int_mul_aligned(heap, &R->V, &L->D, &v, zv, u);
    euler_bigint_release(&R->V);
    euler_series_ab_int_mul_aligned(heap, &R->C, &L->D, &out->C, zc, u);
    euler_bigint_release(&R->C);
    bigint_multiply(heap, &L->D, &R->D, &out->D, thr(L->D, R->D));
    euler_bigint_release(&L->D);
    // C_L D_R keeps its own shift, so its product with T_R lands on zv
    // without zero words multiplied; the C sum places it above zc.
    euler_series_ab_int_mul_aligned(heap, &L->C, &R->D, &cl, INT64_MAX, u);
    euler_bigint_release(&L->C);
    euler_series_ab_int_mul_aligned(heap, &cl, &R->T, &x, zv, u);
    euler_ab_int_sum(heap, &out->C, &cl);
    euler_ab_int_sum(heap, &v, &x);

    BigInt s, q;
    bigint_square(heap, &R->D, &s, thr(R->D, R->D));
    bigint_multiply(heap, &s, &R->D, &q, thr(s, R->D));
    euler_bigint_release(&R->D);
    euler_series_ab_int_mul_aligned(heap, &L->V, &q, &x, zv, u);
    euler_bigint_release(&L->V);
    euler_bigint_release(&q);
    euler_ab_int_sum(heap, &v, &x);
    out->V = v;

    euler_series_ab_int_mul_aligned(heap, &L->T, &s, &out->T, R->T.shift, u);
    euler_bigint_release(&L->T);
    euler_bigint_release(&s);
    euler_ab_int_sum(heap, &out->T, &R->T);

    bigint_strip_low_zeros(&out->C);
    bigint_strip_low_zeros(&out->D);
    bigint_strip_low_zeros(&out->T);
    bigint_strip_low_zeros(&out->V);
}

void euler_series_ab_split_seq(Heap* heap, int32_t part, uint64_t lo, uint64_t hi,
                               EulerAbExact* out, uint32_t a) {
    if (hi - lo <= EULER_LEAF_TERMS && euler_ab_leaf_fits(hi)) {
        euler_ab_leaf_range_exact(heap, lo, hi, a, out);
        return;
    }
    if (hi - lo == 1) {
        euler_ab_leaf_exact(heap, hi, a, out);
        return;
    }
    uint64_t m = euler_ab_split_point_small(part, a, lo, hi);
    EulerAbExact L, R;
    euler_series_ab_split_seq(heap, part, lo, m, &L, a);
    euler_series_ab_split_seq(heap, part, m, hi, &R, a);
    euler_series_ab_merge(heap, out, &L, &R, 0);
}

void euler_series_ab_split_mt(Heap* heap, int32_t part, uint64_t lo, uint64_t hi, EulerAbExact* out,
                              uint32_t a, int32_t t) {
    if (t <= 0 || hi - lo < EULER_SPLIT_MT_TERMS) {
        euler_series_ab_split_seq(heap, part, lo, hi, out, a);
        return;
    }
    uint64_t m = euler_ab_split_point(part, a, lo, hi);
    EulerAbExact L, R;
    heap_fork(heap, 4);
    AbExactThreadArgs args = {heap_child(heap, 0), part, lo, m, &L, a, t - 1};
    ThreadSlot slot;
    thread_start_plain(&slot, ab_exact_thread, &args);
    euler_series_ab_split_mt(heap_child(heap, 1), part, m, hi, &R, a, t - 1);
    thread_join(&slot);
    heap_join(heap);
    euler_series_ab_merge(heap, out, &L, &R, t);
}

void euler_series_ab_split(Heap* heap, int32_t part, uint64_t lo, uint64_t hi, EulerAbExact* out,
                           uint32_t a, const SeriesPlanStep* step, int32_t depth, int32_t t,
                           int32_t detail) {
    if ((uint32_t)depth == step->split_depth || hi - lo < EULER_SPLIT_MT_TERMS) {
        if (detail > 0) status_redraw();
        euler_series_ab_split_mt(heap, part, lo, hi, out, a, t);
        return;
    }
    uint64_t m = euler_ab_split_point(part, a, lo, hi);
    EulerAbExact L, R;
    // The mark "0" stays for both halves of an exact range.
    if (detail > 0) status_push_text(L"0", 'G', 0);
    euler_series_ab_split(heap, part, lo, m, &L, a, step, depth + 1, t, detail);
    compact_exact(&L);
    euler_series_ab_split(heap, part, m, hi, &R, a, step, depth + 1, t, detail);
    compact_exact(&R);
    if (detail > 0) {
        status_pop();
        status_push_text(L"-  ", 'Y', 0);
        status_push_number(series_status_digits(std::max(L.V.length, R.V.length)), 'Y', 1);
    }
    euler_series_ab_merge(heap, out, &L, &R, t);
    if (detail > 0) {
        status_pop();
        status_pop();
    }
}
