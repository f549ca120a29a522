// Straight-line radix-3 and radix-5 levels over runs of m = 16 points: the
// 48- and 80-point transforms in which the shortest 3*2^k and 5*2^k lengths
// (192 and 320 points, and the element products of those lengths) end. They
// are the levels of fft_radix.cpp with the column loop unrolled and every
// root read from its fixed place, then the runs' 16-point blocks held in
// registers (forward), or those blocks first and the level after (inverse).
//
// Stored quarters of the levels read (entries beyond one: the stored root
// turned by i, or by -1 two quarters on):
//   radix 3: level 4 (order 48) 12 roots, level 5 (order 96) 24, level 3 (order 24) 6
//   radix 5: level 4 (order 80) 20 roots, level 5 (order 160) 40, level 3 (order 40) 10
#include "multiply/fft/fft_kernels.h"

#if defined(TQ_FFT_BASE48_80)

namespace {

constexpr uint64_t M = 16;    // points per run
constexpr uint64_t S = 2 * M; // doubles from one run to the next

// Roots of column J, as roots3 and roots5 of fft_radix.cpp with a = 4.
template <bool ODD, uint64_t J>
FFT_INLINE void roots3(const FftTwiddleSubtable* sub, C2& r, C2& r4) {
    if (ODD) {
        r = c2_load(sub->level[5] + 2 * J);
        r4 = fft_root_at<J, 3 * M / 8>(sub->level[3]);
    } else {
        r = fft_root_at<J, 3 * M / 4>(sub->level[4]);
    }
}

template <bool ODD, uint64_t J>
FFT_INLINE void roots5(const FftTwiddleSubtable* sub, C2& r, C2& r2) {
    r = c2_load(sub->level[ODD ? 5 : 4] + 2 * J);
    r2 = fft_root_at<J, 5 * M / 8>(sub->level[3]);
}

template <bool ODD>
void forward48(double* d, const FftTwiddleSubtable* sub2, const FftTwiddleSubtable* sub3) {
    const FftR3 k(sub3);
    fft_unroll<M / 2>([&](auto g) FFT_INLINE_LAMBDA {
        constexpr uint64_t j = 2 * decltype(g)::value;
        C2 r{}, r4{};
        roots3<ODD, j>(sub3, r, r4);
        fft_radix3_column<ODD>(d + 2 * j, S, k, r, r4);
    });
    for (uint64_t l = 0; l < 3; l++)
        fft_forward_base16(d + l * S, sub2);
}

template <bool ODD>
void forward80(double* d, const FftTwiddleSubtable* sub2, const FftTwiddleSubtable* sub5) {
    const FftR5 k(sub5);
    fft_unroll<M / 2>([&](auto g) FFT_INLINE_LAMBDA {
        constexpr uint64_t j = 2 * decltype(g)::value;
        C2 r, r2;
        roots5<ODD, j>(sub5, r, r2);
        fft_radix5_column<ODD>(d + 2 * j, S, k, r, r2);
    });
    for (uint64_t l = 0; l < 5; l++)
        fft_forward_base16(d + l * S, sub2);
}

// The plain 16-point inverse of the run at offset o (A null: squares).
template <bool MUL>
inline void inverse_base16(double* T, const double* A, uint64_t o, const FftTwiddleSubtable* sub2) {
    MUL ? fft_inverse_mul_base16(T, A + o, sub2) : fft_inverse_sqr_base16(T, sub2);
}

template <bool MUL, bool ODD>
void inverse48(double* T, const double* A, const FftTwiddleSubtable* sub2,
               const FftTwiddleSubtable* sub3) {
    for (uint64_t l = 0; l < 3; l++)
        inverse_base16<MUL>(T + l * S, A, l * S, sub2);
    const FftR3 k(sub3);
    fft_unroll<M / 2>([&](auto g) FFT_INLINE_LAMBDA {
        constexpr uint64_t j = 2 * decltype(g)::value;
        C2 r{}, r4{};
        roots3<ODD, j>(sub3, r, r4);
        fft_radix3_uncolumn<ODD>(T + 2 * j, S, k, r, r4);
    });
}

template <bool MUL, bool ODD>
void inverse80(double* T, const double* A, const FftTwiddleSubtable* sub2,
               const FftTwiddleSubtable* sub5) {
    for (uint64_t l = 0; l < 5; l++)
        inverse_base16<MUL>(T + l * S, A, l * S, sub2);
    const FftR5 k(sub5);
    fft_unroll<M / 2>([&](auto g) FFT_INLINE_LAMBDA {
        constexpr uint64_t j = 2 * decltype(g)::value;
        C2 r, r2;
        roots5<ODD, j>(sub5, r, r2);
        fft_radix5_uncolumn<ODD>(T + 2 * j, S, k, r, r2);
    });
}

} // namespace

void fft_forward_base48(double* d, const FftTwiddleSubtable* sub2, const FftTwiddleSubtable* sub3) {
    forward48<false>(d, sub2, sub3);
}
void fft_forward_base48_odd(double* d, const FftTwiddleSubtable* sub2,
                            const FftTwiddleSubtable* sub3) {
    forward48<true>(d, sub2, sub3);
}
void fft_forward_base80(double* d, const FftTwiddleSubtable* sub2, const FftTwiddleSubtable* sub5) {
    forward80<false>(d, sub2, sub5);
}
void fft_forward_base80_odd(double* d, const FftTwiddleSubtable* sub2,
                            const FftTwiddleSubtable* sub5) {
    forward80<true>(d, sub2, sub5);
}

void fft_inverse_mul_base48(double* T, const double* A, const FftTwiddleSubtable* sub2,
                            const FftTwiddleSubtable* sub3) {
    inverse48<true, false>(T, A, sub2, sub3);
}
void fft_inverse_mul_base48_odd(double* T, const double* A, const FftTwiddleSubtable* sub2,
                                const FftTwiddleSubtable* sub3) {
    inverse48<true, true>(T, A, sub2, sub3);
}
void fft_inverse_sqr_base48(double* T, const FftTwiddleSubtable* sub2,
                            const FftTwiddleSubtable* sub3) {
    inverse48<false, false>(T, nullptr, sub2, sub3);
}
void fft_inverse_sqr_base48_odd(double* T, const FftTwiddleSubtable* sub2,
                                const FftTwiddleSubtable* sub3) {
    inverse48<false, true>(T, nullptr, sub2, sub3);
}
void fft_inverse_mul_base80(double* T, const double* A, const FftTwiddleSubtable* sub2,
                            const FftTwiddleSubtable* sub5) {
    inverse80<true, false>(T, A, sub2, sub5);
}
void fft_inverse_mul_base80_odd(double* T, const double* A, const FftTwiddleSubtable* sub2,
                                const FftTwiddleSubtable* sub5) {
    inverse80<true, true>(T, A, sub2, sub5);
}
void fft_inverse_sqr_base80(double* T, const FftTwiddleSubtable* sub2,
                            const FftTwiddleSubtable* sub5) {
    inverse80<false, false>(T, nullptr, sub2, sub5);
}
void fft_inverse_sqr_base80_odd(double* T, const FftTwiddleSubtable* sub2,
                                const FftTwiddleSubtable* sub5) {
    inverse80<false, true>(T, nullptr, sub2, sub5);
}

#endif
