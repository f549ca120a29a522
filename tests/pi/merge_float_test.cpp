// Float-level merges with thread levels make their products in pairs on
// forked halves of the pool: the results must be the words of the serial
// merge (no thread levels), and every block must come back to the pool.
#include <gtest/gtest.h>

#include <random>

#include "constants/series/series.h"
#include "constants/series/series_params.h"
#include "pi_test_util.h"

namespace {

struct Halves {
    BigFloat T_l, Q_l, P_l, T_r, Q_r, P_r;
};

BigFloat random_float(Heap* heap, std::mt19937_64& rng, uint64_t n, int64_t exponent, bool ones) {
    BigFloat x = bigfloat_empty();
    x.mantissa.words = heap_alloc_words(heap, n);
    for (uint64_t i = 0; i < n; i++)
        x.mantissa.words[i] = ones ? ~0u : (uint32_t)rng();
    x.mantissa.words[n - 1] |= 1;
    x.mantissa.length = n;
    x.mantissa.capacity = n;
    x.exponent = exponent;
    return x;
}

BigFloat copy_of(Heap* heap, const BigFloat& x) {
    BigFloat y = x;
    if (x.mantissa.length == 0) return y;
    y.mantissa.words = heap_alloc_words(heap, x.mantissa.length);
    for (uint64_t i = 0; i < x.mantissa.length; i++)
        y.mantissa.words[i] = x.mantissa.words[i];
    y.mantissa.capacity = x.mantissa.length;
    return y;
}

Halves copy_halves(Heap* heap, const Halves& h) {
    return {copy_of(heap, h.T_l), copy_of(heap, h.Q_l), copy_of(heap, h.P_l),
            copy_of(heap, h.T_r), copy_of(heap, h.Q_r), copy_of(heap, h.P_r)};
}

Words words_of(const BigFloat& x) {
    return Words(x.mantissa.words, x.mantissa.words + x.mantissa.length);
}

TEST(PiFloatMerge, PairsGiveTheSerialWords) {
    Heap* heap = pi_test_heap();
    std::mt19937_64 rng(20261219);
    const uint64_t n = SERIES_PAIR_PRODUCTS_MIN_WORDS + 123;
    for (bool ones : {false, true}) {
        Halves h = {
            random_float(heap, rng, n + 7, -3, ones), random_float(heap, rng, n + 2, 5, ones),
            random_float(heap, rng, n, 0, ones),      random_float(heap, rng, n + 11, -1, false),
            random_float(heap, rng, n + 5, 2, ones),  random_float(heap, rng, n + 1, 1, ones)};
        h.T_r.sign = 0; // an alternating series' negative half
        // Precisions that cut every product: p for the left, q below it.
        const uint64_t p = 2 * n - 500, q = 2 * n - 2000;
        Halves serial_in = copy_halves(heap, h);
        BigFloat Ts, Qs, Ps, Tp, Qp, Pp;
        series_merge_float_ram(heap, &Ts, &Qs, &Ps, &serial_in.T_l, &serial_in.Q_l, &serial_in.P_l,
                               &serial_in.T_r, &serial_in.Q_r, &serial_in.P_r, p, q, 0);
        series_merge_float_ram(heap, &Tp, &Qp, &Pp, &h.T_l, &h.Q_l, &h.P_l, &h.T_r, &h.Q_r, &h.P_r,
                               p, q, 2);
        for (auto [a, b] : {std::pair<BigFloat*, BigFloat*>{&Ts, &Tp}, {&Qs, &Qp}, {&Ps, &Pp}}) {
            EXPECT_EQ(a->sign, b->sign) << ones;
            EXPECT_EQ(a->exponent, b->exponent) << ones;
            EXPECT_EQ(words_of(*a), words_of(*b)) << ones;
            bigfloat_release(a);
            bigfloat_release(b);
        }
    }
    EXPECT_EQ(heap->live_blocks, 0u);
}

} // namespace
