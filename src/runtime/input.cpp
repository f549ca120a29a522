// Console input: menu options, byte sizes, characters and the wait for a key.
// Only the thread that runs the menus reads the console.
#include "runtime/runtime.h"
#include "runtime/internal.h"
#include "platform/platform.h"

static bool pushed_valid = false;
static wchar_t pushed_char = 0;

static int next_stdin_byte(void*) {
    return platform_stdin_byte();
}

static void unget_stdin_byte(void*, int byte) {
    platform_stdin_unget(byte);
}

bool console_getc(wchar_t* c, bool* malformed) {
    if (pushed_valid) {
        pushed_valid = false;
        *c = pushed_char;
        return true;
    }
    return platform_utf8_decode(next_stdin_byte, unget_stdin_byte, nullptr, c, malformed);
}

void console_ungetc(wchar_t c) {
    pushed_char = c;
    pushed_valid = true;
}

void console_end_of_input() {
    fatal_enter();
    console_print(L"\n");
    console_color_red(1);
    console_print(L"End of input.");
    console_color_normal();
    console_print(L"\n");
    fatal_exit_now(1);
}

static bool is_line_end(wchar_t c) {
    // A carriage return ends a line too, as the line end of a CRLF text
    // reads on the Windows console.
    return c == L'\n' || c == L'\r' || c == 0;
}

uint64_t console_read_text_line(wchar_t* out, uint64_t capacity, bool* malformed) {
    uint64_t length = 0, kept = 0;
    bool bad = false;
    for (;;) {
        wchar_t c;
        if (!console_getc(&c, &bad)) {
            if (length == 0) console_end_of_input();
            break; // the last line of the input may lack its end
        }
        if (is_line_end(c)) {
            if (length == 0) continue; // empty lines are skipped
            break;
        }
        if (kept + 1 < capacity) out[kept++] = c;
        length++;
    }
    out[kept] = 0;
    if (malformed) *malformed = bad;
    console_answer_read();
    return length;
}

void console_refuse_not_utf8() {
    console_print(L"Error: ");
    console_set_attribute(14);
    console_print(L"The path is not valid UTF-8 text.");
    console_set_attribute(7);
    console_print(L"\n");
}

static bool is_blank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\v' || c == L'\f';
}

// Longest line taken as a number: 20 digits, 6 separators and room for blanks.
constexpr uint64_t NUMBER_LINE_CHARS = 64;

// The number of a whole line: blanks around it, digits, optionally grouped
// by thousands as the program prints them ("1,000,000"). Anything else on
// the line refuses it, and the whole line is used up either way, so no
// remainder answers the next question. -1 for a blank line.
static int parse_number_line(const wchar_t* p, uint64_t* value) {
    while (is_blank(*p))
        ++p;
    if (*p == 0) return -1;
    uint64_t v = 0;
    uint32_t group = 0; // digits since the start or the last separator
    bool grouped = false;
    for (;; ++p) {
        if (*p >= L'0' && *p <= L'9') {
            uint64_t d = (uint64_t)(*p - L'0');
            if (v > (UINT64_MAX - d) / 10) return 0;
            v = v * 10 + d;
            group++;
        } else if (*p == L',') {
            // 1 to 3 digits before the first separator, then groups of 3.
            if (group == 0 || group > 3 || (grouped && group != 3)) return 0;
            grouped = true;
            group = 0;
        } else {
            break;
        }
    }
    if (group == 0 || (grouped && group != 3)) return 0;
    while (is_blank(*p))
        ++p;
    if (*p != 0) return 0;
    *value = v;
    return 1;
}

int console_scan_u64(uint64_t* value) {
    for (;;) {
        wchar_t line[NUMBER_LINE_CHARS];
        uint64_t length = console_read_text_line(line, NUMBER_LINE_CHARS);
        if (length >= NUMBER_LINE_CHARS) return 0;
        int r = parse_number_line(line, value);
        if (r >= 0) return r;
        // A line of blanks is skipped as an empty one.
    }
}

uint32_t console_read_option(const wchar_t* prompt, uint32_t lowest, uint32_t highest) {
    for (;;) {
        console_print(prompt);
        console_color_cyan(1);
        uint64_t v = 0;
        int ok = console_scan_u64(&v);
        console_color_normal();
        if (ok && v >= lowest && v <= highest) {
            console_print(L"\n");
            return (uint32_t)v;
        }
    }
}

uint64_t console_read_size() {
    wchar_t line[256];
    console_color_cyan(1);
    console_read_text_line(line, 256); // at most 255 characters are looked at
    console_color_normal();

    // Sizes past 2^64 - 1 saturate there: a wrapped value could be small
    // enough to pass a caller's minimum check.
    const uint64_t top = ~(uint64_t)0;
    const wchar_t* p = line;
    uint64_t whole = 0;
    for (; *p >= L'0' && *p <= L'9'; ++p) {
        uint64_t digit = (uint64_t)(*p - L'0');
        whole = whole > (top - digit) / 10 ? top : whole * 10 + digit;
    }
    double fraction = 0.0;
    if (*p == L'.') {
        double scale = 0.1;
        for (++p; *p >= L'0' && *p <= L'9'; ++p, scale *= 0.1)
            fraction += (double)(*p - L'0') * scale;
        if (*p < L'0')
            while (*p == L' ')
                ++p;
    } else {
        while (*p == L' ')
            ++p;
    }
    static const wchar_t UNITS[] = L"KMGTPE"; // 2^10 .. 2^60
    uint32_t shift = 0;
    for (uint32_t i = 0; UNITS[i]; ++i)
        if (*p == UNITS[i] || *p == UNITS[i] + (L'a' - L'A')) shift = 10 * (i + 1);
    if (shift == 0) return whole;
    if (whole > (top >> shift)) return top;
    uint64_t bytes = whole << shift;
    double part = fraction * (double)((uint64_t)1 << shift);
    uint64_t up = (uint64_t)part;
    if ((double)up < part) ++up;
    return bytes > top - up ? top : bytes + up;
}

bool console_wait_key() {
    console_print(L"Press any key to continue . . . ");
    int key = platform_read_key();
    console_print(L"\n");
    return key >= 0;
}
