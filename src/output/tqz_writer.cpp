// Compressed digit files (.tqz): an ASCII header (CR LF lines), one 0x00 byte,
// then the digits after the point packed into little-endian 64-bit words:
// 19 decimal digits per word (the first digit most significant) or 16
// hexadecimal digits (the first in bits 63..60). A block file of n digits
// holds floor(n/D) + 1 words; the last one is zero-filled. A long result may
// be split into numbered block files in a folder of their own.
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "multiply/swap/swapmul.h"
#include "output/output_internal.h"
#include "settings/settings.h"
#include "swapnum/swapnum.h"

namespace {

char* dup_narrow(const char* s) {
    return text_dup_narrow(nullptr, s ? s : "");
}

wchar_t* dup_wide_buffer(const WideTextBuffer& b) {
    wchar_t* p = (wchar_t*)heap_alloc(nullptr, (b.length + 1) * sizeof(wchar_t), 8);
    std::memcpy(p, b.data, b.length * sizeof(wchar_t));
    p[b.length] = 0;
    return p;
}

uint64_t digits_per_word(int32_t radix) {
    return radix == 10 ? 19 : 16;
}

void put_word(BufferedOutFile* f, uint64_t w) {
    uint8_t b[8];
    for (int i = 0; i < 8; i++)
        b[i] = uint8_t(w >> (8 * i));
    digits_file_put_bytes(f, b, 8);
}

// Fills the word to D digits with zeros and writes it.
void flush_word(TqzWriter* w) {
    uint64_t D = digits_per_word(w->radix);
    for (uint64_t i = w->word_digits; i < D; i++)
        w->word = w->radix == 10 ? w->word * 10 : w->word << 4;
    put_word(&w->file, w->word);
    w->word = 0;
    w->word_digits = 0;
}

void put_line(BufferedOutFile* f, const char* key, const char* value) {
    digits_file_put_string(f, key);
    digits_file_put_byte(f, '\t');
    digits_file_put_string(f, value);
    digits_file_put_string(f, "\r\n");
}

void put_number_line(BufferedOutFile* f, const char* key, uint64_t value) {
    char text[24];
    output_u64_to_text(value, text);
    put_line(f, key, text);
}

void take_digit(TqzWriter* w, uint32_t digit) {
    uint64_t D = digits_per_word(w->radix);
    w->digits_written++;
    w->block_digits++;
    w->word = w->radix == 10 ? w->word * 10 + digit : (w->word << 4) | digit;
    if (w->word_digits + 1 == D) {
        put_word(&w->file, w->word);
        w->word = 0;
        w->word_digits = 0;
    } else {
        w->word_digits++;
    }
    if (w->block_digits == w->blocksize && w->digits_written < w->total_digits) {
        flush_word(w);
        digits_file_close(&w->file);
        w->block_id++;
        w->block_digits = 0;
        // Increment the block number in place; BlockID < TotalBlocks <= 10^width,
        // so the number never needs another character.
        uint64_t i = w->number_end - 1;
        while (w->file_path[i] == L'9')
            w->file_path[i--] = L'0';
        w->file_path[i]++;
        digits_file_create(w->heap, &w->file, w->file_path);
        tqz_write_header(w);
    }
}

// FirstDigits: integer part, ".", fraction digits up to 52 characters.
template <typename PutWord>
void first_digits(char* out, int64_t exponent, uint64_t length, uint32_t top_word,
                  PutWord word_digits) {
    int64_t s = exponent + int64_t(length);
    if (length == 0) s = 0;
    if (s != 0 && s != 1) fatal_error(L"Number is out of range.");
    size_t n = 0;
    int64_t index; // the first fraction word
    if (s == 0) {
        out[n++] = '0';
        index = int64_t(length) - 1;
    } else {
        n += size_t(word_digits(top_word, out + n, true));
        index = int64_t(length) - 2;
    }
    out[n++] = '.';
    char tmp[16];
    while (n < 52) {
        int c = word_digits(index, tmp, false);
        for (int i = 0; i < c && n < 52; i++)
            out[n++] = tmp[i];
        index--;
    }
    out[52] = 0;
}

const char HEX_CHARS[] = "0123456789abcdef";

void print_written(const wchar_t* label, uint64_t count) {
    output_print_progress(label, count, L"  digits written");
    console_print(L"\n");
}

// The block files of an earlier series of this name in the series' folder:
// "<prefix><decimal number>.tqz", any number in any width, the new series'
// numbers too.
struct EarlierBlocks {
    std::string prefix;             // "<NameShort> - Dec - " as the system stores it
    std::vector<std::string> tails; // "<number>.tqz" of each
};

void collect_earlier_block(const char* name, void* context) {
    EarlierBlocks* e = (EarlierBlocks*)context;
    size_t n = std::strlen(name), p = e->prefix.size();
    if (n < p + 5 || std::memcmp(name, e->prefix.data(), p) != 0) return;
    if (std::strcmp(name + n - 4, ".tqz") != 0) return;
    for (size_t i = p; i < n - 4; i++)
        if (name[i] < '0' || name[i] > '9') return;
    e->tails.emplace_back(name + p, n - p);
}

// "<folder>/<prefix>", to which the tail of one block after another is put.
struct BlockPaths {
    WideTextBuffer text;
    size_t stem;
};

void block_paths_init(BlockPaths* b, const wchar_t* folder, const wchar_t* prefix,
                      size_t prefix_length) {
    text_wide_init(nullptr, &b->text);
    text_wide_append_str(nullptr, &b->text, folder);
    if (b->text.length == 0 || b->text.data[b->text.length - 1] != L'/')
        text_wide_append_char(nullptr, &b->text, L'/');
    for (size_t i = 0; i < prefix_length; i++)
        text_wide_append_char(nullptr, &b->text, prefix[i]);
    b->stem = b->text.length;
}

const wchar_t* block_path(BlockPaths* b, const std::string& tail) {
    b->text.length = b->stem;
    for (char c : tail)
        text_wide_append_char(nullptr, &b->text, wchar_t(c));
    text_wide_append_char(nullptr, &b->text, 0);
    return b->text.data;
}

void publish_step_done() {
    if (tqz_publish_step_hook) tqz_publish_step_hook();
}

// A failure while publishing (Ctrl-C held), reported; Ctrl-C may end the
// program during the wait for the key that tries again.
void publish_report(const wchar_t* text, const wchar_t* path, const StagedFolder* kept) {
    platform_exit_signals_release();
    output_report_failure_keeping(text, path, kept->temp_path);
    platform_exit_signals_hold();
}

void publish_rename(const wchar_t* from, const wchar_t* to, const StagedFolder* kept) {
    while (platform_file_rename(from, to) != 0)
        publish_report(L"Unable to open or create file.", to, kept);
    publish_step_done();
}

// Moves every earlier block of the series' name (files only: a folder or
// device that happens to carry the name stays) into a kept folder beside the
// series' folder; returns their tails.
std::vector<std::string> retire_earlier_blocks(const TqzWriter* w, StagedFolder* kept,
                                               const wchar_t* prefix, size_t prefix_length) {
    EarlierBlocks earlier{output_path_utf8(std::wstring(prefix, prefix_length).c_str()), {}};
    while (platform_directory_names(w->final_folder, collect_earlier_block, &earlier) != 0) {
        publish_report(L"Unable to read folder.", w->final_folder, kept);
        earlier.tails.clear();
    }
    std::vector<std::string> moved;
    if (earlier.tails.empty()) return moved;
    while (staged_folder_create_kept(kept, w->final_folder) != 0)
        publish_report(L"Unable to open or create file.", w->final_folder, kept);
    BlockPaths from, to;
    block_paths_init(&from, w->final_folder, prefix, prefix_length);
    block_paths_init(&to, kept->temp_path, prefix, prefix_length);
    for (const std::string& tail : earlier.tails) {
        if (platform_path_kind(block_path(&from, tail)) != PLATFORM_PATH_FILE) continue;
        publish_rename(from.text.data, block_path(&to, tail), kept);
        moved.push_back(tail);
    }
    text_release(&from.text);
    text_release(&to.text);
    return moved;
}

// Deletes the earlier blocks from their kept folder, then the folder; a block
// that cannot be deleted is reported and tried again after a key.
void delete_retired_blocks(StagedFolder* kept, const std::vector<std::string>& tails,
                           const wchar_t* prefix, size_t prefix_length) {
    if (!kept->temp_path) return;
    BlockPaths path;
    block_paths_init(&path, kept->temp_path, prefix, prefix_length);
    for (const std::string& tail : tails) {
        while (platform_file_delete(block_path(&path, tail)) != 0 &&
               platform_path_kind(path.text.data) != PLATFORM_PATH_MISSING)
            publish_report(L"Unable to delete file.", path.text.data, kept);
        publish_step_done();
    }
    text_release(&path.text);
    staged_folder_release(kept);
}

// Puts a complete series in place: its staged folder becomes the series'
// folder in one rename, or, when an earlier series' folder is there, with
// Ctrl-C held: every earlier block of the series' name first leaves for a
// kept folder beside it, then the new blocks are renamed in, and only then
// are the earlier ones deleted. A stop between any two steps (a kill, a power
// cut) leaves the earlier series whole, the new one whole, or a folder that
// lacks a block and is refused, never blocks of two runs that read as one;
// and until the new series is whole the earlier blocks are kept.
void series_publish(TqzWriter* w) {
    for (;;) {
        int r = staged_folder_publish(&w->staging, w->final_folder);
        if (r == 0) return;
        if (r == 1) break;
        output_report_open_failure(w->final_folder);
    }
    // "<NameShort> - Dec - ": the block file name up to its number.
    size_t staged_length = std::wcslen(w->folder);
    uint64_t width = output_decimal_width(w->total_blocks - 1);
    const wchar_t* prefix = w->file_path + staged_length;
    size_t prefix_length = w->number_end - width - staged_length;
    platform_exit_signals_hold();
    StagedFolder kept{nullptr, -1};
    std::vector<std::string> retired = retire_earlier_blocks(w, &kept, prefix, prefix_length);
    BlockPaths from, to;
    block_paths_init(&from, w->folder, prefix, prefix_length);
    block_paths_init(&to, w->final_folder, prefix, prefix_length);
    for (uint64_t b = 0; b < w->total_blocks; b++) {
        // The number in the width the writer numbered the blocks with.
        char digits[24];
        std::string tail(width - uint64_t(output_u64_to_text(b, digits)), '0');
        tail += digits;
        tail += ".tqz";
        publish_rename(block_path(&from, tail), block_path(&to, tail), &kept);
    }
    text_release(&from.text);
    text_release(&to.text);
    delete_retired_blocks(&kept, retired, prefix, prefix_length);
    platform_exit_signals_release();
    staged_folder_release(&w->staging);
}

} // namespace

