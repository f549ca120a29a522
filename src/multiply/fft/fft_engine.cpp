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
#include "multiply/fft/fft_internal.h"

// sqrt(1/2): cos of entry 1 of radix-2 level 3 (byte 40 of the block).
static inline double sqrt_half(const FftTwiddleSubtable* sub) {
    return sub->level[3][1];
}

// ---------------------------------------------------------------------------
// Passes over a block of L = 2^a points, L >= 16 (two or more pair groups
// per quarter).
// ---------------------------------------------------------------------------

static void pass_plain(double* d, uint32_t a, const FftTwiddleSubtable* sub) {
    const uint64_t q = uint64_t(1) << (a - 2);
    const double* w = sub->level[a];
    double *p0 = d, *p1 = d + 2 * q, *p2 = d + 4 * q, *p3 = d + 6 * q;
    for (uint64_t j = 0; j < 2 * q; j += 4) {
        C2 x0 = c2_load(p0 + j), x1 = c2_load(p1 + j), x2 = c2_load(p2 + j), x3 = c2_load(p3 + j);
        C2 tw = c2_load(w + j);
        C2 s02 = x0 + x2, d02 = x0 - x2, s13 = x1 + x3, d13 = c2_mul_i(x1 - x3);
        c2_store(p0 + j, s02 + s13);
        c2_store(p1 + j, s02 - s13);
        c2_store(p2 + j, c2_mul(d02 + d13, tw));
        c2_store(p3 + j, c2_mulc(d02 - d13, tw));
    }
}

static void pass_odd(double* d, uint32_t a, const FftTwiddleSubtable* sub) {
    const uint64_t q = uint64_t(1) << (a - 2);
    const double* w = sub->level[a + 1];
    double *p0 = d, *p1 = d + 2 * q, *p2 = d + 4 * q, *p3 = d + 6 * q;
    for (uint64_t j = 0; j < 2 * q; j += 4) {
        C2 x0 = c2_load(p0 + j), x1 = c2_load(p1 + j), x2 = c2_load(p2 + j), x3 = c2_load(p3 + j);
        C2 w1 = c2_load(w + j), w2 = c2_load(w + j + 2 * q);
        C2 i2 = c2_mul_i(x2), i3 = c2_mul_i(x3);
        C2 b0 = c2_mul(x0 + i2, w1), b1 = c2_mul(x1 + i3, w2);
        C2 b2 = c2_mulc(x0 - i2, w1), b3 = c2_mulc(x1 - i3, w2);
        c2_store(p0 + j, b0 + b1);
        c2_store(p1 + j, b0 - b1);
        c2_store(p2 + j, b2 + b3);
        c2_store(p3 + j, b2 - b3);
    }
}

static void unpass_plain(double* d, uint32_t a, const FftTwiddleSubtable* sub) {
    const uint64_t q = uint64_t(1) << (a - 2);
    const double* w = sub->level[a];
    double *p0 = d, *p1 = d + 2 * q, *p2 = d + 4 * q, *p3 = d + 6 * q;
    for (uint64_t j = 0; j < 2 * q; j += 4) {
        C2 y0 = c2_load(p0 + j), y1 = c2_load(p1 + j), y2 = c2_load(p2 + j), y3 = c2_load(p3 + j);
        C2 tw = c2_load(w + j);
        C2 A = y0 + y1, B = y0 - y1, p = c2_mulc(y2, tw), m = c2_mul(y3, tw);
        C2 s = p + m, t = c2_mul_i(p - m);
        c2_store(p0 + j, A + s);
        c2_store(p2 + j, A - s);
        c2_store(p1 + j, B - t);
        c2_store(p3 + j, B + t);
    }
}

