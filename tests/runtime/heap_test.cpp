// The Heap: block layout, first fit in address order, release by binary
// search, guard words, fork and join, the leak report, and random sequences
// against a simple model of the block table.
#include "harness/emulator.h"
#include "harness/resident.h"
#include "helper.h"

#include "platform/platform.h"
#include "runtime/runtime.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <thread>
#include <vector>

static const uintptr_t W = sizeof(uintptr_t);
static const uintptr_t ENTRY = 2 * W;

static uintptr_t raw_of(void* p) {
    return ((uintptr_t*)p)[-3];
}
static uintptr_t block_bytes(Heap* h, void* p) {
    for (uint32_t i = 0; i < h->live_blocks; ++i)
        if (heap_table_entry(h, i)->start == raw_of(p)) return heap_table_entry(h, i)->bytes;
    return 0;
}

// Table sorted by address, no overlaps, blocks inside the region, owner words
// pointing at the heap, next_free at the end of the last block.
static void expect_consistent(Heap* h) {
    uintptr_t prev_end = h->base;
    for (uint32_t i = 0; i < h->live_blocks; ++i) {
        HeapTableEntry* e = heap_table_entry(h, i);
        ASSERT_GE(e->start, prev_end) << "entry " << i;
        ASSERT_EQ(*(Heap**)e->start, h) << "owner of entry " << i;
        prev_end = e->start + e->bytes;
    }
    ASSERT_EQ(h->next_free, prev_end);
    ASSERT_LE(h->next_free, h->table_bottom);
    ASSERT_EQ(h->table_bottom, h->end - h->live_blocks * ENTRY);
}

TEST(Heap, RootRegionIsZeroAndRounded) {
    Heap h;
    ASSERT_EQ(heap_init(nullptr, &h, 1001), 0);
    const uintptr_t rounded = (1001 + W - 1) / W * W; // 1,008 in x64, 1,004 in ia32
    EXPECT_EQ(h.end - h.base, rounded);
    EXPECT_EQ(h.parent, nullptr);
    EXPECT_EQ(heap_free_bytes(&h), rounded);
    for (uintptr_t p = h.base; p < h.end; ++p)
        ASSERT_EQ(*(unsigned char*)p, 0);
    heap_destroy(&h);
}

// A large root is placed on a 2 MiB boundary, asked for huge pages and
// committed: every page reads as zero, also in a second region made where the
// first was given back.
TEST(Heap, LargeRootIsCommittedOnHugePagesAndReadsAsZero) {
    for (int round = 0; round < 2; round++) {
        Heap h;
        const uint64_t bytes = (80ull << 20) + 4100; // several commit threads, ragged end
        heap_init(nullptr, &h, bytes);
        EXPECT_EQ(h.base % (2u << 20), 0u);
        for (uintptr_t p = h.base; p < h.end; p += 509)
            ASSERT_EQ(*(unsigned char*)p, 0) << "at byte " << p - h.base;
        EXPECT_EQ(*(unsigned char*)(h.end - 1), 0);
        heap_destroy(&h);
    }
}

// heap_init returns with every page of a root resident, small (one thread)
// or large (several): whatever is made right after it has the whole pool in
// hand. qemu-user, which runs the ia32 tests where the kernel cannot, takes
// the populate advice and does nothing.
TEST(Heap, RootIsResidentWhenHeapInitReturns) {
    if (test_under_emulator()) GTEST_SKIP() << "qemu-user populates nothing";
    for (uint64_t bytes : {6ull << 20, 96ull << 20}) {
        uint64_t before = resident_bytes();
        Heap h;
        heap_init(nullptr, &h, bytes);
        // The kernel's resident count may lag by a few hundred pages.
        EXPECT_GE(resident_bytes() - before, bytes - (2u << 20)) << bytes;
        heap_destroy(&h);
    }
}

