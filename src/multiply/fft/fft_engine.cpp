// Power-of-two complex engine: plain transform F_L (X_k = sum x_m w_L^(mk))
// and odd transform G_L (Y_k = sum x_m w_2L^(m(2k+1))), w_n = exp(2*pi*i/n),
// unscaled, in place, depth first. With x_r = point j + r*L/4 and Q_r = point
// j of quarter r after the pass:
//
//   plain 4-way (w = w_L^j):          odd 4-way (w1 = w_2L^j, w2 = w_2L^(j+L/4)):
//     Q0 = (x0 + x2) + (x1 + x3)        b0 = (x0 + i x2) w1   b1 = (x1 + i x3) w2
//     Q1 = (x0 + x2) - (x1 + x3)        b2 = (x0 - i x2) /w1  b3 = (x1 - i x3) /w2
//     Q2 = ((x0 - x2) + i(x1 - x3)) w   Q0 = b0 + b1  Q1 = b0 - b1
//     Q3 = ((x0 - x2) - i(x1 - x3)) /w  Q2 = b2 + b3  Q3 = b2 - b3
//
// (/w: times the conjugate.) Quarters then take plain, odd, plain, plain
// (plain pass) or plain, odd, plain, odd (odd pass). Q1 carries no factor: the
// odd transform of its quarter accounts for it. A 4-point step is the pass at
// L = 4 storing Q0, Q2, Q1, Q3. The output is in neither natural nor
// bit-reversed order; the inverse engines undo the passes in reverse order
// and leave natural order, so nothing is ever permuted.
//
// Inverse passes (each gives 4x its input, the engine 2^a x in all):
//   plain: A = Q0 + Q1, B = Q0 - Q1, p = Q2 /w, m = Q3 w
//          x0 = A + (p + m), x2 = A - (p + m), x1 = B - i(p - m), x3 = B + i(p - m)
//   odd:   e0 = (Q0 + Q1) /w1, e2 = (Q2 + Q3) w1, e1 = (Q0 - Q1) /w2, e3 = (Q2 - Q3) w2
//          x0 = e0 + e2, x2 = -i(e0 - e2), x1 = e1 + e3, x3 = -i(e1 - e3)
#include "multiply/fft/fft_kernels.h"

// sqrt(1/2): cos of entry 1 of radix-2 level 3 (byte 40 of the block).
static inline double sqrt_half(const FftTwiddleSubtable* sub) {
    return sub->level[3][1];
}

// w8 and its conjugate in the two lanes
static inline C2 w8_pair(const FftTwiddleSubtable* sub) {
    const double h = sqrt_half(sub);
    alignas(16) double im[2] = {h, -h};
    return {v2_set1(h), v2_load(im)};
}

// ---------------------------------------------------------------------------
// 4-way butterflies on one column x_r = point j + r*L/4, in place.
// ---------------------------------------------------------------------------

static FFT_INLINE void bfly_plain(C2& x0, C2& x1, C2& x2, C2& x3, C2 w) {
    C2 s02 = x0 + x2, d02 = x0 - x2, s13 = x1 + x3, d13 = c2_mul_i(x1 - x3);
    x0 = s02 + s13;
    x1 = s02 - s13;
    x2 = c2_mul(d02 + d13, w);
    x3 = c2_mulc(d02 - d13, w);
}

static FFT_INLINE void bfly_odd(C2& x0, C2& x1, C2& x2, C2& x3, C2 w1, C2 w2) {
    C2 i2 = c2_mul_i(x2), i3 = c2_mul_i(x3);
    C2 b0 = c2_mul(x0 + i2, w1), b1 = c2_mul(x1 + i3, w2);
    C2 b2 = c2_mulc(x0 - i2, w1), b3 = c2_mulc(x1 - i3, w2);
    x0 = b0 + b1;
    x1 = b0 - b1;
    x2 = b2 + b3;
    x3 = b2 - b3;
}

static FFT_INLINE void unbfly_plain(C2& y0, C2& y1, C2& y2, C2& y3, C2 w) {
    C2 A = y0 + y1, B = y0 - y1, p = c2_mulc(y2, w), m = c2_mul(y3, w);
    C2 s = p + m, t = c2_mul_i(p - m);
    y0 = A + s;
    y2 = A - s;
    y1 = B - t;
    y3 = B + t;
}

