// Radix-3 and radix-5 levels over blocks of L = r*m points, m = 2^a, split in
// r runs x_l = point j + l*m. With w = exp(2*pi*i/r) and the tables' roots:
//
// plain (F_L):  run s receives  sum_l w^(s*l) x_l  times  u^s      (s = 0..r-1
//               taken as 0, 1, 2, -2, -1; u = exp(2*pi*i*j/L)), then F_m, so
//               run s holds X_(r*q + s mod L).
// odd (G_L):    run s receives  sum_l z^(c*l) x_l  times  v^(c*j), z =
//               exp(i*pi/r), v = exp(i*pi/L), c = 2s+1 taken as 1, 3, 5, -3, -1.
//               As z^(c*l) = (-1)^l w^(((c-r)/2)*l), that is the plain DFT of
//               (x0, -x1, x2, -x3, x4) at index (c-r)/2 mod r: runs 0..r-1
//               take DFT outputs 3, 4, 0, 1, 2 (radix 5) or 2, 0, 1 (radix 3).
//
// The inverse levels undo this exactly: inverse F_m on each run (with the
// pointwise step), the conjugate twiddles, the conjugate DFT (unscaled: r
// times), and for the odd level the alternating signs.
//
// Roots come from the quarter-circle tables: radix-r level a has order L
// (stores 3m/4 or 5m/4 roots), level a+1 order 2L, level a-1 order L/2
// (stores 3m/8 or 5m/8); past a quarter a root is the stored one times i.
// Butterfly constants come from the header of the radix-3/5 block.
#include "multiply/fft/fft_internal.h"