TEST(Heap, BlockLayoutAndGuards) {
    Heap h;
    heap_init(nullptr, &h, 1 << 16);
    void* a = heap_alloc(&h, 1, 8);
    EXPECT_EQ(block_bytes(&h, a), W + 8 + 5 * W); // 56 in x64: data at raw + 40
    EXPECT_EQ((uintptr_t)a % 8, 0u);
    EXPECT_GE((uintptr_t)a, raw_of(a) + 5 * W);
    EXPECT_LE((uintptr_t)a, raw_of(a) + 4 * W + 8);
    void* b = heap_alloc(&h, 100, 16);
    EXPECT_EQ((uintptr_t)b % 16, 0u);
    uintptr_t c = (100 + W - 1) / W * W;
    EXPECT_EQ(block_bytes(&h, b), c + 16 + 5 * W); // 160 in the x64 builds
    uint32_t* w = heap_alloc_words(&h, 3);
    EXPECT_EQ(block_bytes(&h, w), (12 + W - 1) / W * W + 8 + 5 * W); // 64 in x64
    for (void* p : {a, (void*)b, (void*)w}) {
        uintptr_t* below = (uintptr_t*)p - 3;
        EXPECT_EQ(*(Heap**)below[0], &h);
        EXPECT_EQ(below[2], HEAP_GUARD);
        EXPECT_EQ(*(uintptr_t*)((uintptr_t)p + below[1]), HEAP_GUARD);
        EXPECT_LE((uintptr_t)p + below[1] + W, below[0] + block_bytes(&h, p));
    }
    // Writing the whole payload leaves the guards alone; one byte past it or
    // before it is caught.
    memset(a, 0xAB, 1);
    memset(b, 0xAB, 100);
    EXPECT_TRUE(heap_block_guards_intact(a));
    EXPECT_TRUE(heap_block_guards_intact(b));
    ((unsigned char*)b)[c] ^= 1;
    EXPECT_FALSE(heap_block_guards_intact(b));
    ((unsigned char*)b)[c] ^= 1;
    ((unsigned char*)w)[-1] ^= 0x80;
    EXPECT_FALSE(heap_block_guards_intact(w));
    ((unsigned char*)w)[-1] ^= 0x80;
    heap_free(a);
    heap_free(b);
    heap_free(w);
    EXPECT_EQ(h.live_blocks, 0u);
    EXPECT_EQ(h.next_free, h.base);
    EXPECT_EQ(h.table_bottom, h.end);
    heap_destroy(&h);
}

TEST(Heap, ZeroBytesAndNullAreNoOps) {
    Heap h;
    heap_init(nullptr, &h, 4096);
    EXPECT_EQ(heap_alloc(&h, 0, 8), HEAP_EMPTY_BLOCK);
    EXPECT_EQ((void*)heap_alloc_words(&h, 0), HEAP_EMPTY_BLOCK);
    EXPECT_EQ(heap_alloc(nullptr, 0, 8), HEAP_EMPTY_BLOCK);
    EXPECT_EQ(h.live_blocks, 0u);
    heap_free(nullptr);
    heap_free(HEAP_EMPTY_BLOCK);
    EXPECT_EQ(h.live_blocks, 0u);
    EXPECT_EQ(heap_block_overhead(16), 16 + 8 * W);
    EXPECT_EQ(heap_block_overhead(0), W + 8 * W);
    heap_destroy(&h);
}

TEST(Heap, FirstFitInAddressOrder) {
    Heap h;
    heap_init(nullptr, &h, 1 << 16);
    void* a = heap_alloc(&h, 64, 8);
    void* b = heap_alloc(&h, 64, 8);
    void* c = heap_alloc(&h, 64, 8);
    uintptr_t b_raw = raw_of(b), b_bytes = block_bytes(&h, b);
    heap_free(b);
    EXPECT_EQ(h.live_blocks, 2u);
    void* d = heap_alloc(&h, 32, 8); // fits the gap left by b
    EXPECT_EQ(raw_of(d), b_raw);
    EXPECT_EQ(heap_table_entry(&h, 1)->start, b_raw);
    EXPECT_EQ(heap_table_entry(&h, 2)->start, raw_of(c));
    void* e = heap_alloc(&h, 64, 8); // the rest of the gap is too small
    EXPECT_GT(raw_of(e), raw_of(c));
    EXPECT_LT(raw_of(d) + block_bytes(&h, d), b_raw + b_bytes + 1);
    expect_consistent(&h);
    // Releasing the highest block moves next_free down to the next one.
    heap_free(e);
    EXPECT_EQ(h.next_free, raw_of(c) + block_bytes(&h, c));
    heap_free(a);
    heap_free(c);
    heap_free(d);
    EXPECT_EQ(h.next_free, h.base);
    heap_destroy(&h);
}

