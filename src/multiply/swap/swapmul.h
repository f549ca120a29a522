// Out-of-core multiplication: squares and products of Advanced Swap numbers
// to a precision. The entry keeps p + 3 words of the product, drops operand
// words whose partial products lie wholly below them, and picks a route by
// the free bytes of the calling thread's Heap:
//
//   swapmul_*_ram_bytes < free       in RAM (operands and transform in the pool)
//   swapmul_*_reduced_bytes < free   in a reduced working area
//   otherwise                        out of core, through swap files
//
// A product that fails its check is counted in mul_error_count and redone;
// the third failure of one product ends the program.
#pragma once

#include <cstdint>

#include "swap/swap.h"

struct FftTwiddleTables;

// out = a b (a square: a a) to p + 3 words; out is a fresh or released record
// (overwritten, not released). The operands keep their files.
void swapmul_multiply_advswap(Heap* heap, const SwapFloat* a, const SwapFloat* b, SwapFloat* out,
                              uint64_t precision, int32_t thread_levels, int32_t status_level);
void swapmul_square_advswap(Heap* heap, const SwapFloat* a, SwapFloat* out, uint64_t precision,
                            int32_t thread_levels, int32_t status_level);

// Pool bytes of the reduced-memory square (the multiply estimates are
// swapmul_multiply_ram_bytes and swapmul_square_ram_bytes of the Hybrid NTT
// module and swapmul_multiply_reduced_bytes of the big-number core).
uint64_t swapmul_square_reduced_bytes(uint64_t l, uint64_t cut, uint32_t thread_levels);

// Drops low operand words whose partial products lie wholly below the cut:
// cut > lb: a loses cut - lb words; cut > la: b loses cut - la; cut shrinks by
// both (then cut <= la, lb). A square with cut > l loses cut - l words and
// l = cut = 2l - cut. The pointers advance past the dropped words.
void swapmul_trim_product(SwapPointer* a, uint64_t* la, SwapPointer* b, uint64_t* lb,
                          uint64_t* cut);
void swapmul_trim_square(SwapPointer* a, uint64_t* l, uint64_t* cut);

// The in-RAM route: the operands' words read into the pool, the product made
// by the Hybrid NTT as in RAM, the kept words [cut, la + lb) written at
// product. The operand pointers are advanced past low words that lie wholly
// below the cut (callers pass copies). *length gets the kept words less the
// zero words on top. Result: 0, or MUL_FAULT (-1) when the check failed
// (nothing written).
[[nodiscard]] int64_t swapmul_multiply_in_ram(Heap* heap, SwapPointer* a, uint64_t la,
                                              SwapPointer* b, uint64_t lb, SwapPointer product,
                                              uint64_t* length, uint64_t cut,
                                              const FftTwiddleTables* twiddles, void* staging,
                                              uint64_t staging_bytes, uint32_t thread_levels);
[[nodiscard]] int64_t swapmul_square_in_ram(Heap* heap, SwapPointer* a, uint64_t l,
                                            SwapPointer product, uint64_t* length, uint64_t cut,
                                            const FftTwiddleTables* twiddles, void* staging,
                                            uint64_t staging_bytes, uint32_t thread_levels);
