// Compare Digits (main menu option 5): counts how many digits after the point
// two digit files (.txt or .tqz, any mix) agree on from the first one, up to
// the first difference or the end of the shorter file. Reads only.
#include <cstring>
#include <cwchar>

#include "output/output_internal.h"

namespace {

// One pool per file: a 10 MiB text buffer, or a series' header texts.
constexpr uint64_t COMPARE_HEAP_BYTES = 20971520;

// 1 for a text file, 2 for a series; anything else is refused.
int file_kind(const wchar_t* path) {
    size_t n = std::wcslen(path);
    if (n >= 5 && std::wcscmp(path + n - 4, L".txt") == 0) return 1;
    if (n >= 5 && std::wcscmp(path + n - 4, L".tqz") == 0) return 2;
    fatal_error(L"Unrecognized file extension.");
}

// What the count means: where the files first differ, or that they agree to
// the end of the shorter one (and how long the other one is), so a count is
// never mistaken for full agreement.
void print_verdict(uint64_t matched, uint64_t total1, uint64_t total2) {
    uint64_t shorter = total1 < total2 ? total1 : total2;
    uint64_t longer = total1 < total2 ? total2 : total1;
    console_print(L"\n");
    if (matched < shorter) {
        console_print(L"First mismatch at digit ");
        console_print_grouped(matched + 1, 0);
        console_print(L" after the decimal point.");
    } else if (shorter == longer) {
        console_print(L"All digits match.");
    } else {
        console_print(L"All digits of the shorter file match; the other file holds ");
        console_print_grouped(longer, 0);
        console_print(L" digits.");
    }
}

// Characters compared per step where a series is decoded into a buffer.
constexpr uint64_t CHUNK_DIGITS = 65536;

// The count of equal characters at the start of a and b (n when all are).
uint64_t equal_prefix(const char* a, const char* b, uint64_t n) {
    if (std::memcmp(a, b, size_t(n)) == 0) return n;
    uint64_t i = 0;
    while (a[i] == b[i]) i++;
    return i;
}

// Counts the digits that agree from the first one, up to the first
// difference or the end of the shorter file (total1 and total2 digits).
// compare_block(n) compares the next n digits of both files and returns how
// many agree from the first; the walk goes in blocks of the progress count,
// so the clock is read once a block, not once a digit.
template <typename CompareBlock>
uint64_t compare_loop(uint64_t total1, uint64_t total2, CompareBlock compare_block) {
    uint64_t count = total1 < total2 ? total1 : total2;
    uint64_t matched = 0;
    int64_t last = timer_process_ms();
    while (matched < count) {
        uint64_t n = count - matched < OUTPUT_PROGRESS_COUNT ? count - matched : OUTPUT_PROGRESS_COUNT;
        uint64_t same = compare_block(n);
        matched += same;
        if (same < n) break;
        if (timer_process_ms() - last > OUTPUT_PROGRESS_MS) {
            last = timer_process_ms();
            output_print_progress(L"Comparing:  ", matched, L"  digits matched");
        }
    }
    output_print_progress(L"Comparing:  ", matched, L"  digits matched");
    print_verdict(matched, total1, total2);
    return matched;
}

// The next n characters of a text file against those served by other(p, k),
// which fills or points p at the other file's next k characters (k <= the
// count asked for, at least 1).
template <typename Other>
uint64_t compare_text_block(TxtDigitReader* a, uint64_t n, Other other) {
    uint64_t same = 0;
    while (same < n) {
        uint64_t ka = n - same;
        const char* pa = digits_txt_reader_take(a, &ka);
        for (uint64_t off = 0; off < ka;) {
            uint64_t kb = ka - off;
            const char* pb = other(&kb);
            uint64_t eq = equal_prefix(pa + off, pb, kb);
            if (eq < kb) return same + off + eq;
            off += kb;
        }
        same += ka;
    }
    return n;
}

// The comparers' two private pools, one per file.
struct ComparePools {
    Heap first, second;
    ComparePools() {
        heap_init(nullptr, &first, COMPARE_HEAP_BYTES);
        heap_init(nullptr, &second, COMPARE_HEAP_BYTES);
    }
    ~ComparePools() {
        heap_destroy(&first);
        heap_destroy(&second);
    }
};

// A series may be named by any of its block files: the comparison starts at
// the series' first digit, not at the named block's, so that the digits line
// up with the other file's and TotalDigits bounds the walk.
void start_series(TqzReader* r) {
    tqz_check_radix(r);
    if (r->total_digits == 0) return;
    if (r->base == 10) tqz_reader_seek_dec(r, 0);
    else tqz_reader_seek_hex(r, 0);
}

}  // namespace

