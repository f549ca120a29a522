// Helpers of the Pi tests: a shared pool, exact values of records as decimal
// strings (schoolbook, independent of the code under test), digits of a
// computed Pi and the reference fixtures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bignum/bignum.h"
#include "constants/pi/pi.h"

// The process's test pool (256 MiB) with FFT tables for products up to
// 40,000 words; run_thread_exponent set to 3.
Heap* pi_test_heap();

// Little-endian word vectors (no sign).
typedef std::vector<uint32_t> Words;
Words words_from_bigint(const BigInt& x);  // words << 32 shift (shift >= 0)
Words words_mul(const Words& a, const Words& b);
Words words_add(const Words& a, const Words& b);
Words words_sub(const Words& a, const Words& b);  // a >= b
Words words_shift(const Words& a, uint64_t n);    // a * B^n
void words_trim(Words& a);
std::string words_decimal(Words a);
std::string bigint_decimal(const BigInt& x);
// "-" for sign 0; exponent must make the value an integer.
std::string bigfloat_decimal(const BigFloat& x);

// Digits after the point of a positive BigFloat with integer part below 2^32.
std::string bigfloat_hex_fraction(const BigFloat& x, uint64_t digits);
std::string bigfloat_dec_fraction(const BigFloat& x, uint64_t digits);

std::string fixture_text(const char* name);
// Index of the first differing character (or the shorter length), -1 if equal.
int64_t first_difference(const std::string& a, const std::string& b);

// Frees all three (null/empty ignored).
void bigint_free(BigInt* x);

// The little-endian words of a 64-bit value.
Words words_u64(uint64_t v);

// T, Q, P of an exact range, each in its own block.
struct ExactRange {
    BigInt T, Q, P;
    void free_all() {
        bigint_free(&T);
        bigint_free(&Q);
        bigint_free(&P);
    }
};

// A series plan builder (plan, free bytes, precision, thread levels, mode).
typedef uint64_t (*SeriesPlanFn)(SeriesPlan*, uint64_t, uint64_t, int32_t, int32_t);
// The Ram Only plan of p words and L levels, built with no free memory and
// with all of it: the same steps, contiguous and non-empty from 0 to N,
// precision and split depth never growing, float levels never falling.
void expect_plan_invariants(SeriesPlanFn plan_fn, uint64_t p, int32_t L);
