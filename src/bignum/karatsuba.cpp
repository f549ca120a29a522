// Karatsuba products and squares in caller-owned output and scratch.
//
// Split n = l + h, l = ceil(n/2): a = a_lo + a_hi B^l.
//   a b = L + (L + H - s |a_lo - a_hi| |b_lo - b_hi|) B^l + H B^2l,
//   L = a_lo b_lo, H = a_hi b_hi, s = +1 when both differences have the same sign.
// The differences live in out[0, 2l) until L replaces them; one level uses 2l
// scratch words (the middle product) and hands scratch + 2l to all three
// sub-products, so S_K(n) = 2l + S_K(l).
#include "bignum/bignum.h"
#include "bignum/internal.h"
#include "bignum/karatsuba_steps.h"

typedef KaratsubaSteps<uint32_t, uint64_t, int64_t> Steps;

void karatsuba_multiply(const uint32_t* a, const uint32_t* b, uint64_t n, uint32_t* out,
                        uint32_t* scratch) {
    if (n < MUL_KARATSUBA_THRESHOLD) {
        basecase_multiply(a, b, n, out);
        return;
    }
#if BIGNUM_LIMB64
    if (n <= LIMB64_KARATSUBA_MAX_WORDS) {
        limb64_karatsuba_multiply(a, b, n, out);
        return;
    }
#endif
    Steps::multiply_level(a, b, n, out, scratch, karatsuba_multiply);
}

void karatsuba_square(const uint32_t* a, uint64_t n, uint32_t* out, uint32_t* scratch) {
    if (n < SQR_KARATSUBA_THRESHOLD) {
        basecase_square(a, n, out);
        return;
    }
#if BIGNUM_LIMB64
    if (n <= LIMB64_KARATSUBA_MAX_WORDS) {
        limb64_karatsuba_square(a, n, out);
        return;
    }
#endif
    Steps::square_level(a, n, out, scratch, karatsuba_square);
}

static void karatsuba_block(const uint32_t* x, const uint32_t* y, uint64_t t, uint32_t* out,
                            uint32_t* scratch) {
    karatsuba_multiply(x, y, t, out, scratch);
}

// Tail of r < t words of the longer operand times the t-word shorter one.
static void karatsuba_tail(const uint32_t* y, uint64_t t, const uint32_t* x, uint64_t r,
                           uint32_t* out, uint32_t* scratch) {
    if (r < MUL_KARATSUBA_THRESHOLD)
        basecase_multiply_unbalanced(y, t, x, r, out);
    else
        karatsuba_multiply_unbalanced(y, t, x, r, out, scratch);
}

void karatsuba_multiply_unbalanced(const uint32_t* a, uint64_t la, const uint32_t* b, uint64_t lb,
                                   uint32_t* out, uint32_t* scratch) {
    if (la == lb) {
        karatsuba_multiply(a, b, la, out, scratch);
        return;
    }
    const uint64_t t = la < lb ? la : lb;
    if (t >= MUL_KARATSUBA_THRESHOLD)
        unbalanced_by_chunks(a, la, b, lb, out, scratch, karatsuba_block, karatsuba_tail);
    else if (la > lb)
        basecase_multiply_unbalanced(a, la, b, lb, out);
    else
        basecase_multiply_unbalanced(b, lb, a, la, out);
}
