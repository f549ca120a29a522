// The remainder X - P Q of a split from a product modulo B^M + e (B = 2^32,
// e = -1 or +1, whichever the size makes cheaper). With the quotient estimate
// Q the remainder lies in (-P, 3P), so with P's top word at position t
// (P < B^t), |X - P Q| < 3 B^t < B^(M-1) for every M >= t + 2: its residue
// decides it, as the one representative of absolute value below B^M / 2.
// The product P Q modulo B^M + e takes half the transform of the full one,
// and the words of X above M fold onto the low ones (B^M = -e).
#include <cstring>

#include "output/output_internal.h"

bool baseconv_remainder_wrapped(Heap* heap, BigFloat* X, const BigFloat* P, BigFloat* Q,
                                uint32_t k) {
    const Mantissa* pm = &P->mantissa;
    Mantissa* qm = &Q->mantissa;
    Mantissa* xm = &X->mantissa;
    if (pm->length == 0 || qm->length == 0 || xm->length == 0 || P->exponent < 0 ||
        Q->exponent < 0 || P->sign != 1 || Q->sign != 1 || X->exponent != 0 || X->sign != 1 ||
        xm->words == nullptr)
        return false;
    const uint64_t top = uint64_t(P->exponent) + pm->length;
    const MulWrappedSize size = mul_wrapped_size(pm->length, qm->length, top + 2, k);
    if (size.words == 0) return false;
    const uint64_t M = size.words;
    const int e = size.sign;

    // W = Pm Qm modulo B^M + e (W[M] = 1 only for B^M), and P Q = B^s W.
    uint32_t* w = heap_alloc_words(heap, M + 1);
    mantissa_multiply_wrapped(heap, pm, qm, w, &size, k);
    const uint64_t s = uint64_t(P->exponent + Q->exponent) % M;

    // r + t B^M: X's chunks, each B^M standing for -e.
    uint32_t* r = heap_alloc_words(heap, M + 1);
    const uint64_t lx = xm->length;
    const uint64_t first = lx < M ? lx : M;
    std::memcpy(r, xm->words, 4 * first);
    std::memset(r + first, 0, 4 * (M - first));
    int64_t t = 0;
    int chunk_sign = 1;
    for (uint64_t base = M; base < lx; base += M) {
        chunk_sign *= -e;
        const uint64_t count = lx - base < M ? lx - base : M;
        t += words_add_signed(r, M, xm->words + base, count, chunk_sign);
    }
    mantissa_release(xm);
    // Less B^s W = W_lo B^s + W_hi B^M = W_lo B^s - e W_hi, W_lo its low
    // M - s words; B^M itself (words 0) gives -e B^s.
    if (w[M] != 0) {
        t += words_add_at(r, M, s, e);
    } else {
        t += words_add_signed(r + s, M - s, w, M - s, -1);
        t += words_add_signed(r, M, w + (M - s), s, e);
    }
    heap_free(w);
    // v = r - e t, an exact integer of M words and a signed top, is the
    // remainder: its representative of absolute value below B^M / 2.
    uint32_t sign;
    if (!words_fold_signed(r, M, t, e, &sign))
        fatal_assertion(L"Critical Algorithmic Failure: ", L"Divide and Modulus",
                        L"More than 2 corrections are needed.");
    uint64_t len = M;
    while (len > 0 && r[len - 1] == 0)
        len--;
    if (len == 0) {
        heap_free(r);
        r = nullptr;
        sign = 1;
    }
    X->sign = sign;
    X->exponent = 0;
    xm->words = r;
    xm->length = len;
    xm->capacity = r ? M + 1 : 0;
    xm->swap_store = nullptr;
    xm->swap_offset = 0;
    return true;
}
