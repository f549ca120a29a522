// Residues modulo 2^61-1 of words held in a striped swap file: the words are
// read through one buffer from the most significant end down, and each chunk's
// Horner evaluation starts from the residue of everything above it, so the
// chunked result equals the hash of the whole run with no power of the radix
// to join the chunks.
#include "output/output_internal.h"

namespace {

using ChunkHash = uint64_t (*)(const uint32_t*, uint64_t, uint64_t);

uint64_t hash_swap(SwapPointer at, uint64_t n, uint32_t* buffer, uint64_t capacity, void* staging,
                   uint64_t staging_bytes, ChunkHash hash) {
    if (n == 0) return 0;
    // A buffer of no word would read nothing and never finish.
    if (capacity == 0) fatal_allocation_failure();
    uint64_t end = at.offset + 4 * n;
    uint64_t h = 0;
    while (n > capacity) {
        end -= 4 * capacity;
        n -= capacity;
        raidfile_read(at.file, end, buffer, 4 * capacity, staging, staging_bytes);
        h = hash(buffer, capacity, h);
    }
    end -= 4 * n;
    raidfile_read(at.file, end, buffer, 4 * n, staging, staging_bytes);
    return hash(buffer, n, h);
}

} // namespace

uint64_t baseconv_hash_binary_advswap(SwapPointer at, uint64_t n, uint32_t* buffer,
                                      uint64_t capacity, void* staging, uint64_t staging_bytes) {
    return hash_swap(at, n, buffer, capacity, staging, staging_bytes, baseconv_hash_binary);
}

uint64_t baseconv_hash_decimal_advswap(SwapPointer at, uint64_t n, uint32_t* buffer,
                                       uint64_t capacity, void* staging, uint64_t staging_bytes) {
    return hash_swap(at, n, buffer, capacity, staging, staging_bytes, baseconv_hash_decimal);
}

uint32_t* baseconv_take_free_words(Heap* heap, uint64_t* words) {
    uint64_t f = heap_free_bytes(heap);
    uint64_t o = heap_block_overhead(0);
    uint64_t bytes = ((f > o ? f : o) - o) / 4 * 4;
    *words = bytes / 4;
    // No room for a single word: say so rather than read nothing for ever.
    if (*words == 0) fatal_allocation_failure();
    return (uint32_t*)heap_alloc(heap, bytes, 0);
}
