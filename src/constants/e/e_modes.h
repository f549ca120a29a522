// The memory modes of the e bodies: the computation of e by one series
// (e_compute.cpp), compute and verify (e_verify.cpp) and the swap halvings of
// the series (e_swap.cpp) are each written once, as a template over one of
// the records below, the generic records of constants/mode_ops.h extended
// with e's series, its final division and the steps of its swap halvings.
//
//   record     series                           final division a / b
//   ERam       exact, in RAM                    Newton quotient in RAM
//   ESwap      halved twice, halves in swap     swap reciprocal, one product
//   EAdvswap   halved on swap numbers, then     swap-number reciprocal, one
//              twice more, pieces in RAM        out-of-core product
#pragma once

#include "constants/e/e_internal.h"
#include "constants/mode_ops.h"

// out = a (1/b) at pp words by the mode's reciprocal and one product (M::product):
// "Iterating: " while b is inverted, then "Multiplying...  " with the size.
// b is consumed, a kept.
template <class M>
void e_reciprocal_product(Heap* heap, typename M::Number* a, typename M::Number* b,
                          typename M::Number* out, uint64_t pp, uint32_t k, int32_t status,
                          bool show) {
    if (show) status_push_text(L"Iterating: ", 'W', 0);
    M::reciprocal(heap, b, pp, k, status);
    M::to_swap(b);
    if (show) {
        status_pop();
        e_push_multiplying(pp);
    }
    M::product(heap, a, b, out, pp, k, status);
    if (show) series_status_pop(2);
}

struct ERam : RamOps {
    static void series(const ESeries* s, Heap* heap, BigFloat* T, BigFloat* Q, uint64_t pp,
                       uint32_t k, bool show, int32_t status) {
        e_series_ram(s, heap, T, Q, pp, k, show, status);
    }
    // out = a / b at pp words (out may be b): b is released after its last
    // product, a kept. "Iterating: " while it runs.
    static void divide(Heap* heap, BigFloat* a, BigFloat* b, BigFloat* out, uint64_t pp, uint32_t k,
                       int32_t status, bool show) {
        if (show) status_push_text(L"Iterating: ", 'W', 0);
        BigFloat q;
        series_divide_ram(heap, a, b, &q, pp, k, status, true);
        *out = q;
        if (show) status_pop();
    }
};

struct ESwap : SwapOps {
    static void series(const ESeries* s, Heap* heap, BigFloat* T, BigFloat* Q, uint64_t pp,
                       uint32_t k, bool show, int32_t status) {
        e_series_swap(s, heap, T, Q, pp, k, show, status);
    }
    static void divide(Heap* heap, BigFloat* a, BigFloat* b, BigFloat* out, uint64_t pp, uint32_t k,
                       int32_t status, bool show) {
        e_reciprocal_product<ESwap>(heap, a, b, out, pp, k, status, show);
    }
    // out = a b at pp words from their stores (out may be b); b released.
    static void product(Heap* heap, BigFloat* a, BigFloat* b, BigFloat* out, uint64_t pp,
                        uint32_t k, int32_t) {
        BigFloat x;
        bigfloat_multiply(heap, a, b, &x, pp, k);
        bigfloat_release(b);
        *out = x;
    }

    // The swap halvings: no upper level of halvings on swap numbers.
    static uint32_t upper_depth(Heap*, uint64_t, uint32_t) { return 0; }
    // A leaf summed in RAM: the BigInt's block taken over.
    static void from_bigint(BigInt* x, BigFloat* y) { bigint_to_bigfloat(x, y); }
    static void trim_low_zeros(Heap* heap, BigFloat* x) { bigfloat_strip_low_zeros(heap, x); }
    // The exact merge with every operand in swap before each product, under
    // "-  " and the decimal size of the larger T.
    static void merge(Heap* heap, uint32_t count, BigFloat* T, BigFloat* Q, BigFloat* Tl,
                      BigFloat* Ql, BigFloat* Tr, BigFloat* Qr, uint32_t subtract, uint32_t levels,
                      int32_t status) {
        if (status > 0) {
            status_push_text(L"-  ", 'Y', 0);
            const uint64_t l = Tl[0].mantissa.length > Tr[0].mantissa.length
                                   ? Tl[0].mantissa.length
                                   : Tr[0].mantissa.length;
            status_push_number(series_status_digits(l), 'Y', 1);
        }
        series_merge_tq_swap(heap, count, T, Q, Tl, Ql, Tr, Qr, subtract, levels);
        if (status > 0) series_status_pop(2);
    }
};

struct EAdvswap : AdvswapOps {
    static void series(const ESeries* s, Heap* heap, SwapFloat* T, SwapFloat* Q, uint64_t pp,
                       uint32_t k, bool show, int32_t status) {
        e_series_advswap(s, heap, T, Q, pp, k, show, status);
    }
    static void divide(Heap* heap, SwapFloat* a, SwapFloat* b, SwapFloat* out, uint64_t pp,
                       uint32_t k, int32_t status, bool show) {
        e_reciprocal_product<EAdvswap>(heap, a, b, out, pp, k, status, show);
    }
    // out = a b at pp words, made in b's record and handed to out.
    static void product(Heap* heap, SwapFloat* a, SwapFloat* b, SwapFloat* out, uint64_t pp,
                        uint32_t k, int32_t status) {
        swapnum_mul_inplace_advswap(heap, b, a, pp, (int32_t)k, status);
        *out = *b;
    }
    // e's compute and verify moves the table's RAM levels to swap between its
    // two conversions, as in Basic Swap.
    static void table_to_swap(BaseConversionTable* table) { basetable_move_to_swap(table); }

    // The halvings on swap numbers until one Hybrid NTT product of a piece
    // fits the pool, settled before anything is taken from it.
    static uint32_t upper_depth(Heap* heap, uint64_t pp, uint32_t k) {
        return e_upper_depth_advswap(pp, k, heap_free_bytes(heap));
    }
    // A leaf summed in RAM is stored, the BigInt's block freed.
    static void from_bigint(BigInt* x, SwapFloat* y) { swapnum_store_from_ram_advswap(y, x, 1); }
    static void trim_low_zeros(Heap*, SwapFloat* x) { swapnum_trim_low_zeros_advswap(x); }
    // The exact merge out of core, under "-" (it shows its own size and steps).
    static void merge(Heap* heap, uint32_t count, SwapFloat* T, SwapFloat* Q, SwapFloat* Tl,
                      SwapFloat* Ql, SwapFloat* Tr, SwapFloat* Qr, uint32_t subtract,
                      uint32_t levels, int32_t status) {
        if (status > 0) status_push_text(L"-", 'Y', 0);
        series_merge_tq_advswap(heap, count, T, Q, Tl, Ql, Tr, Qr, subtract, levels, status);
        if (status > 0) status_pop();
    }
};