namespace {

struct R3 {
    V2 half, s3; // 1/2, sqrt(3)/2
    explicit R3(const FftTwiddleSubtable* sub) {
        half = v2_set1(sub->block[2]);
        s3 = v2_set1(sub->block[4]);
    }
};

struct R5 {
    V2 c1, s1, c2, s2; // cos/sin 72, cos/sin 144
    explicit R5(const FftTwiddleSubtable* sub) {
        const double* h = sub->block;
        c1 = v2_set1(h[2]);
        s1 = v2_set1(h[4]);
        c2 = v2_set1(h[6]);
        s2 = v2_set1(h[8]);
    }
};

// y_s = sum_l x_l w^(+-s*l), w = exp(2*pi*i/3); SIGN +1 forward.
template <int SIGN> inline void dft3(const R3& k, C2 x0, C2 x1, C2 x2, C2& y0, C2& y1, C2& y2) {
    C2 s = x1 + x2, d = c2_mul_i(x1 - x2);
    C2 m = x0 - c2_scale(s, k.half);
    d = c2_scale(d, k.s3);
    y0 = x0 + s;
    if (SIGN > 0) {
        y1 = m + d;
        y2 = m - d;
    } else {
        y1 = m - d;
        y2 = m + d;
    }
}

// Five points held in registers (arrays of points end up on the stack).
struct P5 {
    C2 v0, v1, v2, v3, v4;
};

template <int SIGN> inline P5 dft5(const R5& k, const P5& x) {
    C2 A1 = x.v1 + x.v4, B1 = c2_mul_i(x.v1 - x.v4);
    C2 A2 = x.v2 + x.v3, B2 = c2_mul_i(x.v2 - x.v3);
    C2 r1 = x.v0 + c2_scale(A1, k.c1) + c2_scale(A2, k.c2);
    C2 r2 = x.v0 + c2_scale(A1, k.c2) + c2_scale(A2, k.c1);
    C2 i1 = c2_scale(B1, k.s1) + c2_scale(B2, k.s2);
    C2 i2 = c2_scale(B1, k.s2) - c2_scale(B2, k.s1);
    if (SIGN > 0) return {x.v0 + A1 + A2, r1 + i1, r2 + i2, r2 - i2, r1 - i1};
    return {x.v0 + A1 + A2, r1 - i1, r2 - i2, r2 + i2, r1 + i1};
}

// Twiddles of column j for run s (s as 0..r-1 standing for 0, 1, 2, -2, -1):
// plain: u^s; odd: v^(2s+1) with the signed s.
struct Tw {
    C2 w[5];
};

inline Tw tw3_plain(const FftTwiddleSubtable* sub, uint32_t a, uint64_t j) {
    uint64_t m = uint64_t(1) << a;
    C2 u = fft_root(sub->level[a], 3 * m / 4, j);
    Tw r;
    r.w[1] = u;
    r.w[2] = c2_conj(u);
    return r;
}

inline Tw tw3_odd(const FftTwiddleSubtable* sub, uint32_t a, uint64_t j) {
    uint64_t m = uint64_t(1) << a;
    C2 v = c2_load(sub->level[a + 1] + 2 * j);         // v^j
    C2 v4 = fft_root(sub->level[a - 1], 3 * m / 8, j); // v^(4j)
    return {{v, c2_mulc(v4, v), c2_conj(v)}};          // v^j, v^3j, v^-j
}

// Radix-5 roots of column j: a quarter turn at most separates j from the
// stored quarter of the level below (j < m, that quarter holds 5m/8 roots).
inline C2 root5_below(const FftTwiddleSubtable* sub, uint32_t a, uint64_t j) {
    const uint64_t q = 5 * (uint64_t(1) << a) / 8;
    return j < q ? c2_load(sub->level[a - 1] + 2 * j)
                 : c2_mul_i(c2_load(sub->level[a - 1] + 2 * (j - q)));
}

// plain: u, u^2 (runs 1, 2; runs 3, 4 take the conjugates)
struct Tw5Plain {
    C2 u, u2;
};
inline Tw5Plain tw5_plain(const FftTwiddleSubtable* sub, uint32_t a, uint64_t j) {
    return {c2_load(sub->level[a] + 2 * j), root5_below(sub, a, j)};
}

// odd: v, v^3, v^5 (runs 0, 1, 2; runs 3, 4 take conj v^3, conj v)
struct Tw5Odd {
    C2 v, v3, v5;
};
inline Tw5Odd tw5_odd(const FftTwiddleSubtable* sub, uint32_t a, uint64_t j) {
    C2 v = c2_load(sub->level[a + 1] + 2 * j);
    C2 v4 = root5_below(sub, a, j);
    return {v, c2_mulc(v4, v), c2_mul(v4, v)};
}

template <bool ODD> void radix3_pass(double* d, uint32_t a, const FftTwiddleSubtable* sub3) {
    const uint64_t m = uint64_t(1) << a;
    const R3 k(sub3);
    double *p0 = d, *p1 = d + 2 * m, *p2 = d + 4 * m;
    for (uint64_t j = 0; j < m; j += 2) {
        uint64_t o = 2 * j;
        C2 x0 = c2_load(p0 + o), x1 = c2_load(p1 + o), x2 = c2_load(p2 + o), y0, y1, y2;
        if (!ODD) {
            dft3<1>(k, x0, x1, x2, y0, y1, y2);
            Tw t = tw3_plain(sub3, a, j);
            c2_store(p0 + o, y0);
            c2_store(p1 + o, c2_mul(y1, t.w[1]));
            c2_store(p2 + o, c2_mul(y2, t.w[2]));
        } else {
            dft3<1>(k, x0, c2_neg(x1), x2, y0, y1, y2); // outputs c = 3, 5, 1 (c = -1)
            Tw t = tw3_odd(sub3, a, j);
            c2_store(p0 + o, c2_mul(y2, t.w[0]));
            c2_store(p1 + o, c2_mul(y0, t.w[1]));
            c2_store(p2 + o, c2_mul(y1, t.w[2]));
        }
    }
}

template <bool ODD> void radix3_unpass(double* d, uint32_t a, const FftTwiddleSubtable* sub3) {
    const uint64_t m = uint64_t(1) << a;
    const R3 k(sub3);
    double *p0 = d, *p1 = d + 2 * m, *p2 = d + 4 * m;
    for (uint64_t j = 0; j < m; j += 2) {
        uint64_t o = 2 * j;
        C2 y0 = c2_load(p0 + o), y1 = c2_load(p1 + o), y2 = c2_load(p2 + o), x0, x1, x2;
        if (!ODD) {
            Tw t = tw3_plain(sub3, a, j);
            dft3<-1>(k, y0, c2_mulc(y1, t.w[1]), c2_mulc(y2, t.w[2]), x0, x1, x2);
        } else {
            Tw t = tw3_odd(sub3, a, j);
            // DFT slots 0, 1, 2 hold runs 1, 2, 0
            dft3<-1>(k, c2_mulc(y1, t.w[1]), c2_mulc(y2, t.w[2]), c2_mulc(y0, t.w[0]), x0, x1, x2);
            x1 = c2_neg(x1);
        }
        c2_store(p0 + o, x0);
        c2_store(p1 + o, x1);
        c2_store(p2 + o, x2);
    }
}

template <bool ODD> void radix5_pass(double* d, uint32_t a, const FftTwiddleSubtable* sub5) {
    const uint64_t m = uint64_t(1) << a;
    const R5 k(sub5);
    double *p0 = d, *p1 = d + 2 * m, *p2 = d + 4 * m, *p3 = d + 6 * m, *p4 = d + 8 * m;
    for (uint64_t j = 0; j < m; j += 2) {
        uint64_t o = 2 * j;
        P5 x = {c2_load(p0 + o), c2_load(p1 + o), c2_load(p2 + o), c2_load(p3 + o),
                c2_load(p4 + o)};
        if (ODD) {
            x.v1 = c2_neg(x.v1);
            x.v3 = c2_neg(x.v3);
            P5 y = dft5<1>(k, x); // run s takes DFT output (s + 3) mod 5
            Tw5Odd t = tw5_odd(sub5, a, j);
            c2_store(p0 + o, c2_mul(y.v3, t.v));
            c2_store(p1 + o, c2_mul(y.v4, t.v3));
            c2_store(p2 + o, c2_mul(y.v0, t.v5));
            c2_store(p3 + o, c2_mulc(y.v1, t.v3));
            c2_store(p4 + o, c2_mulc(y.v2, t.v));
        } else {
            P5 y = dft5<1>(k, x);
            Tw5Plain t = tw5_plain(sub5, a, j);
            c2_store(p0 + o, y.v0);
            c2_store(p1 + o, c2_mul(y.v1, t.u));
            c2_store(p2 + o, c2_mul(y.v2, t.u2));
            c2_store(p3 + o, c2_mulc(y.v3, t.u2));
            c2_store(p4 + o, c2_mulc(y.v4, t.u));
        }
    }
}

template <bool ODD> void radix5_unpass(double* d, uint32_t a, const FftTwiddleSubtable* sub5) {
    const uint64_t m = uint64_t(1) << a;
    const R5 k(sub5);
    double *p0 = d, *p1 = d + 2 * m, *p2 = d + 4 * m, *p3 = d + 6 * m, *p4 = d + 8 * m;
    for (uint64_t j = 0; j < m; j += 2) {
        uint64_t o = 2 * j;
        P5 y;
        if (ODD) {
            Tw5Odd t = tw5_odd(sub5, a, j);
            y.v3 = c2_mulc(c2_load(p0 + o), t.v);
            y.v4 = c2_mulc(c2_load(p1 + o), t.v3);
            y.v0 = c2_mulc(c2_load(p2 + o), t.v5);
            y.v1 = c2_mul(c2_load(p3 + o), t.v3);
            y.v2 = c2_mul(c2_load(p4 + o), t.v);
        } else {
            Tw5Plain t = tw5_plain(sub5, a, j);
            y.v0 = c2_load(p0 + o);
            y.v1 = c2_mulc(c2_load(p1 + o), t.u);
            y.v2 = c2_mulc(c2_load(p2 + o), t.u2);
            y.v3 = c2_mul(c2_load(p3 + o), t.u2);
            y.v4 = c2_mul(c2_load(p4 + o), t.u);
        }
        P5 x = dft5<-1>(k, y);
        if (ODD) {
            x.v1 = c2_neg(x.v1);
            x.v3 = c2_neg(x.v3);
        }
        c2_store(p0 + o, x.v0);
        c2_store(p1 + o, x.v1);
        c2_store(p2 + o, x.v2);
        c2_store(p3 + o, x.v3);
        c2_store(p4 + o, x.v4);
    }
}

// The r runs of m points each through the plain engine.
void engine_runs(double* d, uint32_t r, uint32_t a, const FftTwiddleSubtable* sub2) {
    for (uint32_t l = 0; l < r; l++)
        fft_forward_recursive(d + (uint64_t(2) << a) * l, a, sub2);
}

void inverse_runs(double* T, const double* A, uint32_t r, uint32_t a,
                  const FftTwiddleSubtable* sub2) {
    for (uint32_t l = 0; l < r; l++) {
        uint64_t o = (uint64_t(2) << a) * l;
        if (A)
            fft_inverse_mul_recursive(T + o, A + o, a, sub2);
        else
            fft_inverse_sqr_recursive(T + o, a, sub2);
    }
}

} // namespace