uint64_t compare_txt_txt(const wchar_t* path1, const wchar_t* path2) {
    ComparePools pools;
    TxtDigitReader a, b;
    digits_txt_reader_open(&pools.first, &a, path1);
    digits_txt_reader_open(&pools.second, &b, path2);
    uint64_t matched = compare_loop(a.digit_count, b.digit_count, [&](uint64_t n) {
        return compare_text_block(&a, n, [&](uint64_t* k) { return digits_txt_reader_take(&b, k); });
    });
    digits_txt_reader_close(&a);
    digits_txt_reader_close(&b);
    return matched;
}

uint64_t compare_txt_tqz(const wchar_t* txt_path, const wchar_t* tqz_path) {
    ComparePools pools;
    TxtDigitReader a;
    TqzReader b;
    digits_txt_reader_open(&pools.first, &a, txt_path);
    tqz_reader_open(&pools.second, &b, tqz_path);
    start_series(&b);
    static char chunk[CHUNK_DIGITS];
    uint64_t matched = compare_loop(a.digit_count, b.total_digits, [&](uint64_t n) {
        return compare_text_block(&a, n, [&](uint64_t* k) {
            if (*k > CHUNK_DIGITS) *k = CHUNK_DIGITS;
            tqz_reader_take_chars(&b, chunk, *k);
            return (const char*)chunk;
        });
    });
    digits_txt_reader_close(&a);
    tqz_reader_destroy(&b);
    return matched;
}

uint64_t compare_tqz_tqz(const wchar_t* path1, const wchar_t* path2) {
    ComparePools pools;
    TqzReader a, b;
    tqz_reader_open(&pools.first, &a, path1);
    tqz_reader_open(&pools.second, &b, path2);
    if (a.base != b.base) {
        console_print(L"Mismatching Base");
        fatal_pause_exit(0);
    }
    start_series(&a);
    start_series(&b);
    static char chunk1[CHUNK_DIGITS], chunk2[CHUNK_DIGITS];
    uint64_t matched = compare_loop(a.total_digits, b.total_digits, [&](uint64_t n) {
        for (uint64_t same = 0; same < n;) {
            uint64_t k = n - same < CHUNK_DIGITS ? n - same : CHUNK_DIGITS;
            tqz_reader_take_chars(&a, chunk1, k);
            tqz_reader_take_chars(&b, chunk2, k);
            uint64_t eq = equal_prefix(chunk1, chunk2, k);
            same += eq;
            if (eq < k) return same;
        }
        return n;
    });
    tqz_reader_destroy(&a);
    tqz_reader_destroy(&b);
    return matched;
}

uint64_t compare_digits_menu() {
    console_set_attribute(13);
    console_print(L"Compare Digits");
    console_color_normal();
    console_print(L"\n\n");
    console_print(L"Enter the paths of the files (include .txt or .tqz extensions):\n");
    wchar_t path1[OUTPUT_TOOL_PATH_CHARS], path2[OUTPUT_TOOL_PATH_CHARS];
    console_print(L"Path 1: ");
    console_read_line(path1, OUTPUT_TOOL_PATH_CHARS);
    int k1 = file_kind(path1);
    console_print(L"Path 2: ");
    console_read_line(path2, OUTPUT_TOOL_PATH_CHARS);
    console_print(L"\n\n");
    int k2 = file_kind(path2);
    if (k1 == 1 && k2 == 1) return compare_txt_txt(path1, path2);
    if (k1 == 1) return compare_txt_tqz(path1, path2);
    if (k2 == 1) return compare_txt_tqz(path2, path1);
    return compare_tqz_tqz(path1, path2);
}
