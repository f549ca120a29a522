// Products in RAM: two forward transforms (at once on two threads when the
// product has thread levels and the transforms repay a thread), element
// products, inverse transform with recombination into the kept words of the
// product.
#include <cstring>

#include "multiply/fft/fft.h"
#include "multiply/hntt/fnt_internal.h"
#include "multiply/hntt/hntt_tuning.h"

// Multiplies two word arrays through a pair of forward transforms, element products and one
// inverse transform. The public entries send short operands to the floating FFT and otherwise
// choose transform parameters and call the core, which owns the temporary buffers for the whole
// product. A truncated product leaves out the lowest cut words, and the full product is the case
// cut = 0. When set, this hook is handed the element products just before the inverse transform.
HnttFaultHook hntt_fault_hook = nullptr;

static const wchar_t* const TOO_LARGE = L"Maximum supported multiplication size has been exceeded.";

// Allocates the buffers and leaves the element products in X. The caller must free X, Y and S, but
// not F, which is the tail of X's allocation.
void hntt_transform_pair(Heap* heap, const HnttShape* sh, uint32_t k, const uint32_t* a,
                         uint64_t lenA, const uint32_t* b, uint64_t lenB, HnttPair* pair) {
    const uint64_t n = sh->n, p = sh->p, transform_words = sh->transform_words;
    const uint32_t W = sh->W;
    uint32_t* X = (uint32_t*)heap_alloc(heap, 4 * (transform_words + ((2 * n + 2) << W)), 8);
    uint32_t* Y = (uint32_t*)heap_alloc(heap, 4 * transform_words, 8);
    void* S = heap_alloc(heap, hntt_pointwise_scratch_bytes(n, W), 16);
    uint32_t* F = X + transform_words;
    *pair = {X, Y, F, S};
    // The two forward transforms go to two threads only when each repays the
    // start (the work of the transform list, in word-levels).
    if (W == 0 || k * transform_words < HNTT_THREAD_WORK) {
        hntt_forward(a, lenA, p, X, n, n + 1, k, F);
        hntt_forward(b, lenB, p, Y, n, n + 1, k, F);
    } else {
        // Each side gets W - 1 levels and half of F: (n + 1) 2^W words is exactly (2n + 2)
        // 2^(W-1). On the serial path both transforms can use the whole of F, one after the other.
        HnttForwardArgs fa = {a, lenA, p, X, n, n + 1, k, F, W - 1};
        HnttForwardArgs fb = {b, lenB, p, Y, n, n + 1, k, F + ((n + 1) << W), W - 1};
        hntt_fork2(hntt_forward_mt_thread, &fa, &fb);
    }
    fnt_pointwise_multiply_mt(X, Y, n, n + 1, k, S, &sh->plan, W);
    if (hntt_fault_hook) hntt_fault_hook(X, n, k);
}

int64_t hntt_multiply_truncated_core(Heap* heap, const uint32_t* a, uint64_t lenA,
                                     const uint32_t* b, uint64_t lenB, uint32_t* out, uint64_t cut,
                                     const FftTwiddleTables* twiddles, uint32_t k, uint32_t m,
                                     uint32_t t) {
    HnttShape sh;
    hntt_shape(&sh, k, m, t, twiddles, false);
    HnttPair pair;
    hntt_transform_pair(heap, &sh, k, a, lenA, b, lenB, &pair);
    // A nonzero result is held until the buffers are freed, then reported as HNTT_PRODUCT_FAILED.
    uint32_t r = hntt_inverse_recombine(out, lenA + lenB, cut, sh.p, pair.X, sh.n, sh.n + 1, k,
                                        pair.F, sh.W);
    heap_free(pair.X);
    heap_free(pair.Y);
    heap_free(pair.S);
    return r ? HNTT_PRODUCT_FAILED : 0;
}

int64_t hntt_multiply_core(Heap* heap, const uint32_t* a, uint64_t lenA, const uint32_t* b,
                           uint64_t lenB, uint32_t* out, const FftTwiddleTables* twiddles,
                           uint32_t k, uint32_t m, uint32_t t) {
    return hntt_multiply_truncated_core(heap, a, lenA, b, lenB, out, 0, twiddles, k, m, t);
}

int64_t hntt_multiply(Heap* heap, const uint32_t* a, const uint32_t* b, uint64_t len, uint32_t* out,
                      const FftTwiddleTables* twiddles, uint32_t t) {
    // Without thread levels the FFT is used up to HNTT_MULTIPLY_THRESHOLD; with them, only while
    // len is also below HNTT_THREADED_FROM.
    if (len < HNTT_MULTIPLY_THRESHOLD && (t == 0 || len < HNTT_THREADED_FROM))
        return (int64_t)fft_multiply(heap, a, b, len, out, const_cast<FftTwiddleTables*>(twiddles));
    uint32_t k, m;
    if (hntt_params_multiply(2 * len, &k, &m) != 0) fatal_error(TOO_LARGE);
    return hntt_multiply_core(heap, a, len, b, len, out, twiddles, k, m, t);
}

int64_t hntt_multiply_truncated(Heap* heap, const uint32_t* a, const uint32_t* b, uint64_t len,
                                uint32_t* out, uint64_t cut, const FftTwiddleTables* twiddles,
                                uint32_t t) {
    if (cut == 0) return hntt_multiply(heap, a, b, len, out, twiddles, t);
    if (cut >= 2 * len) return 0; // nothing kept
    // Low operand words that matter little to the kept part are dropped. For len = 100 and cut =
    // 130, e = 30: the top 70 words of each operand are multiplied with cut = 70, still keeping 70
    // words. The omitted terms total less than 2 B^130 (B = 2^32), so this part can only come out
    // lower, by at most 2 units of its lowest word.
    if (cut > len) {
        uint64_t e = cut - len;
        a += e;
        b += e;
        len -= e;
        cut = len;
    }
    if (len < HNTT_MULTIPLY_THRESHOLD && (t == 0 || len < HNTT_THREADED_FROM))
        return (int64_t)fft_multiply_truncated(heap, a, b, len, out, cut,
                                               const_cast<FftTwiddleTables*>(twiddles));
    uint32_t k, m;
    if (hntt_params_multiply(2 * len, &k, &m) != 0) fatal_error(TOO_LARGE);
    return hntt_multiply_truncated_core(heap, a, len, b, len, out, cut, twiddles, k, m, t);
}
