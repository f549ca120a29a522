// In-cache inverse kernels (decimation in time): a block of 2^L elements at
// stride s, position i holding input rev_L(i), becomes in natural order
//
//   Y_k = sum_j y_j sqrt2^(-(e + E k) j),   E = 128n / 2^L,  e < E
//
// unscaled (the element finish divides by 2^k). The twist sqrt2^(-e j) is
// folded into the first level: pairs of even natural indices shift by bits
// or words, pairs of odd ones take the sqrt2 pair butterflies. The later
// levels multiply by w_(2^l)^(-m) = 2^(-m 2N / 2^l), whole-word moves (n/2
// words for w4, n/4 for w8, n/8 for w16, the last when n is a multiple of 8).
// Two scratch elements S, S' serve every radix.
#include "multiply/hntt/fnt_internal.h"

#define X(j) (x + (uint64_t)(j)*s)

// Elements 0..3 hold natural 0, 2, 1, 3.
void fnt_inverse_radix4(uint32_t* x, uint64_t n, uint64_t s, uint64_t e, uint32_t* scratch) {
    uint32_t *S = scratch, *S2 = scratch + n + 1;
    fnt_add_sub_pow2_out(X(0), X(1), n, e, S);                 // level 1, (0, 2)
    fnt_add_sub_sqrt2_pair(X(2), X(3), n, e, 3 * e, X(1), S2); // level 1, (1, 3)
    fnt_add_sub_out(X(0), X(1), n, X(2));                      // Y0, Y2
    fnt_add_sub_words_to(S, S2, n, n / 2, X(1), X(3));         // Y1, Y3
}

// Elements 0..7 hold natural 0, 4, 2, 6, 1, 5, 3, 7.
void fnt_inverse_radix8(uint32_t* x, uint64_t n, uint64_t s, uint64_t e, uint32_t* scratch) {
    uint32_t *S = scratch, *S2 = scratch + n + 1;
    fnt_add_sub_sqrt2_pair(X(6), X(7), n, 3 * e, 7 * e, S, S2);
    fnt_add_sub_sqrt2_pair(X(4), X(5), n, e, 5 * e, X(6), X(7));
    fnt_add_sub_words_out(X(7), S2, n, n / 2, X(4));
    fnt_add_sub(X(6), S, n);
    fnt_add_sub_sqrt2_pair(X(2), X(3), n, 2 * e, 6 * e, S2, X(5));
    fnt_add_sub_pow2_out(X(0), X(1), n, 2 * e, X(2));
    fnt_add_sub_words_to(X(2), X(5), n, n / 2, X(1), X(3));
    fnt_add_sub_words_out(X(1), X(7), n, n / 4, X(5));     // Y1, Y5
    fnt_add_sub_words_out(X(3), X(4), n, 3 * n / 4, X(7)); // Y3, Y7
    fnt_add_sub_out(X(0), S2, n, X(2));
    fnt_add_sub_out(X(0), X(6), n, X(4));           // Y0, Y4
    fnt_add_sub_words_out(X(2), S, n, n / 2, X(6)); // Y2, Y6
}

// Four elements holding natural 0, 2, 1, 3 of a length-4 sub-transform whose
// inputs carry the weights sqrt2^(-e0), ..., sqrt2^(-e3) (by position); the
// outputs land in natural order.
static void radix4_weighted(uint32_t* x, uint64_t n, uint64_t s, const uint64_t* w,
                            uint32_t* scratch) {
    uint32_t *S = scratch, *S2 = scratch + n + 1;
    fnt_add_sub_sqrt2_pair(X(2), X(3), n, w[2], w[3], S, S2);
    fnt_add_sub_sqrt2_pair(X(0), X(1), n, w[0], w[1], X(2), X(3));
    fnt_add_sub_words_to(X(2), S, n, 0, X(0), X(2));
    fnt_add_sub_words_to(X(3), S2, n, n / 2, X(1), X(3));
}

