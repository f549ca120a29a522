// Karatsuba on 64-bit limbs for the x64 builds: operands up to
// LIMB64_KARATSUBA_MAX_WORDS words are copied once into zero-padded limb
// arrays on the stack and multiplied there with 64 x 64 -> 128-bit products,
// so every level and leaf does a quarter of the multiplications and half the
// carry steps of the word recursion. Same split, same sign rule:
//   a b = L + (L + H - s |a_lo - a_hi| |b_lo - b_hi|) X + H X^2.
#include <cstring>

#include "bignum/internal.h"
#include "bignum/karatsuba_steps.h"

#if BIGNUM_LIMB64

namespace {

typedef unsigned __int128 u128;
typedef __int128 s128;

// Limb recursion bottoms out at its own thresholds (params_*.h): a limb
// leaf does four word products per multiplication, so the schoolbook stays
// ahead to about twice the word thresholds.
constexpr uint64_t KL_MUL = LIMB64_KARATSUBA_LIMBS;
constexpr uint64_t KL_SQR = LIMB64_KARATSUBA_SQR_LIMBS;

}  // namespace

// z[0, la + 2) += a (b0 + b1 X), z[la, la + 2) fresh (stored, not added).
// P is the value pending at the next position; both sums stay in 128 bits:
//   t = a_i b0 + z_i + lo(P)      <= (2^64 - 1)^2 + 2 (2^64 - 1) = 2^128 - 1
//   P = a_i b1 + hi(t) + hi(P)    <= 2^128 - 1
static inline void addmul_2(const uint64_t* a, uint64_t la, uint64_t b0, uint64_t b1, uint64_t* z) {
    u128 P = 0;
    for (uint64_t i = 0; i < la; i++) {
        u128 t = (u128)a[i] * b0 + z[i] + (uint64_t)P;
        z[i] = (uint64_t)t;
        P = (u128)a[i] * b1 + (uint64_t)(t >> 64) + (uint64_t)(P >> 64);
    }
    z[la] = (uint64_t)P;
    z[la + 1] = (uint64_t)(P >> 64);
}

// Rows two at a time: half the loads and stores of the product words
// (about 30% faster than single rows at 40 to 60 words).
void limbs_multiply(const uint64_t* a, uint64_t la, const uint64_t* b, uint64_t lb, uint64_t* z) {
    memset(z, 0, la * sizeof(uint64_t));
    uint64_t j = 0;
    for (; j + 1 < lb; j += 2) addmul_2(a, la, b[j], b[j + 1], z + j);
    if (j < lb) {
        uint64_t carry = 0;
        uint64_t* zj = z + j;
        for (uint64_t i = 0; i < la; i++) {
            u128 t = (u128)a[i] * b[j] + zj[i] + carry;
            zj[i] = (uint64_t)t;
            carry = (uint64_t)(t >> 64);
        }
        zj[la] = carry;
    }
}

// Cross products once, doubled, plus the diagonal.
void limbs_square(const uint64_t* a, uint64_t n, uint64_t* z) {
    z[0] = 0;
    z[2 * n - 1] = 0;
    if (n > 1) {
        uint64_t carry = 0;
        for (uint64_t j = 1; j < n; j++) {
            u128 t = (u128)a[j] * a[0] + carry;
            z[j] = (uint64_t)t;
            carry = (uint64_t)(t >> 64);
        }
        z[n] = carry;
        for (uint64_t i = 1; i + 1 < n; i++) {
            carry = 0;
            for (uint64_t j = i + 1; j < n; j++) {
                u128 t = (u128)a[j] * a[i] + z[i + j] + carry;
                z[i + j] = (uint64_t)t;
                carry = (uint64_t)(t >> 64);
            }
            z[i + n] = carry;
        }
    }
    uint64_t top = 0;
    u128 acc = 0;
    for (uint64_t i = 0; i < n; i++) {
        u128 s = (u128)a[i] * a[i];
        uint64_t lo = z[2 * i], hi = z[2 * i + 1];
        uint64_t dlo = (lo << 1) | top, dhi = (hi << 1) | (lo >> 63);
        top = hi >> 63;
        acc = (u128)dlo + (uint64_t)s + (uint64_t)(acc >> 64);
        z[2 * i] = (uint64_t)acc;
        acc = (u128)dhi + (uint64_t)(s >> 64) + (uint64_t)(acc >> 64);
        z[2 * i + 1] = (uint64_t)acc;
    }
}

uint64_t limbs_load(const uint32_t* w, uint64_t n, uint64_t* limbs) {
    memcpy(limbs, w, n * sizeof(uint32_t));
    if (n & 1) ((uint32_t*)limbs)[n] = 0;
    return (n + 1) / 2;
}

namespace {

typedef KaratsubaSteps<uint64_t, u128, s128> Steps;

// Scratch: 2l limbs per level, as the word recursion.
void limb_karatsuba(const uint64_t* a, const uint64_t* b, uint64_t n, uint64_t* z, uint64_t* s) {
    if (n < KL_MUL) {
        limbs_multiply(a, n, b, n, z);
        return;
    }
    Steps::multiply_level(a, b, n, z, s, limb_karatsuba);
}

void limb_karatsuba_square(const uint64_t* a, uint64_t n, uint64_t* z, uint64_t* s) {
    if (n < KL_SQR) {
        limbs_square(a, n, z);
        return;
    }
    Steps::square_level(a, n, z, s, limb_karatsuba_square);
}

constexpr uint64_t LIMBS = LIMB64_KARATSUBA_MAX_WORDS / 2;
// 2l limbs per level: below 2 (LIMBS + log2 LIMBS) limbs in all.
constexpr uint64_t SCRATCH_LIMBS = 2 * LIMBS + 64;

}  // namespace

void limb64_karatsuba_multiply(const uint32_t* a, const uint32_t* b, uint64_t n, uint32_t* out) {
    uint64_t x[LIMBS], y[LIMBS], z[2 * LIMBS], s[SCRATCH_LIMBS];
    const uint64_t m = limbs_load(a, n, x);
    limbs_load(b, n, y);
    limb_karatsuba(x, y, m, z, s);
    memcpy(out, z, 2 * n * sizeof(uint32_t));
}

void limb64_karatsuba_square(const uint32_t* a, uint64_t n, uint32_t* out) {
    uint64_t x[LIMBS], z[2 * LIMBS], s[SCRATCH_LIMBS];
    limb_karatsuba_square(x, limbs_load(a, n, x), z, s);
    memcpy(out, z, 2 * n * sizeof(uint32_t));
}

#endif
