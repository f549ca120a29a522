// Series A, B and C pieces against exact values: the worked small ranges,
// and uneven ranges against a reference built term by term with schoolbook
// arithmetic (independent of the merges); the truncated recursions uncut
// equal the exact ones; threaded and sequential splittings agree word for
// word.
#include <gtest/gtest.h>

#include "constants/euler/euler_internal.h"
#include "euler_test_util.h"

namespace {

// The four numbers of (lo, hi] from their definitions: S_k = n^(2k) ((k+1)
// ... hi)^2 runs down from S_hi = 2^(2a hi) by S_(k-1) = S_k k^2 / n^2, and
// G_k = D (H_k - H_lo) = sum of D / j for j <= k.
struct RefTerms {
    Words C, D, T, V;
};

RefTerms reference_terms(uint32_t a, uint64_t lo, uint64_t hi) {
    RefTerms r;
    r.D = one();
    for (uint64_t j = lo + 1; j <= hi; j++)
        r.D = mul_small(r.D, j);
    std::vector<Words> G(hi + 1);
    Words g;
    for (uint64_t k = lo + 1; k <= hi; k++) {
        g = words_add(g, div_small(r.D, k));
        G[k] = g;
    }
    r.C = g;
    Words S = shl_bits(one(), 2 * a * hi);
    for (uint64_t k = hi; k > lo; k--) {
        r.T = words_add(r.T, S);
        r.V = words_add(r.V, words_mul(S, G[k]));
        S = shr_bits(mul_small(mul_small(S, k), k), 2 * a);
    }
    return r;
}

void expect_exact(EulerAbExact& x, const RefTerms& r, bool with_c, const char* what) {
    if (with_c) {
        EXPECT_EQ(words_from_bigint(x.C), r.C) << what;
    }
    EXPECT_EQ(words_from_bigint(x.D), r.D) << what;
    EXPECT_EQ(words_from_bigint(x.T), r.T) << what;
    EXPECT_EQ(words_from_bigint(x.V), r.V) << what;
    for (BigInt* b : {&x.C, &x.D, &x.T, &x.V})
        bigint_free(b);
}

void expect_float(EulerAbTerms& x, const RefTerms& r, bool with_c, const char* what) {
    if (with_c) {
        EXPECT_EQ(float_words(x.C), r.C) << what;
    }
    EXPECT_EQ(float_words(x.D), r.D) << what;
    EXPECT_EQ(float_words(x.T), r.T) << what;
    EXPECT_EQ(float_words(x.V), r.V) << what;
    euler_ab_release_terms(&x);
}

TEST(EulerSeriesAB, SmallRangesOfTheSpec) {
    Heap* heap = pi_test_heap();
    struct Case {
        uint64_t lo, hi;
        const char *D, *C, *T, *V;
    } cases[] = {{0, 2, "2", "3", "32", "80"},
                 {2, 4, "12", "7", "1280", "5888"},
                 {0, 4, "24", "50", "5888", "196096"},
                 {0, 1, "1", "1", "4", "4"}};
    for (const Case& c : cases) {
        for (int32_t part : {EULER_AB_PART1, EULER_AB_PART2}) {
            EulerAbExact x;
            euler_series_ab_split_seq(heap, part, c.lo, c.hi, &x, 1);
            EXPECT_EQ(bigint_decimal(x.D), c.D);
            EXPECT_EQ(bigint_decimal(x.C), c.C);
            EXPECT_EQ(bigint_decimal(x.T), c.T);
            EXPECT_EQ(bigint_decimal(x.V), c.V) << c.lo << " " << c.hi << " part " << part;
            for (BigInt* b : {&x.C, &x.D, &x.T, &x.V})
                bigint_free(b);
        }
    }
    // Merging (0, 2] with (2, 4] gives (0, 4], whatever the order of the
    // one-term merges below.
    EulerAbExact L, R, M;
    euler_series_ab_split_seq(heap, EULER_AB_PART1, 0, 2, &L, 1);
    euler_series_ab_split_seq(heap, EULER_AB_PART2, 2, 4, &R, 1);
    euler_series_ab_merge(heap, &M, &L, &R, 0);
    EXPECT_EQ(bigint_decimal(M.V), "196096");
    EXPECT_EQ(bigint_decimal(M.C), "50");
    for (BigInt* b : {&M.C, &M.D, &M.T, &M.V})
        bigint_free(b);
    EXPECT_EQ(heap->live_blocks, 0u);
}

TEST(EulerSeriesAB, ExactAndUncutRangesAgainstTheDefinition) {
    Heap* heap = pi_test_heap();
    const uint64_t p = 1000000; // no product is cut
    struct Case {
        uint32_t a;
        uint64_t lo, hi;
    } cases[] = {{3, 17, 47}, {5, 0, 160}, {2, 201, 333}, {7, 120, 131}};
    for (const Case& c : cases) {
        RefTerms r = reference_terms(c.a, c.lo, c.hi);
        int64_t R = euler_ab_term_size(c.a, (uint64_t)1 << c.a);
        for (int32_t part : {EULER_AB_PART1, EULER_AB_PART2}) {
            EulerAbExact x;
            euler_series_ab_split_seq(heap, part, c.lo, c.hi, &x, c.a);
            expect_exact(x, r, true, "exact");
            EulerAbTerms f;
            euler_series_ab_split_float_seq(heap, part, c.lo, c.hi, &f, true, p, c.a, R);
            expect_float(f, r, true, "uncut");
            euler_series_ab_split_float_seq(heap, part, c.lo, c.hi, &f, false, p, c.a, R);
            EXPECT_EQ(f.C.mantissa.length, 0u);
            expect_float(f, r, false, "uncut without C");
        }
    }
    EXPECT_EQ(heap->live_blocks, 0u);
}

// Integer ranges split over threads (from 1000 terms) and through the marked
// recursion equal the sequential sums; so do truncated ones, since both
// split at the same size-balanced points and products are exact.
TEST(EulerSeriesAB, ThreadedSplittingsEqualSequential) {
    Heap* heap = pi_test_heap();
    SeriesPlanStep step = {};
    step.split_depth = 1;
    for (int32_t part : {EULER_AB_PART1, EULER_AB_PART2}) {
        EulerAbExact s, m, r;
        euler_series_ab_split_seq(heap, part, 100, 2601, &s, 4);
        euler_series_ab_split_mt(heap, part, 100, 2601, &m, 4, 2);
        euler_series_ab_split(heap, part, 100, 2601, &r, 4, &step, 0, 1, 0);
        for (EulerAbExact* x : {&m, &r}) {
            EXPECT_EQ(words_from_bigint(x->V), words_from_bigint(s.V)) << part;
            EXPECT_EQ(words_from_bigint(x->T), words_from_bigint(s.T)) << part;
            EXPECT_EQ(words_from_bigint(x->C), words_from_bigint(s.C)) << part;
            EXPECT_EQ(words_from_bigint(x->D), words_from_bigint(s.D)) << part;
        }
        for (EulerAbExact* x : {&s, &m, &r})
            for (BigInt* b : {&x->C, &x->D, &x->T, &x->V})
                bigint_free(b);

        // Truncated: p = 60 words cuts every level of part 1's (64, 2600] at
        // a = 6 and of part 2's (0, 2048] at a = 11.
        const uint32_t a = part == EULER_AB_PART1 ? 6 : 11;
        const uint64_t lo = part == EULER_AB_PART1 ? 64 : 0,
                       hi = part == EULER_AB_PART1 ? 2600 : 2048;
        int64_t R = euler_ab_term_size(a, (uint64_t)1 << a);
        EulerAbTerms fs, fm;
        euler_series_ab_split_float_seq(heap, part, lo, hi, &fs, true, 60, a, R);
        euler_series_ab_split_float_mt(heap, part, lo, hi, &fm, true, 60, a, R, 3);
        for (auto pr : {std::make_pair(&fs.V, &fm.V), std::make_pair(&fs.T, &fm.T),
                        std::make_pair(&fs.D, &fm.D), std::make_pair(&fs.C, &fm.C)}) {
            EXPECT_EQ(pr.first->exponent, pr.second->exponent);
            EXPECT_EQ(Words(pr.first->mantissa.words,
                            pr.first->mantissa.words + pr.first->mantissa.length),
                      Words(pr.second->mantissa.words,
                            pr.second->mantissa.words + pr.second->mantissa.length));
        }
        euler_ab_release_terms(&fs);
        euler_ab_release_terms(&fm);
    }
    EXPECT_EQ(heap->live_blocks, 0u);
}

TEST(EulerSeriesAB, IntegerSums) {
    Heap* heap = pi_test_heap();
    auto make = [heap](std::initializer_list<uint32_t> w, int64_t shift, uint64_t room) {
        BigInt x;
        x.block = heap_alloc_words(heap, room);
        x.words = x.block;
        x.length = 0;
        for (uint32_t v : w)
            x.words[x.length++] = v;
        x.capacity = room;
        x.shift = shift;
        return x;
    };
    // y entirely above x (a gap of zero words), y inside x with a carry into
    // a new top word, and a receiver too small for the sum.
    BigInt x = make({5}, 0, 2), y = make({7}, 3, 2), s;
    euler_series_ab_int_add(heap, &x, &y, &s);
    EXPECT_EQ(words_from_bigint(s), (Words{5, 0, 0, 7}));
    bigint_free(&s);
    BigInt c = make({0xFFFFFFFFu, 0xFFFFFFFFu}, 2, 5), d = make({1}, 2, 2);
    euler_ab_int_sum(heap, &c, &d);
    EXPECT_EQ(words_from_bigint(c), (Words{0, 0, 0, 0, 1}));
    EXPECT_EQ(d.block, nullptr);
    euler_ab_int_sum(heap, &c, &y); // c's block has no room above word 3
    EXPECT_EQ(words_from_bigint(c), (Words{0, 0, 0, 7, 1}));
    euler_ab_int_sum(heap, &c, &x); // x lies below c's shift
    EXPECT_EQ(words_from_bigint(c), (Words{5, 0, 0, 7, 1}));
    bigint_free(&c);
    // A target at or above the natural shift adds no zero words.
    BigInt u = make({3}, 2, 2), v = make({4}, 1, 2), w;
    EXPECT_EQ(euler_series_ab_int_mul_aligned(heap, &u, &v, &w, 5, 0), 1u);
    EXPECT_EQ(w.shift, 3);
    EXPECT_EQ(w.length, 1u);
    bigint_free(&w);
    euler_series_ab_int_mul_aligned(heap, &u, &v, &w, 1, 0);
    EXPECT_EQ(w.shift, 1);
    EXPECT_EQ(words_from_bigint(w), (Words{0, 0, 0, 12}));
    for (BigInt* b : {&w, &u, &v})
        bigint_free(b);
    EXPECT_EQ(heap->live_blocks, 0u);
}

TEST(EulerSeriesAB, LeavesAndTwoWordIndices) {
    Heap* heap = pi_test_heap();
    EulerAbTerms f;
    euler_ab_leaf_float(heap, 33, 5, &f, true);
    EXPECT_EQ(f.T.exponent, 10); // 2^330 = 2^(32 * 10 + 10)
    EXPECT_EQ(f.T.mantissa.words[0], 1u << 10);
    EXPECT_EQ(f.V.exponent, 10);
    EXPECT_NE(f.V.mantissa.words, f.T.mantissa.words);
    euler_ab_release_terms(&f);
    EulerAbExact x;
    uint64_t k = (1ull << 32) + 7;
    euler_ab_leaf_exact(heap, k, 1, &x);
    EXPECT_EQ(x.D.length, 2u);
    EXPECT_EQ(words_from_bigint(x.D), (Words{7, 1}));
    EXPECT_EQ(x.T.shift, (int64_t)((2 * k) / 32));
    for (BigInt* b : {&x.C, &x.D, &x.T, &x.V})
        bigint_free(b);
}

// Series C: T / Q = sum of c_k over the range, c_k = prod p(j) / q(j).
void reference_c(uint32_t a, uint64_t lo, uint64_t hi, Words* T, Words* Q, Words* P) {
    *T = Words();
    *Q = one();
    *P = one();
    for (uint64_t k = lo + 1; k <= hi; k++) {
        uint64_t o = 2 * k - 1;
        Words pk = mul_small(mul_small(mul_small(one(), o), o), o);
        Words qk = shl_bits(mul_small(one(), k), 2 * a + 5);
        *T = words_add(words_mul(*T, qk), words_mul(*P, pk));
        *Q = words_mul(*Q, qk);
        *P = words_mul(*P, pk);
    }
}

TEST(EulerSeriesC, TermsAndExactRanges) {
    Heap* heap = pi_test_heap();
    BigInt T, Q, P;
    euler_bsr_terms(heap, 5, 1, &T, &Q, &P);
    EXPECT_EQ(bigint_decimal(T), "1");
    EXPECT_EQ(bigint_decimal(P), "1");
    EXPECT_EQ(Q.shift, 0);
    EXPECT_EQ(Q.words[0], 1u << 15);
    for (BigInt* b : {&T, &Q, &P})
        bigint_free(b);
    euler_bsr_terms(heap, 16, 2, &T, &Q, &P); // 2a + 5 = 37: one word of shift
    EXPECT_EQ(bigint_decimal(T), "27");
    EXPECT_EQ(Q.shift, 1);
    EXPECT_EQ(Q.words[0], 2u << 5);
    for (BigInt* b : {&T, &Q, &P})
        bigint_free(b);
    euler_bsr_terms(heap, 3, 1ull << 31, &T, &Q, &P); // (2^32 - 1)^3: three words
    EXPECT_EQ(T.length, 3u);
    Words w{0xFFFFFFFFu};
    EXPECT_EQ(words_from_bigint(T), words_mul(words_mul(w, w), w));
    for (BigInt* b : {&T, &Q, &P})
        bigint_free(b);

    struct Case {
        uint32_t a;
        uint64_t lo, hi;
    } cases[] = {{1, 0, 4}, {4, 3, 30}, {11, 0, 2500}}; // the terms fall up to 2n
    for (const Case& c : cases) {
        Words rt, rq, rp;
        reference_c(c.a, c.lo, c.hi, &rt, &rq, &rp);
        BigInt Ts, Qs, Ps, Tm, Qm, Pm;
        SeriesDescriptor d = euler_series_c_descriptor(c.a);
        series_split_exact_seq(&d, heap, c.lo, c.hi, &Ts, &Qs, &Ps);
        series_split_exact_mt(&d, heap, c.lo, c.hi, &Tm, &Qm, &Pm, 2);
        EXPECT_EQ(words_from_bigint(Ts), rt) << c.hi;
        EXPECT_EQ(words_from_bigint(Qs), rq) << c.hi;
        EXPECT_EQ(words_from_bigint(Ps), rp) << c.hi;
        EXPECT_EQ(words_from_bigint(Tm), rt) << c.hi;
        EXPECT_EQ(words_from_bigint(Qm), rq) << c.hi;
        for (BigInt* b : {&Ts, &Qs, &Ps, &Tm, &Qm, &Pm})
            bigint_free(b);
    }
    EXPECT_EQ(heap->live_blocks, 0u);
}

TEST(EulerSeriesC, TruncatedRangesAndTheShortSeries) {
    Heap* heap = pi_test_heap();
    // Uncut (p large), with and without P, against the exact sums.
    Words rt, rq, rp;
    reference_c(6, 5, 77, &rt, &rq, &rp);
    BigFloat T, Q, P;
    SeriesDescriptor d = euler_series_c_descriptor(6);
    series_split_float_seq(&d, heap, 5, 77, &T, &Q, &P, 100000);
    Words q = float_words(Q);
    EXPECT_NE(Q.mantissa.words[0], 0u);
    // Q lost its low zero words into the exponent; compare T / Q exactly.
    EXPECT_EQ(words_mul(float_words(T), rq), words_mul(rt, q));
    EXPECT_EQ(words_mul(float_words(P), rq), words_mul(rp, q));
    BigFloat T2, Q2;
    series_split_float_seq(&d, heap, 5, 77, &T2, &Q2, nullptr, 100000);
    EXPECT_EQ(float_words(T2), float_words(T));
    EXPECT_EQ(float_words(Q2), q);
    for (BigFloat* x : {&T, &Q, &P, &T2, &Q2})
        bigfloat_release(x);

    // a = 0 (n = 1): two terms, 1/32 + 27/2048 = 91/2048.
    euler_series_c_ram(heap, &T, &Q, 10, 0, 0, 0);
    EXPECT_EQ(words_mul(float_words(T), Words{2048}), words_mul(float_words(Q), Words{91}));
    bigfloat_release(&T);
    bigfloat_release(&Q);
    EXPECT_EQ(heap->live_blocks, 0u);
}

} // namespace
