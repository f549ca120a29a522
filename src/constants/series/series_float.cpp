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
    if (v > 4611686018427387904.0L) return 4611686018427387903ull; // 2^62 - 1: no cut
    return (uint64_t)v;
}

void series_merge_float_ram(Heap* heap, BigFloat* T, BigFloat* Q, BigFloat* P, BigFloat* T_l,
                            BigFloat* Q_l, BigFloat* P_l, BigFloat* T_r, BigFloat* Q_r,
                            BigFloat* P_r, uint64_t p, uint64_t q, int32_t levels) {
    uint32_t t = (uint32_t)levels < run_thread_exponent ? (uint32_t)levels : run_thread_exponent;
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
