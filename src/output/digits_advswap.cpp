// The digit source of an Advanced Swap result: a SwapDigitReader streams the
// words from the swap disks from the top down and refills a large pool block
// with one striped read whenever it runs dry, so the writers make the same
// files as for a result in RAM. The entry points are those of every mode
// (digits_entry.cpp).
#include "output/output_internal.h"
#include "runtime/run_state.h"

namespace {

// Smallest pool a plain text writer reads through: 1024 words and a block's
// overhead.
constexpr uint64_t TXT_READER_MIN_BYTES = 4168;

} // namespace

void digits_swap_reader_open_txt(Heap* heap, SwapDigitReader* r, SwapPointer words,
                                 uint64_t length) {
    uint64_t F = heap_free_bytes(heap);
    if (F < TXT_READER_MIN_BYTES) fatal_allocation_failure();
    uint64_t o = heap_block_overhead(0);
    r->source = words;
    r->words_left = length;
    r->word_buffer = (uint32_t*)heap_alloc(heap, F - o, 0);
    r->buffer_words = (F - o) / 4;
    r->buffered = 0;
    r->digits_left = 0;
}

uint32_t digits_swap_reader_next_word(SwapDigitReader* r) {
    if (r->words_left == 0) return 0;
    if (r->buffered == 0) {
        uint64_t n = r->words_left < r->buffer_words ? r->words_left : r->buffer_words;
        raidfile_read(r->source.file, r->source.offset + 4 * (r->words_left - n), r->word_buffer,
                      4 * n, run_io_buffer, run_io_buffer_bytes);
        r->buffered = n;
    }
    r->buffered--;
    r->words_left--;
    return r->word_buffer[r->buffered];
}

uint32_t digits_swap_reader_next_hex(SwapDigitReader* r) {
    if (r->digits_left == 0) {
        if (r->words_left == 0) return 0;
        r->current_word = digits_swap_reader_next_word(r);
        r->digits_left = 8;
    }
    uint32_t d = r->current_word >> 28;
    r->current_word <<= 4;
    r->digits_left--;
    return d;
}

uint32_t digits_swap_reader_next_dec(SwapDigitReader* r) {
    if (r->digits_left == 0) {
        if (r->words_left == 0) return 0;
        uint32_t w = digits_swap_reader_next_word(r);
        for (int i = 0; i < 9; i++) {
            r->current_digits[i] = uint8_t(w % 10);
            w /= 10;
        }
        r->digits_left = 9;
    }
    r->digits_left--;
    return r->current_digits[r->digits_left];
}

void swapdec_release_advswap(SwapDecimalNumber* d) {
    if (d->words.file) raidfile_destroy(&d->words);
}