TEST(Heap, NullHeapUsesTheAllocatorWithTheSameHeader) {
    void* p = heap_alloc(nullptr, 40, 32);
    EXPECT_EQ((uintptr_t)p % 32, 0u);
    EXPECT_EQ(*(Heap**)raw_of(p), nullptr);
    EXPECT_EQ(((uintptr_t*)p)[-1], HEAP_GUARD);
    memset(p, 1, 40);
    heap_free(p);
}

// Large general-purpose blocks made on a new thread each round and freed on
// this one, as a run's FFT tables are (the sizes of the largest set), go back
// to the system when freed: every later round ends with the resident memory
// where the first left it (the slack is an emulator's own growth; a kept set
// would be 24 MiB or more).
TEST(Heap, LargeNullHeapBlocksGoBackToTheSystemWhenFreed) {
    const uint64_t MIB = 1 << 20;
    const uint64_t sizes[] = {32 * MIB, 24 * MIB, 40 * MIB};
    uint64_t first = 0;
    for (int round = 0; round < 5; round++) {
        void* blocks[3] = {};
        std::thread maker([&] {
            for (int i = 0; i < 3; i++) {
                blocks[i] = heap_alloc(nullptr, sizes[i], 64);
                memset(blocks[i], 1, sizes[i]);
            }
        });
        maker.join();
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ((uintptr_t)blocks[i] % 64, 0u);
            EXPECT_EQ(*(Heap**)raw_of(blocks[i]), nullptr);
            EXPECT_TRUE(heap_block_guards_intact(blocks[i]));
            heap_free(blocks[i]);
        }
        if (round == 0)
            first = resident_bytes();
        else
            EXPECT_LE(resident_bytes(), first + 4 * MIB) << "round " << round;
    }
}

// Blocks below the mapping size made on a worker of the thread set and freed
// on this thread, as a run's smaller FFT tables are, go back to the system at
// heap_general_trim: with sizes that grow round by round as a batch's tables
// do (q 2^T doubles for q = 1, 3, 5), every round ends with the resident
// memory where the first left it. An arena of the worker's own kept them
// whether trimmed or not, and so did the one arena untrimmed.
struct TableLikeBlocks {
    uint64_t bytes[3];
    void* blocks[3];
};

static uint32_t make_table_like_blocks(void* p) {
    TableLikeBlocks* t = (TableLikeBlocks*)p;
    for (int i = 0; i < 3; i++) {
        t->blocks[i] = heap_alloc(nullptr, t->bytes[i], 64);
        memset(t->blocks[i], 1, t->bytes[i]);
    }
    return 0;
}

TEST(Heap, SmallNullHeapBlocksOfWorkersGoBackAtTheTrim) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer holds freed blocks in its quarantine";
#endif
    if (test_under_emulator()) GTEST_SKIP() << "an emulator's resident memory grows on its own";
    const uint64_t KIB = 1024;
    uint64_t first = 0;
    for (uint64_t round = 0; round < 10; round++) {
        // 4 KiB to 96 KiB for q = 1: from round 6 on the larger blocks are
        // mappings of their own.
        const uint64_t unit = (4 * KIB << round / 2) * (round % 2 ? 3 : 2) / 2;
        TableLikeBlocks t = {{unit, 3 * unit, 5 * unit}, {}};
        ThreadSlot slot;
        thread_start_plain(&slot, make_table_like_blocks, &t);
        thread_join(&slot);
        for (void* b : t.blocks)
            heap_free(b);
        heap_general_trim();
        if (round == 0)
            first = resident_anonymous_bytes();
        else
            EXPECT_LE(resident_anonymous_bytes(), first + 32 * KIB) << "round " << round;
    }
}

