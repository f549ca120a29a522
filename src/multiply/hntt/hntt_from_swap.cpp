// Squares and products of operands held only in Basic Swap stores, when the
// pool holds the whole working set: the operand words are read into the
// product block in one request each, the transforms read them from there, and
// the recombination overwrites the same block with the kept product words,
// which go back to the result's store in one request.
//
//   square:   transform | product block (len, then 2 len - cut words) |
//             element scratch | forward scratch
//   product:  transform A | transform B | product block (lenA + lenB) |
//             element scratch | forward scratch
#include "multiply/hntt/fnt_internal.h"
#include "swap/swap.h"

namespace {

const wchar_t* const TOO_LARGE = L"Maximum supported multiplication size has been exceeded.";

// (k, m) and the shape of a square of len words or a product of size words.
void square_shape(HnttShape* sh, uint32_t* k, uint64_t len, uint32_t t,
                  const FftTwiddleTables* twiddles) {
    // The parameters are chosen for the full product of 2 len words, whatever is cut later, since
    // the transform always forms all of it. A nonzero return means that no parameters exist for
    // the size.
    uint32_t m;
    if (hntt_params_square(2 * len, k, &m) != 0) fatal_error(TOO_LARGE);
    hntt_shape(sh, *k, m, t, twiddles, true);
}

void multiply_shape(HnttShape* sh, uint32_t* k, uint64_t size, uint32_t t,
                    const FftTwiddleTables* twiddles) {
    uint32_t m;
    if (hntt_params_multiply(size, k, &m) != 0) fatal_error(TOO_LARGE);
    hntt_shape(sh, *k, m, t, twiddles, false);
}

// The I/O table passes locations as untyped pointers; here they must point to a SwapStoreLocation.
// The context goes unused, which is why STORE_IO can leave it null.
void store_read(void*, const void* location, void* words, uint64_t bytes) {
    swapio_store_read(*(const SwapStoreLocation*)location, words, bytes);
}

void store_write(void*, const void* location, const void* words, uint64_t bytes) {
    swapio_store_write(*(const SwapStoreLocation*)location, words, bytes);
}

const HnttSwapIo STORE_IO = {store_read, store_write, nullptr};

} // namespace

// Drops low operand words that reach the kept product words only through a carry: the low cut - lb
// words of a, times all of b, stay below 2^(32 cut). Requires cut <= la + lb. The kept count la +
// lb - cut does not change: la = 10, lb = 6, cut = 8 becomes 8, 6, 6, and 8 words are kept either
// way.
void hntt_trim_swap_product(SwapStoreLocation* a, uint64_t* la, SwapStoreLocation* b, uint64_t* lb,
                            uint64_t* cut) {
    // Both amounts are taken from the untouched lengths, before either operand is shortened.
    // Offsets count bytes and lengths count words, hence the factor 4 below.
    const uint64_t da = *cut > *lb ? *cut - *lb : 0, db = *cut > *la ? *cut - *la : 0;
    a->offset += 4 * da;
    *la -= da;
    b->offset += 4 * db;
    *lb -= db;
    *cut -= da + db;
}

void hntt_trim_swap_square(SwapStoreLocation* a, uint64_t* la, uint64_t* cut) {
    if (*cut <= *la) return;
    // The offset moves first, while la still holds the old length. Example: la = 10, cut = 14
    // skips 4 words (16 bytes) and leaves la = cut = 6, so 2 * 6 - 6 = 6 words are kept, as 20 -
    // 14 were before.
    a->offset += 4 * (*cut - *la);
    *la = 2 * *la - *cut;
    *cut = *la;
}

// Mirrors the allocations of hntt_square_swap_stages_io with HNTT_SPARE_KEPT and must change along
// with them: transform, product block, element scratch and forward scratch, the last two once per
// thread. The lengths are trimmed first, on a dummy location, because the square itself runs on
// trimmed ones.
uint64_t swapmul_square_ram_bytes(uint64_t len, uint64_t cut, uint32_t t) {
    SwapStoreLocation none = {nullptr, 0};
    hntt_trim_swap_square(&none, &len, &cut);
    if (2 * len > HNTT_PRODUCT_LIMIT_WORDS) fatal_error(TOO_LARGE);
    uint32_t k, m;
    if (hntt_params_square(2 * len, &k, &m) != 0) fatal_error(TOO_LARGE);
    uint64_t n = hntt_element_words(k, m);
    uint32_t W = hntt_pointwise_thread_levels(k, t);
    FntProductPlan plan;
    // Only scratch_words is read from this plan, so it is built without twiddle tables.
    mulsize_element_plan_sqr(&plan, nullptr, n);
    return 4 * ((n + 1) << k) + 4 * (2 * len - cut) + ((4 * plan.scratch_words) << W) +
           4 * ((2 * n + 2) << W) + 3 * heap_block_overhead(8) + heap_block_overhead(16);
}

