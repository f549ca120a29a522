// The generic element arithmetic and radix-2 transforms, the reference of the
// radix kernels (generic_kernels.cpp).
#pragma once

#include <cstdint>

// Raw values: n words plus a signed top count t, value V + t 2^N.
int64_t generic_add_sub_raw(const uint32_t* a, int64_t ta, const uint32_t* b, int64_t tb,
                            uint64_t n, uint32_t* sum, uint32_t* diff, int64_t* diff_top);
int64_t generic_shift_raw(const uint32_t* x, int64_t t, uint64_t n, uint64_t s, uint32_t* dst);
int64_t generic_halves_raw(const uint32_t* x, int64_t t, uint64_t n, uint32_t* dst);
int64_t generic_twiddle_raw(const uint32_t* x, int64_t t, uint64_t n, uint64_t e, uint32_t* dst,
                            uint32_t* tmp);
// dst := src sqrt2^e (any e, reduced modulo 4N), normal form; dst != src.
void generic_mul_sqrt2(const uint32_t* src, uint64_t n, uint64_t e, uint32_t* dst);
// The radix-2 decimation-in-frequency group (same result as
// fnt_forward_kernel) and its exact inverse times 2^L (same result as
// fnt_inverse_kernel with e = a). Scratch: 2n + 2 words.
void generic_forward_kernel(uint32_t* x, uint64_t n, uint64_t s, uint32_t L, uint64_t a,
                            uint32_t* scratch);
void generic_inverse_kernel(uint32_t* x, uint64_t n, uint64_t s, uint32_t L, uint64_t a,
                            uint32_t* scratch);
