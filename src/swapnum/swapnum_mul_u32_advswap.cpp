// Multiplication of an Advanced Swap number by a 32-bit word, streamed from
// the low end through one buffer that takes all the free pool memory (up to
// the number's length): one read and one write per chunk, the carry word
// passed from chunk to chunk and stored on top at the end.
//
//   t = w[i] m + c < 2^64,  w'[i] = t mod 2^32,  c = t / 2^32
#include "runtime/run_state.h"
#include "swapnum/swapnum.h"

namespace {

void set_zero(SwapFloat* x) {
    x->sign = 1;
    x->exponent = 0;
    x->length = 0;
    x->capacity = 0;
}

// Bytes from the free pool after one block's overhead; ends the program when
// the pool is below the overhead.
uint64_t pool_bytes(Heap* heap) {
    const uint64_t free = heap_free_bytes(heap), overhead = heap_block_overhead(0);
    if (free < overhead) fatal_allocation_failure();
    return free - overhead;
}

uint32_t multiply_words(uint32_t* w, uint64_t n, uint32_t m, uint32_t c) {
    for (uint64_t i = 0; i < n; i++) {
        const uint64_t t = (uint64_t)w[i] * m + c;
        w[i] = (uint32_t)t;
        c = (uint32_t)(t >> 32);
    }
    return c;
}

// target's words = a's words times m, chunk by chunk; target's length grows
// by one when the carry is not 0. target and a may be one number (in place).
void stream(Heap* heap, const SwapFloat* a, uint32_t m, SwapFloat* target, uint64_t words) {
    if (words < 2) fatal_allocation_failure();
    const uint64_t length = a->length, n = words < length ? words : length;
    uint32_t* buffer = heap_alloc_words(heap, n);
    RaidFile* src = a->pointer.file;
    RaidFile* dst = target->pointer.file;
    uint64_t from = a->pointer.offset, to = target->pointer.offset, r = length;
    uint32_t c = 0;
    while (r >= n) {
        raidfile_read(src, from, buffer, 4 * n, run_io_buffer, run_io_buffer_bytes);
        c = multiply_words(buffer, n, m, c);
        raidfile_write(dst, to, buffer, 4 * n, run_io_buffer, run_io_buffer_bytes);
        from += 4 * n;
        to += 4 * n;
        r -= n;
    }
    raidfile_read(src, from, buffer, 4 * r, run_io_buffer, run_io_buffer_bytes);
    c = multiply_words(buffer, r, m, c);
    buffer[r] = c; // r < n
    if (c != 0) {
        target->length = length + 1;
        r++;
    }
    raidfile_write(dst, to, buffer, 4 * r, run_io_buffer, run_io_buffer_bytes);
    heap_free(buffer);
}

} // namespace

void swapnum_mul_u32_advswap(Heap* heap, const SwapFloat* a, uint32_t m, SwapFloat* out) {
    if (m == 0 || a->length == 0) {
        set_zero(out);
        out->pointer = {nullptr, 0};
        return;
    }
    const uint64_t words = pool_bytes(heap) / 4;
    out->sign = a->sign;
    out->exponent = a->exponent;
    out->length = a->length;
    out->capacity = a->length + 2;
    out->pointer = raidfile_create(4 * out->capacity, run_swap_disks);
    stream(heap, a, m, out, words);
}

void swapnum_mul_u32_inplace_advswap(Heap* heap, SwapFloat* a, uint32_t m) {
    if (m == 0) {
        swapnum_release_advswap(a);
        return;
    }
    if (m == 1 || a->length == 0) return;
    stream(heap, a, m, a, pool_bytes(heap) / 4);
}
