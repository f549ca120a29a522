// Plain text digit writers: the number in ASCII, integer part, point and
// digits, nothing else (no header, no line break, no terminator).
//
//   zero      "0"
//   I = 0     "0." digits (leading zeros after the point written, not counted)
//   I = 1     top word without leading zeros "." digits
//   other I   "4294967296^I * 0." (hex) or "1000000000^I * 0." (dec), digits
//             from the top word on, its leading zeros included
//
// I = exponent + length in words of the output's base. Digits are counted
// from the first non-zero one, integer digits included, up to the total T.
#include <cstring>

#include "multiply/swap/swapmul.h"
#include "output/output_internal.h"
#include "settings/settings.h"

namespace {

constexpr uint64_t BODY_GROUP = 16;
const char HEX_CHARS[] = "0123456789abcdef";

struct Progress {
    const wchar_t* label;
    int32_t status;
    uint64_t groups; // body digits since the last line
    int64_t noted_ms;
};

// After each slice of the body: a line once 2^20 groups of 16 digits and a
// second have passed since the last one.
void progress_digits(Progress* p, uint64_t digits, uint64_t count) {
    if (p->status <= 0) return;
    p->groups += digits;
    if (p->groups < OUTPUT_PROGRESS_COUNT * BODY_GROUP) return;
    int64_t now = timer_process_ms();
    if (now - p->noted_ms <= OUTPUT_PROGRESS_MS) return;
    p->groups = 0;
    p->noted_ms = now;
    output_print_progress(p->label, count, L"  digits written");
}

// A source's place as a digit position (digit p is digit p % D of the
// word p / D from the top) and the source set to a position, so that the
// body can be formatted in bulk and the tail go on digit by digit.
uint64_t source_position(const DecDigitSource* s, uint64_t length) {
    return (length - s->words_left) * 9 - s->digits_left;
}
uint64_t source_position(const HexDigitSource* s, uint64_t length) {
    return (length - s->words_left) * 8 - s->nibbles_left;
}
// Sets the words left for position p (of `per` digits a word) and returns
// how many digits of the word in use are already taken, 0 when none is.
uint32_t seek_words(uint64_t* words_left, uint64_t length, uint64_t p, uint32_t per) {
    uint64_t w = p / per;
    uint32_t at = uint32_t(p % per);
    if (w >= length) {
        *words_left = 0;
        return 0;
    }
    *words_left = length - w - (at ? 1 : 0);
    return at;
}
void source_seek(DecDigitSource* s, uint64_t length, uint64_t p) {
    uint32_t at = seek_words(&s->words_left, length, p, 9);
    s->digits_left = 0;
    if (at == 0) return;
    uint32_t v = s->words[s->words_left];
    for (int i = 0; i < 9; i++) {
        s->digits[i] = uint8_t(v % 10);
        v /= 10;
    }
    s->digits_left = 9 - at;
}
void source_seek(HexDigitSource* s, uint64_t length, uint64_t p) {
    uint32_t at = seek_words(&s->words_left, length, p, 8);
    s->nibbles_left = 0;
    if (at == 0) return;
    s->current = s->words[s->words_left] << (4 * at);
    s->nibbles_left = 8 - at;
}

// The body of a number in RAM: formatted in slices straight into the file's
// buffer, the source then set to the digit after it.
template <typename Source, typename Next>
void write_body(BufferedOutFile* f, Source* src, Next, uint64_t length, int32_t radix, const char*,
                uint64_t body, uint64_t* count, uint64_t* after_point, Progress* progress) {
    uint64_t p = source_position(src, length);
    while (body > 0) {
        uint64_t room;
        uint8_t* at = digits_file_room(f, &room);
        uint64_t take = body < room ? body : room;
        if (take > DIGITS_FORMAT_SLICE_BYTES) take = DIGITS_FORMAT_SLICE_BYTES;
        digits_format((char*)at, src->words, length, radix, p, take);
        digits_file_advance(f, take);
        p += take;
        body -= take;
        *count += take;
        *after_point += take;
        progress_digits(progress, take, *count);
    }
    source_seek(src, length, p);
}

// The body of a number in swap: digit by digit from the reader, which
// refills its buffer with one striped read when it runs dry.
template <typename Next>
void write_body(BufferedOutFile* f, SwapDigitReader* src, Next next, uint64_t, int32_t,
                const char* chars, uint64_t body, uint64_t* count, uint64_t* after_point,
                Progress* progress) {
    while (body > 0) {
        uint64_t take = body < OUTPUT_PROGRESS_COUNT ? body : OUTPUT_PROGRESS_COUNT;
        for (uint64_t i = 0; i < take; i++)
            digits_file_put_byte(f, uint8_t(chars[next(src)]));
        body -= take;
        *count += take;
        *after_point += take;
        progress_digits(progress, take, *count);
    }
}

// Writes the digits of a number whose words are taken by `next` (most
// significant first, 0 once the words are used up); returns the digits
// written after the point. The body, all but the last 1 to 16 digits, is
// formatted in slices straight into the file's buffer.
template <typename Source, typename Next>
uint64_t write_number(BufferedOutFile* f, Source* src, Next next, uint64_t length, int32_t radix,
                      int64_t I, uint64_t T, uint32_t per_word, const char* chars,
                      const char* power_base, Progress* progress) {
    uint64_t count = 0;
    uint64_t after_point = 0;
    if (I == 0) {
        digits_file_put_string(f, "0.");
        if (T > 0) {
            // The first non-zero digit lies in the top word (its top word is
            // non-zero); the bound only keeps a malformed number from looping.
            uint64_t lead_limit = uint64_t(per_word) * (src->words_left + 1);
            for (uint64_t i = 0; i < lead_limit; i++) {
                uint32_t d = next(src);
                digits_file_put_byte(f, uint8_t(chars[d]));
                after_point++;
                if (d) break;
            }
            count = 1;
        }
    } else if (I == 1) {
        bool started = false;
        for (uint32_t i = 0; i < per_word; i++) {
            uint32_t d = next(src);
            if (d) started = true;
            if (started) {
                digits_file_put_byte(f, uint8_t(chars[d]));
                count++;
            }
        }
        digits_file_put_byte(f, '.');
    } else {
        digits_file_put_string(f, power_base);
        digits_file_put_byte(f, '^');
        digits_file_put_int(f, I);
        digits_file_put_string(f, " * 0.");
        bool started = false;
        for (uint32_t i = 0; i < per_word; i++) {
            uint32_t d = next(src);
            if (d) started = true;
            if (started) count++;
            digits_file_put_byte(f, uint8_t(chars[d]));
            after_point++;
        }
    }
    // Whole groups of 16 while more than 16 digits remain.
    uint64_t body = T > count ? (T - count - 1) / BODY_GROUP * BODY_GROUP : 0;
    write_body(f, src, next, length, radix, chars, body, &count, &after_point, progress);
    while (count < T) {
        digits_file_put_byte(f, uint8_t(chars[next(src)]));
        count++;
        after_point++;
    }
    return after_point;
}

// The last digits come from the file as it lies on disk.
void read_last_digits(Heap* heap, const wchar_t* path, uint64_t after_point, char* last_digits) {
    TxtDigitReader r;
    digits_txt_reader_open(heap, &r, path);
    uint64_t take = after_point < 100 ? after_point : 100;
    digits_txt_reader_seek(&r, after_point - take);
    for (uint64_t i = 0; i < take; i++)
        last_digits[i] = digits_txt_reader_next(&r);
    last_digits[take] = 0;
    digits_txt_reader_close(&r);
}

} // namespace

