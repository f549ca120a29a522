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

bool console_getc(wchar_t* c) {
    if (pushed_valid) {
        pushed_valid = false;
        *c = pushed_char;
        return true;
    }
    return platform_utf8_decode(next_stdin_byte, nullptr, c);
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

static bool is_space(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\v' || c == L'\f';
}

static void discard_line() {
    wchar_t c;
    while (console_getc(&c) && c != L'\n') {
    }
}

int console_scan_u64(uint64_t* value) {
    wchar_t c;
    do {
        if (!console_getc(&c)) console_end_of_input();
    } while (is_space(c));
    if (c < L'0' || c > L'9') {
        // Not a number: the line is dropped so the question can be asked again
        // instead of failing on the same character forever.
        if (c != L'\n') discard_line();
        return 0;
    }
    uint64_t v = 0;
    bool overflow = false;
    for (;;) {
        uint64_t d = (uint64_t)(c - L'0');
        if (v > (UINT64_MAX - d) / 10) overflow = true;
        v = v * 10 + d;
        if (!console_getc(&c)) break;
        if (c < L'0' || c > L'9') {
            console_ungetc(c);
            break;
        }
    }
    if (overflow) return 0;
    *value = v;
    return 1;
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
    uint32_t n = 0;
    console_color_cyan(1);
    for (;;) {
        wchar_t c;
        if (!console_getc(&c)) {
            if (n == 0) {
                console_color_normal();
                console_end_of_input();
            }
            break;
        }
        // A carriage return ends a line too, as the line end of a CRLF text
        // reads on the Windows console.
        if (c == L'\n' || c == L'\r' || c == 0) {
            if (n == 0) continue; // empty lines are skipped
            break;
        }
        line[n++] = c;
        if (n == 255) break; // the rest stays in the input
    }
    console_color_normal();
    line[n] = 0;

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
