// FFT squares and products of word arrays. Scratch per product, all from the
// caller's Heap, 16-byte aligned: a complex array of 8f bytes per operand and
// a points buffer of 4f bytes (square 12f, product 20f bytes).
#include <cstring>

#include "bignum/bignum.h"
#include "multiply/fft/fft_internal.h"

// Row for operands of `words` words (64*words bits of product), or the end.
static const FftSizeRow& row_for(uint64_t x) {
    int32_t row = fft_row_find(x);
    if (row < 0) fatal_error(L"Maximum FFT size Exceeded.");
    return FFT_SIZE_TABLE[row];
}

uint64_t fft_square(Heap* heap, const uint32_t* a, uint64_t n, uint32_t* out,
                    FftTwiddleTables* tables) {
    if (n < SQR_FFT_THRESHOLD) return sqr_small(heap, a, n, out, 0);
    const FftSizeRow& row = row_for(64 * n);
    const uint32_t code = uint32_t(row.code);
    const uint32_t b = uint32_t(row.bits);
    const uint64_t f = fft_code_length(code);
    tables = fft_tables_for(tables, code);
    double* T = static_cast<double*>(heap_alloc(heap, 8 * f, 16));
    uint32_t* P = static_cast<uint32_t*>(heap_alloc(heap, 4 * f, 16));
    fft_words_to_points(P, f / 2, a, n, b);
    fft_forward_lower(P, T, code, tables);
    fft_square_inverse(P, T, code, b, tables);
    fft_points_to_words(P, f, out, 2 * n, b);
    heap_free(T);
    heap_free(P);
    return 0;
}

// Operand, length and words skipped of a product cut by `cut` words: when
// cut > n the low cut - n words of each operand are left out.
struct Cut {
    uint64_t shift, m, skip;
};
static Cut cut_of(uint64_t n, uint64_t cut) {
    if (cut <= n) return {0, n, cut};
    return {cut - n, 2 * n - cut, 2 * n - cut};
}

uint64_t fft_square_truncated(Heap* heap, const uint32_t* a, uint64_t n, uint32_t* out,
                              uint64_t cut, FftTwiddleTables* tables) {
    if (cut == 0) return fft_square(heap, a, n, out, tables);
    Cut c = cut_of(n, cut);
    uint32_t* R = static_cast<uint32_t*>(heap_alloc(heap, 8 * c.m, 8));
    (void)fft_square(heap, a + c.shift, c.m, R, tables);
    memcpy(out, R + c.skip, (2 * n - cut) * sizeof(uint32_t));
    heap_free(R);
    return 0;
}

uint64_t fft_multiply(Heap* heap, const uint32_t* a, const uint32_t* b, uint64_t n, uint32_t* out,
                      FftTwiddleTables* tables) {
    if (n < MUL_FFT_THRESHOLD) return mul_small(heap, a, b, n, out, 0);
    const FftSizeRow& row = row_for(64 * n);
    return fft_multiply_core(heap, a, n, b, n, out, tables, uint32_t(row.code), uint32_t(row.bits));
}

uint64_t fft_multiply_truncated(Heap* heap, const uint32_t* a, const uint32_t* b, uint64_t n,
                                uint32_t* out, uint64_t cut, FftTwiddleTables* tables) {
    if (cut == 0) return fft_multiply(heap, a, b, n, out, tables);
    Cut c = cut_of(n, cut);
    const FftSizeRow& row = row_for(64 * c.m);
    return fft_multiply_truncated_core(heap, a + c.shift, c.m, b + c.shift, c.m, out, c.skip,
                                       tables, uint32_t(row.code), uint32_t(row.bits));
}

// Both operands transformed, multiplied, carried and packed: words [skip,
// na + nb) of the product go to out.
static void product_words(Heap* heap, const uint32_t* a, uint64_t na, const uint32_t* b,
                          uint64_t nb, uint32_t* out, uint64_t skip, FftTwiddleTables* tables,
                          uint32_t code, uint32_t bits) {
    const uint64_t f = fft_code_length(code);
    tables = fft_tables_for(tables, code);
    double* TA = static_cast<double*>(heap_alloc(heap, 8 * f, 16));
    double* TB = static_cast<double*>(heap_alloc(heap, 8 * f, 16));
    uint32_t* P = static_cast<uint32_t*>(heap_alloc(heap, 4 * f, 16));
    const uint32_t* src[2] = {a, b};
    const uint64_t len[2] = {na, nb};
    double* dst[2] = {TA, TB};
    for (int i = 0; i < 2; i++) {
        // An operand that fits the lower half skips the zero upper half.
        if (bits * (f / 2) < 32 * len[i]) {
            fft_words_to_points(P, f, src[i], len[i], bits);
            fft_forward(P, dst[i], code, tables);
        } else {
            fft_words_to_points(P, f / 2, src[i], len[i], bits);
            fft_forward_lower(P, dst[i], code, tables);
        }
    }
    fft_multiply_inverse(P, TA, TB, code, bits, tables);
    if (skip == 0) {
        fft_points_to_words(P, f, out, na + nb, bits);
    } else {
        // TA's 8f bytes hold the whole product's na + nb <= f*bits/32 words.
        uint32_t* W = reinterpret_cast<uint32_t*>(TA);
        fft_points_to_words(P, f, W, na + nb, bits);
        memcpy(out, W + skip, (na + nb - skip) * sizeof(uint32_t));
    }
    heap_free(TA);
    heap_free(TB);
    heap_free(P);
}

uint64_t fft_multiply_core(Heap* heap, const uint32_t* a, uint64_t na, const uint32_t* b,
                           uint64_t nb, uint32_t* out, FftTwiddleTables* tables, uint32_t code,
                           uint32_t bits) {
    product_words(heap, a, na, b, nb, out, 0, tables, code, bits);
    return 0;
}

uint64_t fft_multiply_truncated_core(Heap* heap, const uint32_t* a, uint64_t na, const uint32_t* b,
                                     uint64_t nb, uint32_t* out, uint64_t skip,
                                     FftTwiddleTables* tables, uint32_t code, uint32_t bits) {
    product_words(heap, a, na, b, nb, out, skip, tables, code, bits);
    return 0;
}
