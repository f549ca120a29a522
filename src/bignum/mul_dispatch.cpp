// The size dispatch of every product and square held in RAM.
//
//   equal lengths n          unequal, shorter t
//   n < MUL_FFT              t < MUL_FFT        basecase / Karatsuba / Toom-3
//   n < MUL_HNTT             t < MUL_HNTT       floating-point FFT
//   n >= MUL_HNTT            t >= MUL_HNTT      Hybrid NTT
// With threads allowed the Hybrid NTT takes over from HNTT_THREADED_THRESHOLD.
// Squares follow the same table with the SQR_ thresholds.
#include <cstring>

#include "bignum/bignum.h"
#include "bignum/internal.h"
#include "multiply/fft/fft.h"
#include "multiply/hntt/hntt.h"

bool mul_hntt_range(uint64_t n, uint64_t threshold, uint32_t threads) {
    return n >= threshold || (threads != 0 && n >= HNTT_THREADED_THRESHOLD);
}

// Drops operand words that only feed dropped product words (cut > lb skips
// cut - lb words of a, cut > la skips cut - la words of b). The skipped
// words' carries into the kept words are not formed.
static void shorten_for_cut(const uint32_t** a, uint64_t* la, const uint32_t** b, uint64_t* lb,
                            uint64_t* cut) {
    uint64_t sa = *cut > *lb ? *cut - *lb : 0;
    uint64_t sb = *cut > *la ? *cut - *la : 0;
    *a += sa;
    *la -= sa;
    *b += sb;
    *lb -= sb;
    *cut -= sa + sb;
}

// Unequal product by the small kernels, words cut .. la + lb - 1 to out:
// straight into out without a cut, else through a full product in scratch.
static int64_t small_unbalanced_cut(Heap* heap, const uint32_t* a, uint64_t la, const uint32_t* b,
                                    uint64_t lb, uint32_t* out, uint64_t cut) {
    if (cut == 0) return (int64_t)mul_small_unbalanced(heap, a, la, b, lb, out);
    shorten_for_cut(&a, &la, &b, &lb, &cut);
    uint32_t* full = heap_alloc_words(heap, la + lb);
    (void)mul_small_unbalanced(heap, a, la, b, lb, full);
    memmove(out, full + cut, (la + lb - cut) * sizeof(uint32_t));
    heap_free(full);
    return 0;
}

int64_t mul_dispatch(Heap* heap, const uint32_t* a, uint64_t la, const uint32_t* b, uint64_t lb,
                     uint32_t* out, uint64_t cut, FftTwiddleTables* twiddles, uint32_t threads) {
    if (la == lb) {
        const uint64_t n = la;
        if (n < MUL_FFT_THRESHOLD) return (int64_t)mul_small(heap, a, b, n, out, cut);
        if (mul_hntt_range(n, MUL_HNTT_THRESHOLD, threads))
            return hntt_multiply_truncated(heap, a, b, n, out, cut, twiddles, threads);
        return (int64_t)fft_multiply_truncated(heap, a, b, n, out, cut, twiddles);
    }
    const uint64_t t = la < lb ? la : lb;
    if (t >= MUL_FFT_THRESHOLD) {
        if (mul_hntt_range(t, MUL_HNTT_THRESHOLD, threads))
            return hntt_multiply_unbalanced(heap, a, la, b, lb, out, cut, twiddles, threads);
        return mul_unbalanced_fft(heap, a, la, b, lb, out, cut, twiddles);
    }
    return small_unbalanced_cut(heap, a, la, b, lb, out, cut);
}

int64_t mul_unbalanced_fft(Heap* heap, const uint32_t* a, uint64_t la, const uint32_t* b,
                           uint64_t lb, uint32_t* out, uint64_t cut, FftTwiddleTables* twiddles) {
    if (cut == 0) return (int64_t)fft_multiply_unbalanced(heap, a, la, b, lb, out, twiddles);
    shorten_for_cut(&a, &la, &b, &lb, &cut);
    if (lb > la) {
        const uint32_t* w = a;
        a = b;
        b = w;
        uint64_t l = la;
        la = lb;
        lb = l;
    }
    if (la == lb) return (int64_t)fft_multiply_truncated(heap, a, b, la, out, cut, twiddles);
    if (la > 4 * lb) {
        uint32_t* full = heap_alloc_words(heap, la + lb);
        int64_t r = (int64_t)fft_multiply_unbalanced(heap, a, la, b, lb, full, twiddles);
        if (r == 0) memmove(out, full + cut, (la + lb - cut) * sizeof(uint32_t));
        heap_free(full);
        return r;
    }
    // One transform sized for an operand of (la + lb) / 2 words.
    int32_t row = fft_row_find((la + lb) * 32);
    if (row >= 0 && twiddles != nullptr && FFT_SIZE_TABLE[row].code <= twiddles->built_code &&
        la + lb < 2 * MUL_HNTT_THRESHOLD)
        return (int64_t)fft_multiply_truncated_core(heap, a, la, b, lb, out, cut, twiddles,
                                                    (uint32_t)FFT_SIZE_TABLE[row].code,
                                                    (uint32_t)FFT_SIZE_TABLE[row].bits);
    return hntt_multiply_unbalanced(heap, a, la, b, lb, out, cut, twiddles, 0);
}

int64_t sqr_dispatch(Heap* heap, const uint32_t* a, uint64_t n, uint32_t* out, uint64_t cut,
                     FftTwiddleTables* twiddles, uint32_t threads) {
    if (n < SQR_FFT_THRESHOLD) return (int64_t)sqr_small(heap, a, n, out, cut);
    if (mul_hntt_range(n, SQR_HNTT_THRESHOLD, threads))
        return hntt_square_truncated(heap, a, n, out, cut, twiddles, threads);
    return (int64_t)fft_square_truncated(heap, a, n, out, cut, twiddles);
}
