// Shared helpers of the FFT tests: an independent schoolbook product, random
// operands with long runs of ones and zeros, and aligned buffers.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "multiply/fft/fft.h"

typedef std::vector<uint32_t> Words;

inline Words ref_multiply(const uint32_t* a, uint64_t na, const uint32_t* b, uint64_t nb) {
    Words r(na + nb, 0);
    for (uint64_t i = 0; i < na; i++) {
        uint64_t c = 0;
        for (uint64_t j = 0; j < nb; j++) {
            uint64_t t = uint64_t(a[i]) * b[j] + r[i + j] + c;
            r[i + j] = uint32_t(t);
            c = t >> 32;
        }
        r[i + nb] = uint32_t(c);
    }
    return r;
}

// kind 0: uniform random, 1: all ones, 2: runs of ones and zeros.
inline Words make_operand(std::mt19937_64& rng, uint64_t n, int kind) {
    Words w(n);
    for (uint64_t i = 0; i < n; i++) {
        if (kind == 1)
            w[i] = 0xFFFFFFFFu;
        else if (kind == 2)
            w[i] = (rng() % 3 == 0) ? 0 : (rng() % 2 ? 0xFFFFFFFFu : uint32_t(rng()));
        else
            w[i] = uint32_t(rng());
    }
    if (n && kind != 1) w[n - 1] |= 1u << (rng() % 32);
    return w;
}

// 64-byte aligned, freed on scope exit.
template <typename T>
struct Aligned {
    T* p;
    explicit Aligned(uint64_t count) {
        p = static_cast<T*>(std::aligned_alloc(64, ((count * sizeof(T) + 63) / 64) * 64 + 64));
    }
    ~Aligned() { std::free(p); }
    Aligned(const Aligned&) = delete;
    Aligned& operator=(const Aligned&) = delete;
};

inline uint64_t first_difference(const Words& x, const uint32_t* y) {
    for (uint64_t i = 0; i < x.size(); i++)
        if (x[i] != y[i]) return i;
    return UINT64_MAX;
}