static void unpass_odd(double* d, uint32_t a, const FftTwiddleSubtable* sub) {
    const uint64_t q = uint64_t(1) << (a - 2);
    const double* w = sub->level[a + 1];
    double *p0 = d, *p1 = d + 2 * q, *p2 = d + 4 * q, *p3 = d + 6 * q;
    for (uint64_t j = 0; j < 2 * q; j += 4) {
        C2 y0 = c2_load(p0 + j), y1 = c2_load(p1 + j), y2 = c2_load(p2 + j), y3 = c2_load(p3 + j);
        C2 w1 = c2_load(w + j), w2 = c2_load(w + j + 2 * q);
        C2 e0 = c2_mulc(y0 + y1, w1), e2 = c2_mul(y2 + y3, w1);
        C2 e1 = c2_mulc(y0 - y1, w2), e3 = c2_mul(y2 - y3, w2);
        c2_store(p0 + j, e0 + e2);
        c2_store(p2 + j, c2_mul_negi(e0 - e2));
        c2_store(p1 + j, e1 + e3);
        c2_store(p3 + j, c2_mul_negi(e1 - e3));
    }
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
// ---------------------------------------------------------------------------

static inline void step4_plain(double* d) {
    C2 g0 = c2_load(d), g1 = c2_load(d + 4);
    C2 s = g0 + g1, t = g0 - g1;
    C2 U = c2_lanes0(s, t);
    C2 V = {v2_unpackhi(s.re, v2_neg(t.im)), v2_unpackhi(s.im, t.re)};
    c2_store(d, U + V);
    c2_store(d + 4, U - V);
}

// w8 and its conjugate in the two lanes
static inline C2 w8_pair(double h) {
    alignas(16) double im[2] = {h, -h};
    return {v2_set1(h), v2_load(im)};
}

static inline void step4_odd(double* d, C2 w8) {
    C2 g0 = c2_load(d), g1 = c2_mul_i(c2_load(d + 4));
    C2 P = g0 + g1, M = g0 - g1;
    C2 X = c2_lanes0(P, M), Y = c2_mul(c2_lanes1(P, M), w8);
    c2_store(d, X + Y);
    c2_store(d + 4, X - Y);
}

// Inverse: positions hold Q0, Q2 | Q1, Q3.
//   plain: S = g0 + g1 = [2(x0+x2)... ] = [A, C], D = g0 - g1 = [B, Q2 - Q3]
//          U = [A, B], V = [C, -i(Q2 - Q3)]; g0 = U + V, g1 = U - V
//   odd:   S = [B0, B2], D = [B1, B3] * [/w8, w8]; U = lanes 0, V = lanes 1
//          g0 = U + V, g1 = -i(U - V)
static inline void unstep4_plain(double* d) {
    C2 g0 = c2_load(d), g1 = c2_load(d + 4);
    C2 S = g0 + g1, D = g0 - g1;
    C2 U = c2_lanes0(S, D);
    C2 V = {v2_unpackhi(S.re, D.im), v2_unpackhi(S.im, v2_neg(D.re))};
    c2_store(d, U + V);
    c2_store(d + 4, U - V);
}

static inline void unstep4_odd(double* d, C2 w8) {
    C2 g0 = c2_load(d), g1 = c2_load(d + 4);
    C2 S = g0 + g1, D = c2_mulc(g0 - g1, w8);
    C2 U = c2_lanes0(S, D), V = c2_lanes1(S, D);
    c2_store(d, U + V);
    c2_store(d + 4, c2_mul_negi(U - V));
}

// ---------------------------------------------------------------------------
// Forward drivers and base cases
// ---------------------------------------------------------------------------

void fft_forward_base16(double* d, const FftTwiddleSubtable* sub) {
    pass_plain(d, 4, sub);
    const C2 h = w8_pair(sqrt_half(sub));
    step4_plain(d);
    step4_odd(d + 8, h);
    step4_plain(d + 16);
    step4_plain(d + 24);
}

void fft_forward_base16_odd(double* d, const FftTwiddleSubtable* sub) {
    pass_odd(d, 4, sub);
    const C2 h = w8_pair(sqrt_half(sub));
    step4_plain(d);
    step4_odd(d + 8, h);
    step4_plain(d + 16);
    step4_odd(d + 24, h);
}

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

template <bool ODD> static void forward_rec(double* d, uint32_t a, const FftTwiddleSubtable* sub) {
    for (;;) {
        if (a == 4) {
            ODD ? fft_forward_base16_odd(d, sub) : fft_forward_base16(d, sub);
            return;
        }
        if (a == 5) {
            ODD ? fft_forward_base32_odd(d, sub) : fft_forward_base32(d, sub);
            return;
        }
        ODD ? pass_odd(d, a, sub) : pass_plain(d, a, sub);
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

template <bool MUL> static inline void pointwise(double* t, const double* A, uint32_t doubles) {
    for (uint32_t j = 0; j < doubles; j += 4) {
        C2 x = c2_load(t + j);
        c2_store(t + j, MUL ? c2_mul(x, c2_load(A + j)) : c2_sqr(x));
    }
}

template <bool MUL, bool ODD>
static void inverse_base16(double* d, const double* A, const FftTwiddleSubtable* sub) {
    pointwise<MUL>(d, A, 32);
    const C2 h = w8_pair(sqrt_half(sub));
    unstep4_plain(d);
    unstep4_odd(d + 8, h);
    unstep4_plain(d + 16);
    ODD ? unstep4_odd(d + 24, h) : unstep4_plain(d + 24);
    ODD ? unpass_odd(d, 4, sub) : unpass_plain(d, 4, sub);
}

template <bool MUL, bool ODD>
static void inverse_base32(double* d, const double* A, const FftTwiddleSubtable* sub) {
    if (!ODD) {
        inverse_base16<MUL, false>(d, A, sub);
        inverse_base16<MUL, true>(d + 32, MUL ? A + 32 : nullptr, sub);
        for (uint32_t j = 0; j < 32; j += 4) {
            C2 x0 = c2_load(d + j), x1 = c2_load(d + 32 + j);
            c2_store(d + j, x0 + x1);
            c2_store(d + 32 + j, x0 - x1);
        }
    } else {
        inverse_base16<MUL, false>(d, A, sub);
        inverse_base16<MUL, false>(d + 32, MUL ? A + 32 : nullptr, sub);
        const double* w = sub->level[6];
        for (uint32_t j = 0; j < 32; j += 4) {
            C2 tw = c2_load(w + j);
            C2 e0 = c2_mulc(c2_load(d + j), tw), e1 = c2_mul(c2_load(d + 32 + j), tw);
            c2_store(d + j, e0 + e1);
            c2_store(d + 32 + j, c2_mul_negi(e0 - e1));
        }
    }
}

template <bool MUL, bool ODD>
static void inverse_rec(double* d, const double* A, uint32_t a, const FftTwiddleSubtable* sub) {
    if (a == 4) return inverse_base16<MUL, ODD>(d, A, sub);
    if (a == 5) return inverse_base32<MUL, ODD>(d, A, sub);
    const uint64_t qd = uint64_t(1) << (a - 1);
    inverse_rec<MUL, false>(d, A, a - 2, sub);
    inverse_rec<MUL, true>(d + qd, MUL ? A + qd : nullptr, a - 2, sub);
    inverse_rec<MUL, false>(d + 2 * qd, MUL ? A + 2 * qd : nullptr, a - 2, sub);
    inverse_rec<MUL, ODD>(d + 3 * qd, MUL ? A + 3 * qd : nullptr, a - 2, sub);
    ODD ? unpass_odd(d, a, sub) : unpass_plain(d, a, sub);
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