TqzPublishStepHook tqz_publish_step_hook = nullptr;

const char* tqz_version_text() {
    return TQZ_VERSION_TEXT;
}

void tqz_write_header(TqzWriter* w) {
    BufferedOutFile* f = &w->file;
    digits_file_put_string(f, "#Compressed Digit File\r\n\r\n");
    put_line(f, "FileVersion:", "1.0.0");
    digits_file_put_string(f, "\r\n");
    put_line(f, "NameLong:", w->name_long);
    put_line(f, "NameShort:", w->name_short);
    put_number_line(f, "Base:", uint64_t(w->radix));
    put_line(f, "FirstDigits:", w->first_digits);
    put_number_line(f, "TotalDigits:", w->total_digits);
    digits_file_put_string(f, "\r\n");
    put_line(f, "Program:", "tessary");
    put_line(f, "Version:", TQZ_VERSION_TEXT);
    digits_file_put_string(f, "\r\n");
    put_number_line(f, "Blocksize:", w->blocksize);
    put_number_line(f, "TotalBlocks:", w->total_blocks);
    digits_file_put_string(f, "\r\n");
    put_number_line(f, "BlockID:", w->block_id);
    digits_file_put_string(f, "\r\nEndHeader\r\n\r\n");
    digits_file_put_byte(f, 0);
}

