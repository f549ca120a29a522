// Radix-3 and radix-5 levels over runs of m = 16 points: the 48- and
// 80-point transforms in which the shortest 3*2^k and 5*2^k lengths (192 and
// 320 points, and the element products of those lengths) end. They are the
// levels of fft_radix.cpp at a fixed size, every root read from its fixed
// place (past a table's stored quarter, the stored root turned by i, or by -1
// two quarters on), then the runs' 16-point cases (forward), or those cases
// first and the level after (inverse). The 48-point columns are written out;
// the 80-point ones loop (see columns80).
//
// Stored quarters of the levels read:
//   radix 3: level 4 (order 48) 12 roots, level 5 (order 96) 24, level 3 (order 24) 6
//   radix 5: level 4 (order 80) 20 roots, level 5 (order 160) 40, level 3 (order 40) 10
#include "multiply/fft/fft_kernels.h"

#if defined(TQ_FFT_BASE48_80)

namespace {

constexpr uint64_t M = 16;    // points per run
constexpr uint64_t S = 2 * M; // doubles from one run to the next

// Roots of column J, as roots3 of fft_radix.cpp with a = 4.
template <bool ODD, uint64_t J>
FFT_INLINE void roots3(const FftTwiddleSubtable* sub, C2& r, C2& r4) {
    if (ODD) {
        r = c2_load(sub->level[5] + 2 * J);
        r4 = fft_root_at<J, 3 * M / 8>(sub->level[3]);
    } else {
        r = fft_root_at<J, 3 * M / 4>(sub->level[4]);
    }
}

// The radix-3 columns of 48 points (INV: the level undone), written out:
// products of 192 points ran 5-10% faster than with the looped level.
template <bool INV, bool ODD> FFT_INLINE void columns48(double* d, const FftTwiddleSubtable* sub3) {
    const FftR3 k(sub3);
    fft_unroll<M / 2>([&](auto g) FFT_INLINE_LAMBDA {
        constexpr uint64_t j = 2 * decltype(g)::value;
        C2 r{}, r4{};
        roots3<ODD, j>(sub3, r, r4);
        INV ? fft_radix3_uncolumn<ODD>(d + 2 * j, S, k, r, r4)
            : fft_radix3_column<ODD>(d + 2 * j, S, k, r, r4);
    });
}

template <bool ODD>
void forward48(double* d, const FftTwiddleSubtable* sub2, const FftTwiddleSubtable* sub3) {
    columns48<false, ODD>(d, sub3);
    for (uint64_t l = 0; l < 3; l++)
        fft_forward_base16(d + l * S, sub2);
}

// The radix-5 columns of 80 points (INV: the level undone): v^4j (or u^2j) is entry j of level 3
// below its 10 stored roots, i times entry j - 10 above. Two loops, not
// unrolled: written out, the radix-5 columns made each 80-point case 6-7 KB
// and products of 320 points 12-16% slower than the looped level.
template <bool INV, bool ODD> FFT_INLINE void columns80(double* d, const FftTwiddleSubtable* sub5) {
    const FftR5 k(sub5);
    const double* lr = sub5->level[ODD ? 5 : 4];
    const double* l3 = sub5->level[3];
    auto col = [&](uint64_t j, C2 r2) FFT_INLINE_LAMBDA {
        const C2 r = c2_load(lr + 2 * j);
        INV ? fft_radix5_uncolumn<ODD>(d + 2 * j, S, k, r, r2)
            : fft_radix5_column<ODD>(d + 2 * j, S, k, r, r2);
    };
    constexpr uint64_t Q = 5 * M / 8;
#pragma GCC unroll 1
    for (uint64_t j = 0; j < Q; j += 2)
        col(j, c2_load(l3 + 2 * j));
#pragma GCC unroll 1
    for (uint64_t j = Q; j < M; j += 2)
        col(j, c2_mul_i(c2_load(l3 + 2 * (j - Q))));
}

template <bool ODD>
void forward80(double* d, const FftTwiddleSubtable* sub2, const FftTwiddleSubtable* sub5) {
    columns80<false, ODD>(d, sub5);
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
    columns48<true, ODD>(T, sub3);
}

template <bool MUL, bool ODD>
void inverse80(double* T, const double* A, const FftTwiddleSubtable* sub2,
               const FftTwiddleSubtable* sub5) {
    for (uint64_t l = 0; l < 5; l++)
        inverse_base16<MUL>(T + l * S, A, l * S, sub2);
    columns80<true, ODD>(T, sub5);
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
