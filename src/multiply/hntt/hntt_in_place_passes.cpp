// Passes between the packed word form and the element form of the product in
// one buffer, with no second buffer: pieces of R words spread into elements
// of s = n + 1 words (n = 2R + 2), weighted for a negacyclic convolution, and
// a cyclic convolution folded back into words.
//
// Order rules that make them safe in place (element i needs s - R = R + 3
// words more than its piece):
//   ascending  (spread, weight):   dst + (i + 1) s <= src + (i + 1) R for
//                                  every i but the last: element i never
//                                  reaches a piece still to be read
//   descending (weight_down):      dst >= src: the pieces j < i still to be
//                                  read lie below src + i R <= dst + i s
//
// The negacyclic weight of element i is theta^i, theta = 2^(N / 2^c) =
// sqrt2^(N / 2^(c-1)), theta^(2^c) = 2^N = -1: a convolution of 2^c pieces
// weighted so is the product modulo B^(R 2^c) + 1 (B = 2^32).
#include <cstring>

#include "multiply/hntt/fnt_internal.h"

namespace {

// Copies n words up from the lowest, safe when dst lies below src.
void copy_up(uint32_t* dst, const uint32_t* src, uint64_t n) {
    if (dst + n <= src || src + n <= dst)
        std::memcpy(dst, src, 4 * n);
    else
        std::memmove(dst, src, 4 * n);
}

// Element i of a weighted spread: piece i times sqrt2^(i step), through the
// scratch (the element may overwrite its own piece).
void weight_one(uint32_t* dst, uint64_t n, uint64_t s, const uint32_t* src, uint64_t R,
                uint32_t* scratch, uint64_t i, uint64_t step) {
    std::memcpy(scratch, src + i * R, 4 * R);
    std::memset(scratch + R, 0, 4 * (s - R));
    const uint64_t e = i * step; // < 2N
    fnt_mul_pow2(scratch, n, e == 0 ? 0 : 128 * n - e, dst + i * s);
}

uint64_t weight_step(uint64_t n, uint32_t c) {
    return c == 0 ? 0 : (32 * n) >> (c - 1);
}

} // namespace

void hntt_spread_pieces(uint32_t* dst, uint64_t n, uint64_t s, uint32_t c, const uint32_t* src,
                        uint64_t R) {
    hntt_check_address_limit(s, c);
    const uint64_t count = 1ull << c;
    for (uint64_t i = 0; i < count; i++) {
        copy_up(dst + i * s, src + i * R, R);
        std::memset(dst + i * s + R, 0, 4 * (s - R));
    }
}

void hntt_weight_pieces(uint32_t* dst, uint64_t n, uint64_t s, uint32_t c, const uint32_t* src,
                        uint64_t R, uint32_t* scratch) {
    const uint64_t step = weight_step(n, c);
    for (uint64_t i = 0; i < (1ull << c); i++)
        weight_one(dst, n, s, src, R, scratch, i, step);
}

void hntt_weight_pieces_down(uint32_t* dst, uint64_t n, uint64_t s, uint32_t c, const uint32_t* src,
                             uint64_t R, uint32_t* scratch) {
    const uint64_t step = weight_step(n, c);
    for (uint64_t i = 1ull << c; i-- > 0;)
        weight_one(dst, n, s, src, R, scratch, i, step);
}

void hntt_weight_pieces_checked(uint32_t* dst, uint64_t n, uint64_t s, uint32_t c,
                                const uint32_t* src, uint64_t R, uint32_t* scratch) {
    hntt_check_address_limit(s, c);
    hntt_weight_pieces(dst, n, s, c, src, R, scratch);
}

void hntt_weight_pieces_down_checked(uint32_t* dst, uint64_t n, uint64_t s, uint32_t c,
                                     const uint32_t* src, uint64_t R, uint32_t* scratch) {
    hntt_check_address_limit(s, c);
    hntt_weight_pieces_down(dst, n, s, c, src, R, scratch);
}

// L = R 2^c result words; each coefficient's words R..n-1 (R + 2 of them) are
// carried into the next; the last one's fold back to word 0 (B^L = 1 modulo
// B^L - 1). Requires R 2^c >= n - R.
uint32_t hntt_recombine_cyclic_in_place(uint32_t* buf, uint64_t n, uint64_t s, uint32_t c,
                                        uint64_t R, uint32_t* scratch) {
    const uint64_t count = 1ull << c, L = R << c, carry_words = n - R;
    uint32_t* T = scratch;
    uint32_t* U = scratch + n + 1;
    fnt_mul_pow2(buf, n, 2 * (uint64_t)c, T);
    std::memmove(buf, T, 4 * R);
    for (uint64_t j = 1; j < count; j++) {
        fnt_mul_pow2(buf + j * s, n, 2 * (uint64_t)c, U);
        fnt_add_carry_part(U, T, n, R);
        std::memmove(buf + j * R, U, 4 * R);
        if (U[n] != 0 || U[n - 1] != 0) return 1;
        uint32_t* x = T;
        T = U;
        U = x;
    }
    // Fold the last carry part in at word 0; a carry out of word L - 1
    // re-enters at word 0 (it cannot come round twice: the part is far
    // shorter than L).
    uint64_t acc = 0, i = 0;
    for (; i < carry_words; i++) {
        acc += (uint64_t)buf[i] + T[R + i];
        buf[i] = (uint32_t)acc;
        acc >>= 32;
    }
    for (; acc && i < L; i++) {
        acc += buf[i];
        buf[i] = (uint32_t)acc;
        acc >>= 32;
    }
    for (i = 0; acc && i < L; i++) {
        acc += buf[i];
        buf[i] = (uint32_t)acc;
        acc >>= 32;
    }
    return 0;
}

uint32_t hntt_recombine_cyclic_in_place_checked(uint32_t* buf, uint64_t n, uint64_t s, uint32_t c,
                                                uint64_t R, uint32_t* scratch) {
    hntt_check_address_limit(s, c);
    return hntt_recombine_cyclic_in_place(buf, n, s, c, R, scratch);
}
