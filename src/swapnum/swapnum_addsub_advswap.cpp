// Sums and differences of Advanced Swap numbers to a precision. Both magnitude
// operations stream the window of the result from low to high through one
// buffer of pool memory, chunk by chunk, into a new RaidFile:
//
//   top = max(top a, top b),  low = max(min(ea, eb), top - (p + 3))
//   buffer: [ a's chunk, then the result | b's chunk ]   K words each
//
// Operand words below low are dropped, with no rounding and no borrow or
// carry from them. The signed operations choose by sign and top; they rely on
// every non-zero operand having a non-zero top word.
#include "runtime/run_state.h"
#include "swapnum/swapnum.h"

namespace {

const wchar_t* const ZERO_ENCOUNTERED = L"GFPs: Zero encountered.";

int64_t top_of(const SwapFloat* x) {
    return x->exponent + (int64_t)x->length;
}

void set_zero(SwapFloat* x) {
    x->sign = 1;
    x->exponent = 0;
    x->length = 0;
    x->capacity = 0;
    x->pointer = {nullptr, 0};
}

// The result window and its RaidFile, and the chunk buffer from the pool.
struct Stream {
    int64_t low;
    uint64_t L; // result words in the window
    uint64_t K; // words per chunk
    uint32_t* buffer;
};

Stream stream_begin(Heap* heap, const SwapFloat* a, const SwapFloat* b, SwapFloat* out,
                    uint64_t p) {
    Stream s;
    const int64_t top = top_of(a) > top_of(b) ? top_of(a) : top_of(b);
    s.low = a->exponent < b->exponent ? a->exponent : b->exponent;
    if (top - (int64_t)(p + 3) > s.low) s.low = top - (int64_t)(p + 3);
    s.L = (uint64_t)(top - s.low);
    out->sign = 1;
    out->exponent = s.low;
    out->length = s.L;
    out->capacity = s.L + 2;
    out->pointer = raidfile_create(4 * out->capacity, run_swap_disks);
    const uint64_t F = heap_free_bytes(heap), overhead = heap_block_overhead(0);
    if (F < overhead) fatal_allocation_failure();
    const uint64_t B = 8 * s.L < F - overhead ? 8 * s.L : F - overhead;
    if (B < 8) fatal_allocation_failure();
    s.buffer = (uint32_t*)heap_alloc(heap, B, 0);
    s.K = B / 8;
    return s;
}

void read_chunk(const Stream& s, const SwapFloat* a, const SwapFloat* b, int64_t N, uint64_t m) {
    swapnum_read_words_advswap(a, N, m, s.buffer);
    swapnum_read_words_advswap(b, N, m, s.buffer + s.K);
}

void write_chunk(const SwapFloat* out, uint64_t v, const uint32_t* words, uint64_t m) {
    raidfile_write_ptr({out->pointer.file, out->pointer.offset + v}, words, 4 * m, run_io_buffer,
                       run_io_buffer_bytes);
}

// The in-place forms: a takes the complete result t, then the sign.
void replace(SwapFloat* a, SwapFloat* t, uint32_t sign) {
    swapnum_release_advswap(a);
    *a = *t;
    a->sign = sign;
}

// |a| - |b| with a's sign, or |b| - |a| with the opposite after a borrow.
void signed_difference(Heap* heap, const SwapFloat* a, const SwapFloat* b, SwapFloat* out,
                       uint64_t p, uint32_t sign) {
    if (top_of(a) < top_of(b)) {
        swapnum_mag_sub_advswap(heap, b, a, out, p);
        out->sign = sign ^ 1;
    } else if (swapnum_mag_sub_advswap(heap, a, b, out, p) == 0) {
        out->sign = sign;
    } else {
        swapnum_mag_sub_advswap(heap, b, a, out, p);
        out->sign = sign ^ 1;
    }
}

} // namespace

