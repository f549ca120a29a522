// The constants' dispatchers, one per constant id: the one place where a
// constant joins the program.
#pragma once

#include "settings/settings.h"

struct BigFloat;
struct Heap;

// Indexed by constant id. A null entry is a constant whose computation is not
// in this build; ids 6 and 7 name no constant.
extern const ConstantDispatcher CONSTANT_DISPATCHERS[CONSTANT_ID_COUNT];
// Non-zero where the constant's dispatcher runs Basic Swap mode; the run
// refuses that mode before taking memory for any other.
extern const uint8_t CONSTANT_BASIC_SWAP[CONSTANT_ID_COUNT];

// A constant's Ram Only compute function: out = the constant to p working
// words with 2^k threads; status_level <= 0 prints nothing.
typedef void (*ConstantComputeRam)(Heap* heap, BigFloat* out, uint64_t p, uint32_t k,
                                   int32_t status_level);

// The Ram Only run function: compute, compact, "\n", hexadecimal digits,
// "\n", the base conversion table, decimal digits, table released. The
// integer digit count is the digits before the point (1 for Pi, 0 for
// Log(2)); secondary selects the second cutting parameters of the conversion
// and the "Verification" file name where the algorithm has no stem.
void constant_run_ram(ComputeSettings* settings, ConstantComputeRam compute,
                      uint32_t integer_digits, uint32_t secondary);
// The Basic Swap run function: the same steps, with the result read back
// from swap for the hexadecimal digits, moved to swap before the table, and
// the Basic Swap table and conversion.
void constant_run_swap(ComputeSettings* settings, ConstantComputeRam compute,
                       uint32_t integer_digits, uint32_t secondary);
// The same without moving the result down the pool first: for a compute
// function that returns its result in RAM where its last sum made it, which
// leaves the pool above it free once the result moves to swap (Log).
void constant_run_swap_in_place(ComputeSettings* settings, ConstantComputeRam compute,
                                uint32_t integer_digits, uint32_t secondary);

// Constants whose dispatcher runs Advanced Swap mode; the run refuses that
// mode before taking memory for any other.
extern const uint8_t CONSTANT_ADVANCED_SWAP[CONSTANT_ID_COUNT];

struct SwapFloat;
// An Advanced Swap compute function: out (an empty record) = the constant to
// p working words as a swap number.
typedef void (*ConstantComputeAdvswap)(Heap* heap, SwapFloat* out, uint64_t p, uint32_t k,
                                       int32_t status_level);
// The Advanced Swap output of a result in swap: "\n", hexadecimal digits,
// "\n", the Advanced Swap table, decimal digits (which consume the result),
// the table destroyed with its swap files.
void constant_write_advswap(ComputeSettings* settings, SwapFloat* result, uint64_t hex_integer,
                            uint64_t dec_integer, uint32_t secondary);
// The Advanced Swap run function: compute, then constant_write_advswap.
void constant_run_advswap(ComputeSettings* settings, ConstantComputeAdvswap compute,
                          uint32_t integer_digits, uint32_t secondary);
