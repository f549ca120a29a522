// Sqrt(n) and the Golden Ratio.
//
//   Sqrt(n)      = n * (1/sqrt(n))
//   Golden Ratio = 5 * (1/sqrt(20)) + 1/2
//
// Both come from the Newton inverse square root of a 32-bit integer; the
// drivers then write the hexadecimal digits, build the base conversion table
// and write the decimal digits, in that order.
#pragma once

#include <cstdint>

struct ComputeSettings;
struct Heap;
struct BigFloat;
struct SwapFloat;

// Dispatchers called by run_computation through its table of constants
// (constant id 0 and 1). Algorithm 0 only; any other algorithm or an unknown
// mode does nothing.
void sqrtn_dispatch(ComputeSettings* settings);
void golden_dispatch(ComputeSettings* settings);

// Whole computation and output in Ram Only mode.
void sqrtn_ram_entry(ComputeSettings* settings);
void golden_ram_entry(ComputeSettings* settings);
// The Basic Swap entries: the result moved to swap before the table.
void sqrtn_swap_entry(ComputeSettings* settings);
void golden_swap_entry(ComputeSettings* settings);

// out = sqrt(n) / Golden Ratio to `precision_words` + 10 working words, timed.
// 1. n is 2 .. 2^32-1 and not a perfect square (the settings refuse others).
// 2. out's previous contents are not read; its words are a block of heap.
void sqrtn_ram(Heap* heap, uint32_t n, BigFloat* out, uint64_t precision_words, uint32_t k,
               int32_t status_level);
void golden_ram(Heap* heap, BigFloat* out, uint64_t precision_words, uint32_t k,
                int32_t status_level);
// The Basic Swap forms: the last Newton step of the inverse square root keeps
// its numbers in swap between products; out ends in RAM.
void sqrtn_swap(Heap* heap, uint32_t n, BigFloat* out, uint64_t precision_words, uint32_t k,
                int32_t status_level);
void golden_swap(Heap* heap, BigFloat* out, uint64_t precision_words, uint32_t k,
                 int32_t status_level);

// The Advanced Swap entries: the result lives in swap files from the
// inverse square root to the decimal conversion, which consumes it.
void sqrtn_advswap_entry(ComputeSettings* settings);
void golden_advswap_entry(ComputeSettings* settings);
// out = sqrt(n) / Golden Ratio as a swap number (out is an empty record).
void sqrtn_advswap(Heap* heap, uint32_t n, SwapFloat* out, uint64_t precision_words, uint32_t k,
                   int32_t status_level);
void golden_advswap(Heap* heap, SwapFloat* out, uint64_t precision_words, uint32_t k,
                    int32_t status_level);
// out = 1/sqrt(n) to about p words as a new swap number (out's old contents
// are not released). Levels that fit the pool run in RAM.
void invsqrt_advswap(Heap* heap, uint32_t n, SwapFloat* out, uint64_t p, uint32_t k,
                     int32_t status_level);

// Digits of the integer part `top` (1 .. 65,535 for a valid n) in base 16 and
// base 10: the smallest c >= 1 with top < base^c; 0 when top is 0.
uint64_t sqrtn_integer_digits(uint32_t top, uint32_t base);
