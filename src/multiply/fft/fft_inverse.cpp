// Pointwise square/product, inverse transform, and the final pass that turns
// the M = N/2 complex values back into N b-bit points.
//
// Final pass, j < N/4, c = 2/N (the only scaling of the whole transform):
//   s = c T[j] + c T[j+N/4],  d = c T[j] - c T[j+N/4]
//   u_j = s /z^j,  u_(j+N/4) = d /z^(j+N/4)          (z = exp(i*pi/N))
//   point m <- Re u_m, point m + N/2 <- Im u_m         (m < N/2)
// Rounding: v + 1.5*2^52 leaves round(v) + 2^51 in the low 52 bits of the
// sum for |v| < 2^51 (FFT_ROUND_SIGNED), so a value a little below zero, as
// round-off makes the zero points of a plain product, rounds to 0. The plain
// constant 2^52 alone would turn v in [-0.5, -0.25) into 2^52 - 1 and corrupt
// the product, so both forms round the signed way.
// Carries: four chains, one per quarter of H, run side by side and are joined
// at the end. A plain product fits N points, so its top carry is 0; an
// element (modulo 2^(bN) + 1) subtracts the top carry at the bottom.
#include <cmath>
#include <cstring>

#include "multiply/fft/fft_internal.h"

namespace {

constexpr double FFT_ROUND_SIGNED = 6755399441055744.0;  // 1.5 * 2^52
constexpr int64_t FFT_CARRY_BIAS = int64_t(1) << 51;
constexpr uint64_t LOW52 = (uint64_t(1) << 52) - 1;

#ifdef NDEBUG
constexpr bool PROBE_ALWAYS = false;
#else
constexpr bool PROBE_ALWAYS = true;
#endif
thread_local bool probe_on = PROBE_ALWAYS;
thread_local double probe_max = 0;

inline int64_t round_signed(double v) {
    double r = v + FFT_ROUND_SIGNED;
    uint64_t bits;
    memcpy(&bits, &r, 8);
    return int64_t(bits & LOW52) - FFT_CARRY_BIAS;
}

// Adds carry into points [p, end) upward until it dies; returns what is left.
inline int64_t push_carry(uint32_t* p, uint32_t* end, int64_t carry, uint32_t b, int64_t mask) {
    while (carry != 0 && p < end) {
        int64_t s = int64_t(int32_t(*p)) + carry;
        *p++ = uint32_t(s & mask);
        carry = s >> b;
    }
    return carry;
}

// Two values rounded to the nearest integers; err collects their distance.
template <bool PROBE>
inline void round_pair(V2 v, int64_t* out, V2& err) {
#if defined(TQ_FFT_SCALAR)
    out[0] = round_signed(v.lo);
    out[1] = round_signed(v.hi);
    if (PROBE) {
        err.lo = std::fmax(err.lo, std::fabs(v.lo - double(out[0])));
        err.hi = std::fmax(err.hi, std::fabs(v.hi - double(out[1])));
    }
#else
    const V2 magic = _mm_set1_pd(FFT_ROUND_SIGNED);
    V2 r = _mm_add_pd(v, magic);
    // The sum's bits are those of 1.5*2^52 plus round(v): subtracting the
    // constant's bits leaves round(v) as a signed 64-bit integer.
    __m128i i = _mm_sub_epi64(_mm_castpd_si128(r), _mm_castpd_si128(magic));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), i);
    if (PROBE) {
        V2 d = _mm_sub_pd(v, _mm_sub_pd(r, magic));
        err = _mm_max_pd(err, _mm_andnot_pd(_mm_set1_pd(-0.0), d));
    }
#endif
}

template <bool PROBE>
int64_t final_pass(uint32_t* H, const double* T, uint64_t N, uint32_t b, const double* W) {
    const uint64_t q = N / 4;
    const int64_t mask = (int64_t(1) << b) - 1;
    const V2 c = v2_set1(2.0 / double(N));
    const double* lo = T;
    const double* hi = T + 2 * q;
    int64_t c0 = 0, c1 = 0, c2 = 0, c3 = 0;
    uint32_t *h0 = H, *h1 = H + q, *h2 = H + 2 * q, *h3 = H + 3 * q;
    V2 err = v2_set1(0.0);
    int64_t r[8];
    for (uint64_t j = 0; j < q; j += 2) {
        C2 x = c2_scale(c2_load(lo + 2 * j), c), y = c2_scale(c2_load(hi + 2 * j), c);
        C2 u0 = c2_mulc(x + y, c2_load(W + 2 * j));
        C2 u1 = c2_mulc(x - y, c2_load(W + 2 * (j + q)));
        round_pair<PROBE>(u0.re, r, err);      // points j, j+1
        round_pair<PROBE>(u1.re, r + 2, err);  // points N/4 + j
        round_pair<PROBE>(u0.im, r + 4, err);  // points N/2 + j
        round_pair<PROBE>(u1.im, r + 6, err);  // points 3N/4 + j
        int64_t t;
        t = r[0] + c0, h0[j] = uint32_t(t & mask), c0 = t >> b;
        t = r[1] + c0, h0[j + 1] = uint32_t(t & mask), c0 = t >> b;
        t = r[2] + c1, h1[j] = uint32_t(t & mask), c1 = t >> b;
        t = r[3] + c1, h1[j + 1] = uint32_t(t & mask), c1 = t >> b;
        t = r[4] + c2, h2[j] = uint32_t(t & mask), c2 = t >> b;
        t = r[5] + c2, h2[j + 1] = uint32_t(t & mask), c2 = t >> b;
        t = r[6] + c3, h3[j] = uint32_t(t & mask), c3 = t >> b;
        t = r[7] + c3, h3[j + 1] = uint32_t(t & mask), c3 = t >> b;
    }
    if (PROBE) {
        alignas(16) double e[2];
        v2_store(e, err);
        double m = std::fmax(e[0], e[1]);
        if (m > probe_max) probe_max = m;
        if (PROBE_ALWAYS && m >= FFT_ROUND_FATAL)
            fatal_assertion(L"FFT round-off beyond its margin: ", L"FFT Multiplication", L"");
    }
    int64_t carry = push_carry(h1, h1 + q, c0, b, mask) + c1;
    carry = push_carry(h2, h2 + q, carry, b, mask) + c2;
    return push_carry(h3, h3 + q, carry, b, mask) + c3;
}

