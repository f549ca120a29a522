// The Heap: one region handed out first fit in address order, with a table of
// {start, bytes} entries growing down from the region's end.
//
//   base                                                              end
//   | block | block |   gap   | block |  free  | entry n-1 ... entry 0 |
//                                     ^next_free ^table_bottom
//
// A block made by heap_alloc (W = word bytes, 8 here and 4 in ia32):
//   raw: owner Heap* | mapped | raw, c, GUARD | data (c bytes) | GUARD
// need = c + a + 5W and data = ((raw + 4W) rounded down to a) + a, so
// raw + 5W <= data <= raw + 4W + a and data + c + W <= raw + need. The word
// after the owner is free in every layout: in a general-purpose block it
// holds the bytes of the block's own mapping, or 0 when the C library's
// allocator made it.
#include "runtime/runtime.h"
#include "platform/platform.h"

#include <cstdlib>
#include <cstring>

static const uintptr_t W = HEAP_WORD;
static const uintptr_t ENTRY = sizeof(HeapTableEntry);

// General-purpose blocks from this size up get a mapping of their own, unmapped
// when freed. The C library keeps a large freed block in the arena of the
// thread that freed it (and raises its threshold for mapping such blocks),
// so tables built on a new thread each run would pile up run after run;
// below this size its one arena serves, and heap_general_trim gives the
// arena's free pages back once a run has freed its blocks.
static const uintptr_t HEAP_MAPPED_MIN_BYTES = uintptr_t(256) << 10;

static inline uintptr_t round_up(uintptr_t x, uintptr_t m) {
    return (x + m - 1) & ~(m - 1);
}

void heap_table_insert(Heap* heap, uint32_t index, uintptr_t start, uintptr_t bytes) {
    // Entries index.. move one slot toward base; the table is contiguous.
    uintptr_t old_bottom = heap->table_bottom;
    uint32_t moved = heap->live_blocks - index;
    memmove((void*)(old_bottom - ENTRY), (void*)old_bottom, moved * ENTRY);
    HeapTableEntry* e = heap_table_entry(heap, index);
    e->start = start;
    e->bytes = bytes;
    heap->table_bottom = old_bottom - ENTRY;
    heap->live_blocks += 1;
    if (heap->live_blocks > heap->peak_blocks) heap->peak_blocks = heap->live_blocks;
    HeapTableEntry* last = heap_table_entry(heap, heap->live_blocks - 1);
    heap->next_free = last->start + last->bytes;
    if (heap->next_free > heap->peak_address) heap->peak_address = heap->next_free;
}

void heap_table_remove(Heap* heap, uint32_t index) {
    uintptr_t bottom = heap->table_bottom;
    uint32_t moved = heap->live_blocks - 1 - index;
    memmove((void*)(bottom + ENTRY), (void*)bottom, moved * ENTRY);
    heap->table_bottom = bottom + ENTRY;
    heap->live_blocks -= 1;
    if (heap->live_blocks == 0) {
        heap->next_free = heap->base;
    } else {
        HeapTableEntry* last = heap_table_entry(heap, heap->live_blocks - 1);
        heap->next_free = last->start + last->bytes;
    }
}