void tqz_writer_open(Heap* heap, TqzWriter* w, const char* name_long, const char* name_short,
                     int32_t radix, const char* first, uint64_t total_digits, uint64_t blocksize,
                     const wchar_t* folder, const wchar_t* name) {
    w->heap = heap;
    w->radix = radix;
    w->total_digits = total_digits;
    w->blocksize = blocksize;
    w->total_blocks = (total_digits - 1) / blocksize + 1;
    if (TQZ_BLOCKS_32BIT && w->total_blocks > 0xFFFFFFFFull)
        fatal_error(L"Internal Overflow Detected.");
    w->name_long = dup_narrow(name_long);
    w->name_short = dup_narrow(name_short);
    w->first_digits = dup_narrow(first);
    WideTextBuffer dir;
    text_wide_init(nullptr, &dir);
    text_wide_append_folder(nullptr, &dir, folder);
    WideTextBuffer path;
    text_wide_init(nullptr, &path);
    w->final_folder = nullptr;
    if (w->total_blocks == 1) {
        w->folder = dup_wide_buffer(dir);
        text_wide_append_str(nullptr, &path, w->folder);
        text_wide_append_str(nullptr, &path, name);
        w->number_end = 0;
    } else {
        text_wide_append_str(nullptr, &dir, name);
        // The blocks are made in a staged folder beside the series' folder and
        // moved into it only when the last one is complete (series_publish).
        w->final_folder = dup_wide_buffer(dir);
        while (staged_folder_create(&w->staging, w->final_folder) != 0)
            output_report_open_failure(w->final_folder);
        dir.length = 0;
        text_wide_append_str(nullptr, &dir, w->staging.temp_path);
        text_wide_append_char(nullptr, &dir, L'/');
        w->folder = dup_wide_buffer(dir);
        text_wide_append_str(nullptr, &path, w->folder);
        text_wide_append_narrow(nullptr, &path, w->name_short);
        if (radix == 10)
            text_wide_append_str(nullptr, &path, L" - Dec - ");
        else if (radix == 16)
            text_wide_append_str(nullptr, &path, L" - Hex - ");
        else
            fatal_error(L"Unrecognized Radix");
        uint32_t width = output_decimal_width(w->total_blocks - 1);
        for (uint32_t i = 0; i < width; i++)
            text_wide_append_char(nullptr, &path, L'0');
        w->number_end = path.length;
    }
    text_wide_append_str(nullptr, &path, L".tqz");
    w->file_path = dup_wide_buffer(path);
    text_release(&dir);
    text_release(&path);
    w->digits_written = 0;
    w->block_digits = 0;
    w->block_id = 0;
    w->word = 0;
    w->word_digits = 0;
    digits_file_create(heap, &w->file, w->file_path);
    tqz_write_header(w);
}

