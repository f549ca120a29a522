// Basic Swap stores: the swap copy of one mantissa, its bytes cut into N
// consecutive parts of P = ceil(total / N) bytes, part j in the store's file
// on disk j. A transfer moves each touched part on its own thread, straight
// between that file and the caller's memory, so all disks work at once while
// each file is read or written sequentially.
//
//   store byte y  ->  file floor(y / P), offset y mod P
#include "runtime/run_state.h"
#include "swap/swap.h"

namespace {

typedef uint32_t (*StoreThread)(void*);

// One block per touched file, each thread started before any is joined.
void transfer(SwapStoreLocation at, void* destination, const void* source, uint64_t bytes,
              StoreThread routine) {
    if (bytes == 0) return;
    SwapStore* s = at.store;
    const uint64_t P = s->part_bytes, O = at.offset, E = O + bytes;
    const uint64_t first = O / P, last = (E - 1) / P;
    uint64_t done = 0;
    for (uint64_t k = first; k <= last; k++) {
        SwapStoreIoBlock* b = &s->io_blocks[k - first];
        uint64_t lo = O > k * P ? O : k * P;
        uint64_t hi = E < k * P + P ? E : k * P + P;
        b->file = &s->files[k];
        b->file_offset = lo - k * P;
        b->destination = destination ? (char*)destination + done : nullptr;
        b->source = source ? (const char*)source + done : nullptr;
        b->bytes = hi - lo;
        done += hi - lo;
        thread_start(&s->threads[k - first], routine, b);
    }
    for (uint64_t k = first; k <= last; k++)
        thread_join(&s->threads[k - first]);
}

} // namespace

void swapio_store_init(Heap* heap, SwapStore* store, uint64_t total_bytes,
                       const SwapDiskList* disks) {
    store->name = swap_file_name_make(heap);
    const uint64_t N = swap_disk_count(disks);
    store->total_bytes = total_bytes;
    store->file_count = N;
    store->part_bytes = (total_bytes + N - 1) / N;
    store->files = (SwapFile*)heap_alloc(heap, N * sizeof(SwapFile), 8);
    store->io_blocks = (SwapStoreIoBlock*)heap_alloc(heap, N * sizeof(SwapStoreIoBlock), 8);
    store->threads = (ThreadSlot*)heap_alloc(heap, N * sizeof(ThreadSlot), 8);
    swap_files_open(heap, store->files, N, store->name, store->part_bytes, disks);
}

void swapio_store_close(SwapStore* store) {
    swap_files_close(store->files, store->file_count);
    heap_free(store->files);
    heap_free(store->name);
    heap_free(store->io_blocks);
    heap_free(store->threads);
}

void swapio_store_read(SwapStoreLocation location, void* destination, uint64_t bytes) {
    transfer(location, destination, nullptr, bytes, swapio_store_read_thread);
}

void swapio_store_write(SwapStoreLocation location, const void* source, uint64_t bytes) {
    transfer(location, nullptr, source, bytes, swapio_store_write_thread);
}

uint32_t swapio_store_read_thread(void* block) {
    SwapStoreIoBlock* b = (SwapStoreIoBlock*)block;
    if (b->bytes) swapio_file_read(b->file, b->file_offset, b->destination, b->bytes);
    return 0;
}

uint32_t swapio_store_write_thread(void* block) {
    SwapStoreIoBlock* b = (SwapStoreIoBlock*)block;
    if (b->bytes) swapio_file_write(b->file, b->file_offset, b->source, b->bytes);
    return 0;
}

SwapStore* swap_store_create(Heap* heap, uint64_t total_bytes) {
    SwapStore* s = (SwapStore*)heap_alloc(heap, sizeof(SwapStore), 8);
    swapio_store_init(heap, s, total_bytes, run_swap_disks);
    return s;
}

void swap_store_destroy(SwapStore* store) {
    if (!store) return;
    swapio_store_close(store);
    heap_free(store);
}
