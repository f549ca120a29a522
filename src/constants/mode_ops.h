// The memory modes of a computation written once for all three: a body is a
// template over one of the records below, which holds what its mode does
// differently; a constant's own records extend them with its series and
// finishes (log/log_modes.h, e/e_modes.h).
//
//   record       numbers      between the steps of a body       reciprocal, output
//   RamOps       BigFloat     compacted down the pool           in RAM
//   SwapOps      BigFloat     moved to swap while they wait     Basic Swap
//   AdvswapOps   SwapFloat    nothing: they live in swap files  Advanced Swap
//
// A body calls both waiting steps at each point where either mode takes one:
// compact (Ram Only: the blocks slide down, so the next step finds the free
// space in one piece above them) and to_swap (Basic Swap: the words go to a
// swap store of their own); each is nothing in the other modes. to_ram is the
// way back: the words in RAM and the swap copy dropped, so the number can be
// changed in place. The Basic Swap arithmetic reads back an operand whose
// words wait in swap by itself.
//
// Also here: the output of a finished result (hexadecimal digits, the base
// conversion table, decimal digits) and of the two results of a
// compute-and-verify run, written once over the records.
#pragma once

#include "bignum/bignum.h"
#include "output/output.h"
#include "runtime/run_state.h"
#include "settings/settings.h"
#include "swap/swap.h"
#include "swapnum/swapnum.h"

struct RamOps {
    typedef BigFloat Number;
    static constexpr int32_t MODE = MODE_RAM;

    static void compact(BigFloat* x) { bigfloat_compact1(x); }
    static void compact(BigFloat* x, BigFloat* y) { bigfloat_compact2(x, y); }
    static void compact(BigFloat* x, BigFloat* y, BigFloat* z) { bigfloat_compact3(x, y, z); }
    static void to_swap(BigFloat*) {}
    static void to_ram(Heap*, BigFloat*) {}
    static void release(BigFloat* x) { bigfloat_release(x); }

    static void reciprocal(Heap* heap, BigFloat* x, uint64_t p, uint32_t threads, int32_t status) {
        bigfloat_reciprocal_in_place(heap, x, p, threads, status);
    }

    // The test hook's fault: the bits of `mask` flipped in the middle word of
    // the mantissa, so every digit from there on differs.
    static void corrupt(Heap*, BigFloat* x, uint32_t mask) {
        if (x->mantissa.length < 3) return;
        x->mantissa.words[x->mantissa.length / 2] ^= mask;
    }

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

struct SwapOps {
    typedef BigFloat Number;
    static constexpr int32_t MODE = MODE_BASIC_SWAP;

    static void compact(BigFloat*) {}
    static void compact(BigFloat*, BigFloat*) {}
    static void compact(BigFloat*, BigFloat*, BigFloat*) {}
    static void to_swap(BigFloat* x) { bigfloat_move_to_swap(x); }
    static void to_ram(Heap* heap, BigFloat* x) { mantissa_make_resident(heap, &x->mantissa, 0); }
    static void release(BigFloat* x) { bigfloat_release(x); }

    // The two top Newton levels keep their numbers in swap between products.
    static void reciprocal(Heap* heap, BigFloat* x, uint64_t p, uint32_t threads, int32_t status) {
        swapnum_reciprocal_swap(heap, x, p, (int32_t)threads, status);
    }

    // The words come back without their swap copy, so the flipped words are
    // the ones a later move to swap writes.
    static void corrupt(Heap* heap, BigFloat* x, uint32_t mask) {
        to_ram(heap, x);
        RamOps::corrupt(heap, x, mask);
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

struct AdvswapOps {
    typedef SwapFloat Number;
    static constexpr int32_t MODE = MODE_ADVANCED_SWAP;

    static void compact(SwapFloat*) {}
    static void compact(SwapFloat*, SwapFloat*) {}
    static void compact(SwapFloat*, SwapFloat*, SwapFloat*) {}
    static void to_swap(SwapFloat*) {}
    static void to_ram(Heap*, SwapFloat*) {}
    static void release(SwapFloat* x) { swapnum_release_advswap(x); }

    static void reciprocal(Heap* heap, SwapFloat* x, uint64_t p, uint32_t threads, int32_t status) {
        swapnum_reciprocal_advswap(heap, x, p, (int32_t)threads, status);
    }

    // The middle word flipped in the number's file.
    static void corrupt(Heap*, SwapFloat* x, uint32_t mask) {
        if (x->length < 3) return;
        const int64_t at = x->exponent + int64_t(x->length / 2);
        uint32_t w;
        swapnum_read_words_advswap(x, at, 1, &w);
        w ^= mask;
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
    // The table's RAM levels stay where they are between two conversions
    // (e's records move them to swap as Basic Swap does).
    static void table_to_swap(BaseConversionTable*) {}
    static void release_table(BaseConversionTable* table) { basetable_destroy(table); }
};

// "\n", the hexadecimal digits, "\n", the base conversion table and the
// decimal digits of one result (which the Advanced Swap conversion consumes);
// the table released last. secondary selects the second cutting parameters
// and the "Verification" file name.
template <class M>
void mode_write_result(ComputeSettings* settings, typename M::Number* x, uint64_t hex_integer,
                       uint64_t dec_integer, uint32_t secondary) {
    const int32_t status = (int32_t)settings->status_level;
    console_print(L"\n");
    M::write_hex(settings, x, hex_integer, secondary, status);
    console_print(L"\n");
    BaseConversionTable table;
    M::build_table(settings->heap, x, &table, settings->thread_exponent, status);
    M::write_dec(settings, x, dec_integer, &table, secondary, status);
    M::release_table(&table);
}

// The output of a compute-and-verify run: the hexadecimal digits of both
// results ("Computation", "Verification"), one table built from the first,
// the decimal digits of both (the table waiting between the two as the mode
// has it wait), and the verdict on the last 16 decimal digits of the two.
template <class M>
void mode_write_verified(ComputeSettings* settings, typename M::Number* computation,
                         typename M::Number* verification, uint64_t integer_digits) {
    const int32_t status = (int32_t)settings->status_level;
    M::write_hex(settings, computation, integer_digits, 0, status);
    M::write_hex(settings, verification, integer_digits, 1, status);
    console_print(L"\n");
    BaseConversionTable table;
    M::build_table(settings->heap, computation, &table, settings->thread_exponent, status);
    M::write_dec(settings, computation, integer_digits, &table, 0, status);
    const uint64_t key1 = run_last_digits_key(settings);
    console_print(L"\n");
    M::table_to_swap(&table);
    M::write_dec(settings, verification, integer_digits, &table, 1, status);
    const uint64_t key2 = run_last_digits_key(settings);
    console_print(L"\n");
    run_verify_verdict(settings, key1, key2);
    M::release_table(&table);
}
