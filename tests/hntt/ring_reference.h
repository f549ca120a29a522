// Independent arithmetic modulo 2^N + 1 for the Hybrid NTT tests: values as
// n + 1 words, products by repeated doubling, sqrt2 = 2^(3N/4) - 2^(N/4).
#pragma once

#include <cstdint>
#include <random>
#include <vector>

using Words = std::vector<uint32_t>;

// An element is n + 1 words, lowest first, with a value from 0 to 2^N where N = 32n. Each residue
// then has one form, so the tests can compare vectors word for word.
struct Ring {
    uint64_t n;
    Words modulus() const { // 2^N + 1
        Words m(n + 1, 0);
        m[0] = 1;
        m[n] = 1;
        return m;
    }
    static bool less(const Words& a, const Words& b) {
        for (size_t i = a.size(); i-- > 0;)
            if (a[i] != b[i]) return a[i] < b[i];
        return false;
    }
    // Needs a >= b, with b at least as long as a: c carries a borrow of 0 or -1 upward, and what
    // leaves the top word is dropped.
    static void sub_in(Words& a, const Words& b) {
        int64_t c = 0;
        for (size_t i = 0; i < a.size(); i++) {
            c += (int64_t)a[i] - b[i];
            a[i] = (uint32_t)c;
            c >>= 32;
        }
    }
    // Reduce a value below 4 (2^N + 1) held in n + 2 words.
    Words reduce(Words a) const {
        Words m = modulus();
        m.push_back(0);
        // Two reduced values add up to at most 2^(N+1), so after add one subtraction is enough.
        while (!less(a, m))
            sub_in(a, m);
        a.pop_back();
        return a;
    }
    Words add(const Words& a, const Words& b) const {
        Words r(n + 2, 0);
        uint64_t c = 0;
        for (uint64_t i = 0; i <= n; i++) {
            c += (uint64_t)a[i] + b[i];
            r[i] = (uint32_t)c;
            c >>= 32;
        }
        r[n + 1] = (uint32_t)c;
        return reduce(r);
    }
    Words neg(const Words& a) const {
        bool zero = true;
        for (auto w : a)
            zero &= w == 0;
        // Zero stays as it is, since the modulus minus zero would be 2^N + 1, which is not
        // reduced.
        if (zero) return a;
        Words m = modulus();
        sub_in(m, a);
        return m;
    }
    Words sub(const Words& a, const Words& b) const { return add(a, neg(b)); }
    Words twice(const Words& a) const { return add(a, a); }
    Words pow2(Words a, uint64_t s) const {
        s %= 64 * n;
        for (uint64_t i = 0; i < s; i++)
            a = twice(a);
        return a;
    }
    Words sqrt2(Words a, uint64_t e) const { // a sqrt2^e
        e %= 128 * n;
        Words r = pow2(a, e / 2);
        // (2^(3N/4) - 2^(N/4))^2 = -2^(N/2) + 2 + 2^(N/2) = 2, because 2^N = -1.
        if (e & 1) r = sub(pow2(r, 24 * n), pow2(r, 8 * n));
        return r;
    }
    Words random(std::mt19937_64& g, int kind = 0) const {
        Words a(n + 1, 0);
        if (kind == 1) { // -1
            a[n] = 1;
            return a;
        }
        for (uint64_t i = 0; i < n; i++)
            a[i] = kind == 2 ? 0xFFFFFFFFu : (uint32_t)g();
        if (kind == 3) a.assign(n + 1, 0);
        return a;
    }
};
