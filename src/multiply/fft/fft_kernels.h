// Private to the FFT module: the columns of the radix-3 and radix-5 levels on
// values held in registers, run by the levels of fft_radix.cpp over any run
// length and by the 48- and 80-point transforms of fft_base_radix.cpp with
// their roots at fixed places; one set of butterflies for both keeps their
// values the same.
#pragma once

#include <utility>

#include "multiply/fft/fft_internal.h"

#define FFT_INLINE inline __attribute__((always_inline))
#define FFT_INLINE_LAMBDA __attribute__((always_inline))

// f(0), f(1), ..., f(N - 1) with each index a compile-time constant: the
// straight-line form of a loop over the columns of a fixed-size block.
template <typename F, uint64_t... I>
FFT_INLINE void fft_unroll_seq(F& f, std::integer_sequence<uint64_t, I...>) {
    (f(std::integral_constant<uint64_t, I>{}), ...);
}
template <uint64_t N, typename F> FFT_INLINE void fft_unroll(F&& f) {
    fft_unroll_seq(f, std::make_integer_sequence<uint64_t, N>{});
}

// fft_root with j and the stored quarter known at compile time.
template <uint64_t J, uint64_t QLEN> FFT_INLINE C2 fft_root_at(const double* level) {
    if constexpr (J < QLEN)
        return c2_load(level + 2 * J);
    else
        return c2_mul_i(fft_root_at<J - QLEN, QLEN>(level));
}

// ---------------------------------------------------------------------------
// Radix-3 and radix-5 columns (the formulas at the top of fft_radix.cpp): the
// r points of column j, one in each run of m points, p the one in run 0 and
// s the doubles from one run to the next (2m). The roots of the column:
//   radix 3  plain: r = u_j (order L)    odd: r = v_j (order 2L), r4 = v_j^4
//   radix 5  plain: r = u_j, r2 = u_j^2  odd: r = v_j, r2 = v_j^4
// The odd levels form v^3j = v^4j /v^j and v^5j = v^4j v^j per column, so
// every table holds a quarter circle only.
// ---------------------------------------------------------------------------

struct FftR3 {
    V2 half, s3; // 1/2, sqrt(3)/2 from the header of the radix-3 block
    explicit FftR3(const FftTwiddleSubtable* sub)
        : half(v2_set1(sub->block[2])), s3(v2_set1(sub->block[4])) {}
};

struct FftR5 {
    V2 c1, s1, c2, s2; // cos/sin 72, cos/sin 144 from the header of the radix-5 block
    explicit FftR5(const FftTwiddleSubtable* sub)
        : c1(v2_set1(sub->block[2])), s1(v2_set1(sub->block[4])), c2(v2_set1(sub->block[6])),
          s2(v2_set1(sub->block[8])) {}
};