void tqz_put_dec_digit(TqzWriter* w, uint32_t digit) {
    take_digit(w, digit);
}

void tqz_put_hex_digit(TqzWriter* w, uint32_t digit) {
    take_digit(w, digit & 15);
}

namespace {

// The value of a digit character in the radix, or the radix itself when the
// character is no digit of it.
uint32_t char_value(uint8_t c, int32_t radix) {
    uint32_t d = uint32_t(c) - '0';
    if (d < 10) return d;
    uint32_t h = uint32_t(c) - 'a';
    return radix == 16 && h < 6 ? h + 10 : uint32_t(radix);
}

// A whole word of D digit characters; false when one is no digit.
bool pack_word(const char* text, int32_t radix, uint64_t* word) {
    uint64_t v = 0;
    uint32_t bad = 0;
    if (radix == 10) {
        // 3 + 8 + 8 digits.
        for (int j = 0; j < 3; j++) {
            uint32_t d = uint32_t(uint8_t(text[j])) - '0';
            bad |= d > 9;
            v = v * 10 + d;
        }
        uint32_t a, b;
        if (!output_parse_eight_digits(text + 3, &a) || !output_parse_eight_digits(text + 11, &b))
            return false;
        v = (v * 100000000 + a) * 100000000 + b;
    } else {
        for (int j = 0; j < 16; j++) {
            uint32_t d = char_value(uint8_t(text[j]), 16);
            bad |= d > 15;
            v = (v << 4) | d;
        }
    }
    *word = v;
    return bad == 0;
}

}  // namespace

