// Striped swap files: one file per swap disk under one name, logical bytes
// alternating between the disks in stripes of S bytes. A transfer of a
// logical range starts one thread per disk; the thread of disk d moves the
// pieces of its stripes that the range touches, K rows at a time:
//
//   row r, piece [max(A, rR + dS), min(E, rR + dS + S))
//   file offset of logical x in row r on disk d:  x - dS - r (R - S)
//
// Consecutive rows of one disk are adjacent in its file, so the pieces of K
// rows form one region of the file: one request moves them, packed in the
// thread's staging slice, and they are scattered to (or gathered from) the
// caller's memory there.
#include "runtime/run_state.h"
#include "swap/swap.h"

#include <cstring>

namespace {

inline uint64_t min64(uint64_t a, uint64_t b) {
    return a < b ? a : b;
}
inline uint64_t max64(uint64_t a, uint64_t b) {
    return a > b ? a : b;
}

// The rows [i, e) whose stripe d meets the block's range, with the geometry
// of one chunk of them.
struct DiskRange {
    uint64_t S, R, d, A, E, K;
    uint64_t i, e;
    char* slice;
};

DiskRange disk_range(const SwapIoBlock* b) {
    const RaidFile* f = b->raid;
    DiskRange g;
    g.S = f->stripe_bytes;
    g.R = f->row_bytes;
    g.d = b->disk;
    g.A = b->offset;
    g.E = b->offset + b->bytes;
    g.K = b->stripes_per_chunk;
    const uint64_t N = f->disk_count;
    // first row whose stripe d ends after A; one past the last row whose
    // stripe d begins before E
    g.i = (g.A + (N - g.d - 1) * g.S) / g.R;
    g.e = (g.E + (N - g.d) * g.S - 1) / g.R;
    g.slice = (char*)b->staging + g.d * g.K * g.S;
    return g;
}

inline uint64_t piece_start(const DiskRange& g, uint64_t r) {
    return max64(g.A, r * g.R + g.d * g.S);
}
inline uint64_t piece_end(const DiskRange& g, uint64_t r) {
    return min64(g.E, r * g.R + g.d * g.S + g.S);
}
inline uint64_t file_offset(const DiskRange& g, uint64_t r, uint64_t x) {
    return x - g.d * g.S - r * (g.R - g.S);
}

// The pieces of rows i .. u lie back to back from the start of the slice:
// copies them out to memory (a read) or in from it (a write). Returns the
// packed bytes.
uint64_t move_pieces(const DiskRange& g, uint64_t i, uint64_t u, char* memory, bool out) {
    char* at = g.slice;
    for (uint64_t r = i; r <= u; r++) {
        const uint64_t x = piece_start(g, r), n = piece_end(g, r) - x;
        if (out)
            std::memcpy(memory + (x - g.A), at, n);
        else
            std::memcpy(at, memory + (x - g.A), n);
        at += n;
    }
    return (uint64_t)(at - g.slice);
}

typedef uint32_t (*RaidThread)(void*);

void transfer(RaidFile* raid, uint64_t offset, void* destination, const void* source,
              uint64_t bytes, void* staging, uint64_t staging_bytes, RaidThread routine) {
    if (bytes == 0) return;
    const uint64_t K = staging_bytes / raid->row_bytes;
    // A staging area below one row would move nothing per chunk.
    if (K == 0 || staging == nullptr)
        fatal_assertion(L"Critical Algorithmic Failure: ", L"Swap File",
                        L"I/O buffer is smaller than one stripe per disk.");
    const uint64_t N = raid->disk_count;
    for (uint64_t d = 0; d < N; d++) {
        SwapIoBlock* b = &raid->io_blocks[d];
        *b = {raid, offset, source, destination, bytes, staging, K, d};
        thread_start(&raid->threads[d], routine, b);
    }
    for (uint64_t d = 0; d < N; d++)
        thread_join(&raid->threads[d]);
}

} // namespace

