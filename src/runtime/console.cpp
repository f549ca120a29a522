// Console output and colours. Every text reaches standard output in one write
// per call, so texts of the wide and the formatted paths keep their order.
#include "runtime/runtime.h"
#include "runtime/format.h"
#include "runtime/internal.h"
#include "platform/platform.h"

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <mutex>

// The start-up check runs among the static initialisations; this file is part
// of every program, since everything prints.
[[maybe_unused]] static const int word_bits_checked = (sysinfo_check_word_bits(), 1);

static std::recursive_mutex console_mutex;

void console_lock() {
    console_mutex.lock();
}

void console_unlock() {
    console_mutex.unlock();
}

// An answer read from input that is not a terminal was echoed by no one, nor
// its line end: the next text that would go on after the prompt on the same
// line ("Digits: Digits: ") starts a line of its own instead, as it would on
// a terminal.
static std::atomic<bool> answer_line_open{false};

void console_answer_read() {
    if (!platform_stdin_is_terminal()) answer_line_open.store(true, std::memory_order_relaxed);
}

static void console_write(const char* bytes, size_t count) {
    std::lock_guard<std::recursive_mutex> hold(console_mutex);
    fflush(stdout); // stdio text printed elsewhere keeps its place
    // A colour change is no text: the line stays open past it.
    if (count > 0 && bytes[0] != '\x1b' && answer_line_open.exchange(false, std::memory_order_relaxed) &&
        bytes[0] != '\n')
        platform_write_stdout("\n", 1);
    platform_write_stdout(bytes, count);
}

[[noreturn]] static void console_print_failed() {
    fatal_enter();
    // The message is narrow: it must not itself go through the wide path.
    console_printf("Error Printing To Console");
    console_wait_key();
    fatal_exit_now(1);
}

void console_print(const wchar_t* text) {
    char buffer[CONSOLE_BUFFER_BYTES];
    if (platform_utf8_size(text) > CONSOLE_TEXT_LIMIT) console_print_failed();
    size_t n = platform_utf8_from_wide(text, buffer, sizeof buffer);
    console_write(buffer, n - 1);
}

void console_printf(const char* format, ...) {
    char buffer[CONSOLE_BUFFER_BYTES];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) return;
    if ((size_t)n >= sizeof buffer) n = (int)sizeof buffer - 1;
    console_write(buffer, (size_t)n);
}

// Each end of a shortened path keeps at most this many UTF-8 bytes, so both
// and the "..." between them fit the console buffer.
constexpr size_t PATH_PART_BYTES = (CONSOLE_TEXT_LIMIT - 4) / 2;

static size_t utf8_bytes_of(wchar_t c) {
    wchar_t one[2] = {c, 0};
    return platform_utf8_size(one) - 1;
}

void console_print_path(const wchar_t* path) {
    if (platform_utf8_size(path) <= CONSOLE_TEXT_LIMIT) {
        console_print(path);
        return;
    }
    size_t n = wcslen(path);
    size_t head = 0, head_bytes = 0;
    while (head < n && head_bytes + utf8_bytes_of(path[head]) <= PATH_PART_BYTES)
        head_bytes += utf8_bytes_of(path[head++]);
    size_t tail = n, tail_bytes = 0;
    while (tail > head && tail_bytes + utf8_bytes_of(path[tail - 1]) <= PATH_PART_BYTES)
        tail_bytes += utf8_bytes_of(path[--tail]);
    wchar_t shown[CONSOLE_BUFFER_BYTES];
    size_t k = 0;
    for (size_t i = 0; i < head; i++)
        shown[k++] = path[i];
    for (const wchar_t* dots = L"..."; *dots; dots++)
        shown[k++] = *dots;
    for (size_t i = tail; i < n; i++)
        shown[k++] = path[i];
    shown[k] = 0;
    console_print(shown);
}

uint32_t console_print_grouped(uint64_t value, uint32_t width) {
    uint32_t printed = 0;
    if (width >= 51) {
        for (uint32_t i = 0; i < width - 50; ++i)
            console_write(" ", 1);
        printed = width - 50;
        width = 50;
    }
    char field[64];
    char digits[32];
    uint32_t n = format_grouped(digits, value);
    uint32_t pad = n < width ? width - n : 0;
    memset(field, ' ', pad);
    memcpy(field + pad, digits, n);
    console_write(field, pad + n);
    return printed + pad + n;
}

void console_print_warning(const wchar_t* text) {
    console_print(L"\n");
    console_color_red(1);
    console_print(text);
    console_color_normal();
}

void console_print_bytes(uint64_t bytes, int32_t mode) {
    char text[32];
    uint32_t n = format_bytes(text, bytes, mode, true);
    console_write(text, n);
}

void console_print_double(double value) {
    console_printf("%g", value);
}

// Attributes become ANSI colours only on a terminal, so redirected output is
// plain text. Windows numbering: 1 blue, 2 green, 3 cyan, 4 red, 5 magenta,
// 6 yellow, 7 normal; +8 is the bright shade.
int console_set_attribute(uint32_t attribute) {
    static std::atomic<int> terminal{-1};
    int t = terminal.load(std::memory_order_relaxed);
    if (t < 0) {
        t = platform_stdout_is_terminal() ? 1 : 0;
        terminal.store(t, std::memory_order_relaxed);
    }
    if (!t) return 1;
    platform_console_colour_changed(attribute == 7);
    static const int ANSI[8] = {30, 34, 32, 36, 31, 35, 33, 37};
    char seq[16];
    int n;
    if (attribute == 7)
        n = snprintf(seq, sizeof seq, "\x1b[0m");
    else
        n = snprintf(seq, sizeof seq, "\x1b[0;%dm", ANSI[attribute & 7] + (attribute & 8 ? 60 : 0));
    console_write(seq, (size_t)n);
    return 1;
}

int console_color_normal() {
    return console_set_attribute(7);
}
int console_color_blue(int bright) {
    return console_set_attribute(bright ? 9 : 1);
}
int console_color_green(int bright) {
    return console_set_attribute(bright ? 10 : 2);
}
int console_color_cyan(int bright) {
    return console_set_attribute(bright ? 11 : 3);
}
int console_color_red(int bright) {
    return console_set_attribute(bright ? 12 : 4);
}
int console_color_magenta(int bright) {
    return console_set_attribute(bright ? 13 : 5);
}
int console_color_yellow(int bright) {
    return console_set_attribute(bright ? 14 : 6);
}
