// Schoolbook products and squares: the leaves of every exact product.
//
// Accumulator bound: a word product, one stored word and one carry add up to
// at most (B - 1)^2 + 2(B - 1) = 2^64 - 1, so a 64-bit accumulator never
// overflows.
#include <cstring>

#include "bignum/bignum.h"
#include "bignum/internal.h"

// out[0, ll] = lng * m, carry in out[ll].
static inline void row_set(const uint32_t* lng, uint64_t ll, uint32_t m, uint32_t* out) {
    uint64_t carry = 0;
    for (uint64_t i = 0; i < ll; i++) {
        uint64_t acc = (uint64_t)lng[i] * m + carry;
        out[i] = (uint32_t)acc;
        carry = acc >> 32;
    }
    out[ll] = (uint32_t)carry;
}

// out[0, ll) += lng * m; the carry is stored (not added) into out[ll].
static inline void row_add(const uint32_t* lng, uint64_t ll, uint32_t m, uint32_t* out) {
    uint64_t carry = 0;
    for (uint64_t i = 0; i < ll; i++) {
        uint64_t acc = (uint64_t)lng[i] * m + out[i] + carry;
        out[i] = (uint32_t)acc;
        carry = acc >> 32;
    }
    out[ll] = (uint32_t)carry;
}

#if BIGNUM_LIMB64
// The x64 builds multiply pairs of words as 64-bit limbs (64 x 64 -> 128-bit
// products): a quarter of the multiplications of the word loops. Operands of
// up to LIMB64_MAX_WORDS words are copied into zero-padded limb arrays on the
// stack; the product is formed there and its ll + ls words copied out.
static constexpr uint64_t LIMB64_MAX_WORDS = 64;
#endif

void basecase_multiply_unbalanced(const uint32_t* lng, uint64_t ll, const uint32_t* shrt,
                                  uint64_t ls, uint32_t* out) {
#if BIGNUM_LIMB64
    if (ls > 1 && ls <= LIMB64_MAX_WORDS) {
        // Chunks of the longer operand; each chunk product overlaps the
        // previous one by ls words, which are added with their carry.
        uint64_t a[LIMB64_MAX_WORDS / 2], b[LIMB64_MAX_WORDS / 2], z[LIMB64_MAX_WORDS + 1];
        const uint64_t lb = limbs_load(shrt, ls, b);
        for (uint64_t c = 0; c < ll; c += LIMB64_MAX_WORDS) {
            const uint64_t m = ll - c < LIMB64_MAX_WORDS ? ll - c : LIMB64_MAX_WORDS;
            limbs_multiply(a, limbs_load(lng + c, m, a), b, lb, z);
            const uint32_t* zw = (const uint32_t*)z;
            if (c == 0) {
                memcpy(out, zw, (m + ls) * sizeof(uint32_t));
                continue;
            }
            uint32_t carry = words_add_in_place(out + c, zw, ls);
            memcpy(out + c + ls, zw + ls, m * sizeof(uint32_t));
            if (carry) words_ripple(out + c + ls, carry);
        }
        return;
    }
#endif
    row_set(lng, ll, shrt[0], out);
    for (uint64_t j = 1; j < ls; j++) row_add(lng, ll, shrt[j], out + j);
}

void basecase_multiply(const uint32_t* a, const uint32_t* b, uint64_t n, uint32_t* out) {
    basecase_multiply_unbalanced(a, n, b, n, out);
}

void basecase_square(const uint32_t* a, uint64_t n, uint32_t* out) {
#if BIGNUM_LIMB64
    if (n <= LIMB64_MAX_WORDS && n > 1) {
        uint64_t x[LIMB64_MAX_WORDS / 2], z[LIMB64_MAX_WORDS];
        limbs_square(x, limbs_load(a, n, x), z);
        memcpy(out, z, 2 * n * sizeof(uint32_t));
        return;
    }
#endif
    if (n == 1) {
        uint64_t s = (uint64_t)a[0] * a[0];
        out[0] = (uint32_t)s;
        out[1] = (uint32_t)(s >> 32);
        return;
    }
    // Cross products a[i] * a[j], i < j, each once, into out[1, 2n - 1).
    row_set(a + 1, n - 1, a[0], out + 1);
    for (uint64_t i = 1; i + 1 < n; i++) row_add(a + i + 1, n - 1 - i, a[i], out + 2 * i + 1);
    out[2 * n - 1] = 0;
    // Double the cross terms and add the diagonal, bottom up. The final carry
    // is zero: the square fits 2n words.
    uint64_t s = (uint64_t)a[0] * a[0];
    out[0] = (uint32_t)s;
    uint64_t acc = (s >> 32) + 2 * (uint64_t)out[1];
    out[1] = (uint32_t)acc;
    for (uint64_t i = 1; i < n; i++) {
        s = (uint64_t)a[i] * a[i];
        acc = (uint32_t)s + (acc >> 32) + 2 * (uint64_t)out[2 * i];
        out[2 * i] = (uint32_t)acc;
        acc = (s >> 32) + (acc >> 32) + 2 * (uint64_t)out[2 * i + 1];
        out[2 * i + 1] = (uint32_t)acc;
    }
}

uint32_t words_add_in_place(uint32_t* dst, const uint32_t* src, uint64_t n) {
    uint64_t carry = 0;
    for (uint64_t i = 0; i < n; i++) {
        carry += (uint64_t)dst[i] + src[i];
        dst[i] = (uint32_t)carry;
        carry >>= 32;
    }
    return (uint32_t)carry;
}
