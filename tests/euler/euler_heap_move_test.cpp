// Moving one number down its Heap (bigfloat_compact1), as the series merges
// do between their products: the block closes the gap below it and never
// writes into a live neighbour, whose guard words and contents stay intact,
// whether the gap is larger than the block (a plain copy), smaller (an
// overlapping move) or absent.
#include <gtest/gtest.h>

#include "bignum/bignum.h"

namespace {

void fill(uint32_t* w, uint64_t n, uint32_t tag) {
    for (uint64_t i = 0; i < n; i++)
        w[i] = tag ^ (uint32_t)(i * 2654435761u);
}

bool holds(const uint32_t* w, uint64_t n, uint32_t tag) {
    for (uint64_t i = 0; i < n; i++)
        if (w[i] != (tag ^ (uint32_t)(i * 2654435761u))) return false;
    return true;
}

uintptr_t block_end(Heap* heap, uint32_t i) {
    HeapTableEntry* e = heap_table_entry(heap, i);
    return e->start + e->bytes;
}

TEST(EulerHeapMove, OneNumberClosesTheGapBelowIt) {
    struct Case {
        uint64_t below, gap, moved, above; // words; 0: no such block
    } cases[] = {
        {10, 500, 37, 0},  // gap larger than the block, the block highest
        {10, 500, 37, 64}, // the same below a live block
        {3, 5, 400, 9},    // gap smaller than the block: overlapping move
        {0, 2, 301, 0},    // the gap is at the Heap's base
        {12, 0, 40, 12},   // nothing below to close
    };
    for (const Case& c : cases) {
        Heap heap{};
        heap_init(nullptr, &heap, 1 << 20);
        uint32_t* below = c.below ? heap_alloc_words(&heap, c.below) : nullptr;
        uint32_t* gap = c.gap ? heap_alloc_words(&heap, c.gap) : nullptr;
        BigFloat x = {};
        x.sign = 1;
        x.mantissa.words = heap_alloc_words(&heap, c.moved);
        x.mantissa.length = c.moved;
        x.mantissa.capacity = c.moved;
        uint32_t* above = c.above ? heap_alloc_words(&heap, c.above) : nullptr;
        if (below) fill(below, c.below, 0x11111111u);
        fill(x.mantissa.words, c.moved, 0x22222222u);
        if (above) fill(above, c.above, 0x33333333u);
        heap_free(gap);
        uint32_t* before = x.mantissa.words;

        bigfloat_compact1(&x);

        EXPECT_TRUE(holds(x.mantissa.words, c.moved, 0x22222222u)) << c.moved;
        EXPECT_TRUE(heap_block_guards_intact(x.mantissa.words));
        if (below) {
            EXPECT_TRUE(heap_block_guards_intact(below));
            EXPECT_TRUE(holds(below, c.below, 0x11111111u));
        }
        if (above) {
            EXPECT_TRUE(heap_block_guards_intact(above));
            EXPECT_TRUE(holds(above, c.above, 0x33333333u));
        }
        uint32_t i = below ? 1 : 0; // the moved block's table entry
        uintptr_t floor = below ? block_end(&heap, 0) : heap.base;
        // Whole 8-byte steps keep the data's alignment: under 8 bytes stay.
        EXPECT_LT(heap_table_entry(&heap, i)->start - floor, 8u);
        if (c.gap == 0) {
            EXPECT_EQ(x.mantissa.words, before);
        }
        EXPECT_EQ(heap.next_free, block_end(&heap, heap.live_blocks - 1));
        bigfloat_release(&x);
        heap_free(above);
        heap_free(below);
        EXPECT_EQ(heap.live_blocks, 0u);
        heap_destroy(&heap);
    }
}

} // namespace
