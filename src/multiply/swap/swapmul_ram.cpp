// The in-RAM route of the swap products: when the pool holds the whole
// Hybrid NTT product, the operands' words are read from their striped files
// into the pool, the product is made exactly as in RAM, and the kept words go
// to the product's striped file in one transfer. The transforms and their
// blocks are those of the Basic Swap products from stores; only the transfers
// differ.
#include "multiply/hntt/hntt.h"
#include "multiply/swap/swapmul.h"

namespace {

struct Staging {
    void* buffer;
    uint64_t bytes;
};

void raid_read(void* context, const void* location, void* words, uint64_t bytes) {
    const Staging* s = (const Staging*)context;
    const SwapPointer* p = (const SwapPointer*)location;
    raidfile_read(p->file, p->offset, words, bytes, s->buffer, s->bytes);
}

void raid_write(void* context, const void* location, const void* words, uint64_t bytes) {
    const Staging* s = (const Staging*)context;
    raidfile_write_ptr(*(const SwapPointer*)location, words, bytes, s->buffer, s->bytes);
}

} // namespace

void swapmul_trim_product(SwapPointer* a, uint64_t* la, SwapPointer* b, uint64_t* lb,
                          uint64_t* cut) {
    const uint64_t da = *cut > *lb ? *cut - *lb : 0, db = *cut > *la ? *cut - *la : 0;
    a->offset += 4 * da;
    *la -= da;
    b->offset += 4 * db;
    *lb -= db;
    *cut -= da + db;
}

void swapmul_trim_square(SwapPointer* a, uint64_t* l, uint64_t* cut) {
    if (*cut <= *l) return;
    a->offset += 4 * (*cut - *l);
    *l = 2 * *l - *cut;
    *cut = *l;
}

int64_t swapmul_multiply_in_ram(Heap* heap, SwapPointer* a, uint64_t la, SwapPointer* b,
                                uint64_t lb, SwapPointer product, uint64_t* length, uint64_t cut,
                                const FftTwiddleTables* twiddles, void* staging,
                                uint64_t staging_bytes, uint32_t thread_levels) {
    swapmul_trim_product(a, &la, b, &lb, &cut);
    Staging s = {staging, staging_bytes};
    const HnttSwapIo io = {raid_read, raid_write, &s};
    return hntt_multiply_swap_io(heap, &io, a, la, b, lb, &product, length, cut, twiddles,
                                 thread_levels);
}

int64_t swapmul_square_in_ram(Heap* heap, SwapPointer* a, uint64_t l, SwapPointer product,
                              uint64_t* length, uint64_t cut, const FftTwiddleTables* twiddles,
                              void* staging, uint64_t staging_bytes, uint32_t thread_levels) {
    swapmul_trim_square(a, &l, &cut);
    Staging s = {staging, staging_bytes};
    const HnttSwapIo io = {raid_read, raid_write, &s};
    return hntt_square_swap_io(heap, &io, a, l, &product, length, cut, twiddles, thread_levels);
}
