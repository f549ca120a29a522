// Digit output of an Advanced Swap result: the same files as for a result in
// RAM, with the words streamed from the swap disks by a SwapDigitReader that
// serves them from the top down and refills a large pool block with one
// striped read whenever it runs dry. The decimal side converts the result
// into a SwapDecimalNumber first (which consumes the result).
#include "settings/settings.h"
#include "multiply/swap/swapmul.h"
#include "output/output_internal.h"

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

void digits_write_hex_advswap(ComputeSettings* s, const SwapFloat* x, uint64_t integer_digits,
                              uint32_t verify, int32_t status_level) {
    clock_check_and_restart(s);
    if (s->hex_digits == 0) return;
    clock_accumulate(s);
    WideTextBuffer name;
    digits_output_name(s, s->output_name_hex, verify, &name);
    if (s->output_format != 0) {
        tqz_write_hex_advswap(s->heap, x, s->name_long, s->name_short, s->hex_digits,
                              s->output_format, s->output_path, name.data);
    } else {
        WideTextBuffer path;
        digits_output_path(s, name.data, &path);
        digits_write_hex_txt_advswap(s->heap, x, s->hex_digits + integer_digits, path.data,
                                     status_level);
        text_release(&path);
    }
    text_release(&name);
    clock_mark_start(s);
}

void digits_write_dec_advswap(ComputeSettings* s, SwapFloat* x, uint64_t integer_digits,
                              BaseConversionTable* table, uint32_t verify, int32_t status_level) {
    WideTextBuffer name;
    digits_output_name(s, s->output_name_dec, verify, &name);
    SwapDecimalNumber d;
    baseconv_to_decimal_advswap(s->heap, &d, x, s->decimal_digits + integer_digits, table, verify,
                                s->thread_exponent, status_level);
    clock_accumulate(s);
    if (s->output_format != 0) {
        tqz_write_dec_advswap(s->heap, &d, s->name_long, s->name_short, s->decimal_digits,
                              s->output_format, s->output_path, name.data, s->last_digits,
                              status_level);
    } else {
        WideTextBuffer path;
        digits_output_path(s, name.data, &path);
        digits_write_dec_txt_advswap(s->heap, &d, s->decimal_digits + integer_digits, path.data,
                                     s->last_digits, status_level);
        text_release(&path);
    }
    swapdec_release_advswap(&d);
    text_release(&name);
    clock_mark_start(s);
}
