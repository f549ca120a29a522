// Small helpers of the output module: path encoding, error numbers, plain
// printing of texts read from files, progress lines.
#include <cstring>
#include <cwchar>

#include "output/output_internal.h"

// Each wchar_t is taken as one whole code point, so surrogate pairs are not joined: each half
// becomes U+FFFD, as does a value above 0x10FFFF.
std::string output_path_utf8(const wchar_t* path) {
    std::string s;
    for (const wchar_t* p = path; *p; p++) {
        uint32_t c = uint32_t(*p);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c < 0x80) {
            s += char(c);
        } else if (c < 0x800) {
            // For example, U+00E9 becomes 0xC3 0xA9: the top bits 3, then the low six bits 0x29.
            s += char(0xC0 | (c >> 6));
            s += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            s += char(0xE0 | (c >> 12));
            s += char(0x80 | ((c >> 6) & 0x3F));
            s += char(0x80 | (c & 0x3F));
        } else {
            s += char(0xF0 | (c >> 18));
            s += char(0x80 | ((c >> 12) & 0x3F));
            s += char(0x80 | ((c >> 6) & 0x3F));
            s += char(0x80 | (c & 0x3F));
        }
    }
    return s;
}

// Each byte becomes one character of the same value, without UTF-8 decoding. Control characters
// turn into '?', so a text from a file cannot break the line or start an escape sequence.
void output_print_plain(const char* text) {
    // 400 characters of at most 2 UTF-8 bytes each stay below the 2046-byte limit.
    wchar_t piece[401];
    size_t n = 0;
    for (const unsigned char* p = (const unsigned char*)text; *p; p++) {
        wchar_t c = wchar_t(*p);
        if (*p < 0x20 || *p == 0x7F) c = L'?';
        piece[n++] = c;
        if (n == 400) {
            piece[n] = 0;
            console_print(piece);
            n = 0;
        }
    }
    piece[n] = 0;
    // Nothing is left for an empty text or one whose length is a multiple of 400.
    if (n) console_print(piece);
}

void output_print_file_error(const wchar_t* text, const wchar_t* path) {
    console_color_red(1);
    console_print(L"\n");
    console_print(text);
    console_print(L"\n");
    console_print_file_line(path);
    console_print(L"\n");
    winerr_print_last();
    console_color_normal();
}

void output_report_failure(const wchar_t* text, const wchar_t* path) {
    output_report_failure_keeping(text, path, nullptr);
}

// Returns only once the wait for a key succeeds, so callers can loop on the failed step. A null
// kept leaves out the line about earlier blocks.
void output_report_failure_keeping(const wchar_t* text, const wchar_t* path, const wchar_t* kept) {
    output_print_file_error(text, path);
    if (kept) {
        console_print(L"The earlier blocks are kept in: ");
        console_print_path(kept);
        console_print(L"\n");
    }
    console_color_red(1);
    console_print(L"\nRe-attempting...\n");
    console_color_normal();
    output_retry_wait(text);
}

void output_report_open_failure(const wchar_t* path) {
    output_report_failure(L"Unable to open or create file.", path);
}

void output_retry_wait(const wchar_t* failure) {
    if (!console_wait_key()) fatal_error(failure);
}

// out needs up to 21 chars: 20 digits for the largest value and the terminator. Returns the length
// without the terminator.
int output_u64_to_text(uint64_t v, char* out) {
    char tmp[24];
    int n = 0;
    // Runs at least once, so 0 gives "0"; the digits come out lowest first and are reversed below.
    do {
        tmp[n++] = char('0' + v % 10);
        v /= 10;
    } while (v);
    for (int i = 0; i < n; i++) out[i] = tmp[n - 1 - i];
    out[n] = 0;
    return n;
}

// For example, 9 gives 1 and 10 gives 2; 0 also counts as one digit.
uint32_t output_decimal_width(uint64_t v) {
    uint32_t w = 1;
    while (v >= 10) {
        v /= 10;
        w++;
    }
    return w;
}

// Ends without a newline, so the next call can clear this line and replace it.
void output_print_progress(const wchar_t* label, uint64_t count, const wchar_t* suffix) {
    status_clear_line();
    console_print(label);
    console_print_grouped(count, 0);
    console_print(suffix);
}

