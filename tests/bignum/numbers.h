// Test-side construction of BigFloats from word vectors.
#pragma once

#include "bignum/bignum.h"
#include "reference.h"

// A BigFloat holding w (zero top words dropped) in a general-purpose block.
inline BigFloat float_of(const Words& w, int64_t exponent, uint32_t sign) {
    BigFloat x{};
    x.sign = sign;
    x.exponent = exponent;
    uint64_t n = w.size();
    while (n && w[n - 1] == 0) n--;
    x.mantissa.length = n;
    if (n) {
        x.mantissa.words = heap_alloc_words(nullptr, n + 2);
        for (uint64_t i = 0; i < n; i++) x.mantissa.words[i] = w[i];
        x.mantissa.capacity = n + 2;
    }
    return x;
}

inline Words trimmed(Words w) {
    while (!w.empty() && w.back() == 0) w.pop_back();
    return w;
}
