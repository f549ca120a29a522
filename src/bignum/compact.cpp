// Compaction of results: each block slides down into the free gap directly
// below it, lowest block first, so the results end up adjacent and the free
// space above them is one piece for the products that follow.
//
// Block layout (runtime): the owner Heap in the word at the raw start; raw
// start, rounded size and guard in the three words below the data. A move
// rewrites the raw-start word and the table entry's start; the table order
// never changes because a block never passes its lower neighbour.
#include <cstring>

#include "bignum/bignum.h"

// Moves the block whose data address is b; returns the distance moved.
static uintptr_t slide_down(void* b) {
    uintptr_t* header = (uintptr_t*)b;
    const uintptr_t raw = header[-3];
    Heap* owner = *(Heap**)raw;
    if (owner == nullptr || owner->live_blocks == 0) return 0;
    uint32_t lo = 0, hi = owner->live_blocks;
    while (hi - lo > 1) {
        uint32_t mid = lo + (hi - lo) / 2;
        if (raw >= heap_table_entry(owner, mid)->start)
            lo = mid;
        else
            hi = mid;
    }
    HeapTableEntry* e = heap_table_entry(owner, lo);
    uintptr_t floor_address = owner->base;
    if (lo > 0) {
        HeapTableEntry* below = heap_table_entry(owner, lo - 1);
        floor_address = below->start + below->bytes;
    }
    // Whole words of 8 bytes keep the data's 8-byte alignment.
    const uintptr_t distance = (raw - floor_address) & ~(uintptr_t)7;
    if (distance == 0) return 0;
    header[-3] = raw - distance;
    e->start -= distance;
    memmove((void*)(raw - distance), (const void*)raw, (e->bytes + 7) & ~(uintptr_t)7);
    HeapTableEntry* last = heap_table_entry(owner, owner->live_blocks - 1);
    owner->next_free = last->start + last->bytes;
    return distance;
}

static void bigint_slide(BigInt* x) {
    if (x->words == nullptr || x->block == nullptr) return;
    uintptr_t d = slide_down(x->block);
    x->words = (uint32_t*)((uintptr_t)x->words - d);
    x->block = (uint32_t*)((uintptr_t)x->block - d);
}

static void bigfloat_slide(BigFloat* x) {
    uint32_t* w = x->mantissa.words;
    if (w == nullptr || w == (uint32_t*)HEAP_EMPTY_BLOCK) return;
    uintptr_t d = slide_down(w);
    x->mantissa.words = (uint32_t*)((uintptr_t)w - d);
}

static uintptr_t bigint_key(const BigInt* x) { return (uintptr_t)x->block; }
static uintptr_t bigfloat_key(const BigFloat* x) { return (uintptr_t)x->mantissa.words; }

template <typename T, uintptr_t (*key)(const T*), void (*slide)(T*)>
static void compact_sorted(T** v, int n) {
    for (int i = 1; i < n; i++)
        for (int j = i; j > 0 && key(v[j]) < key(v[j - 1]); j--) {
            T* t = v[j];
            v[j] = v[j - 1];
            v[j - 1] = t;
        }
    for (int i = 0; i < n; i++) slide(v[i]);
}

void bigint_compact2(BigInt* a, BigInt* b) {
    BigInt* v[2] = {a, b};
    compact_sorted<BigInt, bigint_key, bigint_slide>(v, 2);
}

void bigint_compact3(BigInt* a, BigInt* b, BigInt* c) {
    BigInt* v[3] = {a, b, c};
    compact_sorted<BigInt, bigint_key, bigint_slide>(v, 3);
}

void bigfloat_compact2(BigFloat* a, BigFloat* b) {
    BigFloat* v[2] = {a, b};
    compact_sorted<BigFloat, bigfloat_key, bigfloat_slide>(v, 2);
}

void bigfloat_compact3(BigFloat* a, BigFloat* b, BigFloat* c) {
    BigFloat* v[3] = {a, b, c};
    compact_sorted<BigFloat, bigfloat_key, bigfloat_slide>(v, 3);
}
