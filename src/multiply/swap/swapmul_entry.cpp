// The entry of every square and product of Advanced Swap numbers: the kept
// window, the trimming of the operands, the route choice by free pool memory
// and the retry of a product whose check failed.
//
//   cut = max(0, la + lb - (p + 3))        low product words dropped
//   cut > la: b loses its low cut - la words (they only reach words < cut);
//   cut > lb: a loses its low cut - lb words; cut shrinks by both
//
// The free bytes are measured once, so a redone product takes the same route.
#include "multiply/swap/swapmul.h"
#include "multiply/swap/swapmul_plan.h"

#include "bignum/bignum.h"
#include "multiply/hntt/hntt.h"
#include "runtime/run_state.h"

namespace {

// A product's tries: the third failed check ends the program, as for the
// products of the big-number core.
constexpr uint32_t SWAPMUL_ATTEMPTS = 3;

// One product as the routes see it: trimmed operands (b unused for a square).
struct SwapProduct {
    bool square;
    SwapPointer a, b;
    uint64_t la, lb, cut;
};

uint64_t kept_words(const SwapProduct& q) {
    return q.square ? 2 * q.la - q.cut : q.la + q.lb - q.cut;
}

// The reduced-memory route: the kept words at out's file, their length.
int64_t route_reduced(Heap* heap, const SwapProduct& q, SwapFloat* out, uint64_t* length,
                      uint32_t thread_levels) {
    SwapPointer a = q.a, b = q.b;
    return q.square
               ? swapmul_square_reduced_memory(heap, &a, q.la, out->pointer, length, q.cut,
                                               bignum_twiddles(), run_io_buffer,
                                               run_io_buffer_bytes, thread_levels)
               : swapmul_multiply_reduced_memory(heap, &a, q.la, &b, q.lb, out->pointer, length,
                                                 q.cut, bignum_twiddles(), run_io_buffer,
                                                 run_io_buffer_bytes, thread_levels);
}

// The out-of-core route: the planner makes the product's file itself.
int64_t route_out_of_core(Heap* heap, const SwapProduct& q, SwapFloat* out, uint32_t thread_levels,
                          int32_t status_level) {
    return q.square
               ? swapmul_square_plan(heap, run_swap_disks, run_min_io_size, q.a, q.la,
                                     &out->pointer, q.cut, bignum_twiddles(), run_io_buffer,
                                     run_io_buffer_bytes, thread_levels, status_level)
               : swapmul_multiply_plan(heap, run_swap_disks, run_min_io_size, q.a, q.la, q.b, q.lb,
                                       &out->pointer, q.cut, bignum_twiddles(), run_io_buffer,
                                       run_io_buffer_bytes, thread_levels, status_level);
}

// The length of a product the out-of-core route made: its kept words, less
// one when the top one is zero (only that word is read back).
uint64_t length_from_top(const SwapFloat* out, uint64_t kept) {
    uint32_t top = 0;
    raidfile_read(out->pointer.file, out->pointer.offset + 4 * (kept - 1), &top, 4, run_io_buffer,
                  run_io_buffer_bytes);
    return top ? kept : kept - 1;
}

// One try by the route that M chooses: 0 with out complete, else the route's
// code with no file left in out.
int64_t attempt(Heap* heap, const SwapProduct& q, SwapFloat* out, uint64_t M,
                uint32_t thread_levels, int32_t status_level) {
    const uint64_t ram = q.square ? swapmul_square_ram_bytes(q.la, q.cut, thread_levels)
                                  : swapmul_multiply_ram_bytes(q.la, q.lb, q.cut, thread_levels);
    int64_t code;
    uint64_t length = 0;
    if (ram < M) {
        out->pointer = raidfile_create(4 * out->capacity, run_swap_disks);
        SwapPointer a = q.a, b = q.b;
        code = q.square ? swapmul_square_in_ram(heap, &a, q.la, out->pointer, &length, q.cut,
                                                bignum_twiddles(), run_io_buffer,
                                                run_io_buffer_bytes, thread_levels)
                        : swapmul_multiply_in_ram(heap, &a, q.la, &b, q.lb, out->pointer, &length,
                                                  q.cut, bignum_twiddles(), run_io_buffer,
                                                  run_io_buffer_bytes, thread_levels);
    } else {
        const uint64_t reduced =
            q.square ? swapmul_square_reduced_bytes(q.la, q.cut, thread_levels)
                     : swapmul_multiply_reduced_bytes(q.la, q.lb, q.cut, thread_levels);
        out->pointer = {nullptr, 0};
        if (reduced < M) {
            out->pointer = raidfile_create(4 * out->capacity, run_swap_disks);
            code = route_reduced(heap, q, out, &length, thread_levels);
        } else {
            code = route_out_of_core(heap, q, out, thread_levels, status_level - 1);
            if (out->pointer.file) length = length_from_top(out, kept_words(q));
        }
    }
    if (mul_counted_fault_hook) code = mul_counted_fault_hook(0, code);
    if (code == 0) {
        out->length = length;
        if (length == 0) {
            raidfile_destroy(&out->pointer);
            out->pointer = {nullptr, 0};
            out->sign = 1;
            out->exponent = 0;
            out->capacity = 0;
        }
        return 0;
    }
    raidfile_destroy(&out->pointer);
    out->pointer = {nullptr, 0};
    return code;
}

// A failed check: counted (or a hardware error when counting is off) and
// redone; the last of the tries ends the program.
void product_failed(uint32_t tries) {
    uint64_t seen = mul_error_count.load();
    do {
        if (seen == MUL_ERROR_COUNT_OFF) fatal_hardware_error();
    } while (!mul_error_count.compare_exchange_weak(seen, seen + 1));
    if (tries == SWAPMUL_ATTEMPTS) fatal_report_attempt(3);
    console_print_warning(L"Swap multiplication failure. Re-attempting...");
}

void run(Heap* heap, const SwapProduct& q, SwapFloat* out, uint32_t thread_levels,
         int32_t status_level) {
    const uint64_t M = heap_free_bytes(heap);
    for (uint32_t tries = 1;; tries++) {
        int64_t code = attempt(heap, q, out, M, thread_levels, status_level);
        if (code == 0) return;
        if (code != MUL_FAULT) fatal_allocation_failure();
        product_failed(tries);
    }
}

void set_zero(SwapFloat* out) {
    out->sign = 1;
    out->exponent = 0;
    out->length = 0;
    out->capacity = 0;
}

} // namespace

