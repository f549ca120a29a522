// Checked products modulo B^M - 1 (B = 2^32) with the retry protocol of the
// full products: attempt 0, attempt 1 with the same operands, attempt 2 on a
// rotated copy of the first operand. Modulo B^M - 1 a rotation by one word is
// the product by B, so (B a) b = B (a b) and the result rotates back; the
// transforms see other data, as the doubled operands give the full products.
#include <cstring>

#include "bignum/bignum.h"
#include "bignum/internal.h"
#include "multiply/hntt/hntt.h"

uint64_t mul_wrapped_words(uint64_t la, uint64_t lb, uint64_t bound, uint32_t threads) {
    const uint64_t shorter = la < lb ? la : lb;
    if (!mul_hntt_range(shorter, MUL_HNTT_THRESHOLD, threads)) return 0;
    const uint64_t M = hntt_wrapped_words(bound);
    if (M == 0 || la > M || lb > M) return 0;
    return M;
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
                               uint64_t M, uint32_t threads) {
    mantissa_make_resident(heap, (Mantissa*)a, 1);
    mantissa_make_resident(heap, (Mantissa*)b, 1);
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