bool tqz_put_digit_chars(TqzWriter* w, const char* text, uint64_t n) {
    const uint64_t D = digits_per_word(w->radix);
    uint64_t i = 0;
    while (i < n) {
        // A whole word at a word's start that leaves its block unfinished
        // (the block's end and the next file stay with take_digit).
        uint64_t word;
        if (w->word_digits == 0 && n - i >= D && w->blocksize - w->block_digits > D &&
            pack_word(text + i, w->radix, &word)) {
            put_word(&w->file, word);
            w->digits_written += D;
            w->block_digits += D;
            i += D;
            continue;
        }
        uint32_t d = char_value(uint8_t(text[i]), w->radix);
        if (d >= uint32_t(w->radix)) return false;
        take_digit(w, d);
        i++;
    }
    return true;
}

void tqz_writer_close(TqzWriter* w) {
    digits_file_close(&w->file);
    if (w->final_folder) series_publish(w);
    heap_free(w->name_long);
    heap_free(w->name_short);
    heap_free(w->first_digits);
    heap_free(w->folder);
    heap_free(w->final_folder);
    heap_free(w->file_path);
}

void tqz_finish(TqzWriter* w) {
    flush_word(w);
    tqz_writer_close(w);
}

void tqz_finish_dec(TqzWriter* w) {
    flush_word(w);
    tqz_writer_close(w);
}

void tqz_first_digits_hex(char* out, const BigFloat* x) {
    const Mantissa* m = &x->mantissa;
    uint32_t top = m->length ? m->words[m->length - 1] : 0;
    first_digits(out, x->exponent, m->length, top, [&](int64_t v, char* dst, bool integer) -> int {
        uint32_t w;
        if (integer)
            w = uint32_t(v);
        else
            w = v >= 0 && uint64_t(v) < m->length ? m->words[v] : 0;
        int n = 0;
        bool started = !integer;
        for (int s = 28; s >= 0; s -= 4) {
            uint32_t d = (w >> s) & 15;
            if (d) started = true;
            if (started || s == 0) dst[n++] = HEX_CHARS[d];
        }
        return n;
    });
}

void tqz_first_digits_dec(char* out, const uint32_t* words, int64_t exponent, uint64_t length) {
    uint32_t top = length ? words[length - 1] : 0;
    first_digits(out, exponent, length, top, [&](int64_t v, char* dst, bool integer) -> int {
        uint32_t w;
        if (integer)
            w = uint32_t(v);
        else
            w = v >= 0 && uint64_t(v) < length ? words[v] : 0;
        char tmp[9];
        for (int i = 8; i >= 0; i--) {
            tmp[i] = char('0' + w % 10);
            w /= 10;
        }
        int start = 0;
        if (integer)
            while (start < 8 && tmp[start] == '0')
                start++;
        for (int i = start; i < 9; i++)
            dst[i - start] = tmp[i];
        return 9 - start;
    });
}

