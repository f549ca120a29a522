/*
 * Builds the shared test pool and does plain schoolbook arithmetic on vectors of 32-bit words, so
 * results can be checked by a second, simpler route. Records are first expanded into word vectors,
 * least significant word first, with the shift or exponent turned into whole zero words. The
 * arithmetic helpers end by trimming high zero words, so equal values compare equal as vectors.
 * Decimal text comes from repeated division for integers and repeated multiplication for
 * fractions. The last helper builds a series plan twice and checks it step by step.
 */
#include "pi_test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "settings/settings.h"
#include "multiply/fft/fft.h"

// The pool is made on the first call and shared by later ones, so a live_blocks check also counts
// blocks left behind by earlier tests in the process.
Heap* pi_test_heap() {
    static Heap heap;
    static bool made = false;
    if (!made) {
        heap_init(nullptr, &heap, uint64_t(256) << 20);
        fft_twiddles_ensure(40000);
        run_thread_exponent = 3;
        made = true;
    }
    return &heap;
}

void words_trim(Words& a) {
    while (!a.empty() && a.back() == 0) a.pop_back();
}

Words words_from_bigint(const BigInt& x) {
    Words w((size_t)x.shift, 0);
    for (uint64_t i = 0; i < x.length; i++) w.push_back(x.words[i]);
    words_trim(w);
    return w;
}

Words words_mul(const Words& a, const Words& b) {
    Words r(a.size() + b.size() + 1, 0);
    for (size_t i = 0; i < a.size(); i++) {
        uint64_t carry = 0;
        for (size_t j = 0; j < b.size(); j++) {
            // This cannot overflow: (2^32-1)^2 plus two more values of at most 2^32-1 is exactly
            // 2^64-1.
            uint64_t t = (uint64_t)a[i] * b[j] + r[i + j] + carry;
            r[i + j] = (uint32_t)t;
            carry = t >> 32;
        }
        for (size_t k = i + b.size(); carry; k++) {
            uint64_t t = (uint64_t)r[k] + carry;
            r[k] = (uint32_t)t;
            carry = t >> 32;
        }
    }
    words_trim(r);
    return r;
}

Words words_add(const Words& a, const Words& b) {
    Words r(std::max(a.size(), b.size()) + 1, 0);
    uint64_t carry = 0;
    for (size_t i = 0; i < r.size(); i++) {
        uint64_t t = carry + (i < a.size() ? a[i] : 0) + (i < b.size() ? b[i] : 0);
        r[i] = (uint32_t)t;
        carry = t >> 32;
    }
    words_trim(r);
    return r;
}

Words words_sub(const Words& a, const Words& b) {
    Words r(a.size(), 0);
    uint64_t borrow = 0;
    for (size_t i = 0; i < a.size(); i++) {
        // The subtraction wraps modulo 2^64 and bit 32 then tells of a borrow: 0 - 1 gives the
        // word 0xFFFFFFFF and borrow 1. A borrow out of the top word is dropped, hence the need
        // for a >= b.
        uint64_t t = (uint64_t)a[i] - (i < b.size() ? b[i] : 0) - borrow;
        r[i] = (uint32_t)t;
        borrow = (t >> 32) & 1;
    }
    words_trim(r);
    return r;
}

Words words_shift(const Words& a, uint64_t n) {
    Words r((size_t)n, 0);
    r.insert(r.end(), a.begin(), a.end());
    words_trim(r);
    return r;
}

// Taken by value because the division uses up the words. Each pass divides the whole number by
// 10^9 from the top word down and keeps the remainder as the next chunk.
std::string words_decimal(Words a) {
    words_trim(a);
    if (a.empty()) return "0";
    std::vector<uint32_t> chunks;  // base 10^9, least significant first
    while (!a.empty()) {
        uint64_t rem = 0;
        for (size_t i = a.size(); i-- > 0;) {
            uint64_t cur = rem << 32 | a[i];
            a[i] = (uint32_t)(cur / 1000000000);
            rem = cur % 1000000000;
        }
        chunks.push_back((uint32_t)rem);
        words_trim(a);
    }
    // Only the top chunk goes without leading zeros: 1000000005 gives the chunks 5 and 1, printed
    // as "1" then "000000005".
    std::string s = std::to_string(chunks.back());
    char buf[16];
    for (size_t i = chunks.size() - 1; i-- > 0;) {
        std::snprintf(buf, sizeof buf, "%09u", chunks[i]);
        s += buf;
    }
    return s;
}

std::string bigint_decimal(const BigInt& x) { return words_decimal(words_from_bigint(x)); }

