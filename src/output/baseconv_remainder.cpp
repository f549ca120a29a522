// The remainder X - P Q of a split from a product modulo B^M - 1 (B = 2^32).
// With the quotient estimate Q the remainder lies in (-P, 3P), so with P's
// top word at position t (P < B^t) |X - P Q| < 3 B^t < B^(M-1) for every
// M >= t + 2: its residue modulo B^M - 1 decides it. Read as M words, a
// residue of a value 0 <= r < B^(M-1) has top word 0, one of -B^(M-1) < r < 0
// (that is B^M - 1 + r) top word B - 1 and stands for minus its complement.
// The product P Q modulo B^M - 1 takes half the transform of the full one,
// and the words of X above M fold onto the low ones (B^M = 1).
#include <cstring>

#include "output/output_internal.h"

namespace {

// x[0, M) += c at word 0 modulo B^M - 1: a carry out of the top re-enters at
// word 0 (B^M = 1), until it is absorbed.
void add_carry_wrapped(uint32_t* x, uint64_t M, uint64_t c) {
    while (c) {
        for (uint64_t i = 0; c && i < M; i++) {
            c += x[i];
            x[i] = (uint32_t)c;
            c >>= 32;
        }
    }
}

// x[0, M) -= 1 at word 0 per borrow, modulo B^M - 1.
void sub_borrow_wrapped(uint32_t* x, uint64_t M, uint64_t b) {
    while (b) {
        b = 0;
        uint64_t i = 0;
        while (i < M && x[i] == 0)
            x[i++] = 0xFFFFFFFFu;
        if (i < M)
            x[i]--;
        else
            b = 1; // every word was 0: the borrow comes round again
    }
}

// r[0, M) := X modulo B^M - 1 (X of len words).
void fold_words(const uint32_t* X, uint64_t len, uint32_t* r, uint64_t M) {
    const uint64_t first = len < M ? len : M;
    std::memcpy(r, X, 4 * first);
    std::memset(r + first, 0, 4 * (M - first));
    for (uint64_t base = M; base < len; base += M) {
        const uint64_t count = len - base < M ? len - base : M;
        uint64_t c = 0, i = 0;
        for (; i < count; i++) {
            c += (uint64_t)r[i] + X[base + i];
            r[i] = (uint32_t)c;
            c >>= 32;
        }
        for (; c && i < M; i++) {
            c += r[i];
            r[i] = (uint32_t)c;
            c >>= 32;
        }
        add_carry_wrapped(r, M, c);
    }
}

// r[0, count) -= w[0, count) with the borrow in and out.
uint64_t sub_words(uint32_t* r, const uint32_t* w, uint64_t count, uint64_t borrow) {
    for (uint64_t i = 0; i < count; i++) {
        uint64_t d = (uint64_t)r[i] - w[i] - borrow;
        r[i] = (uint32_t)d;
        borrow = (d >> 32) & 1;
    }
    return borrow;
}

} // namespace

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
    const uint64_t M = mul_wrapped_words(pm->length, qm->length, top + 2, k);
    if (M == 0) return false;

    // P Q = Pm Qm B^s: the wrapped product rotated up by s words.
    uint32_t* w = heap_alloc_words(heap, M);
    mantissa_multiply_wrapped(heap, pm, qm, w, M, k);
    const uint64_t s = uint64_t(P->exponent + Q->exponent) % M;
    uint32_t* r = heap_alloc_words(heap, M + 1);
    fold_words(xm->words, xm->length, r, M);
    mantissa_release(xm);
    uint64_t borrow = sub_words(r, w + (M - s), s, 0);
    borrow = sub_words(r + s, w, M - s, borrow);
    sub_borrow_wrapped(r, M, borrow);
    heap_free(w);

    bool ones = true;
    for (uint64_t i = 0; ones && i < M; i++)
        ones = r[i] == 0xFFFFFFFFu;
    if (ones) std::memset(r, 0, 4 * M);
    uint32_t sign = 1;
    if (r[M - 1] == 0xFFFFFFFFu) {
        sign = 0;
        for (uint64_t i = 0; i < M; i++)
            r[i] = ~r[i];
    } else if (r[M - 1] != 0) {
        fatal_assertion(L"Critical Algorithmic Failure: ", L"Divide and Modulus",
                        L"More than 2 corrections are needed.");
    }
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
