// Exact binary splitting: known small ranges, split points, the term
// generators at their width boundary, the merge against schoolbook
// arithmetic, and identical results for every thread level and split depth.
#include <gtest/gtest.h>

#include <random>

#include "settings/settings.h"
#include "constants/series/series_params.h"
#include "pi_test_util.h"

namespace {

typedef ExactRange Exact;

Exact split(bool ram, uint64_t a, uint64_t b, uint32_t depth_limit = 0, uint32_t levels = 0) {
    Exact e;
    SeriesPlanStep step = {};
    step.split_depth = depth_limit;
    if (ram)
        pi_ramanujan_split(pi_test_heap(), a, b, &e.T, &e.Q, &e.P, &step, 0, levels, 0);
    else
        pi_chudnovsky_split(pi_test_heap(), a, b, &e.T, &e.Q, &e.P, &step, 0, levels, 0);
    return e;
}

// Reference: T, Q, P of [a, b) from the term definitions, with the first
// term of the range positive (signs (-1)^(k-a-1) for Chudnovsky).
struct Ref {
    Words T, Q, P;
    bool T_negative = false;
};

Ref reference(bool ram, uint64_t a, uint64_t b) {
    auto w64 = words_u64;
    Ref r;
    r.Q = {1};
    // T(a, b) = sum s(k) P(a, k) a(k) Q(k, b), term by term.
    std::vector<Words> p, q, av;
    for (uint64_t k = a + 1; k <= b; k++) {
        uint64_t f1 = ram ? 4 * k - 3 : 6 * k - 5, f2 = 2 * k - 1, f3 = ram ? 4 * k - 1 : 6 * k - 1;
        p.push_back(words_mul(words_mul(w64(f1), w64(f2)), w64(f3)));
        q.push_back(words_mul(words_mul(words_mul(w64(k), w64(k)), w64(k)),
                              w64(ram ? 3073907232ull : 10939058860032000ull)));
        av.push_back(w64(ram ? 1103 + 26390 * k : 13591409 + 545140134 * k));
    }
    size_t n = p.size();
    Words pos = {}, neg = {};
    Words P_prefix = {1};
    for (size_t i = 0; i < n; i++) {
        P_prefix = words_mul(P_prefix, p[i]);
        Words term = words_mul(P_prefix, av[i]);
        for (size_t j = i + 1; j < n; j++)
            term = words_mul(term, q[j]);
        if (!ram && (i & 1))
            neg = words_add(neg, term);
        else
            pos = words_add(pos, term);
    }
    r.P = P_prefix;
    for (size_t i = 0; i < n; i++)
        r.Q = words_mul(r.Q, q[i]);
    r.T = words_sub(pos, neg);
    return r;
}

TEST(PiExact, KnownRanges) {
    struct Case {
        bool ram;
        uint64_t a, b;
        const char *T, *Q, *P;
    } cases[] = {
        {false, 0, 1, "2793657715", "10939058860032000", "5"},
        {true, 0, 1, "82479", "3073907232", "3"},
        {false, 0, 2, "244479889433338740603253065", "957304069945956794936328192000000", "1155"},
        {true, 0, 2, "2028262373678169", "75591245367535214592", "315"},
    };
    for (const Case& c : cases) {
        Exact e = split(c.ram, c.a, c.b);
        EXPECT_EQ(bigint_decimal(e.T), c.T);
        EXPECT_EQ(bigint_decimal(e.Q), c.Q);
        EXPECT_EQ(bigint_decimal(e.P), c.P);
        e.free_all();
    }
    // 69 trailing zero bits of Q[0, 4): shift 2, lowest stored word non-zero.
    Exact e = split(false, 0, 4);
    EXPECT_EQ(e.Q.shift, 2);
    EXPECT_NE(e.Q.words[0], 0u);
    e.free_all();
}

// Against term-by-term schoolbook sums: uneven starts (odd and even first
// terms), the leaf sizes and the sequential level's bisection.
TEST(PiExact, AgainstSchoolbookSums) {
    for (bool ram : {false, true}) {
        for (auto [a, b] : std::vector<std::pair<uint64_t, uint64_t>>{
                 {3, 10}, {4, 9}, {0, 5}, {7, 15}, {0, 8}, {0, 9}, {11, 111}, {250, 377}}) {
            Exact e = split(ram, a, b);
            Ref r = reference(ram, a, b);
            EXPECT_EQ(words_from_bigint(e.T), r.T) << ram << " [" << a << "," << b << ")";
            EXPECT_EQ(words_from_bigint(e.Q), r.Q) << ram << " [" << a << "," << b << ")";
            EXPECT_EQ(words_from_bigint(e.P), r.P) << ram << " [" << a << "," << b << ")";
            e.free_all();
        }
    }
}

// Every term from 1 to 3000 against the formulas (heap blocks are dirty from
// earlier tests, so a word the generator fails to write shows up).
TEST(PiExact, TermsAgainstFormulas) {
    Heap* heap = pi_test_heap();
    uint32_t* dirt = heap_alloc_words(heap, 1 << 16);
    for (uint32_t i = 0; i < 1 << 16; i++)
        dirt[i] = 0x9E3779B9u * (i + 1);
    heap_free(dirt);
    for (bool ram : {false, true}) {
        for (uint64_t k = 1; k <= 3000; k++) {
            Exact e = split(ram, k - 1, k);
            Ref r = reference(ram, k - 1, k);
            ASSERT_EQ(words_from_bigint(e.T), r.T) << ram << " k=" << k;
            ASSERT_EQ(words_from_bigint(e.Q), r.Q) << ram << " k=" << k;
            ASSERT_EQ(words_from_bigint(e.P), r.P) << ram << " k=" << k;
            e.free_all();
        }
    }
}

TEST(PiExact, SplitPoints) {
    EXPECT_EQ(pi_chudnovsky_split_point(0, 1000), 519u);
    EXPECT_EQ(pi_ramanujan_split_point(0, 1000), 526u);
    EXPECT_EQ(pi_chudnovsky_split_point(1000, 2000), 1505u);
    EXPECT_EQ(pi_ramanujan_split_point(1000, 2000), 1506u);
    EXPECT_EQ(pi_chudnovsky_split_point(0, 100), 52u);
    EXPECT_EQ(pi_ramanujan_split_point(0, 100), 53u);
    EXPECT_EQ(pi_chudnovsky_split_point(0, 1000000), 513620u);
    EXPECT_EQ(pi_chudnovsky_split_point(7, 8), 8u);
}

// The 32-bit generators agree with the wide ones up to their last k, and the
// wide ones are exact just past it.
TEST(PiExact, TermWidthBoundary) {
    Heap* heap = pi_test_heap();
    struct Gen {
        bool ram;
        uint32_t k_max;
    } gens[] = {{false, 715827882u}, {true, 1073741824u}};
    for (const Gen& g : gens) {
        for (uint64_t k : {(uint64_t)g.k_max - 1, (uint64_t)g.k_max}) {
            WordArray t1, q1, p1, t2, q2, p2;
            if (g.ram) {
                pi_ramanujan_term(heap, (uint32_t)k, &t1, &q1, &p1);
                pi_ramanujan_term_wide(heap, k, &t2, &q2, &p2);
            } else {
                pi_chudnovsky_term(heap, (uint32_t)k, &t1, &q1, &p1);
                pi_chudnovsky_term_wide(heap, k, &t2, &q2, &p2);
            }
            for (auto [x, y] : {std::pair{&t1, &t2}, {&q1, &q2}, {&p1, &p2}}) {
                ASSERT_EQ(x->length, y->length);
                EXPECT_EQ(Words(x->words, x->words + x->length),
                          Words(y->words, y->words + y->length));
                heap_free(x->words);
                heap_free(y->words);
            }
        }
        uint64_t k = (uint64_t)g.k_max + 1;
        Exact e = split(g.ram, k - 1, k);
        Ref r = reference(g.ram, k - 1, k);
        EXPECT_EQ(words_from_bigint(e.T), r.T);
        EXPECT_EQ(words_from_bigint(e.Q), r.Q);
        EXPECT_EQ(words_from_bigint(e.P), r.P);
        e.free_all();
    }
    EXPECT_EQ(heap->live_blocks, 0u);
}

TEST(PiExact, SameForEveryThreadLevelAndSplitDepth) {
    for (bool ram : {false, true}) {
        Exact base = split(ram, 1, 6001, 0, 0);
        for (uint32_t depth : {0u, 1u, 3u}) {
            for (uint32_t levels : {0u, 1u, 2u, 4u}) {
                Exact e = split(ram, 1, 6001, depth, levels);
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

// series_merge_ram against schoolbook on random operands with both shift
// orders (d = 0 and d > 0), all-ones words, and both signs of the merge.
TEST(PiExact, MergeAgainstSchoolbook) {
    Heap* heap = pi_test_heap();
    std::mt19937_64 rng(20261217);
    auto make = [&](uint64_t n, int64_t shift, bool ones) {
        BigInt x;
        x.block = heap_alloc_words(heap, n + 1);
        x.words = x.block + 1; // one zero word below, as after a strip
        x.block[0] = 0;
        for (uint64_t i = 0; i < n; i++)
            x.words[i] = ones ? ~0u : (uint32_t)rng();
        x.words[n - 1] |= 1u << 31;
        x.words[0] |= 1;
        x.length = n;
        x.capacity = n + 1;
        x.shift = shift;
        return x;
    };
    for (int trial = 0; trial < 40; trial++) {
        bool ones = trial % 5 == 0;
        uint64_t nl = 1 + rng() % 60, nr = 1 + rng() % 60;
        int64_t sl = (int64_t)(rng() % 4), sr = (int64_t)(rng() % 6);
        // Left dominates: T_l Q_r much longer than P_l T_r.
        BigInt Tl = make(nl + 40, sl, ones), Ql = make(nl + 3, sl, ones), Pl = make(nl, 0, ones);
        BigInt Tr = make(nr, sr, ones), Qr = make(nr + 50, sr, ones), Pr = make(nr, 1, ones);
        Words tl = words_from_bigint(Tl), ql = words_from_bigint(Ql), pl = words_from_bigint(Pl);
        Words tr = words_from_bigint(Tr), qr = words_from_bigint(Qr), pr = words_from_bigint(Pr);
        int32_t subtract = trial & 1;
        BigInt T, Q, P;
        series_merge_ram(heap, &T, &Q, &P, &Tl, &Ql, &Pl, &Tr, &Qr, &Pr, subtract, 2);
        Words a = words_mul(tl, qr), b = words_mul(pl, tr);
        EXPECT_EQ(words_from_bigint(T), subtract ? words_sub(a, b) : words_add(a, b)) << trial;
        EXPECT_EQ(words_from_bigint(Q), words_mul(ql, qr)) << trial;
        EXPECT_EQ(words_from_bigint(P), words_mul(pl, pr)) << trial;
        for (BigInt* x : {&T, &Q, &P})
            EXPECT_NE(x->words[0], 0u);
        bigint_free(&T);
        bigint_free(&Q);
        bigint_free(&P);
    }
    EXPECT_EQ(heap->live_blocks, 0u);
}

// From SERIES_PAIR_PRODUCTS_MIN_WORDS a threaded merge makes its products as
// two pairs on forked halves of the pool: the same words as schoolbook, with
// either shift order, either sign and carries through all-ones words.
TEST(PiExact, MergeInPairsAgainstSchoolbook) {
    Heap* heap = pi_test_heap();
    std::mt19937_64 rng(20261218);
    auto make = [&](uint64_t n, int64_t shift, bool ones) {
        BigInt x;
        x.block = x.words = heap_alloc_words(heap, n);
        for (uint64_t i = 0; i < n; i++)
            x.words[i] = ones ? ~0u : (uint32_t)rng();
        x.words[0] |= 1;
        x.length = n;
        x.capacity = n;
        x.shift = shift;
        return x;
    };
    const uint64_t n = SERIES_PAIR_PRODUCTS_MIN_WORDS + 37;
    struct Case {
        bool ones;
        int32_t subtract;
        int64_t left_shift, right_shift; // T_l Q_r lower, or P_l T_r lower
        uint32_t levels;
    } cases[] = {{false, 0, 0, 3, 1}, {true, 1, 0, 2, 3}, {false, 1, 5, 0, 2}};
    for (const Case& c : cases) {
        BigInt Tl = make(n + 40, c.left_shift, c.ones), Ql = make(n + 3, c.left_shift, c.ones);
        BigInt Pl = make(n, 0, c.ones);
        BigInt Tr = make(n + 1, c.right_shift, false), Qr = make(n + 50, c.right_shift, c.ones);
        BigInt Pr = make(n, 1, c.ones);
        Words tl = words_from_bigint(Tl), ql = words_from_bigint(Ql), pl = words_from_bigint(Pl);
        Words tr = words_from_bigint(Tr), qr = words_from_bigint(Qr), pr = words_from_bigint(Pr);
        BigInt T, Q, P;
        series_merge_ram(heap, &T, &Q, &P, &Tl, &Ql, &Pl, &Tr, &Qr, &Pr, c.subtract, c.levels);
        Words a = words_mul(tl, qr), b = words_mul(pl, tr);
        EXPECT_EQ(words_from_bigint(T), c.subtract ? words_sub(a, b) : words_add(a, b)) << c.levels;
        EXPECT_EQ(words_from_bigint(Q), words_mul(ql, qr)) << c.levels;
        EXPECT_EQ(words_from_bigint(P), words_mul(pl, pr)) << c.levels;
        bigint_free(&T);
        bigint_free(&Q);
        bigint_free(&P);
    }
    EXPECT_EQ(heap->live_blocks, 0u);
}

TEST(PiExact, SubtractToZeroAndCarryGrowth) {
    Heap* heap = pi_test_heap();
    BigInt x, y;
    x.block = x.words = heap_alloc_words(heap, 4);
    x.words[0] = 5;
    x.words[1] = 7;
    x.length = 2;
    x.capacity = 4;
    x.shift = 0;
    y = x;
    y.block = y.words = heap_alloc_words(heap, 2);
    y.words[0] = 7;
    y.length = 1;
    y.shift = 1;
    EXPECT_EQ(series_sub_in_place(heap, &x, &y), 1u); // the top word empties
    EXPECT_EQ(x.words[0], 5u);
    y.words[0] = 5;
    y.shift = 0;
    EXPECT_EQ(series_sub_in_place(heap, &x, &y), 0u);
    EXPECT_EQ(x.capacity, 0u);
    EXPECT_EQ(x.words, nullptr);
    heap_free(y.block);
    EXPECT_EQ(heap->live_blocks, 0u);
}

} // namespace
