// The generic element arithmetic and radix-2 transforms the kernels were
// first built on, kept as the tests' reference: every twiddle is a separate
// pass (shift, or halves then shift), every butterfly normalises its results.
//   2^s        (0 <= s < N): words move up by s bits; the part Z_hi that
//                             passes bit N returns at the bottom negated,
//                             x 2^s = Z_lo - Z_hi  (2^N = -1);
//   2^s        (N <= s < 2N): -(x 2^(s-N));
//   sqrt2^(2q+1) = 2^(q + N/4) (2^(N/2) - 1): first the halves combination
//                             y = x (2^(N/2) - 1) = (t - xl - xh) + (xl - xh - t) 2^(N/2),
//                             then the shift.
// Intermediate results are "raw": n words plus a signed top count c, value
// V + c 2^N.
#include <cstring>
#include <vector>
#if !defined(TQ_TARGET_IA32)
#include <x86intrin.h> // add-with-carry and subtract-with-borrow
#endif

#include "generic_kernels.h"
#include "multiply/hntt/fnt_internal.h"

// The word passes run on limbs of two words in the x64 builds (elements are
// only 4-byte aligned: limbs are read and written by block copies, which the
// compiler turns into plain unaligned moves) and on single words in
// tessary-ia32. n is a multiple of 4, so an element is a whole number of limbs
// and its halves are too.
#if defined(TQ_TARGET_IA32)
typedef uint32_t Limb;
typedef int64_t Acc;
#else
typedef uint64_t Limb;
typedef __int128 Acc;
#endif
constexpr uint32_t LIMB_BITS = 8 * sizeof(Limb);
constexpr uint64_t LIMB_WORDS = sizeof(Limb) / 4;

static inline Limb ld(const uint32_t* p, uint64_t i) {
    Limb v;
    memcpy(&v, p + i * LIMB_WORDS, sizeof v);
    return v;
}

static inline void st(uint32_t* p, uint64_t i, Limb v) {
    memcpy(p + i * LIMB_WORDS, &v, sizeof v);
}

int64_t generic_add_sub_raw(const uint32_t* a, int64_t ta, const uint32_t* b, int64_t tb,
                            uint64_t n, uint32_t* sum, uint32_t* diff, int64_t* diff_top) {
    uint64_t nl = n / LIMB_WORDS;
#if defined(TQ_TARGET_IA32)
    Acc cs = 0, cd = 0;
    for (uint64_t i = 0; i < nl; i++) {
        Limb x = ld(a, i), y = ld(b, i);
        cs += (Acc)x + (Acc)y;
        cd += (Acc)x - (Acc)y;
        st(sum, i, (Limb)cs);
        st(diff, i, (Limb)cd);
        cs >>= LIMB_BITS;
        cd >>= LIMB_BITS;
    }
    *diff_top = (int64_t)cd + ta - tb;
    return (int64_t)cs + ta + tb;
#else
    // Two flag chains, add-with-carry and subtract-with-borrow, two limbs a
    // step (nl is even: n is a multiple of 4).
    unsigned char carry = 0, borrow = 0;
    for (uint64_t i = 0; i < nl; i += 2) {
        unsigned long long x0 = ld(a, i), y0 = ld(b, i), x1 = ld(a, i + 1), y1 = ld(b, i + 1);
        unsigned long long s0, s1, d0, d1;
        carry = _addcarry_u64(carry, x0, y0, &s0);
        carry = _addcarry_u64(carry, x1, y1, &s1);
        borrow = _subborrow_u64(borrow, x0, y0, &d0);
        borrow = _subborrow_u64(borrow, x1, y1, &d1);
        st(sum, i, s0);
        st(sum, i + 1, s1);
        st(diff, i, d0);
        st(diff, i + 1, d1);
    }
    *diff_top = ta - tb - (int64_t)borrow;
    return (int64_t)carry + ta + tb;
#endif
}

// Adds the signed c at limb from of o[0, nl), the carry running up until it
// dies; returns what leaves the top.
static inline Acc ripple(uint32_t* o, uint64_t from, uint64_t nl, Acc c) {
    for (uint64_t j = from; c != 0 && j < nl; j++) {
        c += (Acc)ld(o, j);
        st(o, j, (Limb)c);
        c >>= LIMB_BITS;
    }
    return c;
}

