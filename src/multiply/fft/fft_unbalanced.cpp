// Unbalanced FFT product: chunks C_i = A[i*b, (i+1)*b) of the longer operand
// times B, each P_i = C_i * B (2b words) belonging at out[i*b, i*b + 2b).
// Every other P_i is written in place; those between are added from one
// 2b-word scratch. Invariant: the words written hold (A mod 2^(32kb)) * B for
// the k chunks consumed, a value below 2^(32(k+1)b), so an added carry always
// dies inside the words already written.
#include <cstring>

#include "bignum/bignum.h"
#include "multiply/fft/fft_internal.h"

// out[0, n) += R[0, n), the carry rippling upward until it dies.
static void add_ripple(uint32_t* out, const uint32_t* R, uint64_t n) {
    uint64_t c = words_add_in_place(out, R, n);
    for (uint32_t* p = out + n; c; p++)
        c = ++*p == 0;
}

// out[0, b) += R[0, b); out[b, 2b) = R[b, 2b) plus that carry (the upper
// half is not yet written; a carry past it is dropped).
static void add_low_store_high(uint32_t* out, const uint32_t* R, uint64_t b) {
    uint64_t c = words_add_in_place(out, R, b);
    for (uint64_t i = b; i < 2 * b; i++) {
        uint64_t s = uint64_t(R[i]) + c;
        out[i] = uint32_t(s);
        c = s >> 32;
    }
}

// The product of the w-word piece X (w <= b) and B into out[0, b + w).
static void tail_product(Heap* heap, const uint32_t* B, uint64_t b, const uint32_t* X, uint64_t w,
                         uint32_t* out, FftTwiddleTables* tables) {
    if (w < MUL_FFT_THRESHOLD)
        (void)mul_small_unbalanced(heap, B, b, X, w, out);
    else
        (void)fft_multiply_unbalanced(heap, B, b, X, w, out, tables);
}

uint64_t fft_multiply_unbalanced(Heap* heap, const uint32_t* A, uint64_t a, const uint32_t* B,
                                 uint64_t b, uint32_t* out, FftTwiddleTables* tables) {
    if (a < b) {
        const uint32_t* t = A;
        A = B;
        B = t;
        uint64_t n = a;
        a = b;
        b = n;
    }
    if (b < MUL_FFT_THRESHOLD) return mul_small_unbalanced(heap, A, a, B, b, out);
    int32_t r1 = fft_row_find(64 * b);
    if (r1 < 0) fatal_error(L"Maximum FFT size Exceeded.");
    int32_t r2 = fft_row_find(32 * (a + b));
    if (r2 >= 0 && FFT_SIZE_TABLE[r2].code == FFT_SIZE_TABLE[r1].code) {
        const FftSizeRow& row = FFT_SIZE_TABLE[r2];
        return fft_multiply_core(heap, A, a, B, b, out, tables, uint32_t(row.code),
                                 uint32_t(row.bits));
    }
    if (a <= 2 * b) {
        tail_product(heap, B, b, A + b, a - b, out + b, tables);
        uint32_t* R = static_cast<uint32_t*>(heap_alloc(heap, 8 * b, 8));
        (void)fft_multiply(heap, A, B, b, R, tables);
        memcpy(out, R, b * sizeof(uint32_t));
        add_ripple(out + b, R + b, b);
        heap_free(R);
        return 0;
    }
    (void)fft_multiply(heap, A, B, b, out, tables);
    uint32_t* R = static_cast<uint32_t*>(heap_alloc(heap, 8 * b, 8));
    uint64_t i = 1, w = a - b;
    while (w >= 3 * b) {
        (void)fft_multiply(heap, A + (i + 1) * b, B, b, out + (i + 1) * b, tables);
        (void)fft_multiply(heap, A + i * b, B, b, R, tables);
        add_ripple(out + i * b, R, 2 * b);
        i += 2;
        w -= 2 * b;
    }
    if (w > 2 * b) {
        (void)fft_multiply(heap, A + i * b, B, b, R, tables);
        add_low_store_high(out + i * b, R, b);
        i++;
        w -= b;
    }
    if (w == b) {
        (void)fft_multiply(heap, A + i * b, B, b, R, tables);
        add_low_store_high(out + i * b, R, b);
        heap_free(R);
        return 0;
    }
    heap_free(R);
    tail_product(heap, B, b, A + (i + 1) * b, w - b, out + (i + 1) * b, tables);
    R = static_cast<uint32_t*>(heap_alloc(heap, 8 * b, 8));
    (void)fft_multiply(heap, A + i * b, B, b, R, tables);
    add_ripple(out + i * b, R, 2 * b);
    heap_free(R);
    return 0;
}
