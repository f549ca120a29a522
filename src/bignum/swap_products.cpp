// The swap routes of the checked squares and products: operands held only in
// their swap stores, long enough for the Hybrid NTT, are multiplied from swap
// without being made resident, and the result gets a new store of its own.
// The pool's free bytes decide between the product with a RAM working set and
// the one in a single out-of-core buffer. Operands more than four times apart
// are multiplied in RAM unless the pool cannot hold that product.
//
// The third attempt works on doubled operands. Here they are new temporary
// stores: an operand's own store is never written, so no attempt can leave a
// changed copy behind for a later one (or for the caller) to read.
#include "bignum/bignum.h"
#include "bignum/internal.h"
#include "multiply/hntt/hntt.h"
#include "runtime/run_state.h"
#include "swap/swap.h"

uint64_t mul_swap_square_min_words = SQR_HNTT_THRESHOLD;
uint64_t mul_swap_multiply_min_words = MUL_HNTT_THRESHOLD;

namespace {

// A product of operands at most this many times apart in length runs as one
// transform from swap; more unequal ones are made resident.
constexpr uint64_t SWAP_ROUTE_MAX_RATIO = 4;

SwapStoreLocation location_of(const Mantissa* m) {
    return {m->swap_store, m->swap_offset};
}

// dst = 2 src in a new store (one word longer when src's top bit is set).
void doubled_swap_copy(Heap* heap, const Mantissa* src, Mantissa* dst) {
    const uint64_t n = src->length;
    uint32_t* w = heap_alloc_words(heap, n + 1);
    swapio_store_read(location_of(src), w, 4 * n);
    w[n] = w[n - 1] >> 31;
    for (uint64_t i = n - 1; i > 0; i--)
        w[i] = (w[i] << 1) | (w[i - 1] >> 31);
    w[0] <<= 1;
    dst->length = n + w[n];
    dst->words = nullptr;
    dst->capacity = 0;
    dst->swap_store = swap_store_create(nullptr, 4 * dst->length);
    dst->swap_offset = 0;
    swapio_store_write(location_of(dst), w, 4 * dst->length);
    heap_free(w);
}

// m = m / 4 exactly (a product of doubled operands), through RAM into a new
// store.
void quarter_swap(Heap* heap, Mantissa* m) {
    mantissa_make_resident(heap, m, 0);
    uint32_t* w = m->words;
    const uint64_t n = m->length;
    for (uint64_t i = 0; i + 1 < n; i++)
        w[i] = (w[i] >> 2) | (w[i + 1] << 30);
    w[n - 1] >>= 2;
    m->length = words_normalized_length(w, n);
    if (m->length == 0) {
        mantissa_release(m);
        m->length = 0;
        return;
    }
    mantissa_move_to_swap(nullptr, m, run_swap_disks);
}

// The result record of a swap route: held only in its new store.
void adopt_swap_result(Mantissa* dst, SwapStore* store, uint64_t length, bool quarter, Heap* heap) {
    dst->words = nullptr;
    dst->capacity = 0;
    dst->swap_store = store;
    dst->swap_offset = 0;
    dst->length = length;
    if (length == 0) {
        mantissa_drop_swap(dst);
        return;
    }
    if (quarter) quarter_swap(heap, dst);
}

// Pool bytes of the RAM route of a d x e product (d >= e): both operands made
// resident, the product block and the unbalanced kernel's share, which is
// the larger of its two shapes: chunks (one e x e product, a 2e-word
// temporary and, under a cut, the whole uncut product) or one transform of
// the whole product where the cut brings the lengths within four times.
uint64_t ram_route_bytes(uint64_t d, uint64_t e, uint64_t cut, uint32_t threads) {
    const uint64_t chunks = mulsize_multiply_memory(e, threads) + 8 * e + 4 * (d + e);
    const uint64_t whole = mulsize_multiply_memory((d + e) / 2 + 1, threads);
    return 4 * (d + 2) + 4 * (e + 2) + 4 * (d + e - cut + 2) + (chunks > whole ? chunks : whole) +
           3 * heap_block_overhead(8);
}

} // namespace

bool mul_square_takes_swap_route(const Mantissa* x) {
    return x->words == nullptr && x->swap_store != nullptr &&
           x->length >= mul_swap_square_min_words;
}

bool mul_multiply_takes_swap_route(Heap* heap, const Mantissa* a, const Mantissa* b, uint64_t cut,
                                   uint32_t threads) {
    if (!(a->words == nullptr && b->words == nullptr && a->swap_store && b->swap_store &&
          a->length >= mul_swap_multiply_min_words && b->length >= mul_swap_multiply_min_words))
        return false;
    if (a->length <= SWAP_ROUTE_MAX_RATIO * b->length) return true;
    // More unequal operands go through RAM, the faster way, while the pool
    // holds that product; otherwise the swap routes, which fit the pool.
    return heap != nullptr &&
           ram_route_bytes(a->length, b->length, cut, threads) > heap_free_bytes(heap);
}

int64_t mantissa_square_attempt_swap(Heap* heap, const Mantissa* src, Mantissa* dst, uint64_t cut,
                                     uint32_t attempt, uint32_t threads) {
    Mantissa twice{};
    const Mantissa* x = src;
    if (attempt == 2) {
        doubled_swap_copy(heap, src, &twice);
        x = &twice;
    }
    const uint64_t L = x->length, e = 2 * L - cut;
    SwapStore* store = swap_store_create(nullptr, 4 * e);
    SwapStoreLocation from = location_of(x), to = {store, 0};
    uint64_t length = 0;
    FftTwiddleTables* tw = bignum_twiddles();
    int64_t code = heap_free_bytes(heap) > swapmul_square_ram_bytes(L, cut, threads)
                       ? hntt_square_from_swap(heap, &from, L, &to, &length, cut, tw, threads)
                       : hntt_square_out_of_core(heap, &from, L, &to, &length, cut, tw, threads);
    code = mul_hook(attempt, code);
    if (code == 0)
        adopt_swap_result(dst, store, length, attempt == 2, heap);
    else
        swap_store_destroy(store);
    if (attempt == 2) mantissa_release(&twice);
    return code;
}

int64_t mantissa_multiply_attempt_swap(Heap* heap, const Mantissa* a, const Mantissa* b,
                                       Mantissa* out, uint64_t cut, uint32_t attempt,
                                       uint32_t threads) {
    Mantissa a2{}, b2{};
    if (attempt == 2) {
        doubled_swap_copy(heap, a, &a2);
        doubled_swap_copy(heap, b, &b2);
        a = &a2;
        b = &b2;
        mul_longer_first(&a, &b);
    }
    const uint64_t d = a->length, e = b->length, f = d + e - cut;
    SwapStore* store = swap_store_create(nullptr, 4 * f);
    SwapStoreLocation fa = location_of(a), fb = location_of(b), to = {store, 0};
    uint64_t length = 0;
    FftTwiddleTables* tw = bignum_twiddles();
    int64_t code =
        heap_free_bytes(heap) > swapmul_multiply_ram_bytes(d, e, cut, threads)
            ? hntt_multiply_from_swap(heap, &fa, d, &fb, e, &to, &length, cut, tw, threads)
            : hntt_multiply_out_of_core(heap, &fa, d, &fb, e, &to, &length, cut, tw, threads);
    code = mul_hook(attempt, code);
    if (code == 0)
        adopt_swap_result(out, store, length, attempt == 2, heap);
    else
        swap_store_destroy(store);
    if (attempt == 2) {
        mantissa_release(&b2);
        mantissa_release(&a2);
    }
    return code;
}