// Each step down halves both scratch areas, until they and their block overheads fit the free
// bytes of the pool. Call it after the transform and product blocks are allocated, so that they
// are already deducted.
uint32_t hntt_fit_thread_levels(Heap* heap, uint64_t n, uint64_t element_scratch_bytes,
                                uint32_t W) {
    if (heap == nullptr) return W; // the general allocator: no pool to fit
    for (;; W--) {
        const uint64_t need = (element_scratch_bytes << W) + 4 * ((2 * n + 2) << W) +
                              heap_block_overhead(8) + heap_block_overhead(16);
        if (need <= heap_free_bytes(heap)) return W;
        // Tested after the fit, so a single thread gets its chance, and before W--, which would
        // wrap the unsigned count at 0.
        if (W == 0) fatal_error(L"Insufficient Memory to perform Swap Multiplication.");
    }
}

uint64_t swapmul_multiply_ram_bytes(uint64_t lenA, uint64_t lenB, uint64_t cut, uint32_t t) {
    SwapStoreLocation none = {nullptr, 0};
    hntt_trim_swap_product(&none, &lenA, &none, &lenB, &cut);
    const uint64_t S = lenA + lenB;
    if (S > HNTT_PRODUCT_LIMIT_WORDS) fatal_error(TOO_LARGE);
    uint32_t k, m;
    if (hntt_params_multiply(S, &k, &m) != 0) fatal_error(TOO_LARGE);
    uint64_t n = hntt_element_words(k, m);
    uint32_t W = hntt_pointwise_thread_levels(k, t);
    // Two transforms account for the factor 8. The product block counts all S words, not S - cut,
    // because it first has to hold both operands in full.
    return 8 * ((n + 1) << k) + 4 * S + hntt_pointwise_scratch_bytes(n, W) +
           4 * ((2 * n + 2) << W) + 4 * heap_block_overhead(8) + heap_block_overhead(16);
}

int64_t hntt_square_swap_stages(Heap* heap, SwapStoreLocation* src, uint64_t len,
                                SwapStoreLocation* dst, uint64_t* out_len, uint64_t cut,
                                const FftTwiddleTables* twiddles, uint32_t t, uint64_t spare) {
    // Moves the caller's src past the dropped words, so src no longer describes the whole operand
    // afterwards.
    hntt_trim_swap_square(src, &len, &cut);
    return hntt_square_swap_stages_io(heap, &STORE_IO, src, len, dst, out_len, cut, twiddles, t,
                                      spare);
}

int64_t hntt_square_swap_stages_io(Heap* heap, const HnttSwapIo* io, const void* src, uint64_t len,
                                   const void* dst, uint64_t* out_len, uint64_t cut,
                                   const FftTwiddleTables* twiddles, uint32_t t, uint64_t spare) {
    const uint64_t K = 2 * len, F = K - cut;
    // Sizes the block to exactly the F kept words. This needs cut <= len, or F - len would wrap
    // and the block could not hold the operand. The trim guarantees it for the store entries;
    // direct callers must see to it themselves.
    if (spare == HNTT_SPARE_KEPT) spare = F - len;
    uint32_t k;
    HnttShape sh;
    square_shape(&sh, &k, len, t, twiddles);
    const uint64_t n = sh.n, p = sh.p, s = n + 1;
    uint32_t* X = (uint32_t*)heap_alloc(heap, 4 * sh.transform_words, 8);
    uint32_t* words = heap_alloc_words(heap, len + spare);
    const uint32_t W = hntt_fit_thread_levels(heap, n, 4 * sh.plan.scratch_words, sh.W);
    void* E = heap_alloc(heap, (4 * sh.plan.scratch_words) << W, 16);
    uint32_t* scratch = (uint32_t*)heap_alloc(heap, 4 * ((2 * n + 2) << W), 8);

    io->read(io->context, src, words, 4 * len);
    // Once the operand is transformed its words are no longer needed, and the product may
    // overwrite them.
    hntt_forward_mt(words, len, p, X, n, s, k, scratch, W);
    fnt_pointwise_square_mt(X, n, s, k, E, &sh.plan, W);
    if (hntt_fault_hook) hntt_fault_hook(X, n, k);
    const uint32_t* product;
    uint32_t r;
    // Example: len = 100 and cut = 20 keep 180 words. A spare of 80 gives a block of 180 and the
    // product goes there; with spare 0 the block has 100, so all 200 words are formed inside X and
    // the kept ones start at X + 20.
    if (F <= len + spare) {
        r = hntt_inverse_recombine(words, K, cut, p, X, n, s, k, scratch, W);
        product = words;
    } else {
        // The transform buffer itself receives the product: the in-place
        // recombination writes behind the elements it has read.
        hntt_inverse_transform(X, n, s, k, scratch, 1, W);
        r = hntt_recombine_in_place_checked(X, n, s, k, X, K, p, scratch);
        product = X + cut;
    }
    // On a failed check nothing is written, so dst and out_len keep their old contents and the
    // operand in the store is still there for another attempt. The write has to precede the frees,
    // as product points into words or X.
    if (r == 0) {
        io->write(io->context, dst, product, 4 * F);
        *out_len = hntt_top_length(product, F);
    }
    heap_free(X);
    heap_free(words);
    heap_free(E);
    heap_free(scratch);
    return r ? HNTT_PRODUCT_FAILED : 0;
}

