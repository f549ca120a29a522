// The memory modes of the Log bodies. The ArcCoth evaluator, the Machin-like
// formulas and the compute-and-verify run are each written once, as a
// template over one of the records below; a record holds what its mode does
// differently, the arithmetic goes by number type.
//
//   record       numbers      between the steps of a body       series, reciprocal, output
//   LogRam       BigFloat     compacted down the pool           in RAM
//   LogSwap      BigFloat     moved to swap while they wait     Basic Swap
//   LogAdvswap   SwapFloat    nothing: they live in swap files  Advanced Swap
//
// A body calls both of its modes' waiting steps at each point where either
// mode takes one: compact (Ram Only: the block slides down, so the next
// evaluation starts with the free space in one piece above it) and to_swap
// (Basic Swap: the words go to a swap store of their own); each is nothing
// in the other modes. The Basic Swap arithmetic reads back an operand whose
// words wait in swap by itself.
#pragma once

#include "constants/log/log_internal.h"
#include "output/output.h"
#include "settings/settings.h"
#include "swap/swap.h"
#include "swapnum/swapnum.h"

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

inline void log_release(BigFloat* x) { bigfloat_release(x); }
inline void log_release(SwapFloat* x) { swapnum_release_advswap(x); }

// The test hook's fault in a number whose words are in RAM: bits of a word in
// the middle of the mantissa flip, so every digit from there on differs.
inline void log_corrupt_middle_word(BigFloat* x) {
    if (x->mantissa.length < 3) return;
    x->mantissa.words[x->mantissa.length / 2] ^= 0x5A5A5A5Au;
}

// ---------------------------------------------------------------------------
// The modes
// ---------------------------------------------------------------------------

struct LogRam {
    typedef BigFloat Number;
    static constexpr int32_t MODE = MODE_RAM;

    static void arccoth(Heap* heap, uint32_t n, BigFloat* x, uint64_t p, uint32_t k,
                        int32_t status) {
        arccoth_ram(heap, n, x, p, k, status);
    }
    static void series(Heap* heap, uint32_t n2, double w, BigFloat* T, BigFloat* Q, uint64_t p,
                       uint32_t e, int32_t status) {
        arccoth_series_ram(heap, n2, w, T, Q, p, e, status);
    }
    static void reciprocal(Heap* heap, BigFloat* x, uint64_t p, uint32_t threads, int32_t status) {
        bigfloat_reciprocal_in_place(heap, x, p, threads, status);
    }
    static void compact(BigFloat* x) { bigfloat_compact1(x); }
    static void compact(BigFloat* x, BigFloat* y) { bigfloat_compact2(x, y); }
    static void to_swap(BigFloat*) {}

    static void corrupt(Heap*, BigFloat* x) { log_corrupt_middle_word(x); }
    static void write_hex(ComputeSettings* s, BigFloat* x, uint64_t integer_digits,
                          uint32_t secondary, int32_t status) {
        digits_write_hex(s, x, integer_digits, secondary, status);
    }
    static void build_table(Heap* heap, const BigFloat* x, BaseConversionTable* table, uint32_t k,
                            int32_t status) {
        basetable_build_ram(heap, x, table, k, status);
    }
    static void write_dec(ComputeSettings* s, BigFloat* x, uint64_t integer_digits,
                          BaseConversionTable* table, uint32_t secondary, int32_t status) {
        digits_write_dec(s, x, integer_digits, table, secondary, status);
    }
    static void table_to_swap(BaseConversionTable*) {}
    static void release_table(BaseConversionTable* table) { basetable_release_ram(table); }
};

struct LogSwap {
    typedef BigFloat Number;
    static constexpr int32_t MODE = MODE_BASIC_SWAP;