void raidfile_init(RaidFile* raid, uint64_t total_bytes, const SwapDiskList* disks) {
    raid->name = swap_file_name_make(nullptr);
    const uint64_t N = swap_disk_count(disks);
    raid->total_bytes = total_bytes;
    raid->disk_count = N;
    raid->stripe_bytes = RAIDFILE_STRIPE_BYTES;
    raid->row_bytes = N * RAIDFILE_STRIPE_BYTES;
    raid->row_count = (total_bytes + raid->row_bytes - 1) / raid->row_bytes;
    raid->file_bytes = raid->row_count * RAIDFILE_STRIPE_BYTES;
    raid->files = (SwapFile*)heap_alloc(nullptr, N * sizeof(SwapFile), 8);
    raid->io_blocks = (SwapIoBlock*)heap_alloc(nullptr, N * sizeof(SwapIoBlock), 8);
    raid->threads = (ThreadSlot*)heap_alloc(nullptr, N * sizeof(ThreadSlot), 8);
    swap_files_open(nullptr, raid->files, N, raid->name, raid->file_bytes, disks);
}

SwapPointer raidfile_create(uint64_t total_bytes, const SwapDiskList* disks) {
    RaidFile* raid = (RaidFile*)heap_alloc(nullptr, sizeof(RaidFile), 8);
    raidfile_init(raid, total_bytes, disks);
    return {raid, 0};
}

void raidfile_close(RaidFile* raid) {
    swap_files_close(raid->files, raid->disk_count);
    heap_free(raid->files);
    heap_free(raid->name);
    heap_free(raid->io_blocks);
    heap_free(raid->threads);
}

void raidfile_destroy(SwapPointer* pointer) {
    if (pointer->file == nullptr) return;
    raidfile_close(pointer->file);
    heap_free(pointer->file);
}

void raidfile_write(RaidFile* raid, uint64_t offset, const void* source, uint64_t bytes,
                    void* staging, uint64_t staging_bytes) {
    transfer(raid, offset, nullptr, source, bytes, staging, staging_bytes, raidfile_write_thread);
}

void raidfile_read(RaidFile* raid, uint64_t offset, void* destination, uint64_t bytes,
                   void* staging, uint64_t staging_bytes) {
    transfer(raid, offset, destination, nullptr, bytes, staging, staging_bytes,
             raidfile_read_thread);
}

void raidfile_write_ptr(SwapPointer location, const void* source, uint64_t bytes, void* staging,
                        uint64_t staging_bytes) {
    raidfile_write(location.file, location.offset, source, bytes, staging, staging_bytes);
}

// A chunk is read whole before any of it is copied out, so a fault repeated
// after the key never leaves part of a chunk in the destination.
uint32_t raidfile_read_thread(void* block) {
    const SwapIoBlock* b = (const SwapIoBlock*)block;
    const DiskRange g = disk_range(b);
    SwapFile* file = &b->raid->files[g.d];
    for (uint64_t i = g.i; i < g.e;) {
        const uint64_t u = i + min64(g.K, g.e - i) - 1;
        const uint64_t lo = file_offset(g, i, piece_start(g, i));
        const uint64_t hi = file_offset(g, u, piece_end(g, u));
        swapio_file_read(file, lo, g.slice, hi - lo);
        move_pieces(g, i, u, (char*)b->destination, true);
        i = u + 1;
    }
    return 0;
}

// A chunk is gathered once; a fault rewrites it from the slice.
uint32_t raidfile_write_thread(void* block) {
    const SwapIoBlock* b = (const SwapIoBlock*)block;
    const DiskRange g = disk_range(b);
    SwapFile* file = &b->raid->files[g.d];
    for (uint64_t i = g.i; i < g.e;) {
        const uint64_t u = i + min64(g.K, g.e - i) - 1;
        const uint64_t packed = move_pieces(g, i, u, (char*)b->source, false);
        const uint64_t lo = file_offset(g, i, piece_start(g, i));
        swapio_file_write(file, lo, g.slice, packed);
        i = u + 1;
    }
    return 0;
}