TEST(Heap, BufferResetGives64AlignedBlockFromItsHeap) {
    Heap h;
    heap_init(nullptr, &h, 1 << 16);
    HeapBuffer holder = {&h, nullptr};
    heap_buffer_reset(&holder, 100);
    EXPECT_EQ((uintptr_t)holder.data % 64, 0u);
    EXPECT_EQ(h.live_blocks, 1u);
    heap_buffer_reset(&holder, 200);
    EXPECT_EQ(h.live_blocks, 1u);
    heap_buffer_reset(&holder, 0);
    EXPECT_EQ(holder.data, HEAP_EMPTY_BLOCK);
    EXPECT_EQ(h.live_blocks, 0u);
    HeapBuffer plain = {nullptr, nullptr};
    heap_buffer_reset(&plain, 64);
    heap_free(plain.data);
    heap_destroy(&h);
}

TEST(Heap, ForkSplitsFreeSpaceAndJoinAdoptsResults) {
    Heap h;
    heap_init(nullptr, &h, 1 << 20);
    void* before = heap_alloc(&h, 1000, 8);
    uintptr_t free_bytes = h.table_bottom - h.next_free;
    const uint32_t k = 3;
    ASSERT_EQ(heap_fork(&h, k), 0);
    Heap* c0 = heap_child(&h, 0);
    Heap* c1 = heap_child(&h, 1);
    // The fork block (2 Heap records as a heap_alloc block) with its entry,
    // then the reserve of 2k + 2 entries.
    uintptr_t fork_need = 2 * sizeof(Heap) + W + 5 * W;
    uintptr_t half = ((free_bytes - fork_need - ENTRY - 2 * ENTRY * (k + 1)) / 2) & ~(W - 1);
    EXPECT_EQ(c0->end - c0->base + W, half);
    EXPECT_EQ(c1->end - c1->base + W, half);
    EXPECT_EQ(c0->parent, &h);
    EXPECT_EQ(*(Heap**)(c0->base - W), &h);

    // Each half leaves results and frees its scratch.
    void* r0[3];
    void* r1[3];
    for (int i = 0; i < 3; ++i) {
        void* scratch = heap_alloc(c0, 5000, 8);
        r0[i] = heap_alloc(c0, 100 + i, 16);
        heap_free(scratch);
        r1[i] = heap_alloc(c1, 200 + i, 8);
        memset(r0[i], i, 100 + i);
        memset(r1[i], i, 200 + i);
    }
    uintptr_t peak0 = c0->peak_address - c0->base;
    uintptr_t peak1 = c1->peak_address - c1->base;
    heap_join(&h);
    EXPECT_EQ(h.fork_children, nullptr);
    EXPECT_EQ(h.live_blocks, 7u); // before + 3 + 3
    expect_consistent(&h);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(*(Heap**)raw_of(r0[i]), &h);
        EXPECT_EQ(*(Heap**)raw_of(r1[i]), &h);
        EXPECT_EQ(((unsigned char*)r1[i])[199 + i], i);
    }
    // The larger half counted twice, and not the second child's whole region
    // (which still stands while the first one's blocks are adopted).
    EXPECT_EQ(h.peak_address, h.fork_next_free + 2 * std::max(peak0, peak1));
    // Releasing adopted blocks updates the parent.
    for (int i = 0; i < 3; ++i) {
        heap_free(r0[i]);
        heap_free(r1[i]);
        expect_consistent(&h);
    }
    heap_free(before);
    EXPECT_EQ(h.live_blocks, 0u);
    heap_destroy(&h);
}

// Nested forks over threads: each level splits, runs one half on a new
// thread and joins; results move up one level per join.
struct NestArgs {
    Heap* heap;
    int depth;
    void* result;
};