// Elements 0..7 hold the even natural indices (0, 8, 4, 12, 2, 10, 6, 14),
// 8..15 the odd ones (1, 9, 5, 13, 3, 11, 7, 15). The even half is the
// radix-8 kernel with offset 2e, giving E_k in place; the odd half is two
// weighted length-4 transforms (odd indices 1, 5, 9, 13 and 3, 7, 11, 15, odd
// weights e (2m + 1)) leaving E'_k at 8 + k and O'_k at 12 + k; then for each
// k < 4 the last two levels:
//   O_k = E'_k + w8^-k O'_k,  O_(k+4) = E'_k - w8^-k O'_k    (into S, S')
//   Y_k = E_k + w16^-k O_k,   Y_(k+8) = E_k - w16^-k O_k     (k, 8 + k)
//   Y_(k+4), Y_(k+12) likewise from E_(k+4) and O_(k+4)       (k + 4, 12 + k)
void fnt_inverse_radix16(uint32_t* x, uint64_t n, uint64_t s, uint64_t e, uint32_t* scratch) {
    uint32_t *S = scratch, *S2 = scratch + n + 1;
    fnt_inverse_radix8(x, n, s, 2 * e, scratch);
    const uint64_t w1[4] = {e, 9 * e, 5 * e, 13 * e}, w3[4] = {3 * e, 11 * e, 7 * e, 15 * e};
    radix4_weighted(X(8), n, s, w1, scratch);
    radix4_weighted(X(12), n, s, w3, scratch);
    for (uint64_t k = 0; k < 4; k++) {
        fnt_add_sub_words_to(X(8 + k), X(12 + k), n, k * n / 4, S, S2);
        fnt_add_sub_words_to(X(k), S, n, k * n / 8, X(k), X(8 + k));
        fnt_add_sub_words_to(X(k + 4), S2, n, (k + 4) * n / 8, X(k + 4), X(12 + k));
    }
}

void fnt_inverse_radix8_unit(uint32_t* x, uint64_t n, uint64_t s, uint32_t* scratch) {
    fnt_inverse_radix8(x, n, s, 0, scratch);
}

void fnt_inverse_radix16_unit(uint32_t* x, uint64_t n, uint64_t s, uint32_t* scratch) {
    fnt_inverse_radix16(x, n, s, 0, scratch);
}

void fnt_inverse_radix8_columns(uint32_t* x, uint64_t n, uint64_t s, uint32_t L,
                                uint32_t* scratch) {
    uint64_t g = 1ull << (L - 3);
    uint64_t E = hntt_root_step(n, L);
    for (uint64_t c = 0; c < g; c++)
        fnt_inverse_radix8(X(c), n, s * g, c * E, scratch);
}

void fnt_inverse_kernel(uint32_t* x, uint64_t n, uint64_t s, uint32_t L, uint64_t e,
                        uint32_t* scratch) {
    if (L == 2) return fnt_inverse_radix4(x, n, s, e, scratch);
    if (L == 3) return fnt_inverse_radix8(x, n, s, e, scratch);
    if (L == 4 && n % 8 == 0) return fnt_inverse_radix16(x, n, s, e, scratch);
    if (L == 4) {
        for (uint64_t q = 0; q < 4; q++)
            fnt_inverse_radix4(X(4 * q), n, s, 4 * e, scratch);
        for (uint64_t c = 0; c < 4; c++)
            fnt_inverse_radix4(X(c), n, 4 * s, e + c * 8 * n, scratch);
        return;
    }
    if (L == 5) {
        for (uint64_t q = 0; q < 8; q++)
            fnt_inverse_radix4(X(4 * q), n, s, 8 * e, scratch);
        for (uint64_t c = 0; c < 4; c++)
            fnt_inverse_radix8(X(c), n, 4 * s, e + c * 4 * n, scratch);
        return;
    }
    uint32_t r = n % 8 == 0 ? 4 : 3;
    uint64_t g = 1ull << (L - r);
    uint64_t E = hntt_root_step(n, L);
    for (uint64_t q = 0; q < (1ull << r); q++)
        fnt_inverse_kernel(X(q * g), n, s, L - r, e << r, scratch);
    for (uint64_t c = 0; c < g; c++) {
        if (r == 4)
            fnt_inverse_radix16(X(c), n, s * g, e + c * E, scratch);
        else
            fnt_inverse_radix8(X(c), n, s * g, e + c * E, scratch);
    }
}