namespace {

// The hexadecimal digits after the point, 8 per word, from `next_word`
// (most significant first), with the progress lines.
template <typename NextWord>
void write_hex_digits(TqzWriter* w, uint64_t digits, const wchar_t* label, NextWord next_word) {
    uint64_t since = 0;
    int64_t last = timer_process_ms();
    uint64_t taken = 0;
    while (taken < digits) {
        uint32_t word = next_word();
        for (int s = 28; s >= 0 && taken < digits; s -= 4) {
            take_digit(w, (word >> s) & 15);
            taken++;
            if (++since >= OUTPUT_PROGRESS_COUNT) {
                int64_t now = timer_process_ms();
                if (now - last > OUTPUT_PROGRESS_MS) {
                    since = 0;
                    last = now;
                    output_print_progress(label, taken, L"  digits written");
                }
            }
        }
    }
}

// The decimal digits after the point, 9 per word; the last 100 also go to
// last_digits. Progress lines only with a positive status level and not
// during the last 100 digits.
template <typename NextWord>
void write_dec_digits(TqzWriter* w, uint64_t digits, const wchar_t* label, char* last_digits,
                      int32_t status_level, NextWord next_word) {
    uint64_t since = 0;
    int64_t last = timer_process_ms();
    uint64_t taken = 0;
    uint64_t tail_start = digits - 100;
    while (taken < digits) {
        uint32_t word = next_word();
        char text[9];
        for (int i = 8; i >= 0; i--) {
            text[i] = char('0' + word % 10);
            word /= 10;
        }
        for (int i = 0; i < 9 && taken < digits; i++) {
            take_digit(w, uint32_t(text[i] - '0'));
            if (taken >= tail_start) last_digits[taken - tail_start] = text[i];
            taken++;
            if (status_level > 0 && taken <= tail_start && ++since >= OUTPUT_PROGRESS_COUNT) {
                int64_t now = timer_process_ms();
                if (now - last > OUTPUT_PROGRESS_MS) {
                    since = 0;
                    last = now;
                    output_print_progress(label, taken, L"  digits written");
                }
            }
        }
    }
    last_digits[100] = 0;
}

// Word source over a word array in RAM: the word of absolute index `index`
// (0 outside the stored words), then one lower.
struct RamWords {
    const uint32_t* words;
    uint64_t length;
    int64_t index;
    uint32_t operator()() {
        uint32_t w = index >= 0 && uint64_t(index) < length ? words[index] : 0;
        index--;
        return w;
    }
};

// The reader's buffer for a .tqz: half of the free pool (a quarter then goes
// to the file's buffer); only the words below the point are read.
void open_tqz_reader(Heap* heap, SwapDigitReader* r, SwapPointer words, int64_t exponent) {
    uint64_t F = heap_free_bytes(heap);
    // Half of the pool as no word at all would leave the reader unable to
    // serve a digit.
    if (F / 8 == 0) fatal_allocation_failure();
    r->source = words;
    r->words_left = exponent < 0 ? uint64_t(-exponent) : 0;
    r->word_buffer = (uint32_t*)heap_alloc(heap, F / 2, 0);
    r->buffer_words = F / 8;
    r->buffered = 0;
    r->digits_left = 0;
}

} // namespace

void tqz_write_hex(Heap* heap, BigFloat* x, const char* name_long, const char* name_short,
                   uint64_t digits, uint64_t digits_per_file, const wchar_t* folder,
                   const wchar_t* name) {
    const wchar_t* label = L"Writing Hexadecimal Digits:   ";
    console_print(label);
    uint64_t blocksize = digits < digits_per_file ? digits : digits_per_file;
    mantissa_make_resident(heap, &x->mantissa, 1);
    if (digits < 100) fatal_error(L"Too few digits to compress.");
    char first[53];
    tqz_first_digits_hex(first, x);
    TqzWriter w;
    tqz_writer_open(heap, &w, name_long, name_short, 16, first, digits, blocksize, folder, name);
    write_hex_digits(&w, digits, label,
                     RamWords{x->mantissa.words, x->mantissa.length, -x->exponent - 1});
    tqz_finish(&w);
    print_written(label, digits);
}

