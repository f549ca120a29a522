// The Zeta(3) term generators and exact binary splitting: first terms and
// ranges against exact values, every size class against a schoolbook
// reference, exact sums against term-by-term sums, split points, and the
// same integers for every thread level and split depth.
#include <gtest/gtest.h>

#include "constants/zeta3/zeta3.h"
#include "constants/zeta3/zeta3_params.h"
#include "pi/pi_test_util.h"

namespace {

// Checks the integer side of both Zeta(3) series, from single terms up to the T, Q and P of whole
// ranges, against slow schoolbook arithmetic. The reference terms are compared directly with the
// generators and are also folded into sums that the recursive splitting must reproduce. Formulas
// are numbered 1 and 2, so table lookups subtract one. Results live in the shared test heap and
// must be freed by the test that asked for them, since several tests end by requiring that no
// block is live.
typedef void (*TermFn)(Heap*, uint64_t, WordArray*, WordArray*, WordArray*);
const TermFn TERMS[2] = {zeta3_az1_terms, zeta3_az2_terms};

Words w64(uint64_t v) {
    return words_u64(v);
}

Words pow_words(const Words& x, int n) {
    Words r = {1};
    for (int i = 0; i < n; i++)
        r = words_mul(r, x);
    return r;
}

// p(k), q(k), a(k) straight from the formulas, in schoolbook words.
struct TermRef {
    Words P, Q, A;
};

// For k = 1 formula 1 gives P = 1, Q = 6^5 = 7776 and A = 205 + 250 + 77 = 532. A is kept apart
// from P here, while the generators return the product P A as T. k starts at 1, as 2k - 1 would
// wrap at 0, and the linear factors must fit 64 bits.
TermRef term_reference(int formula, uint64_t k) {
    TermRef r;
    Words K = w64(k);
    if (formula == 1) {
        r.P = pow_words(K, 5);
        r.Q = pow_words(w64(4 * k + 2), 5);
        r.A = words_add(words_add(words_mul(w64(205), words_mul(K, K)), words_mul(w64(250), K)),
                        w64(77));
        return r;
    }
    r.P = words_mul(pow_words(K, 5), pow_words(w64(2 * k - 1), 3));
    r.Q = words_mul(words_mul(w64(9 * k + 3), w64(3 * k + 2)),
                    pow_words(words_mul(w64(8 * k + 2), w64(4 * k + 3)), 3));
    // Lowest power first: c[i] goes with k^i, and the empty A counts as zero.
    const uint64_t c[6] = {12463, 104000, 336367, 531578, 412708, 126392};
    r.A = {};
    for (int i = 0; i < 6; i++)
        r.A = words_add(r.A, words_mul(w64(c[i]), pow_words(K, i)));
    return r;
}

Words words_of(const WordArray& x) {
    return Words(x.words, x.words + x.length);
}

typedef ExactRange Exact;

// The range [a, b) covers the terms a + 1 to b, so [0, 1) is term 1 alone. Step fields other than
// split_depth stay zero. The caller must call free_all on the result.
Exact split(int formula, uint64_t a, uint64_t b, uint32_t depth = 0, uint32_t levels = 0) {
    Exact e;
    SeriesPlanStep step = {};
    step.split_depth = depth;
    if (formula == 1)
        zeta3_az1_bsr_rec(pi_test_heap(), a, b, &e.T, &e.Q, &e.P, &step, 0, levels, 0);
    else
        zeta3_az2_bsr_rec(pi_test_heap(), a, b, &e.T, &e.Q, &e.P, &step, 0, levels, 0);
    return e;
}

TEST(Zeta3Terms, FirstTerms) {
    struct Case {
        int formula;
        uint64_t k;
        const char *P, *Q, *T;
    } cases[] = {
        {1, 1, "1", "7776", "532"},
        {1, 2, "32", "100000", "44704"},
        {2, 1, "1", "20580000", "1523508"},
        {2, 2, "864", "1304081856", "14226992928"},
    };
    for (const Case& c : cases) {
        WordArray T, Q, P;
        TERMS[c.formula - 1](pi_test_heap(), c.k, &T, &Q, &P);
        EXPECT_EQ(words_decimal(words_of(P)), c.P) << c.formula << " k=" << c.k;
        EXPECT_EQ(words_decimal(words_of(Q)), c.Q) << c.formula << " k=" << c.k;
        EXPECT_EQ(words_decimal(words_of(T)), c.T) << c.formula << " k=" << c.k;
        for (WordArray* x : {&T, &Q, &P})
            heap_free(x->words);
    }
}

// Each size class at its edges and the largest k the generators serve,
// in dirty blocks: the values, exact lengths (top word non-zero) and the
// fixed capacities.
TEST(Zeta3Terms, SizeClassesAgainstReference) {
    Heap* heap = pi_test_heap();
    // An odd factor times 1 to 4096 is never zero modulo 2^32, so a later block placed on these
    // freed words starts with non-zero contents, and a word left unset by a generator shows up.
    uint32_t* dirt = heap_alloc_words(heap, 1 << 12);
    for (uint32_t i = 0; i < 1 << 12; i++)
        dirt[i] = 0x9E3779B9u * (i + 1);
    heap_free(dirt);
    // The edges are where a factor outgrows one word. In formula 1, 205k does so at 20951060, 4k +
    // 2 at 2^30 (Q doubles to 10 words) and k itself at 2^32. In formula 2, 126392k does so at
    // 33982, 9k + 3 at 477218589 (at 477218588 it is exactly 2^32 - 1) and 2k - 1 at 2^31 + 1.
    struct Case {
        int formula;
        uint64_t k;
        uint64_t cap_q, cap_p, cap_t;
    } cases[] = {
        {1, 20951059, 5, 5, 9},
        {1, 20951060, 5, 5, 9},
        {1, 1073741823, 5, 5, 9},
        {1, 1073741824, 10, 5, 9},
        {1, 4294967295, 10, 5, 9},
        {1, 4294967296, 10, 10, 15},
        {1, ZETA3_TERM_MAX - 1, 10, 10, 15},
        {2, 33981, 8, 8, 15},
        {2, 33982, 8, 8, 15},
        {2, 477218588, 8, 8, 15},
        {2, 477218589, 16, 8, 15},
        {2, 2147483648, 16, 8, 15},
        {2, 2147483649, 16, 16, 27},
        {2, ZETA3_TERM_MAX - 1, 16, 16, 27},
    };
    for (const Case& c : cases) {
        WordArray T, Q, P;
        TERMS[c.formula - 1](heap, c.k, &T, &Q, &P);
        TermRef r = term_reference(c.formula, c.k);
        EXPECT_EQ(words_of(P), r.P) << c.formula << " k=" << c.k;
        EXPECT_EQ(words_of(Q), r.Q) << c.formula << " k=" << c.k;
        EXPECT_EQ(words_of(T), words_mul(r.P, r.A)) << c.formula << " k=" << c.k;
        EXPECT_EQ(Q.capacity, c.cap_q) << c.formula << " k=" << c.k;
        EXPECT_EQ(P.capacity, c.cap_p) << c.formula << " k=" << c.k;
        EXPECT_EQ(T.capacity, c.cap_t) << c.formula << " k=" << c.k;
        for (WordArray* x : {&T, &Q, &P})
            heap_free(x->words);
    }
    // The class edges the term sizes reach.
    WordArray T, Q, P;
    // Here 4k + 2 = 2^32 - 2, whose fifth power stays just below 2^160 and fills 5 words; the next
    // k gives 2^32 + 2 and a sixth word.
    zeta3_az1_terms(heap, 1073741823, &T, &Q, &P);
    EXPECT_EQ(Q.length, 5u);
    for (WordArray* x : {&T, &Q, &P})
        heap_free(x->words);
    zeta3_az1_terms(heap, 1073741824, &T, &Q, &P);
    EXPECT_EQ(Q.length, 6u);
    for (WordArray* x : {&T, &Q, &P})
        heap_free(x->words);
    // At k = 2^31, P is just under 2^251 (8 words), Q about 2^267.8 (9 words) and T about 2^423
    // (14 words), so Q and T end well below their capacities of 16 and 15.
    zeta3_az2_terms(heap, 2147483648, &T, &Q, &P);
    EXPECT_EQ(P.length, 8u);
    EXPECT_EQ(Q.length, 9u);
    EXPECT_EQ(T.length, 14u);
    for (WordArray* x : {&T, &Q, &P})
        heap_free(x->words);
    EXPECT_EQ(heap->live_blocks, 0u);
}

TEST(Zeta3Exact, KnownRanges) {
    struct Case {
        int formula;
        uint64_t a, b;
        const char *T, *Q, *P;
    } cases[] = {
        {1, 0, 1, "532", "7776", "1"},
        // One term on the left: the right half is subtracted.
        {1, 0, 2, "53155296", "777600000", "32"},
        {1, 1, 3, "24022106624", "53782400000", "7776"},
        {2, 0, 2, "1986764913277920", "26838004596480000", "864"},
    };
    // Two halves merge as T = T1 Q2 - P1 T2: for formula 1 on [0, 2) that is 532 * 100000 - 1 *
    // 44704 = 53155296.
    for (const Case& c : cases) {
        Exact e = split(c.formula, c.a, c.b);
        EXPECT_EQ(bigint_decimal(e.T), c.T) << c.formula << " [" << c.a << "," << c.b << ")";
        EXPECT_EQ(bigint_decimal(e.Q), c.Q) << c.formula << " [" << c.a << "," << c.b << ")";
        EXPECT_EQ(bigint_decimal(e.P), c.P) << c.formula << " [" << c.a << "," << c.b << ")";
        for (BigInt* x : {&e.T, &e.Q, &e.P})
            EXPECT_NE(x->words[0], 0u);
        e.free_all();
    }
}

// T(a, b) = sum_i (-1)^i P_1..P_i A_i Q_i+1..Q_n over the range's terms,
// by Horner's rule from the last term (U = P_i (A_i Q_i+1..Q_n - U)), against
// the exact recursion: leaf sizes, odd and even starts, the midpoint and
// balanced splits of the sequential level.
TEST(Zeta3Exact, AgainstTermByTermSums) {
    for (int formula : {1, 2}) {
        for (auto [a, b] : std::vector<std::pair<uint64_t, uint64_t>>{
                 {0, 3}, {3, 8}, {4, 9}, {0, 5}, {7, 40}, {100, 299}, {0, 1003}, {2001, 3500}}) {
            Words U, suffix = {1}, prefix = {1};
            // U must be updated before suffix, which still has to hold only the Q of later terms.
            // For formula 1 on [0, 2), k = 2 leaves U = 44704 and suffix = 100000, then k = 1
            // gives 532 * 100000 - 44704 = 53155296.
            for (uint64_t k = b; k > a; k--) {
                TermRef t = term_reference(formula, k);
                U = words_mul(t.P, words_sub(words_mul(t.A, suffix), U));
                suffix = words_mul(suffix, t.Q);
                prefix = words_mul(prefix, t.P);
            }
            Exact e = split(formula, a, b);
            EXPECT_EQ(words_from_bigint(e.T), U) << formula << " [" << a << "," << b;
            EXPECT_EQ(words_from_bigint(e.Q), suffix) << formula << " [" << a << "," << b;
            EXPECT_EQ(words_from_bigint(e.P), prefix) << formula << " [" << a << "," << b;
            e.free_all();
        }
    }
    EXPECT_EQ(pi_test_heap()->live_blocks, 0u);
}

long double words_value(const Words& w) {
    long double v = 0;
    for (size_t i = w.size(); i-- > 0;)
        v = v * 4294967296.0L + w[i];
    return v;
}

// Ten terms already fix Zeta(3) beyond double precision in both formulas;
// the exact T counts term 1 (negative in the series) as positive.
TEST(Zeta3Exact, TenTermsGiveZeta3) {
    const long double zeta3 = 1.2020569031595942853997381615114L;
    Exact e1 = split(1, 0, 10), e2 = split(2, 0, 10);
    // 77 and 12463 are A at k = 0, the term the ranges leave out. One term of formula 1 already
    // gives (77 - 532 / 7776) / 64 = 1.202056.
    long double z1 =
        (77 - words_value(words_from_bigint(e1.T)) / words_value(words_from_bigint(e1.Q))) / 64;
    long double z2 =
        (12463 - words_value(words_from_bigint(e2.T)) / words_value(words_from_bigint(e2.Q))) /
        10368;
    // Doubles near 1.2 lie about 2.2e-16 apart, so this tolerance accepts only the identical
    // double.
    EXPECT_NEAR((double)z1, (double)zeta3, 1e-16);
    EXPECT_NEAR((double)z2, (double)zeta3, 1e-16);
    e1.free_all();
    e2.free_all();
}

// The number of terms decides, not the size of b: [10, 1009) has 999 terms and splits at 1019 / 2
// = 509. From 1000 terms on the point lies past the middle, which gives the left half more of the
// smaller terms.
TEST(Zeta3Exact, SplitPoints) {
    struct Case {
        uint64_t a, b, m1, m2;
    } cases[] = {
        {0, 1000, 550, 545},       {1000, 2000, 1511, 1510},
        {0, 100000, 53003, 52818}, {0, 999, 499, 499}, // below 1000 terms: the middle
        {10, 1009, 509, 509},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zeta3_az1_split_point(c.a, c.b), c.m1) << c.a << " " << c.b;
        EXPECT_EQ(zeta3_az2_split_point(c.a, c.b), c.m2) << c.a << " " << c.b;
    }
}

// The base runs with depth 0 and no thread levels; the splitting may change how the work is
// divided but not a single word of T, Q or P.
TEST(Zeta3Exact, SameForEveryThreadLevelAndSplitDepth) {
    for (int formula : {1, 2}) {
        Exact base = split(formula, 1, 3001);
        for (uint32_t depth : {0u, 1u, 3u}) {
            for (uint32_t levels : {0u, 1u, 2u, 4u}) {
                Exact e = split(formula, 1, 3001, depth, levels);
                EXPECT_EQ(words_from_bigint(e.T), words_from_bigint(base.T)) << depth << levels;
                EXPECT_EQ(words_from_bigint(e.Q), words_from_bigint(base.Q)) << depth << levels;
                EXPECT_EQ(words_from_bigint(e.P), words_from_bigint(base.P)) << depth << levels;
                e.free_all();
            }
        }
        base.free_all();
    }
    EXPECT_EQ(pi_test_heap()->live_blocks, 0u);
}

} // namespace
