// Private to the FFT module: the two-lane vector layer, the complex pair
// groups every transform works on, and the kernels shared between its files.
//
// Complex layout: points 2g and 2g+1 form pair group g, four doubles
// [re 2g, re 2g+1, im 2g, im 2g+1]; a run of n points takes 2n doubles and
// starts 16-byte aligned. Twiddle levels use the same grouping, so a complex
// product of two points by their two roots is four lane products and two
// lane sums, with no shuffle.
#pragma once

#include <cstdint>

#include "multiply/fft/fft.h"

#if defined(TQ_TARGET_IA32)
#define TQ_FFT_SCALAR 1
#else
#include <emmintrin.h>
#endif

#if defined(TQ_FFT_SCALAR)
struct V2 {
    double lo, hi;
};
static inline V2 v2_load(const double* p) {
    return {p[0], p[1]};
}
static inline void v2_store(double* p, V2 x) {
    p[0] = x.lo;
    p[1] = x.hi;
}
static inline V2 v2_set1(double x) {
    return {x, x};
}
static inline V2 operator+(V2 a, V2 b) {
    return {a.lo + b.lo, a.hi + b.hi};
}
static inline V2 operator-(V2 a, V2 b) {
    return {a.lo - b.lo, a.hi - b.hi};
}
static inline V2 operator*(V2 a, V2 b) {
    return {a.lo * b.lo, a.hi * b.hi};
}
static inline V2 v2_neg(V2 a) {
    return {-a.lo, -a.hi};
}
// [a.lo, b.lo] and [a.hi, b.hi]
static inline V2 v2_unpacklo(V2 a, V2 b) {
    return {a.lo, b.lo};
}
static inline V2 v2_unpackhi(V2 a, V2 b) {
    return {a.hi, b.hi};
}
// Two signed 32-bit points to doubles.
static inline V2 v2_from_i32(const uint32_t* p) {
    return {double(int32_t(p[0])), double(int32_t(p[1]))};
}
static inline V2 v2_from_two(uint32_t a, uint32_t b) {
    return {double(int32_t(a)), double(int32_t(b))};
}
// The low and high 16 bits of a word.
static inline V2 v2_from_halves(uint32_t x) {
    return {double(x & 0xFFFF), double(x >> 16)};
}
#else
typedef __m128d V2;
static inline V2 v2_load(const double* p) {
    return _mm_load_pd(p);
}
static inline void v2_store(double* p, V2 x) {
    _mm_store_pd(p, x);
}
static inline V2 v2_set1(double x) {
    return _mm_set1_pd(x);
}
static inline V2 v2_neg(V2 a) {
    return _mm_xor_pd(a, _mm_set1_pd(-0.0));
}
static inline V2 v2_unpacklo(V2 a, V2 b) {
    return _mm_unpacklo_pd(a, b);
}
static inline V2 v2_unpackhi(V2 a, V2 b) {
    return _mm_unpackhi_pd(a, b);
}
static inline V2 v2_from_i32(const uint32_t* p) {
    return _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}
static inline V2 v2_from_two(uint32_t a, uint32_t b) {
    return _mm_cvtepi32_pd(
        _mm_unpacklo_epi32(_mm_cvtsi32_si128(int32_t(a)), _mm_cvtsi32_si128(int32_t(b))));
}
static inline V2 v2_from_halves(uint32_t x) {
    return _mm_cvtepi32_pd(_mm_unpacklo_epi16(_mm_cvtsi32_si128(int32_t(x)), _mm_setzero_si128()));
}
#endif

