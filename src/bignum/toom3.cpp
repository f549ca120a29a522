// Toom-3 products and squares in caller-owned output and scratch.
//
// n = 2k + m, k = ceil(n/3), 1 <= m <= k: a = a0 + a1 X + a2 X^2, X = B^k.
// C(x) = c0 + c1 x + c2 x^2 + c3 x^3 + c4 x^4 is evaluated at five points,
// every evaluation a sum of non-negative terms (1/2 taken scaled by 4):
//   P0 = a0 b0                                     = c0
//   P1 = (a0+a1+a2)(b0+b1+b2)       # top word <= 2 = C(1)
//   P2 = (a0+2a1+4a2)(b0+2b1+4b2)   # top word <= 6 = C(2)
//   P3 = (4a0+2a1+a2)(4b0+2b1+b2)   # top word <= 6 = 16 C(1/2)
//   Pi = a2 b2                                     = c4
// P1, P2, P3 are below 9, 49 and 49 B^2k: 2k + 1 words each.
//
// Layout (words): scratch[0, 2k+2) P1, [2k, 4k+2) P2, [4k, 6k+2) P3, each
// overlapping the previous by two words (their word 2k is saved first and
// word 2k + 1 is zero); A1, B1 at scratch[2k+2, 4k+4) until P2 overwrites
// them; A2, B2, Ah, Bh in out[0, 4k+4) until P0 and Pi replace them. One level
// uses 6k + 2 scratch words and hands scratch + 6k + 2 to its sub-products.
#include "bignum/bignum.h"
#include "bignum/internal.h"

// A1, A2, Ah of one operand in one pass; each k + 1 words.
static void evaluate(const uint32_t* a, uint64_t k, uint64_t m, uint32_t* e1, uint32_t* e2,
                     uint32_t* eh) {
    uint64_t c1 = 0, c2 = 0, ch = 0;
    for (uint64_t i = 0; i < k; i++) {
        uint64_t x0 = a[i], x1 = a[k + i], x2 = i < m ? a[2 * k + i] : 0;
        c1 += x0 + x1 + x2;
        c2 += x0 + 2 * x1 + 4 * x2;
        ch += 4 * x0 + 2 * x1 + x2;
        e1[i] = (uint32_t)c1;
        e2[i] = (uint32_t)c2;
        eh[i] = (uint32_t)ch;
        c1 >>= 32;
        c2 >>= 32;
        ch >>= 32;
    }
    e1[k] = (uint32_t)c1;
    e2[k] = (uint32_t)c2;
    eh[k] = (uint32_t)ch;
}

static void ripple_signed(uint32_t* w, int64_t carry) { words_ripple(w, carry); }

//   2 c2 = 10 P1 - P2 - P3 + 7 c0 + 7 c4
//   6 c1 = 2 P3 + P2 - 12 P1 - 21 c0 - 6 c4
//   6 c3 = 2 P2 + P3 - 12 P1 - 6 c0 - 21 c4
void toom3_interpolate(uint32_t* out, uint32_t* scratch, uint64_t k, uint64_t m,
                       const uint32_t tops[3]) {
    const uint64_t k2 = 2 * k, m2 = 2 * m;
    uint32_t* p1 = scratch;
    uint32_t* p2 = scratch + k2;
    uint32_t* p3 = scratch + 2 * k2;
    const uint32_t* c4 = out + 2 * k2;
    int64_t cg = 0, cu = 0, cv = 0;
    for (uint64_t i = 0; i < k2; i++) {
        int64_t x1 = p1[i], x2 = p2[i], x3 = p3[i], x0 = out[i];
        int64_t x4 = i < m2 ? (int64_t)c4[i] : 0;
        int64_t g = cg + 10 * x1 - x2 - x3 + 7 * x0 + 7 * x4;
        int64_t u = cu - 12 * x1 + x2 + 2 * x3 - 21 * x0 - 6 * x4;
        int64_t v = cv - 12 * x1 + 2 * x2 + x3 - 6 * x0 - 21 * x4;
        // Halving on the fly: bit 0 of word i of 2 c2 is bit 31 of word i - 1
        // of c2; the lowest bit of 2 c2 is zero.
        if (i > 0) out[k2 + i - 1] |= (uint32_t)g << 31;
        out[k2 + i] = (uint32_t)g >> 1;
        p1[i] = (uint32_t)u;
        p2[i] = (uint32_t)v;
        cg = g >> 32;
        cu = u >> 32;
        cv = v >> 32;
    }
    const int64_t t2 = tops[0], t1 = tops[1], t3 = tops[2];
    int64_t g = cg + 10 * t1 - t2 - t3;
    out[2 * k2 - 1] |= (uint32_t)g << 31;
    ripple_signed(out + 2 * k2, g >> 1);  // c2's top onto c4
    p3[0] = (uint32_t)(cv + 2 * t2 + t3 - 12 * t1);
    ripple_signed(p2, cu + 2 * t3 + t2 - 12 * t1);
    // scratch[0, 4k + 1) = 6 c1 + 6 c3 B^2k; divide exactly by 6 from the top.
    uint64_t r = 0;
    for (uint64_t i = 2 * k2 + 1; i-- > 0;) {
        uint64_t x = (r << 32) | scratch[i];
        scratch[i] = (uint32_t)(x / 6);
        r = x % 6;
    }
    if (r != 0)
        fatal_assertion(L"Impossible Functional Result: ", L"Toom-3 Multiplication",
                        L"Division by 6 produced a non-zero remainder.");
    uint32_t carry = words_add_in_place(out + k, scratch, 2 * k2 + 1);
    if (carry) words_ripple(out + 5 * k + 1, carry);
}

