// Inverse-side butterflies, sqrt2 pair butterflies and the multiplications by
// powers of sqrt2. Elements are n + 1 words modulo 2^N + 1, N = 32n, normal
// form in and out. Twiddles are read shifted, never formed:
//
//   b 2^(-s) = floor(b / 2^s) - (b mod 2^s) 2^(N - s)     (0 <= s < N)
//   sqrt2 = 2^(3N/4) - 2^(N/4) = 2^(N/4) (2^(N/2) - 1),    sqrt2^2 = 2
//   sqrt2^(-(2k+1)) = (2^(N/2) - 1) 2^t,  t = (9N/4 - k - 1) mod 2N
//
// Whole-word shifts run on the dual chains (both results in one pass); bit
// shifts and odd powers go through the shifted-term pass, one per result.
#include "multiply/hntt/fnt_chain.h"
#include "multiply/hntt/hntt.h"

#include <cstring>

void fnt_add_sub(uint32_t* a, uint32_t* b, uint64_t n) {
    fnt_combine_words(a, 0, 1, b, 0, 1, n, a, b);
}

void fnt_add_sub_out(uint32_t* a, const uint32_t* b, uint64_t n, uint32_t* d) {
    fnt_combine_words(a, 0, 1, b, 0, 1, n, a, d);
}

void fnt_add_sub_words_out(uint32_t* a, const uint32_t* b, uint64_t n, uint64_t q, uint32_t* d) {
    fnt_combine_words(a, 0, 1, b, q, 1, n, a, d);
}

void fnt_add_sub_words_to(const uint32_t* a, const uint32_t* b, uint64_t n, uint64_t q, uint32_t* c,
                          uint32_t* d) {
    fnt_combine_words(a, 0, 1, b, q, 1, n, c, d);
}

void fnt_add_sub_bits_out(uint32_t* a, const uint32_t* b, uint64_t n, uint64_t s, uint32_t* d) {
    // The difference first: the sum overwrites a.
    FntTerm t[2] = {{a, 1, 0}, {b, -1, s}};
    fnt_combine_terms(t, 2, n, d);
    t[1].sign = 1;
    fnt_combine_terms(t, 2, n, a);
}

void fnt_add_sub_pow2_out(uint32_t* a, const uint32_t* b, uint64_t n, uint64_t s, uint32_t* d) {
    if (s % 32 == 0)
        fnt_add_sub_words_out(a, b, n, s / 32, d);
    else
        fnt_add_sub_bits_out(a, b, n, s, d);
}

void fnt_add_sub_pair_words(const uint32_t* a, const uint32_t* b, uint64_t n, uint64_t qa,
                            uint64_t qb, uint32_t* c, uint32_t* d) {
    fnt_combine_words(a, qa, 1, b, qb, 1, n, c, d);
}

void fnt_add_sub_pair_words_wrap(const uint32_t* a, const uint32_t* b, uint64_t n, uint64_t qa,
                                 uint64_t qb, uint32_t* c, uint32_t* d) {
    fnt_combine_words(a, qa, 1, b, qb - n, -1, n, c, d);
}

void fnt_add_sub_pair_bits(const uint32_t* a, const uint32_t* b, uint64_t n, uint64_t sa,
                           uint64_t sb, uint32_t* c, uint32_t* d) {
    FntTerm t[2] = {{a, 1, sa}, {b, 1, sb}};
    fnt_combine_terms(t, 2, n, c);
    t[1].sign = -1;
    fnt_combine_terms(t, 2, n, d);
}

void fnt_add_sub_pair_bits_wrap(const uint32_t* a, const uint32_t* b, uint64_t n, uint64_t sa,
                                uint64_t sb, uint32_t* c, uint32_t* d) {
    FntTerm t[2] = {{a, 1, sa}, {b, -1, sb - 32 * n}};
    fnt_combine_terms(t, 2, n, c);
    t[1].sign = 1;
    fnt_combine_terms(t, 2, n, d);
}

