// The e series: term counts, split points and split depths of the worked
// examples; exact T and Q of ranges against a schoolbook Horner evaluation;
// the combined series against the two single ones; the same values for every
// thread level and split depth.
#include <gtest/gtest.h>

#include "constants/e/e.h"
#include "constants/series/series_params.h"
#include "pi/pi_test_util.h"

namespace {

// Horner over the terms a+1 .. b: T = T j +- 1, Q = Q j, the first term of
// the range positive.
void reference(uint64_t a, uint64_t b, bool alternating, Words* T, Words* Q) {
    *T = {};
    *Q = {1};
    for (uint64_t j = a + 1; j <= b; j++) {
        Words f = {(uint32_t)j, (uint32_t)(j >> 32)};
        words_trim(f);
        *T = words_mul(*T, f);
        *Q = words_mul(*Q, f);
        bool minus = alternating && ((j - a - 1) & 1);
        *T = minus ? words_sub(*T, {1}) : words_add(*T, {1});
    }
}

Words of_wordarray(const WordArray& w) {
    Words r(w.words, w.words + w.length);
    words_trim(r);
    return r;
}

SeriesPlanStep step_of_depth(uint32_t depth) {
    SeriesPlanStep step = {};
    step.split_depth = depth;
    return step;
}

TEST(ESeries, TermCounts) {
    struct {
        uint64_t words, terms;
    } cases[] = {{0, 1},
                 {1, 12},
                 {2, 20},
                 {3, 27},
                 {4, 34},
                 {10, 67},
                 {100, 436},
                 {1000, 3144},
                 {1000000, 1664582},
                 {1000002, 1664585}};
    for (auto c : cases)
        EXPECT_EQ(e_term_count(c.words), c.terms) << c.words;
}

TEST(ESeries, SplitPointsAndDepths) {
    struct {
        uint64_t first, last, m;
    } splits[] = {{1, 1000, 555},
                  {1, 2000, 1099},
                  {1000, 2000, 1512},
                  {1, 10000, 5405},
                  {1, 1000000, 526359}};
    for (auto c : splits)
        EXPECT_EQ(e_split_point(c.first, c.last), c.m) << c.first << " " << c.last;
    // One marked split while the halves stay below twice the Hybrid NTT switch
    // point H (65538 words in tessary-sse41: pp up to 130955); two when they
    // reach it but k + 1 halvings bring them below it; one when they do not.
    const uint64_t H = SERIES_MERGE_LARGE_WORDS;
    for (uint32_t k = 0; k <= 8; k++) {
        EXPECT_EQ(e_split_depth(2 * H - 121, k), 1u) << k;
        EXPECT_EQ(e_split_depth(1000, k), 1u) << k;
    }
    EXPECT_EQ(e_split_depth(2 * H - 120, 0), 2u);
    EXPECT_EQ(e_split_depth(3 * H, 0), 2u);
    EXPECT_EQ(e_split_depth(150 * H, 0), 1u);
    EXPECT_EQ(e_split_depth(150 * H, 3), 1u);
    EXPECT_EQ(e_split_depth(15 * H, 3), 2u);
}

// The worked examples: one term, two terms, [1, 5) and [1, 12), through the
// leaf level of all three series.
TEST(ESeries, SmallRanges) {
    Heap* heap = pi_test_heap();
    struct {
        uint64_t a, b;
        const char *Q, *T1, *Tm1;
    } cases[] = {
        {1, 2, "2", "1", "1"},
        {6, 7, "7", "1", "1"},
        {4294967298ull, 4294967299ull, "4294967299", "1", "1"},
        {1, 3, "6", "4", "2"},
        {1, 5, "120", "86", "44"},
        {1, 12, "479001600", "344058145", "176214841"},
    };
    for (auto c : cases) {
        WordArray T1, Q1, Tm1, Qm1, Ta, Tb, Qv;
        e_exp1_bsr_leaf(heap, c.a, c.b, &T1, &Q1);
        e_expm1_bsr_leaf(heap, c.a, c.b, &Tm1, &Qm1);
        e_verify_bsr_leaf(heap, c.a, c.b, &Ta, &Tb, &Qv);
        EXPECT_EQ(words_decimal(of_wordarray(Q1)), c.Q) << c.a;
        EXPECT_EQ(words_decimal(of_wordarray(Qm1)), c.Q) << c.a;
        EXPECT_EQ(words_decimal(of_wordarray(Qv)), c.Q) << c.a;
        EXPECT_EQ(words_decimal(of_wordarray(T1)), c.T1) << c.a;
        EXPECT_EQ(words_decimal(of_wordarray(Ta)), c.T1) << c.a;
        EXPECT_EQ(words_decimal(of_wordarray(Tm1)), c.Tm1) << c.a;
        EXPECT_EQ(words_decimal(of_wordarray(Tb)), c.Tm1) << c.a;
        for (WordArray* w : {&T1, &Q1, &Tm1, &Qm1, &Ta, &Tb, &Qv})
            heap_free(w->words);
    }
    EXPECT_EQ(heap->live_blocks, 0u);
}

// exp(-1): [1, 4) + [4, 5) subtracts (three terms on the left), [1, 3) +
// [3, 5) adds; both give the T of [1, 5).
TEST(ESeries, AlternatingMergeParity) {
    Heap* heap = pi_test_heap();
    struct {
        uint64_t m;
        int32_t subtract;
    } cases[] = {{4, 1}, {3, 0}};
    for (auto c : cases) {
        WordArray tl, ql, tr, qr;
        e_expm1_bsr_leaf(heap, 1, c.m, &tl, &ql);
        e_expm1_bsr_leaf(heap, c.m, 5, &tr, &qr);
        BigInt Tl, Ql, Tr, Qr, T, Q;
        wordarray_to_bigint(&tl, &Tl);
        wordarray_to_bigint(&ql, &Ql);
        wordarray_to_bigint(&tr, &Tr);
        wordarray_to_bigint(&qr, &Qr);
        e_expm1_merge_ram(heap, &T, &Q, &Tl, &Ql, &Tr, &Qr, c.subtract, 0);
        EXPECT_EQ(bigint_decimal(T), "44") << c.m;
        EXPECT_EQ(bigint_decimal(Q), "120") << c.m;
        bigint_free(&T);
        bigint_free(&Q);
    }
    EXPECT_EQ(heap->live_blocks, 0u);
}

// Every range size of the direct and leaf levels, the first BigInt merges, a
// range across the 32-bit term boundary and the balanced splits, against
// Horner; the combined series gives the single series' numbers.
TEST(ESeries, RangesAgainstHorner) {
    Heap* heap = pi_test_heap();
    std::vector<std::pair<uint64_t, uint64_t>> ranges;
    for (uint64_t n = 1; n <= 40; n++)
        ranges.push_back({1000 + n, 1000 + 2 * n});
    ranges.push_back({4294967290ull, 4294967299ull});
    ranges.push_back({4294967280ull, 4294967330ull});
    ranges.push_back({1, 150});
    ranges.push_back({1, 2500});
    ranges.push_back({777, 3001});
    SeriesPlanStep step = step_of_depth(1);
    for (auto [a, b] : ranges) {
        Words T1, Tm1, Q;
        reference(a, b, false, &T1, &Q);
        reference(a, b, true, &Tm1, &Q);
        BigInt t1, q1, tm1, qm1, ta, tb, qv;
        e_exp1_bsr_ram(heap, a, b, &t1, &q1, &step, 0, 2, 0);
        e_expm1_bsr_ram(heap, a, b, &tm1, &qm1, &step, 0, 2, 0);
        e_verify_bsr_ram(heap, a, b, &ta, &tb, &qv, &step, 0, 2, 0);
        EXPECT_EQ(words_from_bigint(q1), Q) << a << " " << b;
        EXPECT_EQ(words_from_bigint(qm1), Q) << a << " " << b;
        EXPECT_EQ(words_from_bigint(qv), Q) << a << " " << b;
        EXPECT_EQ(words_from_bigint(t1), T1) << a << " " << b;
        EXPECT_EQ(words_from_bigint(ta), T1) << a << " " << b;
        EXPECT_EQ(words_from_bigint(tm1), Tm1) << a << " " << b;
        EXPECT_EQ(words_from_bigint(tb), Tm1) << a << " " << b;
        for (BigInt* x : {&t1, &q1, &tm1, &qm1, &ta, &tb, &qv})
            bigint_free(x);
    }
    EXPECT_EQ(heap->live_blocks, 0u);
}

// The same numbers whatever the thread levels and the split depth, over a
// range long enough for threads and marked splits (and, for the combined
// series, the single series' numbers again).
TEST(ESeries, SameForEveryThreadLevelAndSplitDepth) {
    Heap* heap = pi_test_heap();
    const uint64_t a = 1, b = 20011;
    SeriesPlanStep base_step = step_of_depth(0);
    BigInt T1, Q1, Tm1, Qm1;
    e_exp1_bsr_ram(heap, a, b, &T1, &Q1, &base_step, 0, 0, 0);
    e_expm1_bsr_ram(heap, a, b, &Tm1, &Qm1, &base_step, 0, 0, 0);
    const Words t1 = words_from_bigint(T1), tm1 = words_from_bigint(Tm1), q = words_from_bigint(Q1);
    EXPECT_EQ(words_from_bigint(Qm1), q);
    for (BigInt* x : {&T1, &Q1, &Tm1, &Qm1})
        bigint_free(x);
    for (uint32_t depth : {0u, 1u, 3u}) {
        for (int32_t levels : {0, 1, 4}) {
            SeriesPlanStep step = step_of_depth(depth);
            BigInt t, qq, ta, tb, qv;
            e_exp1_bsr_ram(heap, a, b, &t, &qq, &step, 0, levels, 0);
            EXPECT_EQ(words_from_bigint(t), t1) << depth << " " << levels;
            EXPECT_EQ(words_from_bigint(qq), q) << depth << " " << levels;
            bigint_free(&t);
            bigint_free(&qq);
            e_expm1_bsr_ram(heap, a, b, &t, &qq, &step, 0, levels, 0);
            EXPECT_EQ(words_from_bigint(t), tm1) << depth << " " << levels;
            bigint_free(&t);
            bigint_free(&qq);
            e_verify_bsr_ram(heap, a, b, &ta, &tb, &qv, &step, 0, levels, 0);
            EXPECT_EQ(words_from_bigint(ta), t1) << depth << " " << levels;
            EXPECT_EQ(words_from_bigint(tb), tm1) << depth << " " << levels;
            EXPECT_EQ(words_from_bigint(qv), q) << depth << " " << levels;
            for (BigInt* x : {&ta, &tb, &qv})
                bigint_free(x);
        }
    }
    EXPECT_EQ(heap->live_blocks, 0u);
}

} // namespace