void fft_forward_radix3(double* d, uint32_t a, const FftTwiddleSubtable* sub2,
                        const FftTwiddleSubtable* sub3) {
    radix3_pass<false>(d, a, sub3);
    engine_runs(d, 3, a, sub2);
}
void fft_forward_radix3_odd(double* d, uint32_t a, const FftTwiddleSubtable* sub2,
                            const FftTwiddleSubtable* sub3) {
    radix3_pass<true>(d, a, sub3);
    engine_runs(d, 3, a, sub2);
}
void fft_forward_radix5(double* d, uint32_t a, const FftTwiddleSubtable* sub2,
                        const FftTwiddleSubtable* sub5) {
    radix5_pass<false>(d, a, sub5);
    engine_runs(d, 5, a, sub2);
}
void fft_forward_radix5_odd(double* d, uint32_t a, const FftTwiddleSubtable* sub2,
                            const FftTwiddleSubtable* sub5) {
    radix5_pass<true>(d, a, sub5);
    engine_runs(d, 5, a, sub2);
}

void fft_inverse_radix3(double* T, const double* A, uint32_t a, const FftTwiddleSubtable* sub2,
                        const FftTwiddleSubtable* sub3) {
    inverse_runs(T, A, 3, a, sub2);
    radix3_unpass<false>(T, a, sub3);
}
void fft_inverse_radix3_odd(double* T, const double* A, uint32_t a, const FftTwiddleSubtable* sub2,
                            const FftTwiddleSubtable* sub3) {
    inverse_runs(T, A, 3, a, sub2);
    radix3_unpass<true>(T, a, sub3);
}
void fft_inverse_radix5(double* T, const double* A, uint32_t a, const FftTwiddleSubtable* sub2,
                        const FftTwiddleSubtable* sub5) {
    inverse_runs(T, A, 5, a, sub2);
    radix5_unpass<false>(T, a, sub5);
}
void fft_inverse_radix5_odd(double* T, const double* A, uint32_t a, const FftTwiddleSubtable* sub2,
                            const FftTwiddleSubtable* sub5) {
    inverse_runs(T, A, 5, a, sub2);
    radix5_unpass<true>(T, a, sub5);
}
