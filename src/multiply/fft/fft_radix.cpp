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
// Butterfly constants come from the header of the radix-3/5 block. The
// columns themselves are in fft_kernels.h; at m = 16 the x64 builds run the
// fixed-size 48- and 80-point forms of fft_base_radix.cpp.
#include "multiply/fft/fft_kernels.h"

namespace {

// Roots of column j of a level over runs of m = 2^a points (fft_kernels.h):
// radix 3: plain u_j (level a, 3m/4 stored); odd v_j (level a + 1) and v_j^4
// (level a - 1, 3m/8 stored). Radix 5: u_j (level a) or v_j (level a + 1),
// and u_j^2 = v_j^4 (level a - 1, 5m/8 stored).
struct Roots {
    C2 r, r2;
};

template <bool ODD> inline Roots roots3(const FftTwiddleSubtable* sub, uint32_t a, uint64_t j) {
    const uint64_t m = uint64_t(1) << a;
    if (!ODD) return {fft_root(sub->level[a], 3 * m / 4, j), C2{}};
    return {c2_load(sub->level[a + 1] + 2 * j), fft_root(sub->level[a - 1], 3 * m / 8, j)};
}

template <bool ODD> inline Roots roots5(const FftTwiddleSubtable* sub, uint32_t a, uint64_t j) {
    const uint64_t m = uint64_t(1) << a;
    return {c2_load(sub->level[ODD ? a + 1 : a] + 2 * j),
            fft_root(sub->level[a - 1], 5 * m / 8, j)};
}

template <bool ODD> void radix3_pass(double* d, uint32_t a, const FftTwiddleSubtable* sub3) {
    const uint64_t m = uint64_t(1) << a;
    const FftR3 k(sub3);
    for (uint64_t j = 0; j < m; j += 2) {
        Roots t = roots3<ODD>(sub3, a, j);
        fft_radix3_column<ODD>(d + 2 * j, 2 * m, k, t.r, t.r2);
    }
}

template <bool ODD> void radix3_unpass(double* d, uint32_t a, const FftTwiddleSubtable* sub3) {
    const uint64_t m = uint64_t(1) << a;
    const FftR3 k(sub3);
    for (uint64_t j = 0; j < m; j += 2) {
        Roots t = roots3<ODD>(sub3, a, j);
        fft_radix3_uncolumn<ODD>(d + 2 * j, 2 * m, k, t.r, t.r2);
    }
}

template <bool ODD> void radix5_pass(double* d, uint32_t a, const FftTwiddleSubtable* sub5) {
    const uint64_t m = uint64_t(1) << a;
    const FftR5 k(sub5);
    for (uint64_t j = 0; j < m; j += 2) {
        Roots t = roots5<ODD>(sub5, a, j);
        fft_radix5_column<ODD>(d + 2 * j, 2 * m, k, t.r, t.r2);
    }
}

template <bool ODD> void radix5_unpass(double* d, uint32_t a, const FftTwiddleSubtable* sub5) {
    const uint64_t m = uint64_t(1) << a;
    const FftR5 k(sub5);
    for (uint64_t j = 0; j < m; j += 2) {
        Roots t = roots5<ODD>(sub5, a, j);
        fft_radix5_uncolumn<ODD>(d + 2 * j, 2 * m, k, t.r, t.r2);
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
#if defined(TQ_FFT_BASE48_80)
    if (a == 4) return fft_forward_base48(d, sub2, sub3);
#endif
    radix3_pass<false>(d, a, sub3);
    engine_runs(d, 3, a, sub2);
}
void fft_forward_radix3_odd(double* d, uint32_t a, const FftTwiddleSubtable* sub2,
                            const FftTwiddleSubtable* sub3) {
#if defined(TQ_FFT_BASE48_80)
    if (a == 4) return fft_forward_base48_odd(d, sub2, sub3);
#endif
    radix3_pass<true>(d, a, sub3);
    engine_runs(d, 3, a, sub2);
}
void fft_forward_radix5(double* d, uint32_t a, const FftTwiddleSubtable* sub2,
                        const FftTwiddleSubtable* sub5) {
#if defined(TQ_FFT_BASE48_80)
    if (a == 4) return fft_forward_base80(d, sub2, sub5);
#endif
    radix5_pass<false>(d, a, sub5);
    engine_runs(d, 5, a, sub2);
}
void fft_forward_radix5_odd(double* d, uint32_t a, const FftTwiddleSubtable* sub2,
                            const FftTwiddleSubtable* sub5) {
#if defined(TQ_FFT_BASE48_80)
    if (a == 4) return fft_forward_base80_odd(d, sub2, sub5);
#endif
    radix5_pass<true>(d, a, sub5);
    engine_runs(d, 5, a, sub2);
}

void fft_inverse_radix3(double* T, const double* A, uint32_t a, const FftTwiddleSubtable* sub2,
                        const FftTwiddleSubtable* sub3) {
#if defined(TQ_FFT_BASE48_80)
    if (a == 4)
        return A ? fft_inverse_mul_base48(T, A, sub2, sub3) : fft_inverse_sqr_base48(T, sub2, sub3);
#endif
    inverse_runs(T, A, 3, a, sub2);
    radix3_unpass<false>(T, a, sub3);
}
void fft_inverse_radix3_odd(double* T, const double* A, uint32_t a, const FftTwiddleSubtable* sub2,
                            const FftTwiddleSubtable* sub3) {
#if defined(TQ_FFT_BASE48_80)
    if (a == 4)
        return A ? fft_inverse_mul_base48_odd(T, A, sub2, sub3)
                 : fft_inverse_sqr_base48_odd(T, sub2, sub3);
#endif
    inverse_runs(T, A, 3, a, sub2);
    radix3_unpass<true>(T, a, sub3);
}
void fft_inverse_radix5(double* T, const double* A, uint32_t a, const FftTwiddleSubtable* sub2,
                        const FftTwiddleSubtable* sub5) {
#if defined(TQ_FFT_BASE48_80)
    if (a == 4)
        return A ? fft_inverse_mul_base80(T, A, sub2, sub5) : fft_inverse_sqr_base80(T, sub2, sub5);
#endif
    inverse_runs(T, A, 5, a, sub2);
    radix5_unpass<false>(T, a, sub5);
}
void fft_inverse_radix5_odd(double* T, const double* A, uint32_t a, const FftTwiddleSubtable* sub2,
                            const FftTwiddleSubtable* sub5) {
#if defined(TQ_FFT_BASE48_80)
    if (a == 4)
        return A ? fft_inverse_mul_base80_odd(T, A, sub2, sub5)
                 : fft_inverse_sqr_base80_odd(T, sub2, sub5);
#endif
    inverse_runs(T, A, 5, a, sub2);
    radix5_unpass<true>(T, a, sub5);
}