static FFT_INLINE void unbfly_odd(C2& y0, C2& y1, C2& y2, C2& y3, C2 w1, C2 w2) {
    C2 e0 = c2_mulc(y0 + y1, w1), e2 = c2_mul(y2 + y3, w1);
    C2 e1 = c2_mulc(y0 - y1, w2), e3 = c2_mul(y2 - y3, w2);
    y0 = e0 + e2;
    y2 = c2_mul_negi(e0 - e2);
    y1 = e1 + e3;
    y3 = c2_mul_negi(e1 - e3);
}

// ---------------------------------------------------------------------------
// 4-point steps on the two pair groups g0 = [x0, x1], g1 = [x2, x3] of a
// 16-point block's quarter; outputs go to positions Q0, Q2, Q1, Q3, so the
// step ends as one lane-wise sum and difference:
//   plain: s = g0 + g1, d = g0 - g1;  U = [s0, d0], V = [s1, i d1]
//          g0 = U + V = [Q0, Q2], g1 = U - V = [Q1, Q3]
//   odd:   P = g0 + i g1 = [b0, x1 + i x3], M = g0 - i g1 = [b2, x1 - i x3]
//          X = [b0, b2], Y = [x1 + i x3, x1 - i x3] * [w8, /w8]
//          g0 = X + Y = [Q0, Q2], g1 = X - Y = [Q1, Q3]
// Inverse: positions hold Q0, Q2 | Q1, Q3.
//   plain: S = g0 + g1, D = g0 - g1; U = [S0, D0], V = [S1, -i D1]
//          g0 = U + V, g1 = U - V
//   odd:   S = g0 + g1, D = (g0 - g1) * [/w8, w8]; U = lanes 0, V = lanes 1
//          g0 = U + V, g1 = -i(U - V)
// ---------------------------------------------------------------------------

static FFT_INLINE void step4_plain(C2& g0, C2& g1) {
    C2 s = g0 + g1, t = g0 - g1;
    C2 U = c2_lanes0(s, t);
    C2 V = {v2_unpackhi(s.re, v2_neg(t.im)), v2_unpackhi(s.im, t.re)};
    g0 = U + V;
    g1 = U - V;
}

static FFT_INLINE void step4_odd(C2& g0, C2& g1, C2 w8) {
    C2 i1 = c2_mul_i(g1);
    C2 P = g0 + i1, M = g0 - i1;
    C2 X = c2_lanes0(P, M), Y = c2_mul(c2_lanes1(P, M), w8);
    g0 = X + Y;
    g1 = X - Y;
}

static FFT_INLINE void unstep4_plain(C2& g0, C2& g1) {
    C2 S = g0 + g1, D = g0 - g1;
    C2 U = c2_lanes0(S, D);
    C2 V = {v2_unpackhi(S.re, D.im), v2_unpackhi(S.im, v2_neg(D.re))};
    g0 = U + V;
    g1 = U - V;
}

static FFT_INLINE void unstep4_odd(C2& g0, C2& g1, C2 w8) {
    C2 S = g0 + g1, D = c2_mulc(g0 - g1, w8);
    C2 U = c2_lanes0(S, D), V = c2_lanes1(S, D);
    g0 = U + V;
    g1 = c2_mul_negi(U - V);
}

// ---------------------------------------------------------------------------
// 4-way passes over a block of L = 2^a points: column j (two columns per pair
// group) of the four quarters, qd = 2^(a-1) doubles apart; the roots of the
// plain pass from level a, of the odd pass from level a + 1 (j and j + L/4).
// ---------------------------------------------------------------------------

// One column of a forward pass, or of the pass undone (INV).
template <bool INV, bool ODD>
static FFT_INLINE void column(double* d, uint64_t qd, const double* w, uint64_t j) {
    double* p = d + j;
    C2 x0 = c2_load(p), x1 = c2_load(p + qd), x2 = c2_load(p + 2 * qd), x3 = c2_load(p + 3 * qd);
    const C2 w1 = c2_load(w + j);
    if (ODD) {
        const C2 w2 = c2_load(w + j + qd);
        INV ? unbfly_odd(x0, x1, x2, x3, w1, w2) : bfly_odd(x0, x1, x2, x3, w1, w2);
    } else {
        INV ? unbfly_plain(x0, x1, x2, x3, w1) : bfly_plain(x0, x1, x2, x3, w1);
    }
    c2_store(p, x0), c2_store(p + qd, x1), c2_store(p + 2 * qd, x2), c2_store(p + 3 * qd, x3);
}

