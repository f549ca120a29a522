// The series' final division a / b against a cross-multiplication: with
// q = Qm B^e, the error a - b Qm B^e stays below b B^(e + len(Qm) - p), a few
// units of the word p below q's top. Operands shorter and longer than
// the half-precision views, random and all-ones.
#include <gtest/gtest.h>

#include <random>

#include "constants/series/series.h"
#include "pi/pi_test_util.h"

namespace {

BigFloat make(Heap* heap, const Words& w, int64_t exponent) {
    BigFloat x = bigfloat_empty();
    x.exponent = exponent;
    x.mantissa.words = heap_alloc_words(heap, w.size() + 2);
    x.mantissa.capacity = w.size() + 2;
    x.mantissa.length = w.size();
    for (size_t i = 0; i < w.size(); i++)
        x.mantissa.words[i] = w[i];
    return x;
}

bool less(const Words& x, const Words& y) {
    if (x.size() != y.size()) return x.size() < y.size();
    for (size_t i = x.size(); i-- > 0;)
        if (x[i] != y[i]) return x[i] < y[i];
    return false;
}

Words random_words(std::mt19937& rng, size_t n, bool ones) {
    Words w(n);
    for (auto& x : w)
        x = ones ? 0xFFFFFFFFu : (uint32_t)rng();
    if (w.back() == 0) w.back() = 1;
    return w;
}

TEST(SeriesDivide, QuotientWithinOneWordOfPrecision) {
    Heap* heap = pi_test_heap();
    std::mt19937 rng(12);
    struct {
        uint64_t p, la, lb;
        bool ones;
    } cases[] = {{1, 1, 1, false},        {2, 3, 2, false},         {5, 9, 12, false},
                 {40, 40, 40, true},      {40, 90, 7, false},       {1001, 1003, 1003, false},
                 {1001, 400, 1500, true}, {5000, 5002, 5002, false}};
    for (auto c : cases) {
        Words a = random_words(rng, c.la, c.ones), b = random_words(rng, c.lb, false);
        BigFloat A = make(heap, a, 0), B = make(heap, b, 0), q;
        series_divide_ram(heap, &A, &B, &q, c.p, 2, 0, true);
        EXPECT_EQ(q.sign, 1u);
        // Both sides scaled to integers: a B^s against b Qm B^(e + s).
        const int64_t e = q.exponent;
        const uint64_t s = e < 0 ? (uint64_t)-e : 0;
        Words Qm(q.mantissa.words, q.mantissa.words + q.mantissa.length);
        Words lhs = words_shift(a, s),
              rhs = words_shift(words_mul(b, Qm), (uint64_t)(e + (int64_t)s));
        Words err = less(lhs, rhs) ? words_sub(rhs, lhs) : words_sub(lhs, rhs);
        EXPECT_LE((int64_t)err.size(),
                  (int64_t)(b.size() + Qm.size() + (uint64_t)(e + (int64_t)s)) - (int64_t)c.p)
            << "p " << c.p << " la " << c.la << " lb " << c.lb;
        bigfloat_release(&A);
        bigfloat_release(&q);
    }
    EXPECT_EQ(heap->live_blocks, 0u);
}

} // namespace
