// Checked products modulo B^M + e (B = 2^32): e = -1 by the Hybrid NTT's
// cyclic transform where the full product would take the Hybrid NTT, e = +1
// by the FFT's negacyclic one where it would take the FFT.
//
// The Hybrid NTT form keeps the retry protocol of the full products: attempt
// 0, attempt 1 with the same operands, attempt 2 on a rotated copy of the
// first operand. Modulo B^M - 1 a rotation by one word is the product by B, so
// (B a) b = B (a b) and the result rotates back; the transforms see other
// data, as the doubled operands give the full products. The FFT form, like
// the full FFT products, has no check.
#include <cstring>

#include "bignum/bignum.h"
#include "bignum/internal.h"
#include "multiply/fft/fft.h"
#include "multiply/hntt/hntt.h"

MulWrappedSize mul_wrapped_size(uint64_t la, uint64_t lb, uint64_t bound, uint32_t threads) {
    const uint64_t shorter = la < lb ? la : lb;
    MulWrappedSize size = {0, 0};
    if (mul_hntt_range(shorter, MUL_HNTT_THRESHOLD, threads))
        size = {hntt_wrapped_words(bound), -1};
    else if (shorter >= MUL_FFT_THRESHOLD)
        size = {fft_wrapped_words(bound), 1};
    if (size.words < la || size.words < lb) size = {0, 0};
    return size;
}

// The M words of a (zero beyond its length) times B modulo B^M - 1.
static uint32_t* rotated_copy(Heap* heap, const Mantissa* a, uint64_t M) {
    uint32_t* w = heap_alloc_words(heap, M);
    std::memset(w, 0, 4 * M);
    std::memcpy(w + 1, a->words, 4 * (a->length < M ? a->length : M - 1));
    if (a->length == M) w[0] = a->words[M - 1];
    return w;
}

// out[0, M) := out[1, M) then out[0]: the division by B modulo B^M - 1.
static void rotate_down(uint32_t* out, uint64_t M) {
    const uint32_t low = out[0];
    std::memmove(out, out + 1, 4 * (M - 1));
    out[M - 1] = low;
}

void mantissa_multiply_wrapped(Heap* heap, const Mantissa* a, const Mantissa* b, uint32_t* out,
                               const MulWrappedSize* size, uint32_t threads) {
    const uint64_t M = size->words;
    mantissa_make_resident(heap, (Mantissa*)a, 1);
    mantissa_make_resident(heap, (Mantissa*)b, 1);
    if (size->sign > 0) {
        out[M] = fft_multiply_negacyclic(heap, a->words, a->length, b->words, b->length, out, M,
                                         bignum_twiddles());
        return;
    }
    out[M] = 0;
    for (uint32_t attempt = 0;; attempt++) {
        uint32_t* rotated = attempt == 2 ? rotated_copy(heap, a, M) : nullptr;
        int64_t code =
            hntt_multiply_wrapped(heap, rotated ? rotated : a->words, rotated ? M : a->length,
                                  b->words, b->length, out, M, bignum_twiddles(), threads);
        if (rotated) heap_free(rotated);
        code = mul_counted_hook(attempt, code);
        if (code == 0) {
            if (attempt == 2) rotate_down(out, M);
            mul_report_retry_success(attempt);
            return;
        }
        if (code != MUL_FAULT) fatal_allocation_failure();
        mul_count_failure(attempt);
    }
}
