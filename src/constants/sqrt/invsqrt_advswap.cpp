// Inverse square root of a 32-bit integer as an Advanced Swap number, by
// Newton's iteration on a recursively halved precision:
//
//   x' = x - x*(n*x^2 - 1)/2
//
// The first level that is short or fits the pool is computed in RAM and
// moved to swap; each level above it makes one step on swap numbers: the
// square and both subtractions at p + 3 words, the correction product at
// h = p/2 + 1 words (its leading word lies about h words below x's).
#include "constants/sqrt/sqrt.h"

#include "bignum/bignum.h"
#include "multiply/swap/swapmul.h"
#include "swapnum/swapnum.h"

namespace {

// Below this many words a level always runs in RAM.
constexpr uint64_t INVSQRT_RAM_WORDS = 1000;
constexpr uint64_t INVSQRT_RESERVE_BYTES = 1048576;
constexpr uint64_t INVSQRT_BYTES_PER_WORD = 8;

} // namespace

void invsqrt_advswap(Heap* heap, uint32_t n, SwapFloat* out, uint64_t p, uint32_t k,
                     int32_t status) {
    uint64_t free = heap_free_bytes(heap);
    uint64_t need =
        mulsize_multiply_memory(p, k) + INVSQRT_BYTES_PER_WORD * p + INVSQRT_RESERVE_BYTES;
    if (p < INVSQRT_RAM_WORDS || need < free) {
        if (status >= 1) status_push_text(L":", 'G', 0);
        BigFloat t;
        bigfloat_invsqrt_u32_core(heap, n, &t, p, k, status);
        swapnum_move_from_ram_advswap(heap, out, &t);
        if (status >= 1) status_pop();
        return;
    }
    uint64_t h = p / 2 + 1;
    if (status >= 1) status_push_text(L"0", 'G', 0);
    invsqrt_advswap(heap, n, out, h, k, status);
    SwapFloat* x = out;
    if (status >= 1) {
        status_pop();
        status_push_text(L"  ", 'Y', 0);
        status_push_number(int64_t(double(h) * 9.632959861247397) + 1, 'Y', 1);
    }
    SwapFloat s;
    swapmul_square_advswap(heap, x, &s, p + 3, k, status);
    swapnum_mul_u32_inplace_advswap(heap, &s, n);
    SwapFloat one;
    swapnum_set_one_advswap(&one);
    swapnum_sub_advswap(heap, &s, &one, p + 3);
    swapnum_release_advswap(&one);
    if (s.length != 0) {
        // (n x^2 - 1)/2 exactly: times 2^31, one word down.
        swapnum_mul_u32_inplace_advswap(heap, &s, 0x80000000u);
        s.exponent -= 1;
        if (x->length == 0) {
            swapnum_release_advswap(&s);
        } else {
            SwapFloat c;
            swapmul_multiply_advswap(heap, &s, x, &c, h, k, status);
            swapnum_release_advswap(&s);
            if (c.length != 0) swapnum_sub_advswap(heap, x, &c, p + 3);
            swapnum_release_advswap(&c);
        }
    }
    if (status >= 1) {
        status_pop();
        status_pop();
    }
}
