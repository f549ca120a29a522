// Compaction: results slide down into the gaps below them, keep their values
// and stay releasable.
#include "bignum/bignum.h"
#include "reference.h"

namespace {

TEST(Compact, ThreeResultsEndAdjacent) {
    Heap heap{};
    heap_init(nullptr, &heap, 1 << 20);
    std::mt19937_64 rng(test_seed());
    uint32_t* temps[3];
    BigInt v[3];
    Words values[3];
    for (int i = 0; i < 3; i++) {
        temps[i] = heap_alloc_words(&heap, 37 + 11 * i);
        uint64_t n = 20 + 5 * i;
        values[i] = make_operand(rng, n, Pattern::Random);
        uint32_t* b = heap_alloc_words(&heap, n + 4);
        std::copy(values[i].begin(), values[i].end(), b + 1);
        v[i] = BigInt{i, n, b + 1, b, n + 4};  // words one word into the block
    }
    uint32_t* zero_block = nullptr;
    BigInt zero{0, 0, zero_block, zero_block, 0};
    const uint64_t free_before = heap_free_bytes(&heap);
    for (uint32_t* t : temps) heap_free(t);
    // Passed out of address order on purpose.
    bigint_compact3(&v[2], &v[0], &v[1]);
    bigint_compact2(&zero, &v[0]);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(Words(v[i].words, v[i].words + v[i].length), values[i]);
        EXPECT_EQ(v[i].words, v[i].block + 1);
    }
    EXPECT_EQ(heap.live_blocks, 3u);
    // The first block now starts at base, each next one right after (blocks
    // move by whole 8-byte words, so a 4-byte gap of the 32-bit pool stays).
    EXPECT_LT(heap_table_entry(&heap, 0)->start - heap.base, 8u);
    for (uint32_t i = 1; i < 3; i++)
        EXPECT_LT(heap_table_entry(&heap, i)->start -
                      (heap_table_entry(&heap, i - 1)->start + heap_table_entry(&heap, i - 1)->bytes),
                  8u);
    EXPECT_GT(heap_free_bytes(&heap), free_before);
    // Releasing through the moved addresses removes the right entries.
    heap_free(v[1].block);
    EXPECT_EQ(heap.live_blocks, 2u);
    heap_free(v[2].block);
    heap_free(v[0].block);
    EXPECT_EQ(heap.live_blocks, 0u);
    EXPECT_EQ(heap.next_free, heap.base);
    heap_destroy(&heap);
}

TEST(Compact, FloatsAndBlocksThatCannotMove) {
    Heap heap{};
    heap_init(nullptr, &heap, 1 << 20);
    BigFloat a{}, b{}, g{};
    uint32_t* gap = heap_alloc_words(&heap, 100);
    bigfloat_set_u64(&heap, &a, 0x1234567890ull);
    bigfloat_set_u64(&heap, &b, 77);
    bigfloat_set_u64(nullptr, &g, 5);  // general-purpose block: stays
    uint32_t* g_words = g.mantissa.words;
    uint32_t* b_words = b.mantissa.words;
    heap_free(gap);
    bigfloat_compact3(&b, &g, &a);
    EXPECT_EQ(g.mantissa.words, g_words);
    EXPECT_LT(b.mantissa.words, b_words);
    EXPECT_EQ(a.mantissa.words[1], 0x12u);
    EXPECT_EQ(b.mantissa.words[0], 77u);
    // Already adjacent: nothing moves.
    uint32_t* a_words = a.mantissa.words;
    bigfloat_compact2(&a, &b);
    EXPECT_EQ(a.mantissa.words, a_words);
    mantissa_release(&a.mantissa);
    mantissa_release(&b.mantissa);
    mantissa_release(&g.mantissa);
    EXPECT_EQ(heap.live_blocks, 0u);
    heap_destroy(&heap);
}

}  // namespace