int64_t final_pass_any(uint32_t* H, const double* T, uint64_t N, uint32_t b, const double* W) {
    return probe_on ? final_pass<true>(H, T, N, b, W) : final_pass<false>(H, T, N, b, W);
}

// Pointwise step and inverse of both halves; returns the final pass's top carry.
int64_t inverse_kind(uint32_t* H, double* T, const double* A, uint32_t code, uint32_t b,
                     FftTwiddleTables* tables) {
    FftKind k = fft_kind_of(code, tables);
    const uint64_t N = uint64_t(k.r) << k.K;
    const uint32_t a = k.K - 2;
    double* hi = T + N / 2;
    const double* Ahi = A ? A + N / 2 : nullptr;
    if (k.r == 1) {
        if (A) {
            fft_inverse_mul_recursive(T, A, a, k.sub2);
            fft_inverse_mul_recursive_odd(hi, Ahi, a, k.sub2);
        } else {
            fft_inverse_sqr_recursive(T, a, k.sub2);
            fft_inverse_sqr_recursive_odd(hi, a, k.sub2);
        }
    } else if (k.r == 3) {
        fft_inverse_radix3(T, A, a, k.sub2, k.subr);
        fft_inverse_radix3_odd(hi, Ahi, a, k.sub2, k.subr);
    } else {
        fft_inverse_radix5(T, A, a, k.sub2, k.subr);
        fft_inverse_radix5_odd(hi, Ahi, a, k.sub2, k.subr);
    }
    return final_pass_any(H, T, N, b, k.subr->level[k.K + 1]);
}

// Element form: the top carry C stands for C * 2^(bN) = -C.
int32_t fermat_finish(uint32_t* H, uint64_t N, uint32_t b, int64_t top) {
    const int64_t mask = (int64_t(1) << b) - 1;
    int64_t c = push_carry(H, H + N, -top, b, mask);
    if (c == 0) return 0;
    return fft_fermat_wrap_carry(H, H + N, c, b, uint32_t(mask));
}

}  // namespace

// The carry (+1 or -1) has passed the top once more: subtract it at the
// bottom. Ending at 2^(bN) (= -1, all points 0 after an overflow, or a borrow
// through all-zero points) gives result 1 with every point 0.
int32_t fft_fermat_wrap_carry(uint32_t* first, uint32_t* end, int64_t carry, uint32_t b,
                              uint32_t mask) {
    int64_t left = push_carry(first, end, -carry, b, int64_t(mask));
    if (left == 0) return 0;
    memset(first, 0, (end - first) * sizeof(uint32_t));
    return 1;
}

void fft_square_inverse(uint32_t* H, double* T, uint32_t code, uint32_t b,
                        FftTwiddleTables* tables) {
    fft_check_alignment(H, T, nullptr);
    if ((code & 3) == 3) return;
    (void)inverse_kind(H, T, nullptr, code, b, fft_tables_for(tables, code));
}

void fft_multiply_inverse(uint32_t* H, double* T, const double* A, uint32_t code, uint32_t b,
                          FftTwiddleTables* tables) {
    fft_check_alignment(H, T, A);
    if ((code & 3) == 3) return;
    (void)inverse_kind(H, T, A, code, b, fft_tables_for(tables, code));
}

int32_t fft_fermat_square_inverse(uint32_t* H, double* T, uint32_t code, uint32_t b,
                                  FftTwiddleTables* tables) {
    fft_check_alignment(H, T, nullptr);
    if ((code & 3) == 3) return 0;
    int64_t top = inverse_kind(H, T, nullptr, code, b, fft_tables_for(tables, code));
    return fermat_finish(H, fft_code_length(code), b, top);
}

int32_t fft_fermat_multiply_inverse(uint32_t* H, double* T, const double* A, uint32_t code,
                                    uint32_t b, FftTwiddleTables* tables) {
    fft_check_alignment(H, T, A);
    if ((code & 3) == 3) return 0;
    int64_t top = inverse_kind(H, T, A, code, b, fft_tables_for(tables, code));
    return fermat_finish(H, fft_code_length(code), b, top);
}

void fft_round_probe_begin() {
    probe_on = true;
    probe_max = 0;
}

double fft_round_probe_end() {
    probe_on = PROBE_ALWAYS;
    double e = probe_max;
    probe_max = 0;
    return e;
}
