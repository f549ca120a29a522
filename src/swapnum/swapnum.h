// Swap-number arithmetic, above the products: the Basic Swap reciprocal,
// whose two top Newton levels keep their numbers in swap between products,
// and the arithmetic of Advanced Swap numbers (SwapFloat, swap/advswap.h)
// short of full products (sums, differences, multiplication by a word, the
// reciprocal), which streams their kept window through the free pool.
#pragma once

#include <cstdint>

#include "swap/swap.h"

struct BigInt;
struct BigFloat;
struct Heap;

// ---------------------------------------------------------------------------
// Basic Swap numbers (swapnum_reciprocal.cpp)
// ---------------------------------------------------------------------------

// The status of a Newton step refining a reciprocal of h words: the level's
// segment replaced by two blanks and the digit count of h words, in yellow.
void swapnum_status_step(uint64_t h);
// x = 1/x to p words (x positive). The two top Newton levels move their
// numbers to swap between products; the level below runs in RAM. The result
// is in RAM without a store; x's old words and store are released.
void swapnum_reciprocal_swap(Heap* heap, BigFloat* x, uint64_t p, int32_t thread_levels,
                             int32_t status_level);
// y = 1/x to p words (y overwritten unreleased); a Newton step leaves x and y
// moved to swap.
void swapnum_reciprocal_swap_rec(Heap* heap, BigFloat* x, BigFloat* y, uint64_t p, uint32_t depth,
                                 int32_t thread_levels, int32_t status_level);

// ---------------------------------------------------------------------------
// Advanced Swap numbers (swapnum_advswap.cpp)
// ---------------------------------------------------------------------------

// Every transfer of a SwapFloat goes through the run's staging buffer
// (run_io_buffer) on the run's swap disks (run_swap_disks).

// target = sign * source (capacity n + 2); the source's block is freed. An
// empty source gives zero.
void swapnum_store_from_ram_advswap(SwapFloat* target, BigInt* source, uint32_t sign);
// target = source (capacity n + 2); the source's mantissa is released.
void swapnum_move_from_ram_advswap(Heap* heap, SwapFloat* target, BigFloat* source);
void swapnum_set_one_advswap(SwapFloat* target);
// Destroys the RaidFile (when the length is not 0) and sets the zero state.
void swapnum_release_advswap(SwapFloat* x);
// The word of absolute index i (0 outside the stored words).
uint32_t swapnum_read_word_advswap(const SwapFloat* x, int64_t index);
// destination[k] = word first + k for k < count (0 where nothing is stored).
void swapnum_read_words_advswap(const SwapFloat* x, int64_t first, uint64_t count,
                                uint32_t* destination);
// Drops up to 16 zero words at the low end (a warning at the 16th).
void swapnum_trim_low_zeros_advswap(SwapFloat* x);

// ---------------------------------------------------------------------------
// Sums and differences (swapnum_addsub_advswap.cpp)
// ---------------------------------------------------------------------------

// Precision p: a result keeps the words [low, top) with top the higher top of
// the operands and low = max(lower exponent, top - (p + 3)) (a sum one more
// for its carry); operand words below low are dropped. The working buffer is
// the free pool of heap, freed before the return. Results are fresh records
// (overwritten, not released).

// |a| - |b| with sign 1 (a and b non-zero). Returns 1 when |a| < |b| in the
// window (out is zero with no file), else 0.
int32_t swapnum_mag_sub_advswap(Heap* heap, const SwapFloat* a, const SwapFloat* b, SwapFloat* out,
                                uint64_t p);
// |a| + |b| with sign 1 (a and b non-zero).
void swapnum_mag_add_advswap(Heap* heap, const SwapFloat* a, const SwapFloat* b, SwapFloat* out,
                             uint64_t p);
// a = a - b and a = a + b (b may be a). A zero b leaves a; a zero a with a
// non-zero b ends the program with "GFPs: Zero encountered.".
void swapnum_sub_advswap(Heap* heap, SwapFloat* a, const SwapFloat* b, uint64_t p);
void swapnum_add_advswap(Heap* heap, SwapFloat* a, const SwapFloat* b, uint64_t p);
// out = a - b; two zeros give zero, one zero ends the program as above.
void swapnum_sub_new_advswap(Heap* heap, const SwapFloat* a, const SwapFloat* b, SwapFloat* out,
                             uint64_t p);

// ---------------------------------------------------------------------------
// Multiples of a word (swapnum_mul_u32_advswap.cpp)
// ---------------------------------------------------------------------------

// out = a m (capacity length + 2) and a = a m in place (a needs room for a
// carry word above its last word). The chunk buffer takes the free pool.
void swapnum_mul_u32_advswap(Heap* heap, const SwapFloat* a, uint32_t m, SwapFloat* out);
void swapnum_mul_u32_inplace_advswap(Heap* heap, SwapFloat* a, uint32_t m);

// ---------------------------------------------------------------------------
// Reciprocals (swapnum_reciprocal_advswap.cpp)
// ---------------------------------------------------------------------------

// x = 1/x to p words (x positive); x's old RaidFile is released. A level runs
// in RAM below 1000 words or when its RAM reciprocal fits the free pool, else
// as a Newton step on swap numbers. status_level > 0 shows the levels.
void swapnum_reciprocal_advswap(Heap* heap, SwapFloat* x, uint64_t p, int32_t thread_levels,
                                int32_t status_level);
// y = 1/x to p words; x unchanged, y a fresh record.
void swapnum_reciprocal_advswap_rec(Heap* heap, const SwapFloat* x, SwapFloat* y, uint64_t p,
                                    int32_t thread_levels, int32_t status_level);
// a = a b to precision p (the swap product's p + 3 words); b unchanged.
void swapnum_mul_inplace_advswap(Heap* heap, SwapFloat* a, const SwapFloat* b, uint64_t p,
                                 int32_t thread_levels, int32_t status_level);
