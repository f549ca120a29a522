// Residues modulo 2^61-1 against worked values and against each other.
#include <random>

#include "output_test_util.h"

// Small inputs whose residues can be worked by hand, least significant word first: {1, 1} is 2^32
// + 1 in binary words and 10^9 + 1 in decimal words, both below the modulus and so unreduced.
TEST(ConversionHash, WorkedValues) {
    const uint64_t p = BASECONV_HASH_PRIME;
    uint32_t ones[2] = {1, 1};
    EXPECT_EQ(baseconv_hash_binary(ones, 2, 0), 4294967297ull);
    EXPECT_EQ(baseconv_hash_decimal(ones, 2, 0), 1000000001ull);
    EXPECT_EQ(baseconv_hash_binary(ones, 0, 0), 0u);
    // With no words to fold in, the third argument, the seed, comes back unchanged.
    EXPECT_EQ(baseconv_hash_binary(ones, 0, 12345), 12345u);
    EXPECT_EQ(baseconv_pow_binary_mod(1), 4294967296ull);
    // 2^61 is 1 modulo p, so exponents reduce by 61: 2^64 becomes 2^3 = 8, and 2^96 below becomes
    // 2^35.
    EXPECT_EQ(baseconv_pow_binary_mod(2), 8u);
    EXPECT_EQ(baseconv_pow_binary_mod(3), 34359738368ull);
    EXPECT_EQ(baseconv_pow_decimal_mod(1), 1000000000ull);
    EXPECT_EQ(baseconv_pow_decimal_mod(2), 1000000000000000000ull);
    // p - 1 is -1 modulo p, so its square is 1; the full product needs about 122 bits.
    EXPECT_EQ(baseconv_mulmod(p - 1, p - 1), 1u);
    // Zero words at the top must not change the residue, so untrimmed numbers hash like trimmed
    // ones.
    uint32_t with_top_zeros[4] = {1, 1, 0, 0};
    EXPECT_EQ(baseconv_hash_binary(with_top_zeros, 4, 0), 4294967297ull);
    EXPECT_EQ(baseconv_hash_decimal(with_top_zeros, 4, 0), 1000000001ull);
}

// Reference product modulo p by shift and add (every sum stays below 2^62).
static uint64_t mulmod_ref(uint64_t a, uint64_t b) {
    const uint64_t p = BASECONV_HASH_PRIME;
    uint64_t r = 0;
    // Needed for the bound on the sums; b may stay unreduced, as only its bits are read.
    a %= p;
    for (; b; b >>= 1) {
        if (b & 1) r = (r + a) % p;
        a = (a + a) % p;
    }
    return r;
}

static uint64_t horner(const std::vector<uint32_t>& w, uint64_t radix) {
    uint64_t h = 0;
    // From the top word down; the reduced product plus a 32-bit word cannot overflow 64 bits.
    for (size_t i = w.size(); i-- > 0;) h = (mulmod_ref(h, radix) + w[i]) % BASECONV_HASH_PRIME;
    return h;
}

TEST(ConversionHash, RandomAgainstWideHorner) {
    std::mt19937_64 rng(7);
    for (int trial = 0; trial < 50; trial++) {
        std::vector<uint32_t> b(1 + rng() % 300), d(b.size());
        for (size_t i = 0; i < b.size(); i++) {
            // Every fifth trial takes the largest word of each radix throughout.
            b[i] = trial % 5 == 0 ? 0xFFFFFFFFu : uint32_t(rng());
            d[i] = trial % 5 == 0 ? 999999999u : uint32_t(rng() % 1000000000u);
        }
        EXPECT_EQ(baseconv_hash_binary(b.data(), b.size(), 0), horner(b, uint64_t(1) << 32));
        EXPECT_EQ(baseconv_hash_decimal(d.data(), d.size(), 0), horner(d, 1000000000u));
        // In two pieces, the top piece seeding the bottom one.
        size_t cut = b.size() / 2;
        // The seed acts as the part above the words: the result is top * 2^(32 cut) + low. A
        // one-word number gives cut = 0, an empty bottom piece.
        uint64_t top = baseconv_hash_binary(b.data() + cut, b.size() - cut, 0);
        EXPECT_EQ(baseconv_hash_binary(b.data(), cut, top), horner(b, uint64_t(1) << 32));
        uint64_t a = rng() % BASECONV_HASH_PRIME, c = rng() % BASECONV_HASH_PRIME;
        EXPECT_EQ(baseconv_mulmod(a, c), mulmod_ref(a, c));
        // n may be 0, where the power must be 1.
        uint64_t n = rng() % 50, r = 1;
        for (uint64_t i = 0; i < n; i++) r = mulmod_ref(r, 1000000000u);
        EXPECT_EQ(baseconv_pow_decimal_mod(n), r);
    }
}