int64_t hntt_square_from_swap(Heap* heap, SwapStoreLocation* src, uint64_t len,
                              SwapStoreLocation* dst, uint64_t* out_len, uint64_t cut,
                              const FftTwiddleTables* twiddles, uint32_t t) {
    return hntt_square_swap_stages(heap, src, len, dst, out_len, cut, twiddles, t, HNTT_SPARE_KEPT);
}

int64_t hntt_multiply_from_swap(Heap* heap, SwapStoreLocation* srcA, uint64_t lenA,
                                SwapStoreLocation* srcB, uint64_t lenB, SwapStoreLocation* dst,
                                uint64_t* out_len, uint64_t cut, const FftTwiddleTables* twiddles,
                                uint32_t t) {
    // Trimming advances srcA and srcB separately, so they have to be two distinct objects even
    // when both name the same data.
    hntt_trim_swap_product(srcA, &lenA, srcB, &lenB, &cut);
    return hntt_multiply_swap_io(heap, &STORE_IO, srcA, lenA, srcB, lenB, dst, out_len, cut,
                                 twiddles, t);
}

int64_t hntt_square_swap_io(Heap* heap, const HnttSwapIo* io, const void* src, uint64_t len,
                            const void* dst, uint64_t* out_len, uint64_t cut,
                            const FftTwiddleTables* twiddles, uint32_t t) {
    // No trim here, since the locations are opaque to this code: the caller passes cut <= len.
    return hntt_square_swap_stages_io(heap, io, src, len, dst, out_len, cut, twiddles, t,
                                      HNTT_SPARE_KEPT);
}

// Takes W as the shape gives it, without fitting it to the pool, so the heap must have room for
// what swapmul_multiply_ram_bytes counts.
int64_t hntt_multiply_swap_io(Heap* heap, const HnttSwapIo* io, const void* srcA, uint64_t lenA,
                              const void* srcB, uint64_t lenB, const void* dst, uint64_t* out_len,
                              uint64_t cut, const FftTwiddleTables* twiddles, uint32_t t) {
    const uint64_t S = lenA + lenB;
    uint32_t k;
    HnttShape sh;
    multiply_shape(&sh, &k, S, t, twiddles);
    const uint64_t n = sh.n, p = sh.p;
    const uint32_t W = sh.W;
    uint32_t* X = (uint32_t*)heap_alloc(heap, 4 * sh.transform_words, 8);
    uint32_t* Y = (uint32_t*)heap_alloc(heap, 4 * sh.transform_words, 8);
    uint32_t* words = heap_alloc_words(heap, S);
    void* E = heap_alloc(heap, hntt_pointwise_scratch_bytes(n, W), 16);
    uint32_t* F = (uint32_t*)heap_alloc(heap, 4 * ((2 * n + 2) << W), 8);

    io->read(io->context, srcA, words, 4 * lenA);
    io->read(io->context, srcB, words + lenA, 4 * lenB);
    if (W == 0) {
        // Run one after the other, the two transforms can share F.
        hntt_forward(words, lenA, p, X, n, n + 1, k, F);
        hntt_forward(words + lenA, lenB, p, Y, n, n + 1, k, F);
    } else {
        HnttForwardArgs fa = {words, lenA, p, X, n, n + 1, k, F, W - 1};
        // Each transform gets W - 1 levels and half of the scratch: (n + 1) << W equals (2n + 2)
        // << (W - 1). With W = 2 there are 4 slices and B starts at the third.
        HnttForwardArgs fb = {words + lenA, lenB, p, Y, n, n + 1, k, F + ((n + 1) << W), W - 1};
        hntt_fork2(hntt_forward_mt_thread, &fa, &fb);
    }
    // Leaves the element products in X, the buffer the inverse then works on. Both transforms must
    // be complete by now.
    fnt_pointwise_multiply_mt(X, Y, n, n + 1, k, E, &sh.plan, W);
    if (hntt_fault_hook) hntt_fault_hook(X, n, k);
    // Unlike the square, this needs no in-place alternative: the block has S words and at most S
    // are kept.
    uint32_t r = hntt_inverse_recombine(words, S, cut, p, X, n, n + 1, k, F, W);
    if (r == 0) {
        io->write(io->context, dst, words, 4 * (S - cut));
        *out_len = hntt_top_length(words, S - cut);
    }
    heap_free(X);
    heap_free(Y);
    heap_free(words);
    heap_free(E);
    heap_free(F);
    return r ? HNTT_PRODUCT_FAILED : 0;
}