template <bool INV, bool ODD>
static void pass(double* d, uint32_t a, const FftTwiddleSubtable* sub) {
    const uint64_t qd = uint64_t(1) << (a - 1);
    const double* w = sub->level[ODD ? a + 1 : a];
    for (uint64_t j = 0; j < qd; j += 4)
        column<INV, ODD>(d, qd, w, j);
}

// ---------------------------------------------------------------------------
// 16-point base cases, held in registers from the first load to the last
// store: the 4-way pass at L = 16 (two columns of pair groups g, g+2, g+4,
// g+6), then the 4-point steps plain, odd, plain, plain (plain block) or
// plain, odd, plain, odd (odd block). The inverse first replaces each value
// by its square or its product with the value at the same place of A.
//
// They stay out of line: every larger base case calls these same copies.
// Inlined into each 32-, 48-, 64- and 80-point case they made the module's
// kernels ten times larger (236 KB against 22 KB), far past the instruction
// cache, and products 5-50% slower, though each case alone ran faster.
// ---------------------------------------------------------------------------

// One column of the pass at L = 16 on values in registers: pair group g of
// each quarter, roots at doubles 4g of level 4, or 4g and 4g + 8 of level 5.
template <bool INV, bool ODD>
static FFT_INLINE void column16(C2& x0, C2& x1, C2& x2, C2& x3, const double* w) {
    const C2 w1 = c2_load(w);
    if (ODD) {
        const C2 w2 = c2_load(w + 8);
        INV ? unbfly_odd(x0, x1, x2, x3, w1, w2) : bfly_odd(x0, x1, x2, x3, w1, w2);
    } else {
        INV ? unbfly_plain(x0, x1, x2, x3, w1) : bfly_plain(x0, x1, x2, x3, w1);
    }
}

template <bool ODD> static FFT_INLINE void forward16(double* d, const FftTwiddleSubtable* sub) {
    C2 x0 = c2_load(d), x1 = c2_load(d + 4), x2 = c2_load(d + 8), x3 = c2_load(d + 12);
    C2 x4 = c2_load(d + 16), x5 = c2_load(d + 20), x6 = c2_load(d + 24), x7 = c2_load(d + 28);
    const double* w = sub->level[ODD ? 5 : 4];
    column16<false, ODD>(x0, x2, x4, x6, w);
    column16<false, ODD>(x1, x3, x5, x7, w + 4);
    const C2 w8 = w8_pair(sub);
    step4_plain(x0, x1);
    step4_odd(x2, x3, w8);
    step4_plain(x4, x5);
    ODD ? step4_odd(x6, x7, w8) : step4_plain(x6, x7);
    c2_store(d, x0), c2_store(d + 4, x1), c2_store(d + 8, x2), c2_store(d + 12, x3);
    c2_store(d + 16, x4), c2_store(d + 20, x5), c2_store(d + 24, x6), c2_store(d + 28, x7);
}

template <bool MUL, bool ODD>
static FFT_INLINE void inverse16(double* d, const double* A, const FftTwiddleSubtable* sub) {
    auto in = [&](uint32_t o) {
        C2 x = c2_load(d + o);
        return MUL ? c2_mul(x, c2_load(A + o)) : c2_sqr(x);
    };
    C2 x0 = in(0), x1 = in(4), x2 = in(8), x3 = in(12);
    C2 x4 = in(16), x5 = in(20), x6 = in(24), x7 = in(28);
    const C2 w8 = w8_pair(sub);
    unstep4_plain(x0, x1);
    unstep4_odd(x2, x3, w8);
    unstep4_plain(x4, x5);
    ODD ? unstep4_odd(x6, x7, w8) : unstep4_plain(x6, x7);
    const double* w = sub->level[ODD ? 5 : 4];
    column16<true, ODD>(x0, x2, x4, x6, w);
    column16<true, ODD>(x1, x3, x5, x7, w + 4);
    c2_store(d, x0), c2_store(d + 4, x1), c2_store(d + 8, x2), c2_store(d + 12, x3);
    c2_store(d + 16, x4), c2_store(d + 20, x5), c2_store(d + 24, x6), c2_store(d + 28, x7);
}

#define OUT_OF_LINE __attribute__((noinline))