std::string bigfloat_decimal(const BigFloat& x) {
    Words w((size_t)(x.exponent > 0 ? x.exponent : 0), 0);
    for (uint64_t i = 0; i < x.mantissa.length; i++) w.push_back(x.mantissa.words[i]);
    // Drops the words below the point; -exponent must not exceed the mantissa length, or the
    // erased range would run past the end.
    if (x.exponent < 0) w.erase(w.begin(), w.begin() + (size_t)(-x.exponent));
    std::string s = words_decimal(w);
    return (x.sign == 0 && s != "0" ? "-" : "") + s;
}

// Fraction words, most significant first.
static Words fraction_words(const BigFloat& x) {
    Words f;
    for (int64_t i = (int64_t)x.mantissa.length - 1; i >= 0; i--)
        if (x.exponent + i < 0) f.push_back(x.mantissa.words[i]);
    // Words between the point and the top stored word are zero.
    int64_t gap = -(x.exponent + (int64_t)x.mantissa.length);
    // With exponent -5 and three stored words, the top one sits at position -3, so two zero words
    // go in front.
    if (gap > 0) f.insert(f.begin(), (size_t)gap, 0);
    return f;
}

std::string bigfloat_hex_fraction(const BigFloat& x, uint64_t digits) {
    Words f = fraction_words(x);
    std::string s;
    char buf[16];
    for (uint32_t w : f) {
        std::snprintf(buf, sizeof buf, "%08x", w);
        s += buf;
        if (s.size() >= digits) break;
    }
    // Cuts the surplus digits of the last word, or pads with '?', which matches no hex digit, so a
    // mantissa that is too short shows up as a difference.
    s.resize((size_t)digits, '?');
    return s;
}

std::string bigfloat_dec_fraction(const BigFloat& x, uint64_t digits) {
    Words f = fraction_words(x);  // most significant first
    std::string s;
    char buf[16];
    // Multiplying the fraction by 10^9 pushes the next nine digits out of the top word as the
    // carry: a single word 0x80000000, one half, yields 500000000.
    while (s.size() < digits) {
        uint64_t carry = 0;
        for (size_t i = f.size(); i-- > 0;) {
            uint64_t t = (uint64_t)f[i] * 1000000000u + carry;
            f[i] = (uint32_t)t;
            carry = t >> 32;
        }
        std::snprintf(buf, sizeof buf, "%09u", (uint32_t)carry);
        s += buf;
    }
    s.resize((size_t)digits);
    return s;
}

std::string fixture_text(const char* name) {
    std::ifstream in(std::string(TQ_FIXTURES) + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void bigint_free(BigInt* x) {
    heap_free(x->block);
    x->block = nullptr;
}

int64_t first_difference(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; i++)
        if (a[i] != b[i]) return (int64_t)i;
    // When one string is a prefix of the other, the shorter length counts as the position of the
    // difference.
    return a.size() == b.size() ? -1 : (int64_t)n;
}

Words words_u64(uint64_t v) {
    Words w = {(uint32_t)v, (uint32_t)(v >> 32)};
    words_trim(w);
    return w;
}

void expect_plan_invariants(SeriesPlanFn plan_fn, uint64_t p, int32_t L) {
    SeriesPlan a, b;
    uint64_t N = plan_fn(&a, 0, p, L, 1);
    // The second plan is given the largest possible free memory; equal counts and steps show that
    // the argument has no effect in this mode.
    ASSERT_EQ(plan_fn(&b, ~0ull, p, L, 1), N) << "p=" << p << " L=" << L;
    ASSERT_GE(a.count, 1u);
    ASSERT_EQ(a.count, b.count);
    EXPECT_EQ(a.steps[0].first, 0u);
    EXPECT_EQ(a.steps[0].precision, p);
    EXPECT_EQ(a.steps[a.count - 1].last, N);
    for (uint64_t i = 0; i < a.count; i++) {
        const SeriesPlanStep& s = a.steps[i];
        EXPECT_LT(s.first, s.last);
        EXPECT_EQ(std::memcmp(&s, &b.steps[i], sizeof s), 0);
        EXPECT_EQ(s.ram_depth + s.hntt_depth + s.swap_merge + s.hntt_overflow, 0u);
        // The first step has no predecessor to compare with.
        if (i == 0) continue;
        const SeriesPlanStep& r = a.steps[i - 1];
        EXPECT_EQ(s.first, r.last);
        EXPECT_LE(s.precision, r.precision);
        EXPECT_LE(s.split_depth, r.split_depth);
        EXPECT_GE(s.float_level, r.float_level);
    }
    series_plan_release(&a);
    series_plan_release(&b);
}
