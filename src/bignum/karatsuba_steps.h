// The steps of one Karatsuba level, shared by the word recursion
// (karatsuba.cpp) and the 64-bit limb recursion (karatsuba_limb64.cpp).
// L is the limb (uint32_t or uint64_t), W an unsigned and S a signed integer
// twice its width.
#pragma once

#include <cstdint>

template <typename L, typename W, typename S>
struct KaratsubaSteps {
    static constexpr int BITS = 8 * sizeof(L);

    // True when a_lo >= a_hi (the low half takes the extra limb of an odd n).
    static bool low_half_larger(const L* a, uint64_t l, uint64_t h) {
        if (l != h && a[l - 1] != 0) return true;
        for (uint64_t j = h; j-- > 0;)
            if (a[j] != a[l + j]) return a[j] > a[l + j];
        return true;
    }

    // d[0, l) = |a_lo - a_hi|; returns which half was larger.
    static bool half_difference(const L* a, uint64_t l, uint64_t h, L* d) {
        bool sa = low_half_larger(a, l, h);
        const L* x = sa ? a : a + l;
        const L* y = sa ? a + l : a;
        L borrow = 0;
        for (uint64_t j = 0; j < h; j++) {
            W t = (W)x[j] - y[j] - borrow;
            d[j] = (L)t;
            borrow = (L)(t >> BITS) & 1;
        }
        // n odd: a_hi larger means a[l - 1] = 0 and the final borrow is 0.
        if (l != h) d[l - 1] = sa ? (L)(a[l - 1] - borrow) : 0;
        return sa;
    }

    // out[l, 2n) += L + H + s M, L = out[0, 2l), H = out[2l, 2l + 2h),
    // M = m[0, 2l). Positions l + i and 2l + i share the term L[l + i] + H[i];
    // the two carry chains are signed (a step may borrow) and settle after.
    static void middle_update(L* out, const L* m, uint64_t l, uint64_t h, int s) {
        S c1 = 0, c2 = 0;
        for (uint64_t i = 0; i < l; i++) {
            S t = (S)out[l + i] + (S)out[2 * l + i];
            S hi = (l + i < 2 * h) ? (S)out[3 * l + i] : 0;
            S m1 = s > 0 ? (S)m[i] : -(S)m[i];
            S m2 = s > 0 ? (S)m[l + i] : -(S)m[l + i];
            S v1 = t + (S)out[i] + m1 + c1;
            S v2 = t + hi + m2 + c2;
            out[l + i] = (L)v1;
            c1 = v1 >> BITS;
            out[2 * l + i] = (L)v2;
            c2 = v2 >> BITS;
        }
        for (uint64_t i = 2 * l; c1 != 0 && i < 3 * l; i++) {
            S v = (S)out[i] + c1;
            out[i] = (L)v;
            c1 = v >> BITS;
        }
        c2 += c1;
        for (uint64_t i = 3 * l; c2 != 0; i++) {
            S v = (S)out[i] + c2;
            out[i] = (L)v;
            c2 = v >> BITS;
        }
    }

    typedef void (*Product)(const L* a, const L* b, uint64_t n, L* out, L* scratch);
    typedef void (*Square)(const L* a, uint64_t n, L* out, L* scratch);

    // One level of a product: the differences in out[0, 2l), M by rec into
    // scratch[0, 2l) first (L then overwrites the differences), L and H, the
    // middle update. Every sub-product gets scratch + 2l.
    static void multiply_level(const L* a, const L* b, uint64_t n, L* out, L* scratch,
                               Product rec) {
        const uint64_t l = (n + 1) / 2, h = n - l;
        bool sa = half_difference(a, l, h, out);
        bool sb = half_difference(b, l, h, out + l);
        rec(out, out + l, l, scratch, scratch + 2 * l);
        rec(a, b, l, out, scratch + 2 * l);
        rec(a + l, b + l, h, out + 2 * l, scratch + 2 * l);
        middle_update(out, scratch, l, h, sa == sb ? -1 : 1);
    }

    // A square subtracts the square of the difference whatever its sign.
    static void square_level(const L* a, uint64_t n, L* out, L* scratch, Square rec) {
        const uint64_t l = (n + 1) / 2, h = n - l;
        half_difference(a, l, h, out);
        rec(out, l, scratch, scratch + 2 * l);
        rec(a, l, out, scratch + 2 * l);
        rec(a + l, h, out + 2 * l, scratch + 2 * l);
        middle_update(out, scratch, l, h, -1);
    }
};