void tqz_write_dec(Heap* heap, const DecimalWords* d, const char* name_long, const char* name_short,
                   uint64_t digits, uint64_t digits_per_file, const wchar_t* folder,
                   const wchar_t* name, char* last_digits, int32_t status_level) {
    const wchar_t* label = L"Writing Decimal Digits:   ";
    if (status_level > 0) {
        console_print(L"\n");
        console_print(label);
    }
    if (digits < 100) fatal_error(L"Too few digits to compress.");
    char first[53];
    tqz_first_digits_dec(first, d->words, d->exponent, d->length);
    uint64_t blocksize = digits < digits_per_file ? digits : digits_per_file;
    TqzWriter w;
    tqz_writer_open(heap, &w, name_long, name_short, 10, first, digits, blocksize, folder, name);
    write_dec_digits(&w, digits, label, last_digits, status_level,
                     RamWords{d->words, d->length, -d->exponent - 1});
    tqz_finish_dec(&w);
    if (status_level > 0) print_written(label, digits);
}

void tqz_first_digits_hex_advswap(char* out, const SwapFloat* x) {
    uint32_t w8[8];
    swapnum_read_words_advswap(x, -7, 8, w8);
    int64_t s = x->length ? x->exponent + int64_t(x->length) : 0;
    if (s != 0 && s != 1) fatal_error(L"Number is out of range.");
    BigFloat v;
    v.sign = 1;
    v.exponent = -7;
    v.mantissa.words = w8;
    v.mantissa.length = s == 1 ? 8 : 7;
    tqz_first_digits_hex(out, &v);
}

void tqz_first_digits_dec_advswap(char* out, const SwapDecimalNumber* d) {
    int64_t s = d->length ? d->exponent + int64_t(d->length) : 0;
    if (s != 0 && s != 1) fatal_error(L"Number is out of range.");
    SwapFloat as{1, d->exponent, d->length, d->length, d->words};
    uint32_t w8[8];
    swapnum_read_words_advswap(&as, -7, 8, w8);
    tqz_first_digits_dec(out, w8, -7, s == 1 ? 8 : 7);
}

void tqz_write_hex_advswap(Heap* heap, const SwapFloat* x, const char* name_long,
                           const char* name_short, uint64_t digits, uint64_t digits_per_file,
                           const wchar_t* folder, const wchar_t* name) {
    const wchar_t* label = L"Writing Hexadecimal Digits:   ";
    console_print(label);
    uint64_t blocksize = digits < digits_per_file ? digits : digits_per_file;
    if (digits < 100) fatal_error(L"Too few digits to compress.");
    char first[53];
    tqz_first_digits_hex_advswap(first, x);
    SwapDigitReader r;
    open_tqz_reader(heap, &r, x->pointer, x->exponent);
    TqzWriter w;
    tqz_writer_open(heap, &w, name_long, name_short, 16, first, digits, blocksize, folder, name);
    write_hex_digits(&w, digits, label, [&] { return digits_swap_reader_next_word(&r); });
    tqz_finish(&w);
    heap_free(r.word_buffer);
    print_written(label, digits);
}

void tqz_write_dec_advswap(Heap* heap, const SwapDecimalNumber* d, const char* name_long,
                           const char* name_short, uint64_t digits, uint64_t digits_per_file,
                           const wchar_t* folder, const wchar_t* name, char* last_digits,
                           int32_t status_level) {
    const wchar_t* label = L"Writing Decimal Digits:   ";
    if (status_level > 0) {
        console_print(L"\n");
        console_print(label);
    }
    if (digits < 100) fatal_error(L"Too few digits to compress.");
    uint64_t blocksize = digits < digits_per_file ? digits : digits_per_file;
    char first[53];
    tqz_first_digits_dec_advswap(first, d);
    SwapDigitReader r;
    open_tqz_reader(heap, &r, d->words, d->exponent);
    TqzWriter w;
    tqz_writer_open(heap, &w, name_long, name_short, 10, first, digits, blocksize, folder, name);
    write_dec_digits(&w, digits, label, last_digits, status_level,
                     [&] { return digits_swap_reader_next_word(&r); });
    tqz_finish_dec(&w);
    heap_free(r.word_buffer);
    if (status_level > 0) print_written(label, digits);
}