void fnt_inverse_kernel_unit(uint32_t* x, uint64_t n, uint64_t s, uint32_t L, uint32_t* scratch) {
    if (L == 1) return fnt_add_sub(X(0), X(1), n);
    if (L == 2) {
        uint32_t* S = scratch;
        fnt_add_sub(X(0), X(1), n);
        fnt_add_sub_out(X(2), X(3), n, S);
        fnt_add_sub(X(0), X(2), n);
        fnt_add_sub_words_out(X(1), S, n, n / 2, X(3));
        return;
    }
    if (L == 3) return fnt_inverse_radix8_unit(x, n, s, scratch);
    if (L == 4 && n % 8 == 0) return fnt_inverse_radix16_unit(x, n, s, scratch);
    if (n % 8 != 0) {
        uint64_t g = 1ull << (L - 3);
        for (uint64_t q = 0; q < 8; q++)
            fnt_inverse_kernel_unit(X(q * g), n, s, L - 3, scratch);
        fnt_inverse_radix8_columns(x, n, s, L, scratch);
        return;
    }
    uint64_t g = 1ull << (L - 4);
    uint64_t E = hntt_root_step(n, L);
    for (uint64_t q = 0; q < 16; q++)
        fnt_inverse_kernel_unit(X(q * g), n, s, L - 4, scratch);
    for (uint64_t c = 0; c < g; c++)
        fnt_inverse_radix16(X(c), n, s * g, c * E, scratch);
}

// The finish variants: the kernel, then every output handed to the element
// finish in the fixed order, the first scratch element as its buffer.
static uint32_t finish_outputs(const HnttRecombineContext* cx, uint64_t first, uint64_t step,
                               uint32_t flag, uint32_t* x, uint64_t s, const uint8_t* order,
                               uint32_t count, uint32_t* buffer) {
    uint32_t r = 0;
    uint64_t v = flag ? cx->link : 0;
    for (uint32_t i = 0; i < count; i++)
        r |= fnt_element_finish(cx, X(order[i]), first + order[i] * step, v, buffer);
    return r;
}

static const uint8_t FINISH4[4] = {0, 2, 1, 3};
static const uint8_t FINISH8[8] = {1, 5, 3, 7, 0, 4, 2, 6};
static const uint8_t FINISH16[16] = {5, 13, 1, 9, 7, 15, 3, 11, 0, 8, 4, 12, 6, 14, 2, 10};

uint32_t fnt_inverse_radix4_finish(const HnttRecombineContext* cx, uint64_t first, uint64_t step,
                                   uint32_t flag, uint32_t* x, uint64_t n, uint64_t s, uint64_t e,
                                   uint32_t* scratch) {
    fnt_inverse_radix4(x, n, s, e, scratch);
    return finish_outputs(cx, first, step, flag, x, s, FINISH4, 4, scratch);
}

uint32_t fnt_inverse_radix8_finish(const HnttRecombineContext* cx, uint64_t first, uint64_t step,
                                   uint32_t flag, uint32_t* x, uint64_t n, uint64_t s, uint64_t e,
                                   uint32_t* scratch) {
    fnt_inverse_radix8(x, n, s, e, scratch);
    return finish_outputs(cx, first, step, flag, x, s, FINISH8, 8, scratch);
}

uint32_t fnt_inverse_radix16_finish(const HnttRecombineContext* cx, uint64_t first, uint64_t step,
                                    uint32_t flag, uint32_t* x, uint64_t n, uint64_t s, uint64_t e,
                                    uint32_t* scratch) {
    fnt_inverse_radix16(x, n, s, e, scratch);
    return finish_outputs(cx, first, step, flag, x, s, FINISH16, 16, scratch);
}

uint32_t fnt_inverse_radix8_unit_finish(const HnttRecombineContext* cx, uint64_t step, uint32_t* x,
                                        uint64_t n, uint64_t s, uint32_t* scratch) {
    fnt_inverse_radix8_unit(x, n, s, scratch);
    return finish_outputs(cx, 0, step, 0, x, s, FINISH8, 8, scratch);
}

uint32_t fnt_inverse_radix16_unit_finish(const HnttRecombineContext* cx, uint64_t step, uint32_t* x,
                                         uint64_t n, uint64_t s, uint32_t* scratch) {
    fnt_inverse_radix16_unit(x, n, s, scratch);
    return finish_outputs(cx, 0, step, 0, x, s, FINISH16, 16, scratch);
}

#undef X