uint64_t swapmul_square_reduced_bytes(uint64_t l, uint64_t cut, uint32_t thread_levels) {
    return mulsize_hntt_bytes_part(l, cut, thread_levels);
}

void swapmul_multiply_advswap(Heap* heap, const SwapFloat* a, const SwapFloat* b, SwapFloat* out,
                              uint64_t precision, int32_t thread_levels, int32_t status_level) {
    if (a->length == 0 || b->length == 0) {
        set_zero(out);
        return;
    }
    SwapProduct q = {false, a->pointer, b->pointer, a->length, b->length, 0};
    const uint64_t keep = precision + 3;
    q.cut = q.la + q.lb > keep ? q.la + q.lb - keep : 0;
    out->sign = a->sign == b->sign ? 1 : 0;
    out->exponent = a->exponent + b->exponent + (int64_t)q.cut;
    out->capacity = q.la + q.lb - q.cut + 2;
    swapmul_trim_product(&q.a, &q.la, &q.b, &q.lb, &q.cut);
    run(heap, q, out, (uint32_t)thread_levels, status_level);
}

void swapmul_square_advswap(Heap* heap, const SwapFloat* a, SwapFloat* out, uint64_t precision,
                            int32_t thread_levels, int32_t status_level) {
    if (a->length == 0) {
        set_zero(out);
        return;
    }
    SwapProduct q = {true, a->pointer, {nullptr, 0}, a->length, 0, 0};
    const uint64_t keep = precision + 3;
    q.cut = 2 * q.la > keep ? 2 * q.la - keep : 0;
    out->sign = 1;
    out->exponent = 2 * a->exponent + (int64_t)q.cut;
    out->capacity = 2 * q.la - q.cut + 2;
    swapmul_trim_square(&q.a, &q.la, &q.cut);
    run(heap, q, out, (uint32_t)thread_levels, status_level);
}