// y_s = sum_l x_l w^(+-s*l), w = exp(2*pi*i/3); SIGN +1 forward.
template <int SIGN>
FFT_INLINE void fft_dft3(const FftR3& k, C2 x0, C2 x1, C2 x2, C2& y0, C2& y1, C2& y2) {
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
struct FftP5 {
    C2 v0, v1, v2, v3, v4;
};

template <int SIGN> FFT_INLINE FftP5 fft_dft5(const FftR5& k, const FftP5& x) {
    C2 A1 = x.v1 + x.v4, B1 = c2_mul_i(x.v1 - x.v4);
    C2 A2 = x.v2 + x.v3, B2 = c2_mul_i(x.v2 - x.v3);
    C2 r1 = x.v0 + c2_scale(A1, k.c1) + c2_scale(A2, k.c2);
    C2 r2 = x.v0 + c2_scale(A1, k.c2) + c2_scale(A2, k.c1);
    C2 i1 = c2_scale(B1, k.s1) + c2_scale(B2, k.s2);
    C2 i2 = c2_scale(B1, k.s2) - c2_scale(B2, k.s1);
    if (SIGN > 0) return {x.v0 + A1 + A2, r1 + i1, r2 + i2, r2 - i2, r1 - i1};
    return {x.v0 + A1 + A2, r1 - i1, r2 - i2, r2 + i2, r1 + i1};
}

template <bool ODD>
FFT_INLINE void fft_radix3_column(double* p, uint64_t s, const FftR3& k, C2 r, C2 r4) {
    C2 x0 = c2_load(p), x1 = c2_load(p + s), x2 = c2_load(p + 2 * s), y0, y1, y2;
    if (!ODD) {
        fft_dft3<1>(k, x0, x1, x2, y0, y1, y2);
        c2_store(p, y0);
        c2_store(p + s, c2_mul(y1, r));
        c2_store(p + 2 * s, c2_mulc(y2, r));
    } else {
        fft_dft3<1>(k, x0, c2_neg(x1), x2, y0, y1, y2); // outputs c = 3, 5, 1 (c = -1)
        c2_store(p, c2_mul(y2, r));
        c2_store(p + s, c2_mul(y0, c2_mulc(r4, r)));
        c2_store(p + 2 * s, c2_mulc(y1, r));
    }
}

template <bool ODD>
FFT_INLINE void fft_radix3_uncolumn(double* p, uint64_t s, const FftR3& k, C2 r, C2 r4) {
    C2 y0 = c2_load(p), y1 = c2_load(p + s), y2 = c2_load(p + 2 * s), x0, x1, x2;
    if (!ODD) {
        fft_dft3<-1>(k, y0, c2_mulc(y1, r), c2_mul(y2, r), x0, x1, x2);
    } else {
        // DFT slots 0, 1, 2 hold runs 1, 2, 0
        fft_dft3<-1>(k, c2_mulc(y1, c2_mulc(r4, r)), c2_mul(y2, r), c2_mulc(y0, r), x0, x1, x2);
        x1 = c2_neg(x1);
    }
    c2_store(p, x0);
    c2_store(p + s, x1);
    c2_store(p + 2 * s, x2);
}

template <bool ODD>
FFT_INLINE void fft_radix5_column(double* p, uint64_t s, const FftR5& k, C2 r, C2 r2) {
    FftP5 x = {c2_load(p), c2_load(p + s), c2_load(p + 2 * s), c2_load(p + 3 * s),
               c2_load(p + 4 * s)};
    if (ODD) {
        x.v1 = c2_neg(x.v1);
        x.v3 = c2_neg(x.v3);
        FftP5 y = fft_dft5<1>(k, x); // run s takes DFT output (s + 3) mod 5
        C2 r3 = c2_mulc(r2, r), r5 = c2_mul(r2, r);
        c2_store(p, c2_mul(y.v3, r));
        c2_store(p + s, c2_mul(y.v4, r3));
        c2_store(p + 2 * s, c2_mul(y.v0, r5));
        c2_store(p + 3 * s, c2_mulc(y.v1, r3));
        c2_store(p + 4 * s, c2_mulc(y.v2, r));
    } else {
        FftP5 y = fft_dft5<1>(k, x);
        c2_store(p, y.v0);
        c2_store(p + s, c2_mul(y.v1, r));
        c2_store(p + 2 * s, c2_mul(y.v2, r2));
        c2_store(p + 3 * s, c2_mulc(y.v3, r2));
        c2_store(p + 4 * s, c2_mulc(y.v4, r));
    }
}

template <bool ODD>
FFT_INLINE void fft_radix5_uncolumn(double* p, uint64_t s, const FftR5& k, C2 r, C2 r2) {
    FftP5 y;
    if (ODD) {
        C2 r3 = c2_mulc(r2, r), r5 = c2_mul(r2, r);
        y.v3 = c2_mulc(c2_load(p), r);
        y.v4 = c2_mulc(c2_load(p + s), r3);
        y.v0 = c2_mulc(c2_load(p + 2 * s), r5);
        y.v1 = c2_mul(c2_load(p + 3 * s), r3);
        y.v2 = c2_mul(c2_load(p + 4 * s), r);
    } else {
        y.v0 = c2_load(p);
        y.v1 = c2_mulc(c2_load(p + s), r);
        y.v2 = c2_mulc(c2_load(p + 2 * s), r2);
        y.v3 = c2_mul(c2_load(p + 3 * s), r2);
        y.v4 = c2_mul(c2_load(p + 4 * s), r);
    }
    FftP5 x = fft_dft5<-1>(k, y);
    if (ODD) {
        x.v1 = c2_neg(x.v1);
        x.v3 = c2_neg(x.v3);
    }
    c2_store(p, x.v0);
    c2_store(p + s, x.v1);
    c2_store(p + 2 * s, x.v2);
    c2_store(p + 3 * s, x.v3);
    c2_store(p + 4 * s, x.v4);
}