// dst[j] for j in [from, to) := limbs x[src + j - from] of x << r bits, the
// lower neighbour of the first being x[src - 1] (0 when src = 0), each
// complemented when flip.
template <bool bits, bool flip>
static inline void shifted_copy(const uint32_t* x, uint64_t src, uint32_t r, uint32_t* dst,
                                uint64_t from, uint64_t to) {
    Limb prev = (bits && src > 0) ? ld(x, src - 1) : 0;
    for (uint64_t j = from; j < to; j++, src++) {
        Limb cur = ld(x, src);
        Limb v = bits ? (cur << r) | (prev >> (LIMB_BITS - r)) : cur;
        prev = cur;
        st(dst, j, flip ? ~v : v);
    }
}

// dst := x 2^s for 0 <= s < N, negated when negate:
//   x 2^s = Z_lo - Z_hi - t 2^s,  Z = (x mod 2^N) << s.
// Limbs j < w take -Z_hi (the limbs that passed the top), limb w the bottom of
// Z, the top bits of Z_hi and the top count t, limbs j > w the rest of Z. The
// runs are plain shifted copies (complemented where negative:
// -V = ~V + 1 - 2^(64 len)); the +1 and -1 of those complements and limb w's
// signed carry are rippled in afterwards, stopping as soon as they die.
template <bool negate, bool bits>
static int64_t shift_limbs(const uint32_t* x, int64_t t, uint64_t nl, uint64_t w, uint32_t r,
                           uint32_t* dst) {
    shifted_copy<bits, !negate>(x, nl - w, r, dst, 0, w); // Z_hi, wrapped
    shifted_copy<bits, negate>(x, 1, r, dst, w + 1, nl);  // Z above limb w
    Limb zw = bits ? ld(x, 0) << r : ld(x, 0);
    Limb hw = bits ? ld(x, nl - 1) >> (LIMB_BITS - r) : 0;
    Acc vw = (Acc)zw - (Acc)hw - (Acc)t * ((Acc)1 << r);
    if (!negate) {
        // ~Z_hi over limbs [0, w): +1 at limb 0, -1 at limb w.
        Acc c0 = w ? ripple(dst, 0, w, 1) - 1 : 0;
        Acc acc = vw + c0;
        st(dst, w, (Limb)acc);
        acc >>= LIMB_BITS;
        return (int64_t)ripple(dst, w + 1, nl, acc);
    }
    // ~Z over limbs (w, nl): +1 at limb w + 1, -1 at the top.
    Acc acc = -vw;
    st(dst, w, (Limb)acc);
    acc >>= LIMB_BITS;
    if (w + 1 < nl) return (int64_t)(ripple(dst, w + 1, nl, acc + 1) - 1);
    return (int64_t)acc;
}

int64_t generic_shift_raw(const uint32_t* x, int64_t t, uint64_t n, uint64_t s, uint32_t* dst) {
    uint64_t N = 32 * n;
    uint64_t nl = n / LIMB_WORDS;
    bool negate = s >= N;
    if (negate) s -= N;
    uint64_t w = s / LIMB_BITS;
    uint32_t r = (uint32_t)(s % LIMB_BITS);
    if (negate)
        return r ? shift_limbs<true, true>(x, t, nl, w, r, dst)
                 : shift_limbs<true, false>(x, t, nl, w, r, dst);
    return r ? shift_limbs<false, true>(x, t, nl, w, r, dst)
             : shift_limbs<false, false>(x, t, nl, w, r, dst);
}

int64_t generic_halves_raw(const uint32_t* x, int64_t t, uint64_t n, uint32_t* dst) {
    uint64_t h = n / 2 / LIMB_WORDS;
    const uint32_t* xh = x + n / 2;
    Acc acc = t;
    for (uint64_t j = 0; j < h; j++) { // t - xl - xh
        acc -= (Acc)ld(x, j) + (Acc)ld(xh, j);
        st(dst, j, (Limb)acc);
        acc >>= LIMB_BITS;
    }
    acc -= t;
    for (uint64_t j = 0; j < h; j++) { // (xl - xh - t) 2^(N/2)
        acc += (Acc)ld(x, j) - (Acc)ld(xh, j);
        st(dst, h + j, (Limb)acc);
        acc >>= LIMB_BITS;
    }
    return (int64_t)acc;
}

