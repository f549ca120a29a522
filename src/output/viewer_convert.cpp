// Digit Viewer conversions: a range of a compressed series into a text file,
// and the first digits of a text file into a compressed series.
#include <cstring>
#include <cwchar>

#include "output/output_internal.h"

namespace {

// The names of a new series: up to 1,023 characters each.
constexpr uint64_t NAME_CHARS = 1024;
// The decompressor's pool: about half of it becomes the file buffer.
constexpr uint64_t DECOMPRESS_HEAP_BYTES = 10485760;
// A series is made of at least this many digits, and a split series has at
// least this many per file.
constexpr uint64_t COMPRESS_MIN_DIGITS = 1000000;

// The digits go in blocks of the progress count, so the clock is read once
// a block, not once a digit; the line is printed at most once a second.
struct Progress {
    const wchar_t* label;
    int64_t last;
};

void progress_block(Progress* p, uint64_t done) {
    int64_t now = timer_process_ms();
    if (now - p->last <= OUTPUT_PROGRESS_MS) return;
    p->last = now;
    output_print_progress(p->label, done, L"  digits written");
}

uint64_t block_of(uint64_t left) {
    return left < OUTPUT_PROGRESS_COUNT ? left : OUTPUT_PROGRESS_COUNT;
}

void read_narrow_line(char* out) {
    wchar_t line[NAME_CHARS];
    console_read_line(line, NAME_CHARS);
    size_t i = 0;
    for (; line[i]; i++) out[i] = char(uint32_t(line[i]) & 0xFF);
    out[i] = 0;
}

// A short name becomes part of every block file's name: it must stay inside
// the chosen folder.
bool short_name_is_safe(const char* name) {
    return !std::strchr(name, '/') && !std::strchr(name, '\\') && !std::strstr(name, "..");
}

}  // namespace

void viewer_tqz_decompress(TqzReader* r) {
    console_print(L"\n");
    uint64_t start = console_read_u64_range(L"Starting Digit: ", 1, r->total_digits);
    console_print(L"\n");
    uint64_t n = console_read_u64_range(L"Digits to Decompress: ", 1, ~uint64_t(0));
    console_print(L"\n");
    uint64_t left = r->total_digits - start + 1;
    uint64_t count = n < left ? n : left;
    console_print(L"\n");
    viewer_tqz_list_missing(r, start - 1, count);
    console_print(L"Enter the path of the destination file (no need to include .txt extension):\n");
    console_print(L"Path: ");
    wchar_t line[OUTPUT_TOOL_PATH_CHARS];
    console_read_line(line, OUTPUT_TOOL_PATH_CHARS);
    WideTextBuffer name;
    text_wide_init(nullptr, &name);
    text_wide_append_str(nullptr, &name, line);
    size_t len = std::wcslen(line);
    if (!(len >= 4 && std::wcscmp(line + len - 4, L".txt") == 0))
        text_wide_append_str(nullptr, &name, L".txt");
    text_wide_append_char(nullptr, &name, 0);
    tqz_check_radix(r);
    Heap heap;
    heap_init(nullptr, &heap, DECOMPRESS_HEAP_BYTES);
    BufferedOutFile f;
    digits_file_create(&heap, &f, name.data);
    if (start == 1 && r->first_digits) {
        const char* point = std::strchr(r->first_digits, '.');
        // FirstDigits without a point gives no integer part.
        if (point) digits_file_put_bytes(&f, r->first_digits, uint64_t(point - r->first_digits) + 1);
    }
    console_print(L"\n\nDecompressing:  ");
    Progress progress{L"Decompressing:  ", timer_process_ms()};
    if (r->base == 10) tqz_reader_seek_dec(r, start - 1);
    else tqz_reader_seek_hex(r, start - 1);
    for (uint64_t done = 0; done < count;) {
        uint64_t n = block_of(count - done);
        // Decoded straight into the file's buffer.
        for (uint64_t got = 0; got < n;) {
            uint64_t room;
            uint8_t* p = digits_file_room(&f, &room);
            uint64_t k = room < n - got ? room : n - got;
            tqz_reader_take_chars(r, (char*)p, k);
            digits_file_advance(&f, k);
            got += k;
        }
        done += n;
        progress_block(&progress, done);
    }
    output_print_progress(L"Decompressing:  ", count, L"  digits written");
    digits_file_close(&f);
    heap_destroy(&heap);
    text_release(&name);
}

