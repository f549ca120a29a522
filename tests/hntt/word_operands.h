// Operands and the schoolbook reference of the product tests.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

using Words = std::vector<uint32_t>;

inline Words schoolbook(const Words& a, const Words& b) {
    Words z(a.size() + b.size(), 0);
    for (size_t i = 0; i < a.size(); i++) {
        uint64_t c = 0;
        for (size_t j = 0; j < b.size(); j++) {
            c += (uint64_t)a[i] * b[j] + z[i + j];
            z[i + j] = (uint32_t)c;
            c >>= 32;
        }
        z[i + b.size()] = (uint32_t)c;
    }
    return z;
}

// kind 0 random, 1 all ones, 2 long runs of ones and zeros; the top word is
// never zero.
inline Words operand(std::mt19937_64& g, uint64_t len, int kind) {
    Words w(len);
    for (uint64_t i = 0; i < len; i++) {
        if (kind == 1)
            w[i] = 0xFFFFFFFFu;
        else if (kind == 2)
            w[i] = (i / 37) % 2 ? 0xFFFFFFFFu : (i % 53 == 0 ? 1u : 0u);
        else
            w[i] = (uint32_t)g();
    }
    if (w[len - 1] == 0) w[len - 1] = 1;
    return w;
}
