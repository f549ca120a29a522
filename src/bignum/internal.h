// Helpers shared by the files of the big-number core; not part of its interface.
#pragma once

#include <cstdint>

#include "bignum/bignum.h"

// t-by-t block product into out[0, 2t), scratch beyond that.
typedef void (*BlockProduct)(const uint32_t* x, const uint32_t* y, uint64_t t, uint32_t* out,
                             uint32_t* scratch);
// (t-word y) times (r-word x), r < t, into out[0, t + r).
typedef void (*TailProduct)(const uint32_t* y, uint64_t t, const uint32_t* x, uint64_t r,
                            uint32_t* out, uint32_t* scratch);

// out[0, lx + t) = x * y, lx > t, from t-word chunks of x. Scratch: 2t words
// plus what one block or tail product needs.
void chunked_multiply(const uint32_t* x, uint64_t lx, const uint32_t* y, uint64_t t,
                      uint32_t* out, uint32_t* scratch, BlockProduct block, TailProduct tail);

// The same with the operands in either order (la != lb).
void unbalanced_by_chunks(const uint32_t* a, uint64_t la, const uint32_t* b, uint64_t lb,
                          uint32_t* out, uint32_t* scratch, BlockProduct block, TailProduct tail);

// Adds a signed carry at out[0] and ripples it upward until it vanishes; the
// caller guarantees the total fits.
void words_ripple(uint32_t* out, int64_t carry);

// The top word of a product held in words[0, len), or len less its zero top
// words.
uint64_t words_normalized_length(const uint32_t* words, uint64_t len);

// Checked-product plumbing shared by the BigFloat and BigInt products.
int64_t mul_hook(uint32_t attempt, int64_t code);
// mul_hook, then the hook of the counted products.
int64_t mul_counted_hook(uint32_t attempt, int64_t code);
// The single retry of mul_checked and bigint_square_words: the report of the
// first fault, then the handling of the second try's code (returns after a
// success, ends the program otherwise).
void mul_single_retry_begin();
void mul_single_retry_end(int64_t code);

// Failed attempt of a counted product: counts it (or ends the program as a
// hardware error when counting is off) and prints the attempt's report; the
// third ends the program.
void mul_count_failure(uint32_t attempt);

// Whether an operand of n words (the shorter one) takes the Hybrid NTT: from
// threshold, or from HNTT_THREADED_THRESHOLD when threads are allowed.
bool mul_hntt_range(uint64_t n, uint64_t threshold, uint32_t threads);

// Puts the longer operand first (a stays first when both are equal).
inline void mul_longer_first(const Mantissa** a, const Mantissa** b) {
    if ((*b)->length > (*a)->length) {
        const Mantissa* t = *a;
        *a = *b;
        *b = t;
    }
}

// The swap routes of the checked products (swap_products.cpp): operands held
// only in swap and long enough for the Hybrid NTT are multiplied from their
// stores into a new store. Same result codes as the kernels.
bool mul_square_takes_swap_route(const Mantissa* x);
// a is the longer operand. Operands more than four times apart take the swap
// route only when the pool cannot hold their product in RAM.
bool mul_multiply_takes_swap_route(Heap* heap, const Mantissa* a, const Mantissa* b, uint64_t cut,
                                   uint32_t threads);
int64_t mantissa_square_attempt_swap(Heap* heap, const Mantissa* src, Mantissa* dst, uint64_t cut,
                                     uint32_t attempt, uint32_t threads);
int64_t mantissa_multiply_attempt_swap(Heap* heap, const Mantissa* a, const Mantissa* b,
                                       Mantissa* out, uint64_t cut, uint32_t attempt,
                                       uint32_t threads);

// The basecase works on 64-bit limbs where the compiler has 128-bit products.
#if defined(TQ_TARGET_IA32) || !defined(__SIZEOF_INT128__)
#define BIGNUM_LIMB64 0
#else
#define BIGNUM_LIMB64 1
#endif

#if BIGNUM_LIMB64
// n words as (n + 1) / 2 zero-padded 64-bit limbs; returns the limb count.
uint64_t limbs_load(const uint32_t* w, uint64_t n, uint64_t* limbs);
// z[0, la + lb) = a b and z[0, 2n) = a^2 on limbs (schoolbook).
void limbs_multiply(const uint64_t* a, uint64_t la, const uint64_t* b, uint64_t lb, uint64_t* z);
void limbs_square(const uint64_t* a, uint64_t n, uint64_t* z);

// Karatsuba of operands up to this many words runs on 64-bit limbs in stack
// buffers (karatsuba_limb64.cpp): the whole range below the FFT.
constexpr uint64_t LIMB64_KARATSUBA_MAX_WORDS = 128;
// out[0, 2n) = a b (a^2), n <= LIMB64_KARATSUBA_MAX_WORDS.
void limb64_karatsuba_multiply(const uint32_t* a, const uint32_t* b, uint64_t n, uint32_t* out);
void limb64_karatsuba_square(const uint32_t* a, uint64_t n, uint32_t* out);
#endif