void viewer_txt_compress(Heap* heap, TxtDigitReader* r) {
    if (r->digit_count < COMPRESS_MIN_DIGITS) {
        console_print(L"\nToo few digits to compress.\n");
        fatal_pause_exit(0);
    }
    uint64_t count;
    for (;;) {
        console_print(L"How many digits (from the beginning) would you like to compress?\n");
        count = console_read_u64_range(L"Digits: ", 0, r->digit_count);
        console_print(L"\n");
        if (count >= COMPRESS_MIN_DIGITS) break;
        console_print(L"You need at least 1,000,000 digits to compress.\n\n");
    }
    uint64_t per_file = count;
    if (count > COMPRESS_MIN_DIGITS) {
        for (;;) {
            console_print(L"Split into multiple files? (0 - do not split)\n");
            uint64_t n = console_read_u64_range(L"Digits per file: ", 0, r->digit_count - 1);
            console_print(L"\n");
            if (n >= COMPRESS_MIN_DIGITS) {
                per_file = n;
                break;
            }
            if (n == 0) break;
            console_print(L"You need at least 1,000,000 digits to compress.\n\n");
        }
    }
    static char name_long[NAME_CHARS], name_short[NAME_CHARS];
    console_print(L"Specify a long name for this constant (ascii only):\n");
    read_narrow_line(name_long);
    console_print(L"\n");
    for (;;) {
        console_print(L"Specify a short name for this constant (ascii only):\n");
        read_narrow_line(name_short);
        console_print(L"\n");
        if (short_name_is_safe(name_short)) break;
        console_print(L"The short name may not contain \"/\", \"\\\" or \"..\".\n\n");
    }
    wchar_t dir[OUTPUT_TOOL_PATH_CHARS], file[OUTPUT_TOOL_PATH_CHARS];
    console_print(L"Specify a destination directory (space = default directory):\n");
    console_read_line(dir, OUTPUT_TOOL_PATH_CHARS);
    if (dir[0] == L' ') dir[0] = 0;
    console_print(L"\n");
    console_print(L"Specify a filename (do not include extension):\n");
    console_read_line(file, OUTPUT_TOOL_PATH_CHARS);
    console_print(L"\n");
    console_print(L"What radix are these digits?\n\n");
    console_print(L"  0     ");
    console_set_attribute(10);
    console_print(L"Decimal");
    console_color_normal();
    console_print(L"\n  1     ");
    console_set_attribute(10);
    console_print(L"Hexadecimal");
    console_color_normal();
    console_print(L"\n\n");
    uint32_t choice = console_read_option(L"option: ", 0, 1);
    console_print(L"\nCompressing:  ");
    // The head becomes a header value: line breaks, tabs and zero bytes in it
    // would end the header line early.
    char first[64];
    std::memcpy(first, r->head, sizeof(first));
    for (int i = 0; i < 63; i++)
        if ((unsigned char)first[i] < 0x20) first[i] = '?';
    Progress progress{L"Compressing:  ", timer_process_ms()};
    TqzWriter w;
    tqz_writer_open(heap, &w, name_long, name_short, choice == 0 ? 10 : 16, first, count, per_file,
                    dir, file);
    for (uint64_t done = 0; done < count;) {
        uint64_t n = block_of(count - done);
        // Straight from the reader's buffer into the writer's words.
        for (uint64_t got = 0; got < n;) {
            uint64_t k = n - got;
            const char* p = digits_txt_reader_take(r, &k);
            if (!tqz_put_digit_chars(&w, p, k)) fatal_error(L"Invalid Digit");
            got += k;
        }
        done += n;
        progress_block(&progress, done);
    }
    if (choice == 0) tqz_finish_dec(&w);
    else tqz_finish(&w);
    output_print_progress(L"Compressing:  ", count, L"  digits written");
}
