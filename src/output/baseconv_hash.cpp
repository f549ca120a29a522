// Residues modulo the Mersenne prime p = 2^61 - 1 that prove every conversion:
// the binary integer (radix 2^32) and its decimal words (radix 10^9) must
// reduce to the same value. Because 2^61 = 1 (mod p), reduction is folding:
// v = (v mod 2^61) + (v >> 61).
#include "output/output.h"

namespace {

constexpr uint64_t P = BASECONV_HASH_PRIME;
constexpr uint64_t MASK61 = P;

inline uint64_t fold_once(uint64_t s) { return s >= P ? s - P : s; }

uint64_t pow_mod(uint64_t base, uint64_t n) {
    if (n == 0) return 1;
    int top = 63;
    while (!((n >> top) & 1)) top--;
    uint64_t r = base;
    for (int bit = top - 1; bit >= 0; bit--) {
        r = baseconv_mulmod(r, r);
        if ((n >> bit) & 1) r = baseconv_mulmod(r, base);
    }
    return r;
}

}  // namespace

// The 128-bit product from four 32x32 partial products, then one fold:
// lo + hi*2^64 = (lo mod 2^61) + (hi*8 + lo>>61) (mod p); both terms < 2^61
// for a, b < p, so one subtraction suffices.
uint64_t baseconv_mulmod(uint64_t a, uint64_t b) {
    uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32;
    uint64_t b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
    uint64_t ll = a0 * b0;
    uint64_t lh = a0 * b1;
    uint64_t hl = a1 * b0;
    uint64_t hh = a1 * b1;
    uint64_t mid = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
    uint64_t lo = (ll & 0xFFFFFFFFu) | (mid << 32);
    uint64_t hi = hh + (lh >> 32) + (hl >> 32) + (mid >> 32);
    uint64_t s = (lo & MASK61) + ((hi << 3) | (lo >> 61));
    return fold_once(s);
}

uint64_t baseconv_pow_binary_mod(int64_t n) { return pow_mod(uint64_t(1) << 32, uint64_t(n)); }

uint64_t baseconv_pow_decimal_mod(uint64_t n) { return pow_mod(1000000000u, n); }

// h*2^32 + w mod p: the low 29 bits of h move up by 32 with w below them, the
// bits of h above 29 stand for multiples of 2^61 = 1.
uint64_t baseconv_hash_binary(const uint32_t* words, uint64_t count, uint64_t seed) {
    uint64_t h = seed;
    for (uint64_t i = count; i-- > 0;) {
        h = (((h & ((uint64_t(1) << 29) - 1)) << 32) | words[i]) + (h >> 29);
        h = fold_once(h);
    }
    return h;
}

// h*10^9 + w < 2^91, formed as hi*2^32 + lo32 and folded once.
uint64_t baseconv_hash_decimal(const uint32_t* words, uint64_t count, uint64_t seed) {
    uint64_t h = seed;
    for (uint64_t i = count; i-- > 0;) {
        uint64_t lo = (h & 0xFFFFFFFFu) * 1000000000u + words[i];
        uint64_t hi = (h >> 32) * 1000000000u + (lo >> 32);
        // v = hi*2^32 + (lo mod 2^32); v mod 2^61 and v >> 61 from hi's parts.
        uint64_t low = ((hi << 32) | (lo & 0xFFFFFFFFu)) & MASK61;
        uint64_t high = hi >> 29;
        h = fold_once(low + high);
    }
    return h;
}