static uint32_t nest_thread(void* p);

static void nest(NestArgs* a) {
    if (a->depth == 0) {
        void* tmp = heap_alloc(a->heap, 777, 8);
        a->result = heap_alloc(a->heap, 64, 8);
        memset(a->result, 0x5A, 64);
        heap_free(tmp);
        return;
    }
    heap_fork(a->heap, 2);
    NestArgs left = {heap_child(a->heap, 0), a->depth - 1, nullptr};
    NestArgs right = {heap_child(a->heap, 1), a->depth - 1, nullptr};
    ThreadSlot slot;
    thread_start_plain(&slot, nest_thread, &left);
    nest(&right);
    thread_join(&slot);
    heap_join(a->heap);
    heap_free(right.result);
    a->result = left.result;
}

static uint32_t nest_thread(void* p) {
    nest((NestArgs*)p);
    return 0;
}

TEST(Heap, NestedForksAcrossThreadsAndTwoRootsAtOnce) {
    // Two root heaps fork and join at the same time on two threads.
    struct Root {
        Heap heap;
        NestArgs args;
    } roots[2];
    ThreadSlot slots[2];
    for (Root& r : roots) {
        heap_init(nullptr, &r.heap, 4 << 20);
        r.args = {&r.heap, 4, nullptr};
    }
    for (int i = 0; i < 2; ++i)
        thread_start_plain(&slots[i], nest_thread, &roots[i].args);
    for (int i = 0; i < 2; ++i)
        thread_join(&slots[i]);
    for (Root& r : roots) {
        ASSERT_EQ(r.heap.live_blocks, 1u);
        expect_consistent(&r.heap);
        EXPECT_EQ(*(Heap**)raw_of(r.args.result), &r.heap);
        EXPECT_EQ(((unsigned char*)r.args.result)[63], 0x5A);
        heap_free(r.args.result);
        EXPECT_EQ(r.heap.live_blocks, 0u);
        heap_destroy(&r.heap);
    }
}

// A model of the table: address -> bytes. Every operation of a random
// sequence is checked against first fit computed from the model.
TEST(Heap, RandomSequencesMatchFirstFitModel) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        std::mt19937 rng(seed);
        Heap h;
        heap_init(nullptr, &h, 1 << 18);
        std::map<uintptr_t, uintptr_t> model; // raw start -> bytes
        std::vector<void*> live;
        for (int step = 0; step < 400; ++step) {
            bool do_free = !live.empty() && rng() % 3 == 0;
            if (do_free) {
                size_t i = rng() % live.size();
                model.erase(raw_of(live[i]));
                heap_free(live[i]);
                live.erase(live.begin() + i);
            } else {
                uint64_t bytes = 1 + rng() % (rng() % 4 == 0 ? 4000 : 200);
                uint32_t align = 1u << (rng() % 8);
                uintptr_t a = align < W ? W : align;
                uintptr_t need = (bytes + W - 1) / W * W + a + 5 * W;
                // First fit from the model.
                uintptr_t candidate = h.base;
                for (auto& [start, size] : model) {
                    if (start - candidate >= need) break;
                    candidate = start + size;
                }
                uintptr_t table_after = h.end - (model.size() + 1) * ENTRY;
                if (candidate + need > table_after) continue; // would not fit: skip
                void* p = heap_alloc(&h, bytes, align);
                ASSERT_EQ(raw_of(p), candidate) << "seed " << seed << " step " << step;
                ASSERT_EQ((uintptr_t)p % a, 0u);
                model[candidate] = need;
                live.push_back(p);
            }
            ASSERT_EQ(h.live_blocks, model.size());
            uint32_t i = 0;
            for (auto& [start, size] : model) {
                ASSERT_EQ(heap_table_entry(&h, i)->start, start);
                ASSERT_EQ(heap_table_entry(&h, i)->bytes, size);
                ++i;
            }
            ASSERT_NO_FATAL_FAILURE(expect_consistent(&h));
        }
        for (void* p : live)
            heap_free(p);
        EXPECT_EQ(h.live_blocks, 0u);
        EXPECT_EQ(h.next_free, h.base);
        heap_destroy(&h);
    }
}