int32_t swapnum_mag_sub_advswap(Heap* heap, const SwapFloat* a, const SwapFloat* b, SwapFloat* out,
                                uint64_t p) {
    Stream s = stream_begin(heap, a, b, out, p);
    int64_t acc = 0;
    int64_t hi = s.low;
    int64_t N = s.low;
    for (uint64_t left = s.L; left > 0;) {
        const uint64_t m = left > s.K ? s.K : left;
        read_chunk(s, a, b, N, m);
        for (uint64_t i = 0; i < m; i++) {
            acc = (acc >> 32) + (int64_t)s.buffer[i] - (int64_t)s.buffer[s.K + i];
            s.buffer[i] = (uint32_t)acc;
            if (s.buffer[i]) hi = N + (int64_t)i + 1;
        }
        write_chunk(out, 4 * (uint64_t)(N - s.low), s.buffer, m);
        N += (int64_t)m;
        left -= m;
    }
    heap_free(s.buffer);
    out->length = (uint64_t)(hi - s.low);
    const bool borrow = (acc >> 32) != 0;
    if (borrow || out->length == 0) {
        raidfile_destroy(&out->pointer);
        set_zero(out);
    }
    return borrow ? 1 : 0;
}

void swapnum_mag_add_advswap(Heap* heap, const SwapFloat* a, const SwapFloat* b, SwapFloat* out,
                             uint64_t p) {
    Stream s = stream_begin(heap, a, b, out, p);
    uint64_t acc = 0;
    int64_t N = s.low;
    // Whole chunks while at least K words remain, then 0 to K - 1: the word
    // after the last chunk still lies in the first half, for the carry.
    for (uint64_t left = s.L;;) {
        const uint64_t m = left >= s.K ? s.K : left;
        read_chunk(s, a, b, N, m);
        for (uint64_t i = 0; i < m; i++) {
            acc = (acc >> 32) + s.buffer[i] + s.buffer[s.K + i];
            s.buffer[i] = (uint32_t)acc;
        }
        left -= m;
        uint64_t w = m;
        if (left == 0 && m < s.K && (acc >> 32) != 0) {
            s.buffer[m] = 1;
            out->length = s.L + 1;
            w++;
        }
        write_chunk(out, 4 * (uint64_t)(N - s.low), s.buffer, w);
        N += (int64_t)m;
        if (m < s.K) break;
    }
    heap_free(s.buffer);
}

void swapnum_sub_advswap(Heap* heap, SwapFloat* a, const SwapFloat* b, uint64_t p) {
    if (b->length == 0) return;
    if (a->length == 0) fatal_error(ZERO_ENCOUNTERED);
    SwapFloat t;
    if (a->sign != b->sign) {
        swapnum_mag_add_advswap(heap, a, b, &t, p);
        t.sign = a->sign;
    } else {
        signed_difference(heap, a, b, &t, p, a->sign);
    }
    replace(a, &t, t.sign);
}

void swapnum_add_advswap(Heap* heap, SwapFloat* a, const SwapFloat* b, uint64_t p) {
    if (b->length == 0) return;
    if (a->length == 0) fatal_error(ZERO_ENCOUNTERED);
    SwapFloat t;
    if (a->sign == b->sign) {
        swapnum_mag_add_advswap(heap, b, a, &t, p);
        t.sign = b->sign;
    } else {
        signed_difference(heap, b, a, &t, p, b->sign);
    }
    replace(a, &t, t.sign);
}

void swapnum_sub_new_advswap(Heap* heap, const SwapFloat* a, const SwapFloat* b, SwapFloat* out,
                             uint64_t p) {
    if (a->length == 0 && b->length == 0) {
        set_zero(out);
        return;
    }
    if (a->length == 0 || b->length == 0) fatal_error(ZERO_ENCOUNTERED);
    if (a->sign != b->sign) {
        swapnum_mag_add_advswap(heap, a, b, out, p);
        out->sign = a->sign;
    } else {
        signed_difference(heap, a, b, out, p, a->sign);
    }
}
