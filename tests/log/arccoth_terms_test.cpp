// Term blocks of the ArcCoth series: the worked examples, then both
// generators against the closed forms of T, Q, P over short ranges at the
// edges that matter (the one-word multiplier's limit, n^4 in one or two
// words, term indices across 2^31 and far beyond), with guard words checked.
#include <gtest/gtest.h>

#include "arccoth_reference.h"
#include "constants/log/log_internal.h"

namespace {

Words words_of(const WordArray& x) {
    return Words(x.words, x.words + x.length);
}

void free_block(const WordArray& x) {
    EXPECT_TRUE(heap_block_guards_intact(x.words)) << "write past a block";
    heap_free(x.words);
}

TEST(ArccothTerms, WorkedExamples) {
    struct Case {
        uint32_t n;
        uint64_t first, last;
        const char *T, *Q, *P;
    } cases[] = {
        {2, 0, 1, "1", "12", "3"},
        {2, 0, 2, "23", "240", "15"},
        {2, 2, 4, "43", "1008", "63"},
        {2, 0, 4, "23829", "241920", "945"},
        {26, 0, 8, "741650592809417975895119805", "1502732205287151828497296588800", "34459425"},
    };
    Heap* heap = pi_test_heap();
    for (const Case& c : cases) {
        WordArray T, Q, P;
        arccoth_bsr_leaf(heap, c.n * c.n, c.first, c.last, &T, &Q, &P);
        EXPECT_EQ(words_decimal(words_of(T)), c.T) << c.n << " " << c.first << " " << c.last;
        EXPECT_EQ(words_decimal(words_of(Q)), c.Q);
        EXPECT_EQ(words_decimal(words_of(P)), c.P);
        for (WordArray* x : {&P, &T, &Q})
            free_block(*x);
    }
    EXPECT_EQ(heap->live_blocks, 0u);
}

TEST(ArccothTerms, BothGeneratorsAgainstClosedForms) {
    Heap* heap = pi_test_heap();
    // n = 8749: blocks ending at term 27 take one multiplier per term, at 28
    // two; n = 255 / 256 hold n^4 in one word / two; 65535 is the largest n.
    const uint32_t ns[] = {2, 26, 255, 256, 8749, 65535};
    const uint64_t narrow_firsts[] = {0, 17, 18, 19, 20, 1000, 2147483637};
    for (uint32_t n : ns) {
        for (uint64_t first : narrow_firsts) {
            for (uint64_t L = 1; L <= ARCCOTH_FLOAT_BLOCK_TERMS; L++) {
                uint64_t last = first + L;
                if (last > ARCCOTH_TERMS_NARROW_MAX) continue;
                Words rt, rq, rp;
                arccoth_reference_range(n, first, last, &rt, &rq, &rp);
                for (bool wide : {false, true}) {
                    WordArray T, Q, P;
                    if (wide)
                        arccoth_terms_b(heap, n * n, first, last, &T, &Q, &P);
                    else
                        arccoth_terms_a(heap, n * n, (uint32_t)first, (uint32_t)last, &T, &Q, &P);
                    EXPECT_EQ(words_of(T), rt)
                        << n << " [" << first << ", " << last << ") " << wide;
                    EXPECT_EQ(words_of(Q), rq)
                        << n << " [" << first << ", " << last << ") " << wide;
                    EXPECT_EQ(words_of(P), rp)
                        << n << " [" << first << ", " << last << ") " << wide;
                    for (WordArray* x : {&P, &T, &Q})
                        free_block(*x);
                }
            }
        }
        // The 64-bit generator from across 2^31 to indices far beyond; the
        // leaf picks it from the block's end.
        for (uint64_t first : {2147483640ull, 4294967290ull, 1ull << 40, 1ull << 60}) {
            for (uint64_t L : {1ull, 2ull, 7ull, 10ull}) {
                Words rt, rq, rp;
                arccoth_reference_range(n, first, first + L, &rt, &rq, &rp);
                WordArray T, Q, P;
                arccoth_bsr_leaf(heap, n * n, first, first + L, &T, &Q, &P);
                EXPECT_EQ(words_of(T), rt) << n << " " << first << " " << L;
                EXPECT_EQ(words_of(Q), rq) << n << " " << first << " " << L;
                EXPECT_EQ(words_of(P), rp) << n << " " << first << " " << L;
                for (WordArray* x : {&P, &T, &Q})
                    free_block(*x);
            }
        }
    }
    EXPECT_EQ(heap->live_blocks, 0u);
}

// An empty range is the merge's identity, every word of it written.
TEST(ArccothTerms, EmptyRangeIsTheIdentity) {
    Heap* heap = pi_test_heap();
    for (uint64_t first : {0ull, 5ull, 3000000000ull}) {
        WordArray T, Q, P;
        arccoth_bsr_leaf(heap, 676, first, first, &T, &Q, &P);
        EXPECT_EQ(T.length, 0u);
        EXPECT_EQ(words_of(Q), Words{1});
        EXPECT_EQ(words_of(P), Words{1});
        for (WordArray* x : {&P, &T, &Q})
            free_block(*x);
    }
    EXPECT_EQ(heap->live_blocks, 0u);
}

} // namespace
