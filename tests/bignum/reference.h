// Test-side references for the big-number core: an obviously correct
// schoolbook product, operand generators for the corner cases and guarded
// buffers that catch writes outside an output or scratch area.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

typedef std::vector<uint32_t> Words;

// z = a * b, la + lb words.
inline Words ref_multiply(const uint32_t* a, uint64_t la, const uint32_t* b, uint64_t lb) {
    Words z(la + lb, 0);
    for (uint64_t i = 0; i < la; i++) {
        uint64_t c = 0;
        for (uint64_t j = 0; j < lb; j++) {
            c += (uint64_t)a[i] * b[j] + z[i + j];
            z[i + j] = (uint32_t)c;
            c >>= 32;
        }
        z[i + lb] = (uint32_t)c;
    }
    return z;
}

inline Words ref_multiply(const Words& a, const Words& b) {
    return ref_multiply(a.data(), a.size(), b.data(), b.size());
}

// Residues modulo M = 2^61 - 1: an independent check of products too long
// for the schoolbook reference. 2^61 = 1 (mod M), so x = hi 2^61 + lo
// reduces to hi + lo.
constexpr uint64_t M61 = (1ull << 61) - 1;

inline uint64_t fold_m61(uint64_t x) {
    x = (x & M61) + (x >> 61);
    return x >= M61 ? x - M61 : x;
}

// r 2^32 mod M for r < M: r = h 2^29 + l gives h + l 2^32.
inline uint64_t shift32_m61(uint64_t r) { return fold_m61((r >> 29) + ((r & ((1u << 29) - 1)) << 32)); }

inline uint64_t mod_m61(const uint32_t* w, uint64_t n) {
    uint64_t r = 0;
    for (uint64_t i = n; i-- > 0;) r = fold_m61(shift32_m61(r) + w[i]);
    return r;
}

inline uint64_t mulmod_m61(uint64_t a, uint64_t b) {
    const uint64_t a1 = a >> 32, a0 = a & 0xFFFFFFFFu, b1 = b >> 32, b0 = b & 0xFFFFFFFFu;
    uint64_t high = fold_m61((a1 * b1) << 3);  // 2^64 = 8 (mod M); a1 b1 < 2^58
    uint64_t mid = shift32_m61(fold_m61(a1 * b0) + fold_m61(a0 * b1) >= M61
                                   ? fold_m61(a1 * b0) + fold_m61(a0 * b1) - M61
                                   : fold_m61(a1 * b0) + fold_m61(a0 * b1));
    return fold_m61(fold_m61(high + mid) + fold_m61(a0 * b0));
}

enum class Pattern { Random, AllOnes, Runs, PowerOfTwo, SparseTop };

// Operands in the style of GMP's random2: long runs of zero and one bits,
// all-ones words, powers of two, and a zero top word.
inline Words make_operand(std::mt19937_64& rng, uint64_t n, Pattern p) {
    Words w(n);
    switch (p) {
        case Pattern::Random:
            for (auto& x : w) x = (uint32_t)rng();
            break;
        case Pattern::AllOnes:
            for (auto& x : w) x = 0xFFFFFFFFu;
            break;
        case Pattern::Runs: {
            uint64_t bit = 0, total = 32 * n;
            bool one = rng() & 1;
            while (bit < total) {
                uint64_t len = 1 + rng() % 200;
                for (uint64_t i = bit; i < bit + len && i < total; i++)
                    if (one) w[i / 32] |= 1u << (i % 32);
                bit += len;
                one = !one;
            }
            break;
        }
        case Pattern::PowerOfTwo:
            w[n - 1] = 1u << (rng() % 32);
            break;
        case Pattern::SparseTop:
            for (auto& x : w) x = (uint32_t)rng();
            w[n - 1] = 0;
            break;
    }
    return w;
}

constexpr Pattern ALL_PATTERNS[] = {Pattern::Random, Pattern::AllOnes, Pattern::Runs,
                                    Pattern::PowerOfTwo, Pattern::SparseTop};

// A buffer with random canaries on both sides; check() fails the test when
// one was overwritten.
struct Guarded {
    static constexpr uint64_t GUARD = 16;
    Words raw;
    uint64_t n;
    Guarded(uint64_t words, std::mt19937_64& rng) : raw(words + 2 * GUARD), n(words) {
        for (auto& x : raw) x = (uint32_t)rng();
        canary.assign(raw.begin(), raw.end());
    }
    uint32_t* data() { return raw.data() + GUARD; }
    Words words() const { return Words(raw.begin() + GUARD, raw.begin() + GUARD + n); }
    bool intact() const {
        for (uint64_t i = 0; i < GUARD; i++)
            if (raw[i] != canary[i] || raw[GUARD + n + i] != canary[GUARD + n + i]) return false;
        return true;
    }
    Words canary;
};

// The first differing word, or -1.
inline int64_t first_difference(const Words& a, const Words& b) {
    if (a.size() != b.size()) return -2;
    for (size_t i = 0; i < a.size(); i++)
        if (a[i] != b[i]) return (int64_t)i;
    return -1;
}

inline uint64_t test_seed() {
    static const uint64_t seed = std::random_device{}();
    return seed;
}