int64_t generic_twiddle_raw(const uint32_t* x, int64_t t, uint64_t n, uint64_t e, uint32_t* dst,
                            uint32_t* tmp) {
    uint64_t N = 32 * n;
    e %= 4 * N;
    if ((e & 1) == 0) {
        if (e == 0) {
            memcpy(dst, x, 4 * n);
            return t;
        }
        return generic_shift_raw(x, t, n, e / 2, dst);
    }
    int64_t c = generic_halves_raw(x, t, n, tmp);
    uint64_t s = (e - 1) / 2 + N / 4;
    if (s >= 2 * N) s -= 2 * N;
    return generic_shift_raw(tmp, c, n, s, dst);
}

void generic_mul_sqrt2(const uint32_t* src, uint64_t n, uint64_t e, uint32_t* dst) {
    std::vector<uint32_t> tmp(n + 1);
    int64_t c = generic_twiddle_raw(src, src[n], n, e, dst, tmp.data());
    fnt_normalize(dst, n, c);
}

// (a, b) -> (a + b, (a - b) sqrt2^e).
static void forward_butterfly(uint32_t* a, uint32_t* b, uint64_t n, uint64_t e, uint32_t* scratch) {
    uint64_t N = 32 * n;
    e %= 4 * N;
    uint32_t* d = scratch;
    uint32_t* tmp = scratch + n + 1;
    int64_t dt;
    int64_t st = generic_add_sub_raw(a, a[n], b, b[n], n, a, e == 0 ? b : d, &dt);
    fnt_normalize(a, n, st);
    if (e == 0) {
        fnt_normalize(b, n, dt);
        return;
    }
    int64_t c = generic_twiddle_raw(d, dt, n, e, b, tmp);
    fnt_normalize(b, n, c);
}

// With u = b sqrt2^(-e): (a, b) -> (a + u, a - u).
static void inverse_butterfly(uint32_t* a, uint32_t* b, uint64_t n, uint64_t e, uint32_t* scratch) {
    uint64_t N = 32 * n;
    e %= 4 * N;
    uint32_t* u = scratch;
    uint32_t* tmp = scratch + n + 1;
    int64_t ut = e == 0 ? b[n] : generic_twiddle_raw(b, b[n], n, 4 * N - e, u, tmp);
    int64_t dt;
    int64_t st = generic_add_sub_raw(a, a[n], e == 0 ? b : u, ut, n, a, b, &dt);
    fnt_normalize(a, n, st);
    fnt_normalize(b, n, dt);
}

void generic_forward_kernel(uint32_t* x, uint64_t n, uint64_t s, uint32_t L, uint64_t a,
                            uint32_t* scratch) {
    uint64_t mod = 128 * n; // order of sqrt2
    uint64_t wL = (128 * n) >> L;
    a %= mod;
    for (uint32_t t = 1; t <= L; t++) {
        uint64_t h = 1ull << (L - t);
        for (uint64_t b = 0; b < (1ull << L); b += 2 * h) {
            uint64_t e = (a << (t - 1)) % mod;
            uint64_t step = (wL << (t - 1)) % mod;
            for (uint64_t r = 0; r < h; r++) {
                forward_butterfly(x + (b + r) * s, x + (b + r + h) * s, n, e, scratch);
                e = (e + step) % mod;
            }
        }
    }
}

void generic_inverse_kernel(uint32_t* x, uint64_t n, uint64_t s, uint32_t L, uint64_t a,
                            uint32_t* scratch) {
    uint64_t mod = 128 * n;
    uint64_t wL = (128 * n) >> L;
    a %= mod;
    for (uint32_t t = L; t >= 1; t--) {
        uint64_t h = 1ull << (L - t);
        uint64_t step = (wL << (t - 1)) % mod;
        for (uint64_t b = 0; b < (1ull << L); b += 2 * h) {
            uint64_t e = (a << (t - 1)) % mod;
            for (uint64_t r = 0; r < h; r++) {
                inverse_butterfly(x + (b + r) * s, x + (b + r + h) * s, n, e, scratch);
                e = (e + step) % mod;
            }
        }
    }
}