HELPER_CASE(heap_leak) {
    Heap h;
    heap_init(nullptr, &h, 4096);
    heap_alloc(&h, 10, 8);
    heap_destroy(&h);
    console_print(L"after");
}

HELPER_CASE(heap_full) {
    Heap h;
    heap_init(nullptr, &h, 4096);
    heap_alloc(&h, 5000, 8);
    console_print(L"not reached");
}

HELPER_CASE(heap_fork_no_reserve) {
    Heap h;
    heap_init(nullptr, &h, 1024);
    heap_alloc(&h, 1024 - 3 * 64, 8);
    heap_fork(&h, 4);
    console_print(L"not reached");
}

HELPER_CASE(heap_huge_request) {
    heap_alloc(nullptr, ~0ull - 8, 8);
    console_print(L"not reached");
}

HELPER_CASE(heap_root_too_large) {
    Heap h;
    heap_init(nullptr, &h, ~0ull >> 2);
    console_print(L"not reached");
}

// The system cannot back the region it has just mapped.
HELPER_CASE(heap_root_commit_fails) {
    Heap h;
    platform_commit_fail_next(1);
    heap_init(nullptr, &h, 16ull << 20);
    console_print(L"not reached");
}

TEST(Heap, FailuresAndLeakReport) {
    HelperResult leak = run_helper("heap_leak");
    EXPECT_EQ(leak.code, 0);
    EXPECT_EQ(leak.out, "Memory leak detected\nafter");
    const std::string alloc_failure =
        "\n\nMemory Allocation Failure.\n\nPress any key to continue . . . \n";
    for (const char* name : {"heap_full", "heap_fork_no_reserve", "heap_huge_request"}) {
        HelperResult r = run_helper(name);
        EXPECT_EQ(r.code, 1) << name;
        EXPECT_EQ(r.out, alloc_failure) << name;
    }
    for (const char* name : {"heap_root_too_large", "heap_root_commit_fails"}) {
        HelperResult root = run_helper(name);
        EXPECT_EQ(root.code, 1) << name;
        EXPECT_EQ(root.out, "\n\nInsufficient Memory or address space.\n\nPress any key to "
                            "continue . . . \n")
            << name;
    }
}

TEST(Heap, SlideDownClosesTheGapBelowABlock) {
    Heap h;
    heap_init(nullptr, &h, 1 << 16);
    uint32_t* a = heap_alloc_words(&h, 10);
    uint32_t* b = heap_alloc_words(&h, 100);
    uint32_t* c = heap_alloc_words(&h, 7);
    for (uint32_t i = 0; i < 7; ++i)
        c[i] = 0xA5A50000u + i;
    heap_free(b);
    uint32_t* moved = c;
    uintptr_t gap = heap_block_slide_down(&moved);
    EXPECT_GT(gap, 0u);
    EXPECT_EQ(gap % 8, 0u);
    EXPECT_EQ((uintptr_t)c - (uintptr_t)moved, gap);
    for (uint32_t i = 0; i < 7; ++i)
        EXPECT_EQ(moved[i], 0xA5A50000u + i);
    EXPECT_TRUE(heap_block_guards_intact(moved));
    // Nothing is left to close but less than one 8-byte step (4 bytes can
    // remain with 4-byte words); the free space above is one piece.
    EXPECT_EQ(heap_block_slide_down(&moved), 0u);
    EXPECT_LT(heap_table_entry(&h, 1)->start -
                  (heap_table_entry(&h, 0)->start + heap_table_entry(&h, 0)->bytes),
              8u);
    EXPECT_EQ(h.next_free, heap_table_entry(&h, 1)->start + heap_table_entry(&h, 1)->bytes);
    uint32_t* none = nullptr;
    EXPECT_EQ(heap_block_slide_down(&none), 0u);
    heap_free(moved);
    heap_free(a);
    heap_destroy(&h);
}
