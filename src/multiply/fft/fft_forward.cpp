// Forward right-angle transform of N real points x_t (signed 32-bit) into the
// M = N/2 complex values A_q = sum_t x_t z^((4q+1)t), z = exp(i*pi/N), i.e.
// A = F_M(a) with a_j = (x_j + i x_(j+M)) z^j: the polynomial sum x_t X^t at
// the roots z^(4q+1) of X^N = -1 (the other N/2 roots are their conjugates),
// so pointwise products give products modulo X^N + 1 (X = 2^b).
//
// First pass, one sweep over H: fold, weight (z^j from the kind's level K+1,
// order 2N) and split in two:
//   T[j] = a_j + a_(j+N/4)        -> F_(N/4) gives A_(2q)
//   T[N/4 + j] = a_j - a_(j+N/4)  -> G_(N/4) gives A_(2q+1)
// Then each half: 2^K by the engine; 3*2^K and 5*2^K by one radix-3/5 level
// above the engine. The lower form reads H[0, N/2) only (upper points zero);
// the element form of 16-bit points reads them from the element's words.
#include "multiply/fft/fft_internal.h"

namespace {

// Where the first pass reads its points: pair(i) gives points i, i + 1 as
// doubles (i even).
struct PointsSource {
    const uint32_t* H;
    V2 pair(uint64_t i) const { return v2_from_i32(H + i); }
};

// The points of an element of 16-bit points: a word is two points.
struct Words16Source {
    const uint32_t* w;
    V2 pair(uint64_t i) const { return v2_from_halves(w[i / 2]); }
};

template <bool LOWER, typename Source>
void first_pass(const Source& H, double* T, uint64_t N, const double* W) {
    const uint64_t q = N / 4;
    double* lo = T;
    double* hi = T + 2 * q;
    for (uint64_t j = 0; j < q; j += 2) {
        C2 w0 = c2_load(W + 2 * j), w1 = c2_load(W + 2 * (j + q));
        V2 x0 = H.pair(j), x1 = H.pair(q + j);
        C2 a0, a1;
        if (LOWER) {
            a0 = {x0 * w0.re, x0 * w0.im};
            a1 = {x1 * w1.re, x1 * w1.im};
        } else {
            V2 y0 = H.pair(2 * q + j), y1 = H.pair(3 * q + j);
            a0 = {x0 * w0.re - y0 * w0.im, y0 * w0.re + x0 * w0.im};
            a1 = {x1 * w1.re - y1 * w1.im, y1 * w1.re + x1 * w1.im};
        }
        c2_store(lo + 2 * j, a0 + a1);
        c2_store(hi + 2 * j, a0 - a1);
    }
}

template <bool LOWER, typename Source>
void forward_kind(const Source& H, double* T, uint32_t code, FftTwiddleTables* tables) {
    if ((code & 3) == 3) return;
    tables = fft_tables_for(tables, code);
    FftKind k = fft_kind_of(code, tables);
    const uint64_t N = uint64_t(k.r) << k.K;
    first_pass<LOWER>(H, T, N, k.subr->level[k.K + 1]);
    double* hi = T + N / 2;
    const uint32_t a = k.K - 2;
    if (k.r == 1) {
        fft_forward_recursive(T, a, k.sub2);
        fft_forward_recursive_odd(hi, a, k.sub2);
    } else if (k.r == 3) {
        fft_forward_radix3(T, a, k.sub2, k.subr);
        fft_forward_radix3_odd(hi, a, k.sub2, k.subr);
    } else {
        fft_forward_radix5(T, a, k.sub2, k.subr);
        fft_forward_radix5_odd(hi, a, k.sub2, k.subr);
    }
}

} // namespace

void fft_forward(const uint32_t* H, double* T, uint32_t code, FftTwiddleTables* tables) {
    fft_check_alignment(H, T, nullptr);
    forward_kind<false>(PointsSource{H}, T, code, tables);
}

void fft_forward_lower(const uint32_t* H, double* T, uint32_t code, FftTwiddleTables* tables) {
    fft_check_alignment(H, T, nullptr);
    forward_kind<true>(PointsSource{H}, T, code, tables);
}

void fft_forward_words16(const uint32_t* words, double* T, uint32_t code,
                         FftTwiddleTables* tables) {
    fft_check_alignment(nullptr, T, nullptr);
    forward_kind<false>(Words16Source{words}, T, code, tables);
}
