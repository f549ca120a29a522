// The ArcCoth series plan and its two binary-splitting engines: the plan's
// worked examples, the exact engine against the closed forms and against
// itself over threads, the truncating engine with nothing to cut against the
// exact one, and empty ranges and steps that must change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "arccoth_reference.h"
#include "constants/log/log_internal.h"

namespace {

double words_per_term(uint32_t n) {
    return std::log((double)n) * ARCCOTH_WORDS_PER_LN_N;
}

TEST(ArccothPlan, TermCounts) {
    struct Case {
        uint32_t n;
        uint64_t N;
    } cases[] = {{26, 3404}, {99, 2414}, {251, 2008}, {449, 1817}, {4801, 1309}, {8749, 1222}};
    for (const Case& c : cases) {
        SeriesPlan plan;
        EXPECT_EQ(arccoth_series_plan(&plan, 0, 1000, words_per_term(c.n), 0, 1), c.N) << c.n;
        series_plan_release(&plan);
    }
}

TEST(ArccothPlan, StepsOfTheWorkedExample) {
    SeriesPlan plan;
    ASSERT_EQ(arccoth_series_plan(&plan, 0, 1000, words_per_term(8749), 0, 1), 1222u);
    const uint64_t ends[] = {525, 816, 984, 1083, 1164, 1206, 1220, 1221, 1222};
    const uint32_t levels[] = {0, 0, 0, 0, 1, 2, 3, 5, 7};
    const uint32_t depths[] = {1, 1, 1, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(plan.count, 9u);
    for (uint64_t i = 0; i < 9; i++) {
        EXPECT_EQ(plan.steps[i].first, i ? ends[i - 1] : 0) << i;
        EXPECT_EQ(plan.steps[i].last, ends[i]) << i;
        EXPECT_EQ(plan.steps[i].float_level, levels[i]) << i;
        EXPECT_EQ(plan.steps[i].split_depth, depths[i]) << i;
    }
    series_plan_release(&plan);
}

// The sequential levels of the first step: two exactly when the halved
// precision reaches the large-merge size L but falls below it after the
// thread levels' e + 1 further halvings. With L = 65538 (x64) the bounds are
// p = 130956 and, for e = 0, p = 261992.
TEST(ArccothPlan, SequentialLevelsOfTheFirstStep) {
    const uint64_t L = SERIES_MERGE_LARGE_WORDS;
    const uint64_t low = 2 * L - 120, high = 4 * L - 160;
    struct Case {
        uint64_t p;
        uint32_t e;
        uint32_t depth;
    } cases[] = {{low - 1, 0, 1},  {low - 1, 4, 1}, {low, 0, 2},    {low, 1, 2},   {low, 9, 2},
                 {high - 1, 0, 2}, {high, 0, 1},    {15 * L, 2, 2}, {15 * L, 1, 1}};
    for (const Case& c : cases) {
        SeriesPlan plan;
        arccoth_series_plan(&plan, 0, c.p, words_per_term(26), c.e, 1);
        EXPECT_EQ(plan.steps[0].split_depth, c.depth) << c.p << " e=" << c.e;
        EXPECT_EQ(plan.steps[0].float_level, 0u);
        series_plan_release(&plan);
    }
}

TEST(ArccothPlan, StepsCoverTheRangeWithoutGaps) {
    for (uint32_t n : {26u, 8749u}) {
        for (uint64_t p : {30ull, 1000ull, 54321ull}) {
            SeriesPlan plan;
            uint64_t N = arccoth_series_plan(&plan, 0, p, words_per_term(n), 3, 1);
            uint64_t at = 0;
            for (uint64_t i = 0; i < plan.count; i++) {
                EXPECT_EQ(plan.steps[i].first, at);
                EXPECT_GT(plan.steps[i].last, plan.steps[i].first) << "empty step";
                at = plan.steps[i].last;
            }
            EXPECT_EQ(at, N);
            series_plan_release(&plan);
        }
    }
}

// The swap types' memory checks of a step, as the plan's description words
// them: U the words of the step's Q and 100 more, V the bytes of its P, Q and
// T, F the words still needed at its start, M the free bytes, e the thread
// levels.
struct Checks {
    uint32_t mul_halvings = 0, hntt_halvings = 0, mul_short = 0, hntt_short = 0;
};

Checks checks_of(double w, uint64_t t, uint64_t hi, uint64_t F, uint64_t M, uint32_t e, int type) {
    auto s = [](long double x) { return arccoth_p_words(x); };
    auto mm = [e](uint64_t x) { return mulsize_multiply_memory(x, e); };
    auto mt = [e](uint64_t x) { return mulsize_multiply_memory_mt(x, e, 1, 1); };
    auto hb = [e](uint64_t x) { return mulsize_hntt_bytes(x, e); };
    Checks c;
    uint64_t U = (uint64_t)(arccoth_q_words(w, hi) - arccoth_q_words(w, t)) + 100;
    uint64_t V = (uint64_t)(4 * ((3 * s(hi) + 2 * (long double)w * hi) -
                                 (3 * s(t) + 2 * (long double)w * t))) +
                 1;
    uint64_t W = U >> 1;
    if (type == 3) {
        c.hntt_short = M < hb(U);
        while (hb(W) > M) {
            c.hntt_halvings++;
            U = W + 10;
            V = V / 2 + 10;
            W = U >> 1;
        }
    }
    c.mul_short = M < mm(U) + V + 32 * F;
    if (std::max(mm(W), mt(W)) + 24 * U + V > M) {
        for (;;) {
            c.mul_halvings++;
            uint64_t W2 = (W + 10) >> 1, V2 = V / 2 + 10;
            if (M >= std::max(mm(W2), mt(W2)) + 24 * (W + 10) + V2) break;
            U = W + 10;
            W = W2;
            V = V2;
        }
    }
    return c;
}

// Types 2 and 3 mark the exact steps by the checks above, at pools where
// steps halve and merge in swap (a step whose merge runs in swap keeps the
// next steps exact, so the steps differ from type 1's); the type 1 plan of
// the same size has no marks. A pool that cannot hold even the smallest
// products ends the run ("Insufficient Memory") instead of halving forever.
TEST(ArccothPlan, SwapTypesMarkTheExactSteps) {
    struct Case {
        uint32_t n;
        uint64_t p, M;
        uint32_t e;
        int type;
    } cases[] = {{26, 6002, 320 << 10, 3, 2}, {8749, 6002, 320 << 10, 0, 2},
                 {26, 3002, 200 << 10, 3, 3}, {449, 2000002, 12 << 20, 3, 3},
                 {99, 3002, 200 << 10, 1, 3}};
    for (const Case& c : cases) {
        double w = words_per_term(c.n);
        SeriesPlan plan, ram;
        uint64_t N = arccoth_series_plan(&plan, c.M, c.p, w, c.e, c.type);
        EXPECT_EQ(arccoth_series_plan(&ram, c.M, c.p, w, c.e, 1), N);
        for (uint64_t i = 0; i < ram.count; i++)
            EXPECT_EQ(ram.steps[i].ram_depth + ram.steps[i].hntt_depth +
                          ram.steps[i].swap_merge + ram.steps[i].hntt_overflow,
                      0u)
                << c.n << " type 1 step " << i;
        uint32_t marked = 0, hntt = 0;
        for (uint64_t i = 0; i < plan.count; i++) {
            const SeriesPlanStep& st = plan.steps[i];
            const std::string at = std::to_string(c.n) + " type " + std::to_string(c.type) +
                                   " step " + std::to_string(i);
            Checks want;
            if (st.float_level == 0)
                want = checks_of(w, st.first, st.last, st.precision, c.M, c.e, c.type);
            EXPECT_EQ(st.ram_depth, want.mul_halvings) << at;
            EXPECT_EQ(st.hntt_depth, want.hntt_halvings) << at;
            EXPECT_EQ(st.swap_merge, want.mul_short) << at;
            EXPECT_EQ(st.hntt_overflow, want.hntt_short) << at;
            marked += st.ram_depth + st.swap_merge;
            hntt += st.hntt_depth;
        }
        EXPECT_GT(marked, 0u) << c.n << " " << c.type;
        if (c.p > 1000000) {
            EXPECT_GT(hntt, 0u) << "the large plan halves for the Hybrid NTT";
        }
        series_plan_release(&plan);
        series_plan_release(&ram);
    }
}

void plan_in_a_tiny_pool() {
    (void)!freopen("/dev/null", "r", stdin);
    (void)!freopen("/dev/stderr", "w", stdout);
    SeriesPlan plan;
    arccoth_series_plan(&plan, 40 << 10, 6002, words_per_term(26), 3, 3);
}

TEST(ArccothPlan, TooSmallAPoolEndsTheRun) {
    EXPECT_EXIT(plan_in_a_tiny_pool(), ::testing::ExitedWithCode(1), "Insufficient Memory");
}

void free_bigints(BigInt* a, BigInt* b, BigInt* c) {
    for (BigInt* x : {a, b, c})
        bigint_free(x);
}

// T, Q, P against the words expected of them; frees the three.
void expect_range(BigInt* T, BigInt* Q, BigInt* P, const Words& t, const Words& q, const Words& p,
                  const std::string& what) {
    EXPECT_EQ(words_from_bigint(*T), t) << what;
    EXPECT_EQ(words_from_bigint(*Q), q) << what;
    EXPECT_EQ(words_from_bigint(*P), p) << what;
    free_bigints(T, Q, P);
}

TEST(ArccothExact, MergeOfTheWorkedExample) {
    Heap* heap = pi_test_heap();
    BigInt T1, Q1, P1, T2, Q2, P2, T, Q, P;
    arccoth_bsr_leaf_seq(heap, 4, 0, 0, 2, &T1, &Q1, &P1);
    arccoth_bsr_leaf_seq(heap, 4, 0, 2, 4, &T2, &Q2, &P2);
    arccoth_merge(heap, &T, &Q, &P, &T1, &Q1, &P1, &T2, &Q2, &P2, 0);
    EXPECT_EQ(bigint_decimal(T), "23829");
    EXPECT_EQ(bigint_decimal(Q), "241920");
    EXPECT_EQ(bigint_decimal(P), "945");
    free_bigints(&T, &Q, &P);
    EXPECT_EQ(heap->live_blocks, 0u);
}

// Ranges past the block size and the balanced-split size, summed by the
// sequential layer, against the closed forms.
TEST(ArccothExact, SequentialLayerAgainstClosedForms) {
    Heap* heap = pi_test_heap();
    for (uint32_t n : {2u, 26u, 8749u}) {
        for (uint64_t first : {0ull, 999ull}) {
            for (uint64_t L : {9ull, 11ull, 37ull, 120ull}) {
                BigInt T, Q, P;
                arccoth_bsr_leaf_seq(heap, n * n, words_per_term(n), first, first + L, &T, &Q, &P);
                Words rt, rq, rp;
                arccoth_reference_range(n, first, first + L, &rt, &rq, &rp);
                expect_range(&T, &Q, &P, rt, rq, rp,
                             std::to_string(n) + " " + std::to_string(first) + " " +
                                 std::to_string(L));
            }
        }
    }
    EXPECT_EQ(heap->live_blocks, 0u);
}

// The upper and threaded layers give the same integers as the sequential
// one, for every split depth and thread level count.
TEST(ArccothExact, SameIntegersOverThreadsAndDepths) {
    Heap* heap = pi_test_heap();
    const uint32_t n = 26;
    double w = words_per_term(n);
    BigInt T0, Q0, P0;
    arccoth_bsr_leaf_seq(heap, n * n, w, 100, 6100, &T0, &Q0, &P0);
    Words t = words_from_bigint(T0), q = words_from_bigint(Q0), p = words_from_bigint(P0);
    free_bigints(&T0, &Q0, &P0);
    for (uint32_t depth : {0u, 1u, 2u}) {
        for (uint32_t e : {0u, 1u, 3u}) {
            SeriesPlanStep step = {};
            step.first = 100;
            step.last = 6100;
            step.split_depth = depth;
            BigInt T, Q, P;
            arccoth_bsr_rec(heap, n * n, w, 100, 6100, &T, &Q, &P, &step, 0, e, 0);
            expect_range(&T, &Q, &P, t, q, p,
                         "depth " + std::to_string(depth) + " e " + std::to_string(e));
        }
    }
    EXPECT_EQ(heap->live_blocks, 0u);
}

// With a precision nothing reaches, the truncating engine keeps every word:
// its numbers equal the exact ones, with and without P, over threads.
TEST(ArccothTruncating, NothingCutEqualsExact) {
    Heap* heap = pi_test_heap();
    const uint32_t n = 449;
    double w = words_per_term(n);
    const uint64_t huge = 1ull << 40;
    for (uint64_t L : {10ull, 11ull, 250ull, 2500ull}) {
        BigInt Te, Qe, Pe;
        arccoth_bsr_leaf_seq(heap, n * n, w, 7, 7 + L, &Te, &Qe, &Pe);
        for (uint32_t e : {0u, 2u}) {
            for (bool want_p : {true, false}) {
                SeriesPlanStep step = {};
                step.split_depth = 1;
                BigFloat T, Q, P;
                arccoth_bsr_ram(heap, n * n, w, 7, 7 + L, &T, &Q, want_p ? &P : nullptr, huge,
                                &step, 0, e, 0);
                EXPECT_EQ(bigfloat_fixed(T, 0), words_from_bigint(Te)) << L << " " << e;
                EXPECT_EQ(bigfloat_fixed(Q, 0), words_from_bigint(Qe)) << L << " " << e;
                bigfloat_release(&T);
                bigfloat_release(&Q);
                if (want_p) {
                    EXPECT_EQ(bigfloat_fixed(P, 0), words_from_bigint(Pe)) << L << " " << e;
                    bigfloat_release(&P);
                }
            }
        }
        free_bigints(&Te, &Qe, &Pe);
    }
    EXPECT_EQ(heap->live_blocks, 0u);
}

// The two step drivers put the same range in front of the same running sums
// with the same result when nothing is cut; an empty step changes nothing.
TEST(ArccothSteps, ExactAndTruncatingStepsAgree) {
    Heap* heap = pi_test_heap();
    const uint32_t n = 99;
    double w = words_per_term(n);
    const uint64_t huge = 1ull << 40;
    SeriesPlanStep step = {};
    step.first = 1000;
    step.last = 2500;
    step.split_depth = 1;
    BigFloat Ta, Qa, Tb, Qb;
    arccoth_bsr_seq(heap, n * n, w, 2500, 2503, &Ta, &Qa, nullptr, huge);
    arccoth_bsr_seq(heap, n * n, w, 2500, 2503, &Tb, &Qb, nullptr, huge);
    arccoth_bsr_split_ram(heap, n * n, w, &Ta, &Qa, &step, huge, 2, 0);
    arccoth_series_eval_ram(heap, n * n, w, &Tb, &Qb, &step, huge, 2, 0);
    // Exponent and words, as one integer scaled by B^100.
    Words t = bigfloat_fixed(Ta, 100), q = bigfloat_fixed(Qa, 100);
    EXPECT_EQ(bigfloat_fixed(Tb, 100), t);
    EXPECT_EQ(bigfloat_fixed(Qb, 100), q);

    SeriesPlanStep empty = {};
    empty.first = empty.last = 900;
    arccoth_bsr_split_ram(heap, n * n, w, &Ta, &Qa, &empty, huge, 2, 0);
    arccoth_series_eval_ram(heap, n * n, w, &Ta, &Qa, &empty, huge, 2, 0);
    EXPECT_EQ(bigfloat_fixed(Ta, 100), t);
    EXPECT_EQ(bigfloat_fixed(Qa, 100), q);
    for (BigFloat* x : {&Ta, &Qa, &Tb, &Qb})
        bigfloat_release(x);
    EXPECT_EQ(heap->live_blocks, 0u);
}

} // namespace