OUT_OF_LINE void fft_forward_base16(double* d, const FftTwiddleSubtable* sub) {
    forward16<false>(d, sub);
}
OUT_OF_LINE void fft_forward_base16_odd(double* d, const FftTwiddleSubtable* sub) {
    forward16<true>(d, sub);
}
OUT_OF_LINE void fft_inverse_mul_base16(double* T, const double* A, const FftTwiddleSubtable* sub) {
    inverse16<true, false>(T, A, sub);
}
OUT_OF_LINE void fft_inverse_mul_base16_odd(double* T, const double* A,
                                            const FftTwiddleSubtable* sub) {
    inverse16<true, true>(T, A, sub);
}
OUT_OF_LINE void fft_inverse_sqr_base16(double* T, const FftTwiddleSubtable* sub) {
    inverse16<false, false>(T, nullptr, sub);
}
OUT_OF_LINE void fft_inverse_sqr_base16_odd(double* T, const FftTwiddleSubtable* sub) {
    inverse16<false, true>(T, nullptr, sub);
}

template <bool ODD> static inline void forward_base16(double* d, const FftTwiddleSubtable* sub) {
    ODD ? fft_forward_base16_odd(d, sub) : fft_forward_base16(d, sub);
}

// A null: squares.
template <bool MUL, bool ODD>
static inline void inverse_base16(double* T, const double* A, const FftTwiddleSubtable* sub) {
    if (MUL)
        ODD ? fft_inverse_mul_base16_odd(T, A, sub) : fft_inverse_mul_base16(T, A, sub);
    else
        ODD ? fft_inverse_sqr_base16_odd(T, sub) : fft_inverse_sqr_base16(T, sub);
}

// ---------------------------------------------------------------------------
// Forward drivers and the 32- and 64-point base cases
// ---------------------------------------------------------------------------

void fft_forward_base32(double* d, const FftTwiddleSubtable* sub) {
    for (uint32_t j = 0; j < 32; j += 4) {
        C2 x0 = c2_load(d + j), x1 = c2_load(d + 32 + j);
        c2_store(d + j, x0 + x1);
        c2_store(d + 32 + j, x0 - x1);
    }
    fft_forward_base16(d, sub);
    fft_forward_base16_odd(d + 32, sub);
}

void fft_forward_base32_odd(double* d, const FftTwiddleSubtable* sub) {
    const double* w = sub->level[6];
    for (uint32_t j = 0; j < 32; j += 4) {
        C2 x0 = c2_load(d + j), x1 = c2_mul_i(c2_load(d + 32 + j)), tw = c2_load(w + j);
        c2_store(d + j, c2_mul(x0 + x1, tw));
        c2_store(d + 32 + j, c2_mulc(x0 - x1, tw));
    }
    fft_forward_base16(d, sub);
    fft_forward_base16(d + 32, sub);
}

#if defined(TQ_FFT_BASE64)
// 64 points: the 4-way pass at L = 64 (quarters 32 doubles apart, roots from
// level 6 or 7), then the quarters' 16-point cases. The pass keeps its loop
// over the eight pair groups: unrolled, each 64-point case grew fivefold and
// products of 256 points ran 5-8% slower.
template <bool ODD> static void forward_base64(double* d, const FftTwiddleSubtable* sub) {
    const double* w = sub->level[ODD ? 7 : 6];
#pragma GCC unroll 1
    for (uint64_t j = 0; j < 32; j += 4)
        column<false, ODD>(d, 32, w, j);
    fft_forward_base16(d, sub);
    fft_forward_base16_odd(d + 32, sub);
    fft_forward_base16(d + 64, sub);
    forward_base16<ODD>(d + 96, sub);
}

void fft_forward_base64(double* d, const FftTwiddleSubtable* sub) {
    forward_base64<false>(d, sub);
}
void fft_forward_base64_odd(double* d, const FftTwiddleSubtable* sub) {
    forward_base64<true>(d, sub);
}
#endif

template <bool ODD> static void forward_rec(double* d, uint32_t a, const FftTwiddleSubtable* sub) {
    for (;;) {
        if (a == 4) return forward_base16<ODD>(d, sub);
        if (a == 5) return ODD ? fft_forward_base32_odd(d, sub) : fft_forward_base32(d, sub);
#if defined(TQ_FFT_BASE64)
        if (a == 6) return ODD ? fft_forward_base64_odd(d, sub) : fft_forward_base64(d, sub);
#endif
        pass<false, ODD>(d, a, sub);
        const uint64_t qd = uint64_t(1) << (a - 1); // doubles per quarter
        forward_rec<false>(d, a - 2, sub);
        forward_rec<true>(d + qd, a - 2, sub);
        forward_rec<false>(d + 2 * qd, a - 2, sub);
        // The last quarter by the loop: plain after a plain pass, odd after an odd one.
        d += 3 * qd;
        a -= 2;
    }
}