// Two neighbouring complex points (one pair group).
struct C2 {
    V2 re, im;
};
static inline C2 c2_load(const double* p) {
    return {v2_load(p), v2_load(p + 2)};
}
static inline void c2_store(double* p, C2 x) {
    v2_store(p, x.re);
    v2_store(p + 2, x.im);
}
static inline C2 operator+(C2 a, C2 b) {
    return {a.re + b.re, a.im + b.im};
}
static inline C2 operator-(C2 a, C2 b) {
    return {a.re - b.re, a.im - b.im};
}
static inline C2 c2_scale(C2 a, V2 s) {
    return {a.re * s, a.im * s};
}
// a * w
static inline C2 c2_mul(C2 a, C2 w) {
    return {a.re * w.re - a.im * w.im, a.re * w.im + a.im * w.re};
}
// a * conj(w)
static inline C2 c2_mulc(C2 a, C2 w) {
    return {a.re * w.re + a.im * w.im, a.im * w.re - a.re * w.im};
}
// i*a and -i*a
static inline C2 c2_mul_i(C2 a) {
    return {v2_neg(a.im), a.re};
}
static inline C2 c2_mul_negi(C2 a) {
    return {a.im, v2_neg(a.re)};
}
static inline C2 c2_conj(C2 a) {
    return {a.re, v2_neg(a.im)};
}
static inline C2 c2_neg(C2 a) {
    return {v2_neg(a.re), v2_neg(a.im)};
}
// [a0, b0] and [a1, b1] of two pair groups [a0, a1], [b0, b1]
static inline C2 c2_lanes0(C2 a, C2 b) {
    return {v2_unpacklo(a.re, b.re), v2_unpacklo(a.im, b.im)};
}
static inline C2 c2_lanes1(C2 a, C2 b) {
    return {v2_unpackhi(a.re, b.re), v2_unpackhi(a.im, b.im)};
}
static inline C2 c2_sqr(C2 a) {
    V2 x = a.re * a.im;
    return {a.re * a.re - a.im * a.im, x + x};
}

// Pair group holding points j, j+1 of a run (j even).
static inline double* fft_at(double* run, uint64_t j) {
    return run + 2 * j;
}
static inline const double* fft_at(const double* run, uint64_t j) {
    return run + 2 * j;
}

// Roots exp(2*pi*i*j/n) for j, j+1 (j even) from a level that stores the
// first quarter (qlen = n/4 roots); past it, by turns of i.
static inline C2 fft_root(const double* level, uint64_t qlen, uint64_t j) {
    uint64_t turns = 0;
    while (j >= qlen) {
        j -= qlen;
        turns++;
    }
    C2 w = c2_load(level + 2 * j);
    while (turns--)
        w = c2_mul_i(w);
    return w;
}

// The fixed-size base cases each deliverable has beyond those of 16 and 32
// points: 64 points in tessary-sse41 only (tessary-sse3 makes a 64-point block
// one 4-way pass and four 16-point cases, with the same values and order), and
// 48 and 80 points in the x64 builds (the scalar build runs the radix level
// and the 16-point engine there).
#if defined(TQ_TARGET_SSE41)
#define TQ_FFT_BASE64 1
#endif
#if !defined(TQ_FFT_SCALAR)
#define TQ_FFT_BASE48_80 1
#endif

// ---------------------------------------------------------------------------
// Power-of-two engine (fft_engine.cpp): blocks of 2^a points, a >= 4.
// The inverse engines first replace every value by its square (A null) or by
// its product with the value at the same offset of A, then undo the forward
// passes; the result is 2^a times the inverse, in natural order.
// ---------------------------------------------------------------------------

void fft_forward_recursive(double* data, uint32_t a, const FftTwiddleSubtable* sub);
void fft_forward_recursive_odd(double* data, uint32_t a, const FftTwiddleSubtable* sub);
void fft_forward_base16(double* data, const FftTwiddleSubtable* sub);
void fft_forward_base16_odd(double* data, const FftTwiddleSubtable* sub);
void fft_forward_base32(double* data, const FftTwiddleSubtable* sub);
void fft_forward_base32_odd(double* data, const FftTwiddleSubtable* sub);
#if defined(TQ_FFT_BASE64)
void fft_forward_base64(double* data, const FftTwiddleSubtable* sub);
void fft_forward_base64_odd(double* data, const FftTwiddleSubtable* sub);
#endif
// The 16-point inverse cases alone, for the 48- and 80-point transforms.
void fft_inverse_mul_base16(double* T, const double* A, const FftTwiddleSubtable* sub);
void fft_inverse_mul_base16_odd(double* T, const double* A, const FftTwiddleSubtable* sub);
void fft_inverse_sqr_base16(double* T, const FftTwiddleSubtable* sub);
void fft_inverse_sqr_base16_odd(double* T, const FftTwiddleSubtable* sub);
void fft_inverse_mul_recursive(double* T, const double* A, uint32_t a,
                               const FftTwiddleSubtable* sub);
void fft_inverse_mul_recursive_odd(double* T, const double* A, uint32_t a,
                                   const FftTwiddleSubtable* sub);
void fft_inverse_sqr_recursive(double* T, uint32_t a, const FftTwiddleSubtable* sub);
void fft_inverse_sqr_recursive_odd(double* T, uint32_t a, const FftTwiddleSubtable* sub);

// ---------------------------------------------------------------------------
// Radix-3 and radix-5 levels (fft_radix.cpp) on blocks of r*2^a points.
// Forward: one pass, then the plain engine on each 1/r. Inverse: the inverse
// engine (with the pointwise step) on each 1/r, then the inverse pass.
// ---------------------------------------------------------------------------

