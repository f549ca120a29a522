// Squares and products of operands held only in Basic Swap stores when the
// pool cannot hold a RAM working set.
//
//   square:  one transform buffer (T words) and the operand (la + 16 words);
//            the kept words go to the operand buffer when they fit it, else
//            the transform is inverted and recombined in its own buffer.
//   product: one buffer of 5T/4 words holding both operands, multiplied in
//            place by three convolutions (hntt_multiply_in_place).
//
// Low operand words that only reach the dropped product words (but by
// carries) are not read: the operands' locations advance past them.
#include <cstring>

#include "multiply/hntt/fnt_internal.h"
#include "swap/swap.h"

namespace {

const wchar_t* const TOO_LARGE = L"Maximum supported multiplication size has been exceeded.";

// Spare words of the square's operand buffer: kept lengths up to la + 16
// are recombined there.
constexpr uint64_t OPERAND_SPARE_WORDS = 16;

} // namespace

int64_t hntt_square_out_of_core(Heap* heap, SwapStoreLocation* src, uint64_t la,
                                SwapStoreLocation* dst, uint64_t* out_len, uint64_t c,
                                const FftTwiddleTables* twiddles, uint32_t cap) {
    return hntt_square_swap_stages(heap, src, la, dst, out_len, c, twiddles, cap,
                                   OPERAND_SPARE_WORDS);
}

int64_t hntt_multiply_out_of_core(Heap* heap, SwapStoreLocation* A, uint64_t la,
                                  SwapStoreLocation* B, uint64_t lb, SwapStoreLocation* dst,
                                  uint64_t* out_len, uint64_t c, const FftTwiddleTables* twiddles,
                                  uint32_t cap) {
    hntt_trim_swap_product(A, &la, B, &lb, &c);
    const uint64_t longer = la > lb ? la : lb;
    uint32_t k, m;
    if (hntt_params_multiply(2 * longer, &k, &m) != 0) fatal_error(TOO_LARGE);
    const uint64_t n = hntt_element_words(k, m), R = hntt_piece_words(k, m);
    const uint64_t T = (n + 1) << k, H = R << (k - 1);
    uint32_t* buffer = heap_alloc_words(heap, 5 * (T / 4));

    swapio_store_read(*A, buffer, 4 * la);
    std::memset(buffer + la, 0, 4 * (H - la));
    swapio_store_read(*B, buffer + T / 4, 4 * lb);
    std::memset(buffer + T / 4 + lb, 0, 4 * (H - lb));
    cap = hntt_fit_thread_levels(heap, n, hntt_pointwise_scratch_bytes(n, 0),
                                 hntt_pointwise_thread_levels(k, cap));
    int64_t r = hntt_multiply_in_place(heap, buffer, k, m, twiddles, cap);
    if (r == 0) {
        const uint32_t* product = buffer + T / 2 + c;
        swapio_store_write(*dst, product, 4 * (la + lb - c));
        *out_len = hntt_top_length(product, la + lb - c);
    }
    heap_free(buffer);
    return r;
}