void fft_forward_recursive(double* d, uint32_t a, const FftTwiddleSubtable* sub) {
    forward_rec<false>(d, a, sub);
}
void fft_forward_recursive_odd(double* d, uint32_t a, const FftTwiddleSubtable* sub) {
    forward_rec<true>(d, a, sub);
}

// ---------------------------------------------------------------------------
// Inverse drivers: pointwise step on first touch, then the undone passes.
// ---------------------------------------------------------------------------

// The second operand's block at offset o (squares have none).
static inline const double* at(const double* A, uint64_t o) {
    return A ? A + o : nullptr;
}

template <bool MUL, bool ODD>
static void inverse_base32(double* d, const double* A, const FftTwiddleSubtable* sub) {
    inverse_base16<MUL, false>(d, A, sub);
    inverse_base16<MUL, !ODD>(d + 32, at(A, 32), sub);
    if (!ODD) {
        for (uint32_t j = 0; j < 32; j += 4) {
            C2 x0 = c2_load(d + j), x1 = c2_load(d + 32 + j);
            c2_store(d + j, x0 + x1);
            c2_store(d + 32 + j, x0 - x1);
        }
    } else {
        const double* w = sub->level[6];
        for (uint32_t j = 0; j < 32; j += 4) {
            C2 tw = c2_load(w + j);
            C2 e0 = c2_mulc(c2_load(d + j), tw), e1 = c2_mul(c2_load(d + 32 + j), tw);
            c2_store(d + j, e0 + e1);
            c2_store(d + 32 + j, c2_mul_negi(e0 - e1));
        }
    }
}

#if defined(TQ_FFT_BASE64)
// 64 points: the quarters' 16-point cases, then the 4-way pass at L = 64.
template <bool MUL, bool ODD>
static void inverse_base64(double* d, const double* A, const FftTwiddleSubtable* sub) {
    inverse_base16<MUL, false>(d, A, sub);
    inverse_base16<MUL, true>(d + 32, at(A, 32), sub);
    inverse_base16<MUL, false>(d + 64, at(A, 64), sub);
    inverse_base16<MUL, ODD>(d + 96, at(A, 96), sub);
    const double* w = sub->level[ODD ? 7 : 6];
#pragma GCC unroll 1
    for (uint64_t j = 0; j < 32; j += 4)
        column<true, ODD>(d, 32, w, j);
}
#endif

template <bool MUL, bool ODD>
static void inverse_rec(double* d, const double* A, uint32_t a, const FftTwiddleSubtable* sub) {
    if (a == 4) return inverse_base16<MUL, ODD>(d, A, sub);
    if (a == 5) return inverse_base32<MUL, ODD>(d, A, sub);
#if defined(TQ_FFT_BASE64)
    if (a == 6) return inverse_base64<MUL, ODD>(d, A, sub);
#endif
    const uint64_t qd = uint64_t(1) << (a - 1);
    inverse_rec<MUL, false>(d, A, a - 2, sub);
    inverse_rec<MUL, true>(d + qd, at(A, qd), a - 2, sub);
    inverse_rec<MUL, false>(d + 2 * qd, at(A, 2 * qd), a - 2, sub);
    inverse_rec<MUL, ODD>(d + 3 * qd, at(A, 3 * qd), a - 2, sub);
    pass<true, ODD>(d, a, sub);
}

void fft_inverse_mul_recursive(double* T, const double* A, uint32_t a,
                               const FftTwiddleSubtable* sub) {
    inverse_rec<true, false>(T, A, a, sub);
}
void fft_inverse_mul_recursive_odd(double* T, const double* A, uint32_t a,
                                   const FftTwiddleSubtable* sub) {
    inverse_rec<true, true>(T, A, a, sub);
}
void fft_inverse_sqr_recursive(double* T, uint32_t a, const FftTwiddleSubtable* sub) {
    inverse_rec<false, false>(T, nullptr, a, sub);
}
void fft_inverse_sqr_recursive_odd(double* T, uint32_t a, const FftTwiddleSubtable* sub) {
    inverse_rec<false, true>(T, nullptr, a, sub);
}