    static void arccoth(Heap* heap, uint32_t n, BigFloat* x, uint64_t p, uint32_t k,
                        int32_t status) {
        arccoth_swap(heap, n, x, p, k, status);
    }
    static void series(Heap* heap, uint32_t n2, double w, BigFloat* T, BigFloat* Q, uint64_t p,
                       uint32_t e, int32_t status) {
        arccoth_series_swap(heap, n2, w, T, Q, p, e, status);
    }
    // The two top Newton levels keep their numbers in swap between products.
    static void reciprocal(Heap* heap, BigFloat* x, uint64_t p, uint32_t threads, int32_t status) {
        swapnum_reciprocal_swap(heap, x, p, (int32_t)threads, status);
    }
    static void compact(BigFloat*) {}
    static void compact(BigFloat*, BigFloat*) {}
    static void to_swap(BigFloat* x) { bigfloat_move_to_swap(x); }

    // The swap copy is dropped, so the flipped words are the ones written
    // back.
    static void corrupt(Heap* heap, BigFloat* x) {
        mantissa_make_resident(heap, &x->mantissa, 0);
        log_corrupt_middle_word(x);
        bigfloat_move_to_swap(x);
    }
    // The writer reads the words back from swap; they wait there again after.
    static void write_hex(ComputeSettings* s, BigFloat* x, uint64_t integer_digits,
                          uint32_t secondary, int32_t status) {
        mantissa_make_resident(s->heap, &x->mantissa, 1);
        digits_write_hex(s, x, integer_digits, secondary, status);
        bigfloat_move_to_swap(x);
    }
    static void build_table(Heap* heap, const BigFloat* x, BaseConversionTable* table, uint32_t k,
                            int32_t status) {
        basetable_build_swap(heap, x, table, k, status);
    }
    static void write_dec(ComputeSettings* s, BigFloat* x, uint64_t integer_digits,
                          BaseConversionTable* table, uint32_t secondary, int32_t status) {
        digits_write_dec(s, x, integer_digits, table, secondary, status);
    }
    static void table_to_swap(BaseConversionTable* table) { basetable_move_to_swap(table); }
    static void release_table(BaseConversionTable* table) { basetable_release_ram(table); }
};

struct LogAdvswap {
    typedef SwapFloat Number;
    static constexpr int32_t MODE = MODE_ADVANCED_SWAP;

    static void arccoth(Heap* heap, uint32_t n, SwapFloat* x, uint64_t p, uint32_t k,
                        int32_t status) {
        arccoth_advswap(heap, n, x, p, k, status);
    }
    static void series(Heap* heap, uint32_t n2, double w, SwapFloat* T, SwapFloat* Q, uint64_t p,
                       uint32_t e, int32_t status) {
        arccoth_series_advswap(heap, n2, w, T, Q, p, e, status);
    }
    static void reciprocal(Heap* heap, SwapFloat* x, uint64_t p, uint32_t threads, int32_t status) {
        swapnum_reciprocal_advswap(heap, x, p, (int32_t)threads, status);
    }
    static void compact(SwapFloat*) {}
    static void compact(SwapFloat*, SwapFloat*) {}
    static void to_swap(SwapFloat*) {}

    // The middle word flipped in the number's file.
    static void corrupt(Heap*, SwapFloat* x) {
        if (x->length < 3) return;
        const int64_t at = x->exponent + int64_t(x->length / 2);
        uint32_t w;
        swapnum_read_words_advswap(x, at, 1, &w);
        w ^= 0x5A5A5A5Au;
        raidfile_write_ptr({x->pointer.file, x->pointer.offset + 4 * (x->length / 2)}, &w, 4,
                           run_io_buffer, run_io_buffer_bytes);
    }
    static void write_hex(ComputeSettings* s, SwapFloat* x, uint64_t integer_digits,
                          uint32_t secondary, int32_t status) {
        digits_write_hex_advswap(s, x, integer_digits, secondary, status);
    }
    // The table is sized from the number's length alone.
    static void build_table(Heap* heap, const SwapFloat* x, BaseConversionTable* table, uint32_t k,
                            int32_t status) {
        basetable_build_advswap(heap, x->length, table, k, status);
    }
    static void write_dec(ComputeSettings* s, SwapFloat* x, uint64_t integer_digits,
                          BaseConversionTable* table, uint32_t secondary, int32_t status) {
        digits_write_dec_advswap(s, x, integer_digits, table, secondary, status);
    }
    static void table_to_swap(BaseConversionTable*) {}
    static void release_table(BaseConversionTable* table) { basetable_destroy(table); }
};