void fft_forward_radix3(double* data, uint32_t a, const FftTwiddleSubtable* sub2,
                        const FftTwiddleSubtable* sub3);
void fft_forward_radix3_odd(double* data, uint32_t a, const FftTwiddleSubtable* sub2,
                            const FftTwiddleSubtable* sub3);
void fft_forward_radix5(double* data, uint32_t a, const FftTwiddleSubtable* sub2,
                        const FftTwiddleSubtable* sub5);
void fft_forward_radix5_odd(double* data, uint32_t a, const FftTwiddleSubtable* sub2,
                            const FftTwiddleSubtable* sub5);
// A null: squares.
void fft_inverse_radix3(double* T, const double* A, uint32_t a, const FftTwiddleSubtable* sub2,
                        const FftTwiddleSubtable* sub3);
void fft_inverse_radix3_odd(double* T, const double* A, uint32_t a, const FftTwiddleSubtable* sub2,
                            const FftTwiddleSubtable* sub3);
void fft_inverse_radix5(double* T, const double* A, uint32_t a, const FftTwiddleSubtable* sub2,
                        const FftTwiddleSubtable* sub5);
void fft_inverse_radix5_odd(double* T, const double* A, uint32_t a, const FftTwiddleSubtable* sub2,
                            const FftTwiddleSubtable* sub5);

#if defined(TQ_FFT_BASE48_80)
// The same levels at m = 16 as fixed-size routines (fft_base_radix.cpp); the
// routines above take them at a = 4.
void fft_forward_base48(double* data, const FftTwiddleSubtable* sub2,
                        const FftTwiddleSubtable* sub3);
void fft_forward_base48_odd(double* data, const FftTwiddleSubtable* sub2,
                            const FftTwiddleSubtable* sub3);
void fft_forward_base80(double* data, const FftTwiddleSubtable* sub2,
                        const FftTwiddleSubtable* sub5);
void fft_forward_base80_odd(double* data, const FftTwiddleSubtable* sub2,
                            const FftTwiddleSubtable* sub5);
void fft_inverse_mul_base48(double* T, const double* A, const FftTwiddleSubtable* sub2,
                            const FftTwiddleSubtable* sub3);
void fft_inverse_mul_base48_odd(double* T, const double* A, const FftTwiddleSubtable* sub2,
                                const FftTwiddleSubtable* sub3);
void fft_inverse_sqr_base48(double* T, const FftTwiddleSubtable* sub2,
                            const FftTwiddleSubtable* sub3);
void fft_inverse_sqr_base48_odd(double* T, const FftTwiddleSubtable* sub2,
                                const FftTwiddleSubtable* sub3);
void fft_inverse_mul_base80(double* T, const double* A, const FftTwiddleSubtable* sub2,
                            const FftTwiddleSubtable* sub5);
void fft_inverse_mul_base80_odd(double* T, const double* A, const FftTwiddleSubtable* sub2,
                                const FftTwiddleSubtable* sub5);
void fft_inverse_sqr_base80(double* T, const FftTwiddleSubtable* sub2,
                            const FftTwiddleSubtable* sub5);
void fft_inverse_sqr_base80_odd(double* T, const FftTwiddleSubtable* sub2,
                                const FftTwiddleSubtable* sub5);
#endif

// ---------------------------------------------------------------------------
// Shared by the entries
// ---------------------------------------------------------------------------

// The set to use for a transform of this code: `tables`, or the process-wide
// set when null, extended when it does not reach the code.
FftTwiddleTables* fft_tables_for(FftTwiddleTables* tables, uint32_t code);
// A length code split into N = r * 2^K, with the tables its transforms read.
struct FftKind {
    uint32_t K;
    uint32_t r;                     // 1, 3 or 5
    const FftTwiddleSubtable* sub2; // the engine's
    const FftTwiddleSubtable* subr; // the kind's own (weights, radix level)
};
inline FftKind fft_kind_of(uint32_t code, FftTwiddleTables* t) {
    uint32_t s = code >> 2;
    switch (code & 3) {
    case 0:
        return {s, 1, &t->radix2, &t->radix2};
    case 2:
        return {s - 1, 3, &t->radix2, &t->radix3};
    default:
        return {s - 2, 5, &t->radix2, &t->radix5};
    }
}

// Ends the program naming the first buffer that is not 16-byte aligned.
void fft_check_alignment(const void* H, const void* T, const void* A);
