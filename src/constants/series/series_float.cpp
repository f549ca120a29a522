// Float-level merges: ranges whose numbers have outgrown the precision they
// feed are held as BigFloats cut to that precision; a merge at position a
// keeps prec(a) words and the right half's cross product only prec(m).
#include <cmath>

#include "bignum/bignum.h"
#include "constants/series/series.h"
#include "constants/series/series_params.h"
#include "runtime/runtime.h"
#include "settings/settings.h"

// Resident, with its low zero words moved into the exponent.
void bigfloat_strip_low_zeros(Heap* heap, BigFloat* x) {
    if (x->mantissa.length == 0) return;
    mantissa_make_resident(heap, &x->mantissa, 1);
    uint64_t n = 0;
    while (n < x->mantissa.length && x->mantissa.words[n] == 0)
        n++;
    if (n == 0) return;
    mantissa_drop_low_words(heap, &x->mantissa, n);
    x->exponent += (int64_t)n;
}

BigFloat bigfloat_empty() {
    BigFloat x = {};
    x.sign = 1;
    return x;
}

uint32_t series_product_threads(uint32_t t, uint64_t la, uint64_t lb) {
    return (la < lb ? la : lb) < SERIES_PRODUCT_THREADS_MIN_WORDS ? 0 : t;
}

int64_t series_status_digits(uint64_t words) {
    return (int64_t)((double)words * SERIES_DIGITS_PER_WORD) + 1;
}

void series_status_push_steps_left(uint64_t left) {
    status_push_text(L"  ", 'P', 0);
    status_push_number((int64_t)left, 'P', 0);
    status_push_text(L" ", 'P', 0);
}

void series_status_push_size(const wchar_t* text, uint64_t words) {
    status_push_text(text, 'Y', 0);
    status_push_number(series_status_digits(words), 'Y', 1);
}

void series_status_pop(int n) {
    for (int i = 0; i < n; i++)
        status_pop();
}

double series_stirling(double x) {
    return (x + 1.5) * (std::log(x + 1) - 1) + SERIES_STIRLING_CONSTANT;
}

uint64_t series_position_precision(uint64_t c, double w, uint64_t x) {
    long double v = (long double)c - (long double)w * (long double)x;
    if (v <= 0) return 0;
    if (v > 4611686018427387904.0L) return SERIES_NO_CUT;
    return (uint64_t)v;
}

namespace {

// A float merge's four products: Q_l Q_r and P_l P_r in one half, T_l Q_r
// and T_r P_l in the other, into new numbers (the inputs belong to the
// parent heap and are released after the join).
struct FloatPairs {
    BigFloat *Q, *P, *T_l, *Q_l, *P_l, *T_r, *Q_r, *P_r, *TL, *TR;
    uint64_t p, q;
    uint32_t threads;
};

void float_half(Heap* heap, void* data, int half) {
    FloatPairs* m = (FloatPairs*)data;
    auto threads = [m](const BigFloat* a, const BigFloat* b) {
        return series_product_threads(m->threads, a->mantissa.length, b->mantissa.length);
    };
    if (half == 0) {
        bigfloat_multiply(heap, m->Q_l, m->Q_r, m->Q, m->p, threads(m->Q_l, m->Q_r));
        bigfloat_multiply(heap, m->P_l, m->P_r, m->P, m->p, threads(m->P_l, m->P_r));
    } else {
        bigfloat_multiply(heap, m->T_l, m->Q_r, m->TL, m->p, threads(m->T_l, m->Q_r));
        bigfloat_multiply(heap, m->T_r, m->P_l, m->TR, m->q, threads(m->T_r, m->P_l));
    }
}

bool resident(const BigFloat* x) {
    return x->mantissa.swap_store == nullptr;
}

// The merge of two ranges with P in two pairs side by side (see the exact
// merge): the same products at the same precisions as the serial order.
bool merge_float_pairs(Heap* heap, BigFloat* T, BigFloat* Q, BigFloat* P, BigFloat* T_l,
                       BigFloat* Q_l, BigFloat* P_l, BigFloat* T_r, BigFloat* Q_r, BigFloat* P_r,
                       uint64_t p, uint64_t q, uint32_t t) {
    if (!P || !series_pairs_pay(t, P_l->mantissa.length, P_r->mantissa.length)) return false;
    for (const BigFloat* x : {T_l, Q_l, P_l, T_r, Q_r, P_r})
        if (!resident(x)) return false;
    auto len = [](const BigFloat* x) { return x->mantissa.length; };
    uint64_t a = series_pair_bytes(len(Q_l), len(Q_r), len(P_l), len(P_r), t - 1);
    uint64_t b = series_pair_bytes(len(T_l), len(Q_r), len(T_r), len(P_l), t - 1);
    BigFloat TL{}, TR{};
    FloatPairs m = {Q, P, T_l, Q_l, P_l, T_r, Q_r, P_r, &TL, &TR, p, q, t - 1};
    if (!series_products_side_by_side(heap, a > b ? a : b, float_half, &m)) return false;
    for (BigFloat* x : {Q_l, Q_r, P_l, P_r, T_l, T_r})
        bigfloat_release(x);
    bigfloat_add(heap, &TL, &TR, T, p);
    bigfloat_release(&TL);
    bigfloat_release(&TR);
    bigfloat_strip_low_zeros(heap, T);
    bigfloat_strip_low_zeros(heap, Q);
    bigfloat_strip_low_zeros(heap, P);
    bigfloat_compact3(T, Q, P);
    return true;
}

} // namespace

void series_merge_float_ram(Heap* heap, BigFloat* T, BigFloat* Q, BigFloat* P, BigFloat* T_l,
                            BigFloat* Q_l, BigFloat* P_l, BigFloat* T_r, BigFloat* Q_r,
                            BigFloat* P_r, uint64_t p, uint64_t q, int32_t levels) {
    uint32_t t = (uint32_t)levels < run_thread_exponent ? (uint32_t)levels : run_thread_exponent;
    if (merge_float_pairs(heap, T, Q, P, T_l, Q_l, P_l, T_r, Q_r, P_r, p, q, t)) return;
    auto threads = [t](const BigFloat* a, const BigFloat* b) {
        return series_product_threads(t, a->mantissa.length, b->mantissa.length);
    };
    bigfloat_multiply(heap, Q_l, Q_r, Q, p, threads(Q_l, Q_r));
    bigfloat_release(Q_l);
    bigfloat_multiply_in_place(heap, T_l, Q_r, p, threads(T_l, Q_r));
    bigfloat_release(Q_r);
    if (P) {
        bigfloat_multiply(heap, P_l, P_r, P, p, threads(P_l, P_r));
        bigfloat_release(P_r);
    } else {
        bigfloat_compact2(T_r, P_l);
    }
    bigfloat_multiply_in_place(heap, T_r, P_l, q, threads(T_r, P_l));
    bigfloat_release(P_l);
    if (!P) bigfloat_compact2(T_l, T_r);
    bigfloat_add(heap, T_l, T_r, T, p);
    bigfloat_release(T_l);
    bigfloat_release(T_r);
    if (P) {
        bigfloat_strip_low_zeros(heap, T);
        bigfloat_strip_low_zeros(heap, Q);
        bigfloat_strip_low_zeros(heap, P);
    }
}
