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

int64_t words_add_at(uint32_t* w, uint64_t M, uint64_t i, int64_t c) {
    for (; c != 0 && i < M; i++) {
        const int64_t v = int64_t(w[i]) + c;
        w[i] = uint32_t(v);
        c = v >> 32;
    }
    return c;
}

int64_t words_add_signed(uint32_t* r, uint64_t M, const uint32_t* w, uint64_t count, int sign) {
    int64_t c = 0;
    for (uint64_t i = 0; i < count; i++) {
        const int64_t v = int64_t(r[i]) + sign * int64_t(w[i]) + c;
        r[i] = uint32_t(v);
        c = v >> 32;
    }
    return words_add_at(r, M, count, c);
}

bool words_fold_signed(uint32_t* r, uint64_t M, int64_t t, int e, uint32_t* sign) {
    // r - e t is exact in M words and a signed top; from B^M / 2 on the
    // representative is that less B^M + e.
    int64_t top = words_add_at(r, M, 0, -e * t);
    if (top > 0 || (top == 0 && (r[M - 1] >> 31) != 0)) top += words_add_at(r, M, 0, -e) - 1;
    bool out_of_range = top != 0 && top != -1;
    *sign = 1;
    if (top < 0) {
        *sign = 0;
        for (uint64_t i = 0; i < M; i++)
            r[i] = ~r[i];
        out_of_range |= words_add_at(r, M, 0, 1) != 0;
    }
    return !out_of_range && r[M - 1] == 0;
}

// The mantissa product Z = A B of a b = B^(ea + eb) Z has its unit at word
// S = -(ea + eb): Z = B^S + D with |D| < B^(S-g). Modulo B^M + e, B^S is
// (-e)^q B^s (S = q M + s), so D is read from the residue of Z as the
// representative below B^M / 2 once M >= S - g + 2. The words of Z above the
// cut are then those of B^S + D: D's own words and a 1 at S, or B^S - |D|
// (zeros up to |D|'s lowest non-zero word, its negation there, complements
// above it, up to S).
bool bigfloat_multiply_near_one(Heap* heap, const BigFloat* a, const BigFloat* b, BigFloat* out,
                                uint64_t p, uint64_t g, uint32_t threads) {
    const uint64_t la = a->mantissa.length, lb = b->mantissa.length;
    const int64_t S = -(a->exponent + b->exponent);
    if (la == 0 || lb == 0 || a->sign != 1 || b->sign != 1 || S <= int64_t(g) + 2 ||
        uint64_t(S) > la + lb)
        return false;
    const MulWrappedSize size = mul_wrapped_size(la, lb, uint64_t(S) - g + 2, threads);
    if (size.words == 0 || size.words >= la + lb) return false;
    const uint64_t M = size.words;
    const int e = size.sign;
    uint32_t* r = heap_alloc_words(heap, M + 1);
    mantissa_multiply_wrapped(heap, &a->mantissa, &b->mantissa, r, &size, threads);
    int64_t t = r[M] != 0 ? 1 : 0; // r[M] = 1 only for B^M, its words 0
    const uint64_t q = uint64_t(S) / M, s = uint64_t(S) % M;
    const int unit = e == 1 && (q & 1) ? -1 : 1;
    t += words_add_at(r, M, s, -unit);
    uint32_t sign;
    bool near = words_fold_signed(r, M, t, e, &sign);
    for (uint64_t i = uint64_t(S) - g; near && i < M; i++)
        near = r[i] == 0;
    if (!near || (sign == 1 && uint64_t(S) == la + lb)) {
        heap_free(r);
        return false;
    }
    const uint64_t cut = la + lb > p + 3 ? la + lb - (p + 3) : 0;
    const uint64_t f = la + lb - cut;
    uint32_t* z = heap_alloc_words(heap, f + 2);
    uint64_t low = 0; // |D|'s lowest non-zero word (M when D = 0)
    while (low < M && r[low] == 0)
        low++;
    for (uint64_t i = cut; i < la + lb; i++) {
        const uint32_t d = i < M ? r[i] : 0;
        uint32_t v;
        if (sign == 1 || low == M)
            v = i == uint64_t(S) ? 1 : d;
        else
            v = i >= uint64_t(S) ? 0 : i < low ? 0 : i == low ? 0u - d : ~d;
        z[i - cut] = v;
    }
    heap_free(r);
    const uint64_t n = words_normalized_length(z, f);
    out->sign = 1;
    out->exponent = a->exponent + b->exponent + int64_t(cut);
    out->mantissa.swap_store = nullptr;
    out->mantissa.swap_offset = 0;
    if (n == 0) {
        heap_free(z);
        out->exponent = 0;
        out->mantissa.words = nullptr;
        out->mantissa.length = 0;
        out->mantissa.capacity = 0;
        return true;
    }
    out->mantissa.words = z;
    out->mantissa.length = n;
    out->mantissa.capacity = f + 2;
    return true;
}