uint32_t digit_source_hex_next(HexDigitSource* s) {
    if (s->nibbles_left == 0) {
        if (s->words_left == 0) return 0;
        s->words_left--;
        s->current = s->words[s->words_left];
        s->nibbles_left = 8;
    }
    uint32_t d = s->current >> 28;
    s->current <<= 4;
    s->nibbles_left--;
    return d;
}

uint32_t digit_source_dec_next(DecDigitSource* s) {
    if (s->digits_left == 0) {
        if (s->words_left == 0) return 0;
        s->words_left--;
        uint32_t w = s->words[s->words_left];
        for (int i = 0; i < 9; i++) {
            s->digits[i] = uint8_t(w % 10);
            w /= 10;
        }
        s->digits_left = 9;
    }
    s->digits_left--;
    return s->digits[s->digits_left];
}

void digits_write_hex_txt(Heap* heap, BigFloat* x, uint64_t total, const wchar_t* path,
                          int32_t status_level) {
    const wchar_t* label = L"Writing Hexadecimal Digits:   ";
    if (status_level > 0) console_print(label);
    mantissa_make_resident(heap, &x->mantissa, 1);
    BufferedOutFile f;
    digits_file_create(heap, &f, path);
    if (x->mantissa.length == 0) {
        digits_file_put_byte(&f, '0');
        digits_file_close(&f);
        return;
    }
    HexDigitSource src{x->mantissa.words, x->mantissa.length, 0, 0};
    int64_t I = x->exponent + int64_t(x->mantissa.length);
    Progress progress{label, status_level, 0, timer_process_ms()};
    write_number(&f, &src, digit_source_hex_next, x->mantissa.length, 16, I, total, 8, HEX_CHARS,
                 "4294967296", &progress);
    digits_file_close(&f);
    if (status_level > 0) {
        output_print_progress(label, total, L"  digits written");
        console_print(L"\n");
    }
}

