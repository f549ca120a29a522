// Advanced Swap numbers: making a SwapFloat from memory or the constant 1,
// releasing it, reading single words and windows back, and trimming low zero
// words. A made number gets a RaidFile two words larger than itself (room for
// a carry word); the record owns it until it is released.
#include "bignum/bignum.h"
#include "runtime/run_state.h"
#include "swapnum/swapnum.h"

namespace {

// At most this many low zero words are dropped per trim: each costs a
// single-word read on every disk.
constexpr uint32_t TRIM_MAX_WORDS = 16;

void set_zero(SwapFloat* x) {
    x->sign = 1;
    x->exponent = 0;
    x->length = 0;
    x->capacity = 0;
}

// A new RaidFile of capacity words on the run's disks holding words [0, n).
void make(SwapFloat* x, uint32_t sign, int64_t exponent, const uint32_t* words, uint64_t n,
          uint64_t capacity) {
    x->sign = sign;
    x->exponent = exponent;
    x->length = n;
    x->capacity = capacity;
    x->pointer = raidfile_create(4 * capacity, run_swap_disks);
    raidfile_write(x->pointer.file, 0, words, 4 * n, run_io_buffer, run_io_buffer_bytes);
}

void read_bytes(const SwapFloat* x, uint64_t word, void* destination, uint64_t words) {
    raidfile_read(x->pointer.file, x->pointer.offset + 4 * word, destination, 4 * words,
                  run_io_buffer, run_io_buffer_bytes);
}

} // namespace

void swapnum_store_from_ram_advswap(SwapFloat* target, BigInt* source, uint32_t sign) {
    if (source->length == 0)
        set_zero(target);
    else
        make(target, sign, source->shift, source->words, source->length, source->length + 2);
    if (source->block) heap_free(source->block);
}

void swapnum_move_from_ram_advswap(Heap* heap, SwapFloat* target, BigFloat* source) {
    Mantissa* m = &source->mantissa;
    if (m->length == 0 || m->length == MANTISSA_RELEASED) {
        set_zero(target);
    } else {
        mantissa_make_resident(heap, m, 0);
        make(target, source->sign, source->exponent, m->words, m->length, m->length + 2);
    }
    mantissa_release(m);
}

void swapnum_set_one_advswap(SwapFloat* target) {
    const uint32_t one = 1;
    make(target, 1, 0, &one, 1, 1);
}

void swapnum_release_advswap(SwapFloat* x) {
    if (x->length != 0) {
        x->pointer.offset = 0;
        raidfile_destroy(&x->pointer);
        x->pointer.file = nullptr;
    }
    set_zero(x);
}

uint32_t swapnum_read_word_advswap(const SwapFloat* x, int64_t index) {
    if (index < x->exponent || index >= x->exponent + (int64_t)x->length) return 0;
    uint32_t w = 0;
    read_bytes(x, (uint64_t)(index - x->exponent), &w, 1);
    return w;
}

void swapnum_read_words_advswap(const SwapFloat* x, int64_t first, uint64_t count,
                                uint32_t* destination) {
    const int64_t top = x->exponent + (int64_t)x->length;
    int64_t lo = first, hi = first + (int64_t)count;
    if (x->length == 0 || top <= lo || x->exponent >= hi) {
        for (uint64_t k = 0; k < count; k++)
            destination[k] = 0;
        return;
    }
    for (int64_t k = top; k < hi; k++)
        destination[k - first] = 0;
    if (hi > top) hi = top;
    for (int64_t k = lo; k < x->exponent; k++)
        destination[k - first] = 0;
    if (lo < x->exponent) lo = x->exponent;
    read_bytes(x, (uint64_t)(lo - x->exponent), destination + (lo - first), (uint64_t)(hi - lo));
}

// A number whose stored words are all zero is zero: once its last word goes,
// its RaidFile is destroyed and it takes the zero state.
void swapnum_trim_low_zeros_advswap(SwapFloat* x) {
    if (x->length == 0 || swapnum_read_word_advswap(x, x->exponent) != 0) return;
    for (uint32_t dropped = 1;; dropped++) {
        x->exponent++;
        x->length--;
        x->pointer.offset += 4;
        if (x->length == 0) {
            raidfile_destroy(&x->pointer);
            x->pointer = {nullptr, 0};
            set_zero(x);
            return;
        }
        if (dropped == TRIM_MAX_WORDS) {
            console_print_warning(L"Trimming halted to prevent performance degradation.");
            return;
        }
        uint32_t w = 0;
        read_bytes(x, 0, &w, 1);
        if (w != 0) return;
    }
}
