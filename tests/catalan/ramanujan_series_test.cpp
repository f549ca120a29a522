// Ramanujan's series: the worked term and range values, the term generator
// across its width bound, the split points, exact splitting against the
// term definitions by schoolbook arithmetic, identical results for every
// thread level, and the plan's worked examples.
#include <gtest/gtest.h>

#include "constants/catalan/catalan.h"
#include "pi/pi_test_util.h"
#include "constants/series/series_params.h"
#include "settings/settings.h"

namespace {

Words w64(uint64_t v) {
    Words w = {(uint32_t)v, (uint32_t)(v >> 32)};
    words_trim(w);
    return w;
}

Words words_of(const WordArray& x) {
    return Words(x.words, x.words + x.length);
}

struct Quad {
    Words T, P, Q, B;
};

// c(k) = 40k^2 + 54k + 19.
Words c_of(uint64_t k) {
    return words_add(words_add(words_mul(words_mul(w64(40), w64(k)), w64(k)), w64(54 * k)),
                     w64(19));
}

// p(k) = k(2k-1), q(k) = (8k-6)(4k-1), b(k) = ((4k+1)(4k+3))^2 and
// T = p(k) c(k), from the definitions (k < 2^40).
Quad term_reference(uint64_t k) {
    Quad r;
    r.P = words_mul(w64(k), w64(2 * k - 1));
    r.Q = words_mul(w64(8 * k - 6), w64(4 * k - 1));
    Words f = words_mul(w64(4 * k + 1), w64(4 * k + 3));
    r.B = words_mul(f, f);
    r.T = words_mul(r.P, c_of(k));
    return r;
}

// The range (a, b] from its definition: T = sum_k P(a,k) c(k) Q(k,b) B(a,b)/b(k),
// with P(a,k) the product of p(a+1..k) and Q(k,b) of q(k+1..b).
Quad range_reference(uint64_t a, uint64_t b) {
    std::vector<Quad> t;
    for (uint64_t k = a + 1; k <= b; k++)
        t.push_back(term_reference(k));
    Quad r;
    r.P = r.Q = r.B = {1};
    for (const Quad& q : t) {
        r.P = words_mul(r.P, q.P);
        r.Q = words_mul(r.Q, q.Q);
        r.B = words_mul(r.B, q.B);
    }
    r.T = {};
    Words prefix = {1};
    for (size_t i = 0; i < t.size(); i++) {
        prefix = words_mul(prefix, t[i].P);
        uint64_t k = a + 1 + i;
        Words term = words_mul(prefix, c_of(k));
        for (size_t j = i + 1; j < t.size(); j++)
            term = words_mul(term, t[j].Q);
        for (size_t j = 0; j < t.size(); j++)
            if (j != i) term = words_mul(term, t[j].B);
        r.T = words_add(r.T, term);
    }
    return r;
}

struct Exact {
    BigInt T, P, Q, B;
    void free_all() {
        bigint_free(&T);
        bigint_free(&P);
        bigint_free(&Q);
        bigint_free(&B);
    }
};

void expect_range(const Exact& e, const Quad& r, const char* what) {
    EXPECT_EQ(words_from_bigint(e.T), r.T) << what << " T";
    EXPECT_EQ(words_from_bigint(e.P), r.P) << what << " P";
    EXPECT_EQ(words_from_bigint(e.Q), r.Q) << what << " Q";
    EXPECT_EQ(words_from_bigint(e.B), r.B) << what << " B";
}

TEST(CatalanRamanujanTerms, WorkedValues) {
    Heap* heap = pi_test_heap();
    WordArray T, P, Q, B;
    struct Case {
        uint64_t first, last;
        uint64_t T, P, Q, B;
    } cases[] = {
        {0, 1, 113, 1, 6, 1225},
        {1, 2, 1722, 6, 70, 9801},
        {0, 2, 79635360, 6, 420, 12006225},
    };
    for (const Case& c : cases) {
        catalan_ramanujan_bsr_leaf(heap, c.first, c.last, &T, &P, &Q, &B);
        EXPECT_EQ(words_of(T), w64(c.T)) << c.last;
        EXPECT_EQ(words_of(P), w64(c.P)) << c.last;
        EXPECT_EQ(words_of(Q), w64(c.Q)) << c.last;
        EXPECT_EQ(words_of(B), w64(c.B)) << c.last;
        for (WordArray* x : {&T, &P, &Q, &B})
            heap_free(x->words);
    }
    // Both sides of the 32-bit factor bound and far beyond it.
    for (uint64_t k : {536870911ull, 536870912ull, 1073741824ull, 8000000001ull}) {
        catalan_ramanujan_terms(heap, k, &T, &P, &Q, &B);
        Quad r = term_reference(k);
        EXPECT_EQ(words_of(T), r.T) << k;
        EXPECT_EQ(words_of(P), r.P) << k;
        EXPECT_EQ(words_of(Q), r.Q) << k;
        EXPECT_EQ(words_of(B), r.B) << k;
        for (WordArray* x : {&T, &P, &Q, &B}) {
            EXPECT_TRUE(heap_block_guards_intact(x->words)) << k;
            heap_free(x->words);
        }
    }
    EXPECT_EQ(heap->live_blocks, 0u);
}

TEST(CatalanRamanujanTerms, SplitPoints) {
    struct Case {
        uint64_t a, b, m;
    } cases[] = {{0, 99, 49}, {0, 100, 56}, {0, 1000, 545}, {1000, 2000, 1510}};
    for (const Case& c : cases)
        EXPECT_EQ(catalan_ramanujan_split_point(c.a, c.b), c.m) << c.b;
}

TEST(CatalanRamanujanSplit, ExactAgainstDefinition) {
    Heap* heap = pi_test_heap();
    SeriesPlanStep step = {};
    // Leaves of one to four terms, sequential merges, and a range far out.
    for (auto [a, b] :
         {std::pair<uint64_t, uint64_t>{0, 3}, {0, 4}, {0, 5}, {0, 37}, {1000000, 1000013}}) {
        Exact e;
        catalan_ramanujan_bsr_rec(heap, a, b, &e.T, &e.P, &e.Q, &e.B, &step, 0, 0, 0);
        expect_range(e, range_reference(a, b), "range");
        e.free_all();
    }
    EXPECT_EQ(heap->live_blocks, 0u);
}

TEST(CatalanRamanujanSplit, SameNumbersForEveryLevelAndDepth) {
    Heap* heap = pi_test_heap();
    // 2,500 terms: the planned top and the parallel stage both split
    // (1,000 terms and more), down to two and three levels.
    SeriesPlanStep flat = {};
    Exact base;
    catalan_ramanujan_bsr_seq(heap, 0, 2500, &base.T, &base.P, &base.Q, &base.B);
    for (uint32_t depth : {0u, 1u, 2u}) {
        for (uint32_t levels : {1u, 3u}) {
            SeriesPlanStep step = flat;
            step.split_depth = depth;
            Exact e;
            catalan_ramanujan_bsr_rec(heap, 0, 2500, &e.T, &e.P, &e.Q, &e.B, &step, 0, levels, 0);
            EXPECT_EQ(words_from_bigint(e.T), words_from_bigint(base.T)) << depth << levels;
            EXPECT_EQ(words_from_bigint(e.Q), words_from_bigint(base.Q)) << depth << levels;
            EXPECT_EQ(words_from_bigint(e.B), words_from_bigint(base.B)) << depth << levels;
            EXPECT_EQ(words_from_bigint(e.P), words_from_bigint(base.P)) << depth << levels;
            e.free_all();
        }
    }
    base.free_all();
    EXPECT_EQ(heap->live_blocks, 0u);
}

// The truncated recursion: its threaded and planned splits give the same
// words as one thread, with and without P.
TEST(CatalanRamanujanSplit, TruncatedSameWordsForEveryLevelAndDepth) {
    Heap* heap = pi_test_heap();
    auto words = [](const BigFloat& x) {
        return Words(x.mantissa.words, x.mantissa.words + x.mantissa.length);
    };
    for (bool with_p : {true, false}) {
        SeriesPlanStep step = {};
        BigFloat T0, P0 = bigfloat_empty(), Q0, B0;
        catalan_ramanujan_series_split(heap, 3000, 6500, &T0, with_p ? &P0 : nullptr, &Q0, &B0, 400,
                                       &step, 0, 0, 0);
        for (uint32_t depth : {0u, 2u}) {
            step.split_depth = depth;
            BigFloat T, P = bigfloat_empty(), Q, B;
            catalan_ramanujan_series_split(heap, 3000, 6500, &T, with_p ? &P : nullptr, &Q, &B, 400,
                                           &step, 0, 3, 0);
            EXPECT_EQ(T.exponent, T0.exponent);
            EXPECT_EQ(words(T), words(T0)) << with_p << depth;
            EXPECT_EQ(words(Q), words(Q0)) << with_p << depth;
            EXPECT_EQ(words(B), words(B0)) << with_p << depth;
            EXPECT_EQ(words(P), words(P0)) << with_p << depth;
            for (BigFloat* x : {&T, &P, &Q, &B})
                bigfloat_release(x);
        }
        for (BigFloat* x : {&T0, &P0, &Q0, &B0})
            bigfloat_release(x);
    }
    EXPECT_EQ(heap->live_blocks, 0u);
}

TEST(CatalanRamanujanPlan, WorkedExamples) {
    SeriesPlan plan;
    // p = 1: nine terms, nine one-term steps.
    EXPECT_EQ(catalan_ramanujan_series_plan(&plan, 0, 1, 0, 1), 9u);
    ASSERT_EQ(plan.count, 9u);
    for (uint64_t i = 0; i < 9; i++) {
        EXPECT_EQ(plan.steps[i].first, i);
        EXPECT_EQ(plan.steps[i].last, i + 1);
    }
    series_plan_release(&plan);

    // p = 1,000,000 words, 3 levels.
    EXPECT_EQ(catalan_ramanujan_series_plan(&plan, 1, 1000000, 3, 1), 8000001u);
    const SeriesPlanStep& first = plan.steps[0];
    EXPECT_EQ(first.first, 0u);
    EXPECT_EQ(first.last, 276337u);
    EXPECT_EQ(first.precision, 1000000u);
    EXPECT_EQ(first.float_level, 0u);
    EXPECT_EQ(plan.steps[plan.count - 1].last, 8000001u);
    for (uint64_t i = 0; i < plan.count; i++) {
        EXPECT_EQ(plan.steps[i].ram_depth, 0u); // Ram Only ignores the free bytes
        EXPECT_EQ(plan.steps[i].swap_merge, 0u);
        if (i) {
            EXPECT_EQ(plan.steps[i].first, plan.steps[i - 1].last);
        }
    }
    // With the x64 switch points (twice the Hybrid NTT threshold is 65,538
    // words): two planned levels, dropping after the first step below
    // 500,000 and 250,000 words; the shift rises after the first below
    // 125,000.
    auto after_first_below = [&](uint64_t x) {
        uint64_t i = 0;
        while (plan.steps[i].precision >= x)
            i++;
        return plan.steps[i + 1];
    };
    if (SERIES_MERGE_LARGE_WORDS == 65538) {
        EXPECT_EQ(first.split_depth, 2u);
        EXPECT_EQ(after_first_below(500000).split_depth, 1u);
        EXPECT_EQ(after_first_below(250000).split_depth, 0u);
        EXPECT_EQ(after_first_below(250000).float_level, 0u);
        EXPECT_EQ(after_first_below(125000).float_level, 1u);
    }
    series_plan_release(&plan);

    // p = 10,000,000 words: half the precision stays above twice the Hybrid
    // NTT switch point after four halvings, so one planned level.
    catalan_ramanujan_series_plan(&plan, 1, 10000000, 3, 1);
    if (SERIES_MERGE_LARGE_WORDS == 65538) {
        EXPECT_EQ(plan.steps[0].split_depth, 1u);
    }
    series_plan_release(&plan);
}

// Basic Swap: a step that does not fit even in single-term pieces ends the
// run with a clear message instead of a plan that cannot run.
void plan_without_memory() {
    (void)!freopen("/dev/null", "r", stdin);
    (void)!freopen("/dev/stderr", "w", stdout);
    SeriesPlan plan;
    catalan_ramanujan_series_plan(&plan, 0, 1000, 0, 2);
}

TEST(CatalanRamanujanPlan, NothingFitsIsAClearError) {
    EXPECT_EXIT(plan_without_memory(), ::testing::ExitedWithCode(1),
                "a step of the series plan does not fit");
    // With room the halvings stop where a piece fits.
    SeriesPlan plan;
    catalan_ramanujan_series_plan(&plan, 4000000, 100000, 0, 2);
    EXPECT_GT(plan.steps[0].ram_depth, 0u);
    series_plan_release(&plan);
}

} // namespace
