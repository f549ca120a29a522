/*
 * Computes reference values for the ArcCoth series with plain word-vector arithmetic, least
 * significant word first. Small numbers become trimmed vectors, and the range and fixed-point sums
 * are built from these by multiplying, adding and dividing. The last two functions bring a
 * BigFloat to the same fixed-point form and measure how far two results lie apart.
 */
#include "arccoth_reference.h"

Words words_of_u64(uint64_t x) {
    Words w = {(uint32_t)x, (uint32_t)(x >> 32)};
    words_trim(w);
    return w;
}

uint32_t words_div_u32(Words& a, uint32_t d) {
    uint64_t rem = 0;
    for (size_t i = a.size(); i-- > 0;) {
        // rem stays below d, so the quotient fits one word.
        uint64_t cur = rem << 32 | a[i];
        a[i] = (uint32_t)(cur / d);
        rem = cur % d;
    }
    words_trim(a);
    return (uint32_t)rem;
}

void arccoth_reference_range(uint32_t n, uint64_t first, uint64_t last, Words* T, Words* Q,
                             Words* P) {
    Words n2 = words_of_u64((uint64_t)n * n);
    *P = {1};
    Words power = {1}; // n^(2(last - j)) for the current j, built from the top
    for (uint64_t j = first + 1; j <= last; j++)
        *P = words_mul(*P, words_of_u64(2 * j + 1));
    *T = {};
    // Going down from last lets power grow by one n^2 per term. For n = 2, range [0, 2): 1 * 3 + 4
    // * 5 = 23, and Q = 16 * 15 = 240.
    for (uint64_t j = last; j > first; j--) {
        Words others = {1};
        for (uint64_t i = first + 1; i <= last; i++)
            if (i != j) others = words_mul(others, words_of_u64(2 * i + 1));
        *T = words_add(*T, words_mul(power, others));
        power = words_mul(power, n2);
    }
    *Q = words_mul(power, *P); // power = n^(2L) after the loop
}

Words arccoth_reference_fixed(uint32_t n, uint64_t W) {
    Words u(W, 0);
    u.push_back(1); // B^W
    words_div_u32(u, n);
    Words sum = u;
    // Needs n <= 65535, or the square wraps.
    uint32_t n2 = n * n;
    // u is divided on its own and t is a copy, so the 2j + 1 divisors never accumulate. Ends when
    // u reaches zero, which needs n > 1.
    for (uint64_t j = 1; !u.empty(); j++) {
        words_div_u32(u, n2);
        Words t = u;
        words_div_u32(t, (uint32_t)(2 * j + 1));
        sum = words_add(sum, t);
    }
    return sum;
}

Words bigfloat_fixed(const BigFloat& x, uint64_t W) {
    // Negative shift drops that many low words; the sign is ignored.
    int64_t shift = x.exponent + (int64_t)W;
    Words w;
    if (shift >= 0) w.assign((size_t)shift, 0);
    for (uint64_t i = 0; i < x.mantissa.length; i++)
        if ((int64_t)i + shift >= 0) w.push_back(x.mantissa.words[i]);
    words_trim(w);
    return w;
}

Words words_distance(const Words& a, const Words& b) {
    Words x = a, y = b;
    words_trim(x);
    words_trim(y);
    // Sizes compare correctly only after trimming; equal sizes are decided from the top word down.
    bool less = x.size() != y.size()
                    ? x.size() < y.size()
                    : std::lexicographical_compare(x.rbegin(), x.rend(), y.rbegin(), y.rend());
    return less ? words_sub(y, x) : words_sub(x, y);
}
