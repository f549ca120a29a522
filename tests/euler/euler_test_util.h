// Helpers of the Euler-Mascheroni tests: word arithmetic for the references
// built from the definitions (on top of the Pi tests' schoolbook helpers),
// the value of an integer BigFloat, and the run's parameter a.
#pragma once

#include <gtest/gtest.h>

#include "../pi/pi_test_util.h"

// x * m for a small m.
inline Words mul_small(const Words& x, uint32_t m) {
    Words r;
    uint64_t carry = 0;
    for (uint32_t w : x) {
        carry += (uint64_t)w * m;
        r.push_back((uint32_t)carry);
        carry >>= 32;
    }
    if (carry) r.push_back((uint32_t)carry);
    words_trim(r);
    return r;
}

// x / m, exact.
inline Words div_small(const Words& x, uint32_t m) {
    Words r(x.size(), 0);
    uint64_t rem = 0;
    for (size_t i = x.size(); i-- > 0;) {
        rem = rem << 32 | x[i];
        r[i] = (uint32_t)(rem / m);
        rem %= m;
    }
    EXPECT_EQ(rem, 0u);
    words_trim(r);
    return r;
}

inline Words shl_bits(const Words& x, uint64_t bits) {
    Words r = words_shift(x, bits / 32);
    return mul_small(r, (uint32_t)1 << (bits % 32));
}

inline Words shr_bits(Words x, uint64_t bits) {
    x.erase(x.begin(), x.begin() + (ptrdiff_t)std::min<uint64_t>(bits / 32, x.size()));
    uint32_t s = bits % 32;
    if (s) {
        for (size_t i = 0; i < x.size(); i++)
            x[i] = (x[i] >> s) | (i + 1 < x.size() ? x[i + 1] << (32 - s) : 0);
    }
    words_trim(x);
    return x;
}

inline Words one() {
    return Words{1};
}

// The words of an integer-valued BigFloat (exponent >= 0).
inline Words float_words(const BigFloat& x) {
    EXPECT_GE(x.exponent, 0);
    Words m(x.mantissa.words, x.mantissa.words + x.mantissa.length);
    return words_shift(m, (uint64_t)x.exponent);
}

// floor(x 16^h) of a non-negative BigFloat.
inline Words scaled_floor(const BigFloat& x, uint64_t h) {
    Words m(x.mantissa.words, x.mantissa.words + x.mantissa.length);
    int64_t bits = 32 * x.exponent + 4 * (int64_t)h;
    return bits >= 0 ? shl_bits(m, (uint64_t)bits) : shr_bits(m, (uint64_t)-bits);
}

// The integer of h hexadecimal digits.
inline Words hex_words(const std::string& digits) {
    Words r;
    for (char c : digits) {
        uint32_t v = (uint32_t)(c <= '9' ? c - '0' : c - 'a' + 10);
        r = words_add(mul_small(r, 16), Words{v});
    }
    return r;
}

// |x - y| <= bound.
inline bool words_close(const Words& x, const Words& y, uint32_t bound) {
    Words a = x, b = y;
    words_trim(a);
    words_trim(b);
    bool less = a.size() != b.size()
                    ? a.size() < b.size()
                    : std::lexicographical_compare(a.rbegin(), a.rend(), b.rbegin(), b.rend());
    Words d = less ? words_sub(b, a) : words_sub(a, b);
    return d.empty() || (d.size() == 1 && d[0] <= bound);
}
