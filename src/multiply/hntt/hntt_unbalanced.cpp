// Products of operands of unequal length. Within a factor of four one
// transform holds the whole product; beyond it the longer operand A (L words)
// is cut into chunks of the shorter one's length S and
//   A B = sum_j (A[jS, (j+1)S) B) 2^(32 jS),
// chunks at even places written straight into the result, those at odd
// places added through a 2S-word temporary.
#include <cstring>

#include "multiply/fft/fft.h"
#include "multiply/hntt/fnt_internal.h"
#include "multiply/hntt/hntt_tuning.h"

static const wchar_t* const TOO_LARGE = L"Maximum supported multiplication size has been exceeded.";

// out[0, len) += src[0, len); the carry then runs up through out[len, end).
static void add_carry(uint32_t* out, const uint32_t* src, uint64_t len, uint64_t end) {
    uint64_t c = 0;
    for (uint64_t i = 0; i < len; i++) {
        c += (uint64_t)out[i] + src[i];
        out[i] = (uint32_t)c;
        c >>= 32;
    }
    for (uint64_t i = len; c && i < end; i++) {
        c += out[i];
        out[i] = (uint32_t)c;
        c >>= 32;
    }
}

// out[0, S) += T[0, S); out[S, 2S) := T[S, 2S) plus the carry of the low half.
static void add_low_set_high(uint32_t* out, const uint32_t* T, uint64_t S) {
    uint64_t c = 0;
    for (uint64_t i = 0; i < S; i++) {
        c += (uint64_t)out[i] + T[i];
        out[i] = (uint32_t)c;
        c >>= 32;
    }
    for (uint64_t i = S; i < 2 * S; i++) {
        c += T[i];
        out[i] = (uint32_t)c;
        c >>= 32;
    }
}

// A, L: the longer operand (the first when the lengths are equal).
static void order_longer(const uint32_t* a, uint64_t lenA, const uint32_t* b, uint64_t lenB,
                         const uint32_t** A, uint64_t* L, const uint32_t** B, uint64_t* S) {
    bool swap = lenA < lenB;
    *A = swap ? b : a;
    *L = swap ? lenB : lenA;
    *B = swap ? a : b;
    *S = swap ? lenA : lenB;
}

int64_t hntt_multiply_unbalanced_chunks(Heap* heap, const uint32_t* a, uint64_t lenA,
                                        const uint32_t* b, uint64_t lenB, uint32_t* out,
                                        const FftTwiddleTables* twiddles, uint32_t t) {
    const uint32_t *A, *B;
    uint64_t L, S;
    order_longer(a, lenA, b, lenB, &A, &L, &B, &S);
    FftTwiddleTables* tw = const_cast<FftTwiddleTables*>(twiddles);
    if (S < HNTT_MULTIPLY_THRESHOLD && (t == 0 || S < HNTT_THREADED_FROM))
        return (int64_t)fft_multiply_unbalanced(heap, A, L, B, S, out, tw);
    uint32_t k1, m1, k2 = 0, m2 = 0;
    if (hntt_params_multiply(2 * S, &k1, &m1) != 0) fatal_error(TOO_LARGE);
    // A refusal for the whole product only selects chunking.
    bool whole = hntt_params_multiply(L + S, &k2, &m2) == 0;
    if (whole && k1 == k2 && m1 == m2)
        return hntt_multiply_core(heap, A, L, B, S, out, twiddles, k1, m1, t);
    if (whole && L < 4 * S) return hntt_multiply_core(heap, A, L, B, S, out, twiddles, k2, m2, t);
    int64_t r;
    if (L <= 2 * S) {
        r = hntt_multiply_unbalanced_chunks(heap, B, S, A + S, L - S, out + S, twiddles, t);
        if (r) return r;
        uint32_t* T = (uint32_t*)heap_alloc(heap, 8 * S, 8);
        r = hntt_multiply(heap, A, B, S, T, twiddles, t);
        if (r == 0) {
            memcpy(out, T, 4 * S);
            add_carry(out + S, T + S, S, L);
        }
        heap_free(T);
        return r;
    }
    r = hntt_multiply(heap, A, B, S, out, twiddles, t);
    if (r) return r;
    uint32_t* T = (uint32_t*)heap_alloc(heap, 8 * S, 8);
    const uint32_t* R = A + S;
    uint64_t rest = L - S, pos = S;
    uint64_t end = L + S;
    while (rest >= 3 * S) {
        r = hntt_multiply(heap, R + S, B, S, out + pos + S, twiddles, t);
        if (r == 0) r = hntt_multiply(heap, R, B, S, T, twiddles, t);
        if (r) {
            heap_free(T);
            return r;
        }
        add_carry(out + pos, T, 2 * S, end - pos);
        R += 2 * S;
        pos += 2 * S;
        rest -= 2 * S;
    }
    if (rest > 2 * S) {
        r = hntt_multiply(heap, R, B, S, T, twiddles, t);
        if (r) {
            heap_free(T);
            return r;
        }
        add_low_set_high(out + pos, T, S);
        R += S;
        pos += S;
        rest -= S;
    }
    if (rest == S) {
        r = hntt_multiply(heap, R, B, S, T, twiddles, t);
        if (r == 0) add_low_set_high(out + pos, T, S);
        heap_free(T);
        return r;
    }
    // S < rest <= 2S: the last piece first, written straight in, then the
    // chunk below it through T.
    heap_free(T);
    r = hntt_multiply_unbalanced_chunks(heap, B, S, R + S, rest - S, out + pos + S, twiddles, t);
    if (r) return r;
    T = (uint32_t*)heap_alloc(heap, 8 * S, 8);
    r = hntt_multiply(heap, R, B, S, T, twiddles, t);
    if (r == 0) add_carry(out + pos, T, 2 * S, end - pos);
    heap_free(T);
    return r;
}

int64_t hntt_multiply_unbalanced(Heap* heap, const uint32_t* a, uint64_t lenA, const uint32_t* b,
                                 uint64_t lenB, uint32_t* out, uint64_t cut,
                                 const FftTwiddleTables* twiddles, uint32_t t) {
    if (cut == 0) return hntt_multiply_unbalanced_chunks(heap, a, lenA, b, lenB, out, twiddles, t);
    if (cut >= lenA + lenB) return 0; // nothing kept
    uint64_t dA = cut > lenB ? cut - lenB : 0;
    uint64_t dB = cut > lenA ? cut - lenA : 0;
    a += dA;
    lenA -= dA;
    b += dB;
    lenB -= dB;
    cut -= dA + dB;
    const uint32_t *A, *B;
    uint64_t L, S;
    order_longer(a, lenA, b, lenB, &A, &L, &B, &S);
    if (L == S) return hntt_multiply_truncated(heap, A, B, L, out, cut, twiddles, t);
    if (L <= 4 * S) {
        uint32_t k, m;
        if (hntt_params_multiply(L + S, &k, &m) != 0) fatal_error(TOO_LARGE);
        return hntt_multiply_truncated_core(heap, A, L, B, S, out, cut, twiddles, k, m, t);
    }
    uint32_t* full = (uint32_t*)heap_alloc(heap, 4 * (L + S), 8);
    int64_t r = hntt_multiply_unbalanced_chunks(heap, A, L, B, S, full, twiddles, t);
    if (r == 0) memcpy(out, full + cut, 4 * (L + S - cut));
    heap_free(full);
    return r;
}
