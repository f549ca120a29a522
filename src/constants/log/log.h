// Log(2) and Log(10) as integer combinations of ArcCoth(n) = atanh(1/n)
// = 1/2 ln((n + 1)/(n - 1)), by two Machin-like formulas each:
//
//   Log(2)  Machin 1   18 C(26) - 2 C(4801) + 8 C(8749)
//           Machin 2   144 C(251) + 54 C(449) - 38 C(4801) + 62 C(8749)
//   Log(10) Machin 1   478 C(251) + 180 C(449) - 126 C(4801) + 206 C(8749)
//           Machin 2   239 C(99) - 59 C(449) + 113 C(4801) - 33 C(8749)
//
// and a compute-and-verify run that evaluates two formulas from five shared
// values C(99), C(251), C(449), C(4801), C(8749). Every C(n) is the series
// below summed by binary splitting, then finished by one division.
#pragma once

#include <cstdint>

struct ComputeSettings;
struct Heap;
struct BigFloat;
struct SwapFloat;

// ---------------------------------------------------------------------------
// Dispatch and run functions
// ---------------------------------------------------------------------------

// Algorithm 0 Machin 1, 1 Machin 2, any other compute and verify; mode 1
// Ram Only, 2 Basic Swap, 3 Advanced Swap. Any other mode returns at once:
// nothing computed or written.
void log_log2_dispatch(ComputeSettings* settings);
void log_log10_dispatch(ComputeSettings* settings);
void log_log2_machin1_run_ram(ComputeSettings* settings);
void log_log2_machin2_run_ram(ComputeSettings* settings);
void log_log10_machin1_run_ram(ComputeSettings* settings);
void log_log10_machin2_run_ram(ComputeSettings* settings);
// Both formulas from five shared ArcCoth values, both results written
// ("Computation", "Verification") and their last 16 decimal digits compared.
void log_log2_verify_ram(ComputeSettings* settings);
void log_log10_verify_ram(ComputeSettings* settings);
void log_log2_machin1_run_swap(ComputeSettings* settings);
void log_log2_machin2_run_swap(ComputeSettings* settings);
void log_log10_machin1_run_swap(ComputeSettings* settings);
void log_log10_machin2_run_swap(ComputeSettings* settings);
void log_log2_verify_swap(ComputeSettings* settings);
void log_log10_verify_swap(ComputeSettings* settings);
void log_log2_machin1_run_advswap(ComputeSettings* settings);
void log_log2_machin2_run_advswap(ComputeSettings* settings);
void log_log10_machin1_run_advswap(ComputeSettings* settings);
void log_log10_machin2_run_advswap(ComputeSettings* settings);
void log_log2_verify_advswap(ComputeSettings* settings);
void log_log10_verify_advswap(ComputeSettings* settings);

// ---------------------------------------------------------------------------
// Ram Only compute functions (the Stress Test and the Euler-Mascheroni
// constant call them directly)
// ---------------------------------------------------------------------------

// out = the constant to p + 2 working words (at most p + 5 words kept), a new
// positive number in heap whose block follows the block below it.
// 1. out is an empty record; its old contents are not released.
// 2. status_level <= 0 prints nothing; 1 or more ends with one timing line.
void log_log2_machin1_compute_ram(Heap* heap, BigFloat* out, uint64_t p, uint32_t k,
                                  int32_t status_level);
void log_log2_machin2_compute_ram(Heap* heap, BigFloat* out, uint64_t p, uint32_t k,
                                  int32_t status_level);
void log_log10_machin1_compute_ram(Heap* heap, BigFloat* out, uint64_t p, uint32_t k,
                                   int32_t status_level);
void log_log10_machin2_compute_ram(Heap* heap, BigFloat* out, uint64_t p, uint32_t k,
                                   int32_t status_level);

// Basic Swap: the partial sum waits in swap while each further ArcCoth value
// is evaluated; the result comes back with its words in RAM and no swap copy
// (the Euler-Mascheroni constant's Basic Swap mode takes Log(2) from here).
// Contract as the Ram Only functions', except that the result is not moved.
void log_log2_machin1_compute_swap(Heap* heap, BigFloat* out, uint64_t p, uint32_t k,
                                   int32_t status_level);
void log_log2_machin2_compute_swap(Heap* heap, BigFloat* out, uint64_t p, uint32_t k,
                                   int32_t status_level);
void log_log10_machin1_compute_swap(Heap* heap, BigFloat* out, uint64_t p, uint32_t k,
                                    int32_t status_level);
void log_log10_machin2_compute_swap(Heap* heap, BigFloat* out, uint64_t p, uint32_t k,
                                    int32_t status_level);

// Advanced Swap: every number a swap number; out (an empty record) ends
// holding the constant to p + 2 working words in swap files of its own.
void log_log2_machin1_compute_advswap(Heap* heap, SwapFloat* out, uint64_t p, uint32_t k,
                                      int32_t status_level);
void log_log2_machin2_compute_advswap(Heap* heap, SwapFloat* out, uint64_t p, uint32_t k,
                                      int32_t status_level);
void log_log10_machin1_compute_advswap(Heap* heap, SwapFloat* out, uint64_t p, uint32_t k,
                                       int32_t status_level);
void log_log10_machin2_compute_advswap(Heap* heap, SwapFloat* out, uint64_t p, uint32_t k,
                                       int32_t status_level);

// ---------------------------------------------------------------------------
// ArcCoth(n) in RAM
// ---------------------------------------------------------------------------

// result = ArcCoth(n) > 0 to p words (at most p + 3 kept), the only block the
// call leaves in heap, moved down the pool. 2 <= n <= 65535 (n^2 < 2^32).
void arccoth_ram(Heap* heap, uint32_t n, BigFloat* result, uint64_t p, uint32_t k,
                 int32_t status_level);

// The same in Basic Swap mode: the series along the Basic Swap plan, the
// finishing numbers in swap between their products; result in RAM.
void arccoth_swap(Heap* heap, uint32_t n, BigFloat* result, uint64_t p, uint32_t k,
                  int32_t status_level);

// The same in Advanced Swap mode: result (an empty record) a new swap number.
void arccoth_advswap(Heap* heap, uint32_t n, SwapFloat* result, uint64_t p, uint32_t k,
                     int32_t status_level);

// out = x m cut to p + 3 words as a new number in heap; x keeps its value.
// A zero x or m gives +0 and allocates nothing.
void log_mul_u32_trunc_ram(Heap* heap, const BigFloat* x, uint32_t m, BigFloat* out, uint64_t p);
