// The memory modes of the Log bodies. The ArcCoth evaluator, the Machin-like
// formulas and the compute-and-verify run are each written once, as a
// template over one of the records below: the generic records of
// constants/mode_ops.h (the number type, where numbers wait between steps,
// the reciprocal and the output) extended with Log's series and ArcCoth; the
// arithmetic goes by number type.
#pragma once

#include "constants/log/log_internal.h"
#include "constants/mode_ops.h"

// ---------------------------------------------------------------------------
// Arithmetic by number type
// ---------------------------------------------------------------------------

// x = c x at p words; a swap number's multiple is its whole word product.
inline void log_scale(Heap* heap, BigFloat* x, uint32_t c, uint64_t p) {
    bigfloat_mul_u32_in_place(heap, x, c, p);
}
inline void log_scale(Heap* heap, SwapFloat* x, uint32_t c, uint64_t) {
    swapnum_mul_u32_inplace_advswap(heap, x, c);
}

// out = c x as a new number, x unchanged: cut to p + 3 words in RAM, the
// whole word product in swap.
inline void log_multiple(Heap* heap, const BigFloat* x, uint32_t c, BigFloat* out, uint64_t p) {
    log_mul_u32_trunc_ram(heap, x, c, out, p);
}
inline void log_multiple(Heap* heap, const SwapFloat* x, uint32_t c, SwapFloat* out, uint64_t) {
    swapnum_mul_u32_advswap(heap, x, c, out);
}

// x = x - y or x + y at p words, in a new number; y unchanged.
inline void log_combine(Heap* heap, BigFloat* x, BigFloat* y, bool subtract, uint64_t p) {
    if (subtract)
        bigfloat_sub_in_place(heap, x, y, p);
    else
        bigfloat_add_in_place(heap, x, y, p);
}
inline void log_combine(Heap* heap, SwapFloat* x, const SwapFloat* y, bool subtract, uint64_t p) {
    if (subtract)
        swapnum_sub_advswap(heap, x, y, p);
    else
        swapnum_add_advswap(heap, x, y, p);
}

// x = x y at p words with 2^threads threads; y unchanged.
inline void log_multiply(Heap* heap, BigFloat* x, const BigFloat* y, uint64_t p, uint32_t threads,
                         int32_t) {
    bigfloat_multiply_in_place(heap, x, y, p, threads);
}
inline void log_multiply(Heap* heap, SwapFloat* x, const SwapFloat* y, uint64_t p, uint32_t threads,
                         int32_t status) {
    swapnum_mul_inplace_advswap(heap, x, y, p, (int32_t)threads, status);
}

// ---------------------------------------------------------------------------
// The modes
// ---------------------------------------------------------------------------

struct LogRam : RamOps {
    static void arccoth(Heap* heap, uint32_t n, BigFloat* x, uint64_t p, uint32_t k,
                        int32_t status) {
        arccoth_ram(heap, n, x, p, k, status);
    }
    static void series(Heap* heap, uint32_t n2, double w, BigFloat* T, BigFloat* Q, uint64_t p,
                       uint32_t e, int32_t status) {
        arccoth_series_ram(heap, n2, w, T, Q, p, e, status);
    }
};

struct LogSwap : SwapOps {
    static void arccoth(Heap* heap, uint32_t n, BigFloat* x, uint64_t p, uint32_t k,
                        int32_t status) {
        arccoth_swap(heap, n, x, p, k, status);
    }
    static void series(Heap* heap, uint32_t n2, double w, BigFloat* T, BigFloat* Q, uint64_t p,
                       uint32_t e, int32_t status) {
        arccoth_series_swap(heap, n2, w, T, Q, p, e, status);
    }
};

struct LogAdvswap : AdvswapOps {
    static void arccoth(Heap* heap, uint32_t n, SwapFloat* x, uint64_t p, uint32_t k,
                        int32_t status) {
        arccoth_advswap(heap, n, x, p, k, status);
    }
    static void series(Heap* heap, uint32_t n2, double w, SwapFloat* T, SwapFloat* Q, uint64_t p,
                       uint32_t e, int32_t status) {
        arccoth_series_advswap(heap, n2, w, T, Q, p, e, status);
    }
};
