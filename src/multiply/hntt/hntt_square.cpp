// Squares in RAM: forward transform of the operand's pieces, element squares,
// inverse transform with recombination into the kept words of the square.
#include <cstring>

#include "multiply/fft/fft.h"
#include "multiply/hntt/fnt_internal.h"
#include "multiply/hntt/hntt_tuning.h"

static const wchar_t* const TOO_LARGE = L"Maximum supported multiplication size has been exceeded.";

// Words [cut, 2 len) of x^2 by a transform for S2 = 2 len words.
static int64_t square_stages(Heap* heap, const uint32_t* x, uint64_t len, uint32_t* out,
                             uint64_t cut, const FftTwiddleTables* twiddles, uint32_t t) {
    uint64_t S2 = 2 * len;
    uint32_t k, m;
    if (hntt_params_square(S2, &k, &m) != 0) fatal_error(TOO_LARGE);
    HnttShape sh;
    hntt_shape(&sh, k, m, t, twiddles, true);
    uint64_t n = sh.n, p = sh.p, transform_words = sh.transform_words;
    uint32_t W = sh.W;
    const FntProductPlan& plan = sh.plan;
    uint32_t* A = (uint32_t*)heap_alloc(heap, 4 * (transform_words + ((2 * n + 2) << W)), 8);
    void* B = heap_alloc(heap, (4 * plan.scratch_words) << W, 16);
    uint32_t* F = A + transform_words;
    hntt_forward_mt(x, len, p, A, n, n + 1, k, F, W);
    fnt_pointwise_square_mt(A, n, n + 1, k, B, &plan, W);
    if (hntt_fault_hook) hntt_fault_hook(A, n, k);
    uint32_t r = hntt_inverse_recombine(out, S2, cut, p, A, n, n + 1, k, F, W);
    heap_free(A);
    heap_free(B);
    return r ? HNTT_PRODUCT_FAILED : 0;
}

int64_t hntt_square(Heap* heap, const uint32_t* x, uint64_t len, uint32_t* out,
                    const FftTwiddleTables* twiddles, uint32_t t) {
    if (len < HNTT_SQUARE_THRESHOLD && (t == 0 || len < HNTT_THREADED_FROM))
        return (int64_t)fft_square(heap, x, len, out, const_cast<FftTwiddleTables*>(twiddles));
    return square_stages(heap, x, len, out, 0, twiddles, t);
}

int64_t hntt_square_truncated(Heap* heap, const uint32_t* x, uint64_t len, uint32_t* out,
                              uint64_t cut, const FftTwiddleTables* twiddles, uint32_t t) {
    if (cut == 0) return hntt_square(heap, x, len, out, twiddles, t);
    if (cut >= 2 * len) return 0; // nothing kept
    if (cut > len) {
        // The low cut - len words cannot reach the kept words but by carries.
        x += cut - len;
        len = 2 * len - cut;
        cut = len;
    }
    return square_stages(heap, x, len, out, cut, twiddles, t);
}
