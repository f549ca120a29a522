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

constexpr double FFT_ROUND_SIGNED = 6755399441055744.0; // 1.5 * 2^52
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
template <bool PROBE> inline void round_pair(V2 v, int64_t* out, V2& err) {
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

// Where the final pass leaves the carried points of each quarter.
struct PointsSink {
    uint32_t *h0, *h1, *h2, *h3;
    uint32_t b;
    int64_t mask;
    int64_t c0 = 0, c1 = 0, c2 = 0, c3 = 0;
    PointsSink(uint32_t* H, uint64_t q, uint32_t b_)
        : h0(H), h1(H + q), h2(H + 2 * q), h3(H + 3 * q), b(b_), mask((int64_t(1) << b_) - 1) {}
    // Points j, j + 1 of every quarter (r[2i], r[2i + 1] for quarter i).
    void put(uint64_t j, const int64_t* r) {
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
    // Joins the quarters' chains; returns the carry out of the top.
    int64_t finish(uint64_t q) {
        int64_t carry = push_carry(h1, h1 + q, c0, b, mask) + c1;
        carry = push_carry(h2, h2 + q, carry, b, mask) + c2;
        return push_carry(h3, h3 + q, carry, b, mask) + c3;
    }
};

// Signed carry into the words [p, end) until it dies; returns what is left.
inline int64_t push_words(uint32_t* p, uint32_t* end, int64_t carry) {
    while (carry != 0 && p < end) {
        int64_t s = int64_t(*p) + carry;
        *p++ = uint32_t(s);
        carry = s >> 32;
    }
    return carry;
}

// The carried 16-bit points packed straight into the words of an element:
// quarter i of the points is words [i n/4, (i + 1) n/4) (N/4 points of 16
// bits are 8n bits), points j, j + 1 of a quarter one word.
struct Words16Sink {
    uint32_t *w0, *w1, *w2, *w3;
    int64_t c0 = 0, c1 = 0, c2 = 0, c3 = 0;
    uint64_t quarter;
    Words16Sink(uint32_t* words, uint64_t n)
        : w0(words), w1(words + n / 4), w2(words + n / 2), w3(words + 3 * (n / 4)), quarter(n / 4) {
    }
    // Points j, j + 1 of a quarter (r0, r1) and its carry into one word. The
    // carries live in registers: four chains side by side, not a loop over
    // an array the compiler keeps in memory.
    static inline uint32_t word(int64_t r0, int64_t r1, int64_t& c) {
        int64_t t0 = r0 + c;
        int64_t t1 = r1 + (t0 >> 16);
        c = t1 >> 16;
        return uint32_t(t0 & 0xFFFF) | uint32_t(t1 << 16);
    }
    void put(uint64_t j, const int64_t* r) {
        const uint64_t i = j / 2;
        w0[i] = word(r[0], r[1], c0);
        w1[i] = word(r[2], r[3], c1);
        w2[i] = word(r[4], r[5], c2);
        w3[i] = word(r[6], r[7], c3);
    }
    int64_t finish(uint64_t) {
        int64_t carry = push_words(w1, w1 + quarter, c0) + c1;
        carry = push_words(w2, w2 + quarter, carry) + c2;
        return push_words(w3, w3 + quarter, carry) + c3;
    }
};

template <bool PROBE, typename Sink>
int64_t final_pass(Sink& out, const double* T, uint64_t N, const double* W) {
    const uint64_t q = N / 4;
    const V2 c = v2_set1(2.0 / double(N));
    const double* lo = T;
    const double* hi = T + 2 * q;
    V2 err = v2_set1(0.0);
    alignas(16) int64_t r[8];
    for (uint64_t j = 0; j < q; j += 2) {
        C2 x = c2_scale(c2_load(lo + 2 * j), c), y = c2_scale(c2_load(hi + 2 * j), c);
        C2 u0 = c2_mulc(x + y, c2_load(W + 2 * j));
        C2 u1 = c2_mulc(x - y, c2_load(W + 2 * (j + q)));
        round_pair<PROBE>(u0.re, r, err);     // points j, j+1
        round_pair<PROBE>(u1.re, r + 2, err); // points N/4 + j
        round_pair<PROBE>(u0.im, r + 4, err); // points N/2 + j
        round_pair<PROBE>(u1.im, r + 6, err); // points 3N/4 + j
        out.put(j, r);
    }
    if (PROBE) {
        alignas(16) double e[2];
        v2_store(e, err);
        double m = std::fmax(e[0], e[1]);
        if (m > probe_max) probe_max = m;
        if (PROBE_ALWAYS && m >= FFT_ROUND_FATAL)
            fatal_assertion(L"FFT round-off beyond its margin: ", L"FFT Multiplication", L"");
    }
    return out.finish(q);
}

template <typename Sink>
int64_t final_pass_any(Sink& out, const double* T, uint64_t N, const double* W) {
    return probe_on ? final_pass<true>(out, T, N, W) : final_pass<false>(out, T, N, W);
}

// Pointwise step and inverse of both halves; the result is left in T for the
// final pass. Returns the kind's weights (order 2N) for that pass.
const double* inverse_engines(double* T, const double* A, uint32_t code, FftTwiddleTables* tables) {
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
    return k.subr->level[k.K + 1];
}

// Engines and the final pass into points; returns the top carry.
int64_t inverse_kind(uint32_t* H, double* T, const double* A, uint32_t code, uint32_t b,
                     FftTwiddleTables* tables) {
    const double* W = inverse_engines(T, A, code, tables);
    const uint64_t N = fft_code_length(code);
    PointsSink sink(H, N / 4, b);
    return final_pass_any(sink, T, N, W);
}

// Engines and the final pass packed into the n words of an element, then the
// top carry C folded (C 2^(32n) = -C): 1 when the element is 2^(32n).
int32_t inverse_words16(uint32_t* words, uint64_t n, double* T, const double* A, uint32_t code,
                        FftTwiddleTables* tables) {
    const double* W = inverse_engines(T, A, code, tables);
    const uint64_t N = fft_code_length(code);
    Words16Sink sink(words, n);
    int64_t top = final_pass_any(sink, T, N, W);
    int64_t c = push_words(words, words + n, -top);
    if (c == 0) return 0;
    // Once more round: c 2^(32n) = -c. Running out again leaves 2^(32n), all
    // words 0 (a borrow through zeros, or a carry through all ones).
    if (push_words(words, words + n, -c) == 0) return 0;
    memset(words, 0, n * sizeof(uint32_t));
    return 1;
}

// Element form: the top carry C stands for C * 2^(bN) = -C.
int32_t fermat_finish(uint32_t* H, uint64_t N, uint32_t b, int64_t top) {
    const int64_t mask = (int64_t(1) << b) - 1;
    int64_t c = push_carry(H, H + N, -top, b, mask);
    if (c == 0) return 0;
    return fft_fermat_wrap_carry(H, H + N, c, b, uint32_t(mask));
}

} // namespace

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

int32_t fft_fermat_square_inverse_words16(uint32_t* words, uint64_t n, double* T, uint32_t code,
                                          FftTwiddleTables* tables) {
    fft_check_alignment(nullptr, T, nullptr);
    if ((code & 3) == 3) return 0;
    return inverse_words16(words, n, T, nullptr, code, fft_tables_for(tables, code));
}

int32_t fft_fermat_multiply_inverse_words16(uint32_t* words, uint64_t n, double* T, const double* A,
                                            uint32_t code, FftTwiddleTables* tables) {
    fft_check_alignment(nullptr, T, A);
    if ((code & 3) == 3) return 0;
    return inverse_words16(words, n, T, A, code, fft_tables_for(tables, code));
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