void digits_write_dec_txt(Heap* heap, const DecimalWords* d, uint64_t total, const wchar_t* path,
                          char* last_digits, int32_t status_level) {
    const wchar_t* label = L"Writing Decimal Digits:   ";
    if (status_level > 0) {
        console_print(L"\n");
        console_print(label);
    }
    BufferedOutFile f;
    digits_file_create(heap, &f, path);
    if (d->length == 0) {
        digits_file_put_byte(&f, '0');
        digits_file_close(&f);
        return;
    }
    DecDigitSource src{d->words, d->length, {}, 0};
    int64_t I = d->exponent + int64_t(d->length);
    Progress progress{label, status_level, 0, timer_process_ms()};
    uint64_t after_point = write_number(&f, &src, digit_source_dec_next, d->length, 10, I, total, 9,
                                        "0123456789", "1000000000", &progress);
    digits_file_close(&f);
    if (status_level > 0) {
        output_print_progress(label, total, L"  digits written");
        console_print(L"\n");
    }
    read_last_digits(heap, path, after_point, last_digits);
}

// The text of words in swap (hexadecimal: radix 16); returns the digits
// written after the point, 0 for a zero number, whose file is "0".
static uint64_t write_txt_advswap(Heap* heap, SwapPointer words, int64_t exponent, uint64_t length,
                                  bool hex, uint64_t total, const wchar_t* path,
                                  int32_t status_level) {
    const wchar_t* label = hex ? L"Writing Hexadecimal Digits:   " : L"Writing Decimal Digits:   ";
    if (status_level > 0) {
        if (!hex) console_print(L"\n");
        console_print(label);
    }
    BufferedOutFile f;
    digits_file_create(heap, &f, path);
    if (length == 0) {
        digits_file_put_byte(&f, '0');
        digits_file_close(&f);
        return 0;
    }
    SwapDigitReader src;
    digits_swap_reader_open_txt(heap, &src, words, length);
    int64_t I = exponent + int64_t(length);
    Progress progress{label, status_level, 0, timer_process_ms()};
    uint64_t after_point = hex ? write_number(&f, &src, digits_swap_reader_next_hex, length, 16, I,
                                              total, 8, HEX_CHARS, "4294967296", &progress)
                               : write_number(&f, &src, digits_swap_reader_next_dec, length, 10, I,
                                              total, 9, "0123456789", "1000000000", &progress);
    heap_free(src.word_buffer);
    digits_file_close(&f);
    if (status_level > 0) {
        output_print_progress(label, total, L"  digits written");
        console_print(L"\n");
    }
    return after_point;
}

void digits_write_hex_txt_advswap(Heap* heap, const SwapFloat* x, uint64_t total,
                                  const wchar_t* path, int32_t status_level) {
    write_txt_advswap(heap, x->pointer, x->exponent, x->length, true, total, path, status_level);
}

void digits_write_dec_txt_advswap(Heap* heap, const SwapDecimalNumber* d, uint64_t total,
                                  const wchar_t* path, char* last_digits, int32_t status_level) {
    uint64_t after_point =
        write_txt_advswap(heap, d->words, d->exponent, d->length, false, total, path, status_level);
    // A zero number leaves the last digits as they were.
    if (d->length != 0) read_last_digits(heap, path, after_point, last_digits);
}
