// Forward (decimation in frequency) butterflies: sum and difference of two
// elements, each result multiplied by its own twiddle,
//
//   sum  <- (a + b) 2^s1      diff <- (a - b) 2^s2      (2^N = -1)
//
// placed on the fly: the words of a result shifted by 32w land w words up,
// those that pass word n come back at the bottom negated. Whole-word twiddles
// run both results in one dual-chain pass; bit twiddles read the inputs
// shifted, x 2^s = -x 2^(-(N - s)), one pass per result. Odd powers of sqrt2
// are the sum and difference in place followed by one sqrt2 pass per result.
#include "multiply/hntt/fnt_chain.h"
#include "multiply/hntt/hntt.h"

#include <cstring>

// out := (a + sign_b b) 2^s, 0 <= s < 2N.
static void shifted_result(const uint32_t* a, const uint32_t* b, int32_t sign_b, uint64_t n,
                           uint64_t s, uint32_t* out) {
    FntTerm t[2];
    fnt_shift_as_term(s, 32 * n, &t[0].sign, &t[0].t);
    t[1] = t[0];
    t[0].x = a;
    t[1].x = b;
    t[1].sign *= sign_b;
    fnt_combine_terms(t, 2, n, out);
}

void fnt_forward_butterfly_words(uint32_t* a, const uint32_t* b, uint64_t n, uint64_t w,
                                 uint32_t* out) {
    fnt_forward_words(a, b, n, 0, 1, w, 1, a, out);
}

void fnt_forward_butterfly_words_out(const uint32_t* a, const uint32_t* b, uint64_t n, uint64_t w,
                                     uint32_t* sum, uint32_t* diff) {
    fnt_forward_words(a, b, n, 0, 1, w, 1, sum, diff);
}

void fnt_forward_butterfly_bits(uint32_t* a, const uint32_t* b, uint64_t n, uint64_t s,
                                uint32_t* out) {
    shifted_result(a, b, -1, n, s, out); // before the sum overwrites a
    shifted_result(a, b, 1, n, 0, a);
}

void fnt_forward_butterfly(uint32_t* a, const uint32_t* b, uint64_t n, uint64_t s, uint32_t* out) {
    if (s % 32)
        fnt_forward_butterfly_bits(a, b, n, s, out);
    else
        fnt_forward_butterfly_words(a, b, n, s / 32, out);
}

void fnt_forward_butterfly_twiddled_bits(const uint32_t* a, const uint32_t* b, uint64_t n,
                                         uint64_t s1, uint64_t s2, uint32_t* sum, uint32_t* diff) {
    shifted_result(a, b, 1, n, s1, sum);
    shifted_result(a, b, -1, n, s2, diff);
}

void fnt_forward_butterfly_twiddled_bits_wrap(const uint32_t* a, const uint32_t* b, uint64_t n,
                                              uint64_t s1, uint64_t s2, uint32_t* sum,
                                              uint32_t* diff) {
    fnt_forward_butterfly_twiddled_bits(a, b, n, s1, s2, sum, diff);
}

void fnt_forward_butterfly_twiddled_words(const uint32_t* a, const uint32_t* b, uint64_t n,
                                          uint64_t w1, uint64_t w2, uint32_t* sum, uint32_t* diff) {
    fnt_forward_words(a, b, n, w1, 1, w2, 1, sum, diff);
}

void fnt_forward_butterfly_twiddled_words_wrap(const uint32_t* a, const uint32_t* b, uint64_t n,
                                               uint64_t w1, uint64_t w2, uint32_t* sum,
                                               uint32_t* diff) {
    // 2^(32 w2) = -2^(32 (w2 - n)): the difference placed as (b - a).
    fnt_forward_words(a, b, n, w1, 1, w2 - n, -1, sum, diff);
}

void fnt_forward_butterfly_pair_shifts(const uint32_t* a, const uint32_t* b, uint64_t n,
                                       uint64_t s1, uint64_t s2, uint32_t* sum, uint32_t* diff) {
    if (s1 % 32) {
        if (s2 / 32 < n)
            fnt_forward_butterfly_twiddled_bits(a, b, n, s1, s2, sum, diff);
        else
            fnt_forward_butterfly_twiddled_bits_wrap(a, b, n, s1, s2, sum, diff);
    } else if (s2 / 32 < n) {
        fnt_forward_butterfly_twiddled_words(a, b, n, s1 / 32, s2 / 32, sum, diff);
    } else {
        fnt_forward_butterfly_twiddled_words_wrap(a, b, n, s1 / 32, s2 / 32, sum, diff);
    }
}

void fnt_forward_butterfly_twiddled(uint32_t* a, uint32_t* b, uint64_t n, uint64_t e1, uint64_t e2,
                                    uint32_t* sum, uint32_t* diff) {
    if ((e1 & 1) == 0) {
        fnt_forward_butterfly_pair_shifts(a, b, n, e1 / 2, e2 / 2, sum, diff);
        return;
    }
    // sqrt2^e = 2^((e - 1)/2) sqrt2 for odd e.
    fnt_add_sub(a, b, n);
    fnt_mul_sqrt2_shift(a, n, (e1 - 1) / 2, sum);
    fnt_mul_sqrt2_shift(b, n, (e2 - 1) / 2, diff);
}

void fnt_load_piece(const HnttOperand* op, uint32_t* element, uint64_t i) {
    uint64_t start = i * op->p, n = op->n, count = 0;
    if (start < op->length) {
        count = op->length - start < op->p ? op->length - start : op->p;
        memcpy(element, op->words + start, 4 * count);
    }
    memset(element + count, 0, 4 * (n + 1 - count));
}
