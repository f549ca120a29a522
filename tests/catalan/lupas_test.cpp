// The Lupas series: the worked term values and the term generator across its
// width bounds against schoolbook products of the definitions.
#include <gtest/gtest.h>

#include "constants/catalan/catalan.h"
#include "pi/pi_test_util.h"

namespace {

Words w64(uint64_t v) {
    Words w = {(uint32_t)v, (uint32_t)(v >> 32)};
    words_trim(w);
    return w;
}

TEST(CatalanLupasTerms, AgainstDefinitions) {
    Heap* heap = pi_test_heap();
    for (uint64_t k :
         {1ull, 2ull, 536870910ull, 536870911ull, 1073741823ull, 1073741824ull, 16000000001ull}) {
        WordArray T, Q, P;
        catalan_lupas_terms(heap, k, &T, &Q, &P);
        // P = k (4k - 2) (4k)^2, Q = ((4k + 1)(4k + 3))^2, T = P (40k^2 + 56k + 19).
        Words p = words_mul(words_mul(w64(k), w64(4 * k - 2)), words_mul(w64(4 * k), w64(4 * k)));
        Words f = words_mul(w64(4 * k + 1), w64(4 * k + 3));
        Words c = words_add(words_add(words_mul(words_mul(w64(40), w64(k)), w64(k)), w64(56 * k)),
                            w64(19));
        EXPECT_EQ(Words(P.words, P.words + P.length), p) << k;
        EXPECT_EQ(Words(Q.words, Q.words + Q.length), words_mul(f, f)) << k;
        EXPECT_EQ(Words(T.words, T.words + T.length), words_mul(p, c)) << k;
        if (k == 1) {
            EXPECT_EQ(words_decimal(p) + " " + words_decimal(words_mul(p, c)), "32 3680");
        }
        if (k == 2) {
            EXPECT_EQ(words_decimal(p) + " " + words_decimal(words_mul(f, f)) + " " +
                          words_decimal(words_mul(p, c)),
                      "768 9801 223488");
        }
        for (WordArray* x : {&T, &Q, &P}) {
            EXPECT_TRUE(heap_block_guards_intact(x->words)) << k;
            heap_free(x->words);
        }
    }
    EXPECT_EQ(heap->live_blocks, 0u);
}

} // namespace