void toom3_multiply(const uint32_t* a, const uint32_t* b, uint64_t n, uint32_t* out,
                    uint32_t* scratch) {
    if (n < MUL_TOOM3_THRESHOLD) {
        karatsuba_multiply(a, b, n, out, scratch);
        return;
    }
    const uint64_t k = (n + 2) / 3, m = n - 2 * k;
    uint32_t* sub = scratch + 6 * k + 2;
    evaluate(a, k, m, scratch + 2 * k + 2, out, out + 2 * k + 2);
    evaluate(b, k, m, scratch + 3 * k + 3, out + k + 1, out + 3 * k + 3);
    uint32_t tops[3];
    toom3_multiply(scratch + 2 * k + 2, scratch + 3 * k + 3, k + 1, scratch, sub);
    tops[1] = scratch[2 * k];
    toom3_multiply(out, out + k + 1, k + 1, scratch + 2 * k, sub);
    tops[0] = scratch[4 * k];
    toom3_multiply(out + 2 * k + 2, out + 3 * k + 3, k + 1, scratch + 4 * k, sub);
    tops[2] = scratch[6 * k];
    toom3_multiply(a, b, k, out, sub);
    toom3_multiply(a + 2 * k, b + 2 * k, m, out + 4 * k, sub);
    toom3_interpolate(out, scratch, k, m, tops);
}

void toom3_square(const uint32_t* a, uint64_t n, uint32_t* out, uint32_t* scratch) {
    if (n < SQR_TOOM3_THRESHOLD) {
        karatsuba_square(a, n, out, scratch);
        return;
    }
    const uint64_t k = (n + 2) / 3, m = n - 2 * k;
    uint32_t* sub = scratch + 6 * k + 2;
    evaluate(a, k, m, scratch + 2 * k + 2, out, out + 2 * k + 2);
    uint32_t tops[3];
    toom3_square(scratch + 2 * k + 2, k + 1, scratch, sub);
    tops[1] = scratch[2 * k];
    toom3_square(out, k + 1, scratch + 2 * k, sub);
    tops[0] = scratch[4 * k];
    toom3_square(out + 2 * k + 2, k + 1, scratch + 4 * k, sub);
    tops[2] = scratch[6 * k];
    toom3_square(a, k, out, sub);
    toom3_square(a + 2 * k, m, out + 4 * k, sub);
    toom3_interpolate(out, scratch, k, m, tops);
}

static void toom3_block(const uint32_t* x, const uint32_t* y, uint64_t t, uint32_t* out,
                        uint32_t* scratch) {
    toom3_multiply(x, y, t, out, scratch);
}

static void toom3_tail(const uint32_t* y, uint64_t t, const uint32_t* x, uint64_t r,
                       uint32_t* out, uint32_t* scratch) {
    if (r < MUL_TOOM3_THRESHOLD)
        karatsuba_multiply_unbalanced(y, t, x, r, out, scratch);
    else
        toom3_multiply_unbalanced(y, t, x, r, out, scratch);
}

void toom3_multiply_unbalanced(const uint32_t* a, uint64_t la, const uint32_t* b, uint64_t lb,
                               uint32_t* out, uint32_t* scratch) {
    if (la == lb) {
        toom3_multiply(a, b, la, out, scratch);
        return;
    }
    if ((la < lb ? la : lb) < MUL_TOOM3_THRESHOLD)
        karatsuba_multiply_unbalanced(a, la, b, lb, out, scratch);
    else
        unbalanced_by_chunks(a, la, b, lb, out, scratch, toom3_block, toom3_tail);
}