// x 2^j (2^(N/2) - 1) with sign: two shifted copies of x, 0 <= j < 2N.
static void halves_shifted(const uint32_t* x, uint64_t n, uint64_t j, int32_t sign_hi,
                           int32_t sign_lo, uint32_t* out) {
    uint64_t N = 32 * n;
    uint64_t jh = j + N / 2;
    if (jh >= 2 * N) jh -= 2 * N;
    FntTerm t[2];
    fnt_shift_as_term(jh, N, &t[0].sign, &t[0].t);
    fnt_shift_as_term(j, N, &t[1].sign, &t[1].t);
    t[0].x = t[1].x = x;
    t[0].sign *= sign_hi;
    t[1].sign *= sign_lo;
    fnt_combine_terms(t, 2, n, out);
}

void fnt_sqrt2_shift_rdiff(const uint32_t* x, uint64_t n, uint64_t j, uint32_t* out) {
    halves_shifted(x, n, j, 1, -1, out); // 2^j (2^(N/2) - 1)
}

void fnt_sqrt2_shift_sum(const uint32_t* x, uint64_t n, uint64_t j, uint32_t* out) {
    halves_shifted(x, n, j, -1, -1, out); // -2^j (1 + 2^(N/2))
}

void fnt_sqrt2_shift_diff(const uint32_t* x, uint64_t n, uint64_t j, uint32_t* out) {
    halves_shifted(x, n, j, -1, 1, out); // 2^j (1 - 2^(N/2))
}

void fnt_sqrt2_shift_negsum(const uint32_t* x, uint64_t n, uint64_t j, uint32_t* out) {
    halves_shifted(x, n, j, 1, 1, out); // 2^j (1 + 2^(N/2))
}

void fnt_mul_sqrt2_shift(const uint32_t* src, uint64_t n, uint64_t s, uint32_t* dst) {
    // 2^s sqrt2 = 2^j (2^(N/2) - 1), j = s + N/4 mod 2N. The four quarters of j
    // are the four segment kernels; one pass with two shifted terms serves
    // them all, whole words included.
    uint64_t N = 32 * n;
    uint64_t j = s + N / 4;
    if (j >= 2 * N) j -= 2 * N;
    halves_shifted(src, n, j, 1, -1, dst);
}

void fnt_mul_pow2(const uint32_t* src, uint64_t n, uint64_t e, uint32_t* dst) {
    uint64_t N = 32 * n;
    uint64_t Q = (e == 0 || e >= 4 * N) ? 0 : 4 * N - e;
    if (Q == 0) {
        memcpy(dst, src, 4 * (n + 1));
        return;
    }
    if (Q & 1) {
        fnt_mul_sqrt2_shift(src, n, (Q - 1) / 2, dst);
        return;
    }
    FntTerm t;
    t.x = src;
    fnt_shift_as_term(Q / 2, N, &t.sign, &t.t);
    fnt_combine_terms(&t, 1, n, dst);
}

// x sqrt2^(-e) for odd e: (2^(N/2) - 1) 2^t, t = (9N/4 - k - 1) mod 2N.
static void mul_sqrt2_inverse_odd(const uint32_t* x, uint64_t n, uint64_t e, uint32_t* out) {
    uint64_t N = 32 * n;
    uint64_t k = (e - 1) / 2;
    uint64_t t = N / 4 + (2 * N - 1 - k % (2 * N));
    if (t >= 2 * N) t -= 2 * N;
    halves_shifted(x, n, t, 1, -1, out);
}

void fnt_add_sub_sqrt2_pair(const uint32_t* a, const uint32_t* b, uint64_t n, uint64_t e1,
                            uint64_t e2, uint32_t* c, uint32_t* d) {
    uint64_t N = 32 * n;
    if ((e1 & 1) == 0) {
        uint64_t sa = e1 / 2, sb = e2 / 2;
        if (sa % 32 == 0 && sb % 32 == 0) {
            if (sb < N)
                fnt_add_sub_pair_words(a, b, n, sa / 32, sb / 32, c, d);
            else
                fnt_add_sub_pair_words_wrap(a, b, n, sa / 32, sb / 32, c, d);
        } else if (sb < N) {
            fnt_add_sub_pair_bits(a, b, n, sa, sb, c, d);
        } else {
            fnt_add_sub_pair_bits_wrap(a, b, n, sa, sb, c, d);
        }
        return;
    }
    mul_sqrt2_inverse_odd(a, n, e1, c);
    mul_sqrt2_inverse_odd(b, n, e2, d);
    fnt_add_sub(c, d, n);
}