// Index of the entry with the greatest start <= raw.
static uint32_t heap_table_find(const Heap* heap, uintptr_t raw) {
    uint32_t lo = 0, hi = heap->live_blocks;
    while (hi - lo > 1) {
        uint32_t mid = lo + (hi - lo) / 2;
        if (raw >= heap_table_entry((Heap*)heap, mid)->start)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

uint32_t heap_table_remove_block(uintptr_t raw_start) {
    Heap* owner = *(Heap**)raw_start;
    uint32_t index = heap_table_find(owner, raw_start);
    heap_table_remove(owner, index);
    return index;
}

// First fit in address order, else above the highest block; writes the owner
// word and returns the raw start. No room is fatal.
static uintptr_t heap_place(Heap* heap, uintptr_t need) {
    if (heap->table_bottom - heap->next_free < ENTRY) fatal_allocation_failure();
    uintptr_t candidate = heap->base;
    uint32_t n = heap->live_blocks;
    for (uint32_t i = 0; i < n; ++i) {
        HeapTableEntry* e = heap_table_entry(heap, i);
        if (e->start - candidate >= need) {
            heap_table_insert(heap, i, candidate, need);
            *(Heap**)candidate = heap;
            return candidate;
        }
        candidate = e->start + e->bytes;
    }
    uintptr_t room = heap->table_bottom - candidate;
    if (room < ENTRY || need > room - ENTRY) fatal_allocation_failure();
    heap_table_insert(heap, n, candidate, need);
    *(Heap**)candidate = heap;
    return candidate;
}

// Lays out a block at raw: header words below data and the guard above it.
static void* heap_block_layout(uintptr_t raw, uintptr_t c, uintptr_t a) {
    uintptr_t data = ((raw + 4 * W) & ~(a - 1)) + a;
    uintptr_t* below = (uintptr_t*)data - 3;
    below[0] = raw;
    below[1] = c;
    below[2] = HEAP_GUARD;
    *(uintptr_t*)(data + c) = HEAP_GUARD;
    return (void*)data;
}

void* heap_alloc(Heap* heap, uint64_t bytes, uint32_t alignment) {
    if (bytes == 0) return HEAP_EMPTY_BLOCK;
    uintptr_t a = alignment < W ? W : alignment;
    if (a & (a - 1)) {
        // Not a power of two (excluded by contract): the next one serves.
        uintptr_t p = W;
        while (p < a)
            p <<= 1;
        a = p;
    }
    // A request beyond the address space cannot be met: refuse it before the
    // size arithmetic wraps.
    if (bytes > (uint64_t)(UINTPTR_MAX - a - 6 * W)) fatal_allocation_failure();
    uintptr_t c = round_up((uintptr_t)bytes, W);
    uintptr_t need = c + a + 5 * W;
    uintptr_t raw;
    if (heap) {
        raw = heap_place(heap, need);
    } else if (need >= HEAP_MAPPED_MIN_BYTES) {
        raw = (uintptr_t)platform_map(need);
        if (!raw) fatal_allocation_failure();
        *(Heap**)raw = nullptr;
        ((uintptr_t*)raw)[1] = need;
    } else {
        raw = (uintptr_t)malloc(need);
        if (!raw) fatal_allocation_failure();
        *(Heap**)raw = nullptr;
        ((uintptr_t*)raw)[1] = 0;
    }
    return heap_block_layout(raw, c, a);
}

uint32_t* heap_alloc_words(Heap* heap, uint64_t words) {
    if (words > UINT64_MAX / 4) fatal_allocation_failure();
    return (uint32_t*)heap_alloc(heap, words * 4, 8);
}

void heap_free(void* data) {
    if (!data || data == HEAP_EMPTY_BLOCK) return;
    uintptr_t raw = ((uintptr_t*)data)[-3];
    Heap* owner = *(Heap**)raw;
    if (!owner) {
        uintptr_t mapped = ((uintptr_t*)raw)[1];
        if (mapped)
            platform_unmap((void*)raw, mapped);
        else
            free((void*)raw);
        return;
    }
    heap_table_remove(owner, heap_table_find(owner, raw));
}

void heap_general_trim() {
    platform_general_memory_trim();
}

uintptr_t heap_block_slide_down(uint32_t** words) {
    uintptr_t data = (uintptr_t)*words;
    if (!data || (void*)data == HEAP_EMPTY_BLOCK) return 0;
    uintptr_t raw = ((uintptr_t*)data)[-3];
    Heap* owner = *(Heap**)raw;
    if (!owner || owner->fork_children || owner->live_blocks == 0) return 0;
    uint32_t index = heap_table_find(owner, raw);
    HeapTableEntry* e = heap_table_entry(owner, index);
    if (e->start != raw) return 0;
    uintptr_t floor = owner->base;
    if (index > 0) {
        HeapTableEntry* below = heap_table_entry(owner, index - 1);
        floor = below->start + below->bytes;
    }
    uintptr_t gap = (raw - floor) & ~(uintptr_t)7;
    if (gap == 0) return 0;
    // The table order holds: a block never passes its lower neighbour.
    memmove((void*)(raw - gap), (const void*)raw, e->bytes);
    e->start -= gap;
    ((uintptr_t*)(data - gap))[-3] = raw - gap;
    HeapTableEntry* last = heap_table_entry(owner, owner->live_blocks - 1);
    owner->next_free = last->start + last->bytes;
    *words = (uint32_t*)(data - gap);
    return gap;
}

int heap_init(Heap* parent, Heap* heap, uint64_t bytes) {
    if (bytes > (uint64_t)(UINTPTR_MAX - W)) {
        if (parent) fatal_allocation_failure();
        fatal_error(L"Insufficient Memory or address space.");
    }
    uintptr_t b = round_up((uintptr_t)bytes, W);
    if (!parent) {
        // Asking for more than the system has free would let the kernel kill
        // the process midway through the zero fill; refuse it up front.
        if (b == 0 || (uint64_t)b > platform_memory_available())
            fatal_error(L"Insufficient Memory or address space.");
        void* region = platform_map(b);
        if (!region) fatal_error(L"Insufficient Memory or address space.");
        if ((uintptr_t)region % 8 != 0) fatal_error(L"Alignment Error");
        // The region reads as zeros already (fresh anonymous pages); the
        // system commits every page now, at a fraction of the cost of a full
        // zero fill, so a run has its whole pool in hand before it is timed
        // and a shortage the estimate of free memory missed ends it here.
        if (!platform_commit_pages(region, b)) {
            platform_unmap(region, b);
            fatal_error(L"Insufficient Memory or address space.");
        }
        heap->base = (uintptr_t)region;
        heap->end = heap->base + b;
    } else {
        // A child region holds at least its owner word.
        if (b < W) b = W;
        uintptr_t raw = heap_place(parent, b);
        heap->base = raw + W;
        heap->end = raw + b;
    }
    heap->parent = parent;
    heap->next_free = heap->base;
    heap->table_bottom = heap->end;
    heap->fork_children = nullptr;
    heap->live_blocks = 0;
    heap->peak_blocks = 0;
    heap->peak_address = heap->base;
    return 0;
}

int heap_fork(Heap* heap, uint32_t k) {
    void* fork_block = heap_alloc(heap, 2 * sizeof(Heap), (uint32_t)W);
    uintptr_t free_bytes = heap->table_bottom - heap->next_free;
    // Two table entries per result of each half and one per child: what the
    // join needs in this table when it adopts the children's blocks.
    uint64_t reserve = 2 * (uint64_t)ENTRY * ((uint64_t)k + 1);
    if (free_bytes < reserve) fatal_allocation_failure();
    heap->fork_next_free = heap->next_free;
    uintptr_t peak = heap->peak_address;
    uintptr_t half = ((free_bytes - (uintptr_t)reserve) / 2) & ~(W - 1);
    Heap* children = (Heap*)fork_block;
    heap_init(heap, &children[0], half);
    heap_init(heap, &children[1], half);
    heap->fork_children = children;
    heap->peak_address = peak;
    return 0;
}

void heap_join(Heap* heap) {
    Heap* children = heap->fork_children;
    uintptr_t u0 = children[0].peak_address - children[0].base;
    uintptr_t u1 = children[1].peak_address - children[1].base;
    uintptr_t u = u0 > u1 ? u0 : u1;
    // Adopting the first child's blocks while the second child's region
    // still stands would count that region as used: keep the peak as it was.
    uintptr_t saved = heap->peak_address;
    heap_destroy(&children[0]);
    heap_destroy(&children[1]);
    heap->peak_address = saved;
    uintptr_t peak = heap->fork_next_free + 2 * u;
    if (peak > heap->peak_address) heap->peak_address = peak;
    heap->fork_children = nullptr;
    heap_free(children);
}

void heap_destroy(Heap* heap) {
    if (!heap->parent) {
        if (heap->live_blocks != 0) console_print(L"Memory leak detected\n");
        platform_unmap((void*)heap->base, heap->end - heap->base);
        return;
    }
    Heap* parent = heap->parent;
    uint32_t j = heap_table_remove_block(heap->base - W);
    for (uint32_t i = 0; i < heap->live_blocks; ++i) {
        HeapTableEntry* e = heap_table_entry(heap, i);
        *(Heap**)e->start = parent;
        if (parent->table_bottom - parent->next_free < ENTRY)
            fatal_error(L"Critical Internal Assertion Failure");
        heap_table_insert(parent, j + i, e->start, e->bytes);
    }
}

void heap_buffer_reset(void* holder, uint64_t bytes) {
    HeapBuffer* h = (HeapBuffer*)holder;
    heap_free(h->data);
    h->data = heap_alloc(h->heap, bytes, 64);
}

bool heap_block_guards_intact(const void* data) {
    const uintptr_t* below = (const uintptr_t*)data - 3;
    return below[2] == HEAP_GUARD && *(const uintptr_t*)((uintptr_t)data + below[1]) == HEAP_GUARD;
}

uint64_t heap_block_overhead(uint32_t alignment) {
    uint64_t a = alignment < W ? W : alignment;
    return a + 8 * W;
}

uint64_t heap_free_bytes(const Heap* heap) {
    if (heap->live_blocks != 0) return heap->table_bottom - heap->next_free;
    return heap->end - heap->base;
}
