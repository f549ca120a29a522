// The status line: a stack of coloured segments redrawn in place, at most
// once per second unless forced.
//
// Each thread that runs a driver has a line of its own (the Stress Test runs
// two drivers at once), so one driver's pops never remove the other's
// segments; drawing and erasing hold the console lock, so two lines never
// interleave their characters on the console or with another thread's text.
#include "runtime/runtime.h"
#include "runtime/internal.h"
#include "platform/platform.h"

namespace {
thread_local StatusLine thread_line;

// Holds the console lock for one drawing or erasing.
struct ConsoleHold {
    ConsoleHold() { console_lock(); }
    ~ConsoleHold() { console_unlock(); }
};

// The attribute a colour letter selects; -1 leaves the colour as it is.
int status_attribute(char letter) {
    switch (letter) {
    case 'B':
        return 9;
    case 'G':
        return 10;
    case 'P':
        return 13;
    case 'R':
        return 12;
    case 'T':
        return 11;
    case 'Y':
        return 14;
    case 'b':
        return 1;
    case 'g':
        return 2;
    case 'p':
        return 5;
    case 'r':
        return 4;
    case 't':
        return 3;
    case 'y':
        return 6;
    case 'W':
        return -1;
    default:
        return 7;
    }
}

StatusLine* line_of(StatusLine* line) {
    return line ? line : &thread_line;
}

void status_put_char(wchar_t c) {
    wchar_t text[2] = {c, 0};
    console_print(text);
}

void status_clear_unlocked() {
    status_put_char(L'\r');
    for (uint32_t i = 0; i < STATUS_LINE_WIDTH; ++i)
        status_put_char(L' ');
    status_put_char(L'\r');
}

void status_draw(StatusLine* s) {
    ConsoleHold hold;
    status_clear_unlocked();
    size_t written = 0, pos = 0;
    for (size_t i = 0; i < s->segment_count && written < STATUS_LINE_WIDTH; ++i) {
        int attribute = status_attribute(s->segment_colors[i]);
        if (attribute >= 0) console_set_attribute((uint32_t)attribute);
        for (size_t j = 0; j < s->segment_lengths[i] && written < STATUS_LINE_WIDTH; ++j) {
            status_put_char(s->text[pos + j]);
            ++written;
        }
        pos += s->segment_lengths[i];
    }
    console_color_normal();
}

void status_append(StatusLine* s, const wchar_t* text, size_t length, char color) {
    size_t start = s->text_length;
    for (size_t i = 0; i < length; ++i) {
        if (start + i >= STATUS_LINE_WIDTH)
            fatal_assertion(L"Critical Algorithmic Failure: ", L"Status Printing",
                            L"Stack Overflow");
        s->text[start + i] = text[i];
    }
    // Segments are bounded by characters; an empty text past 78 segments is
    // refused the same way instead of writing beyond the arrays.
    if (s->segment_count >= STATUS_LINE_WIDTH)
        fatal_assertion(L"Critical Algorithmic Failure: ", L"Status Printing", L"Stack Overflow");
    s->segment_lengths[s->segment_count] = length;
    s->segment_colors[s->segment_count] = color;
    s->segment_count += 1;
    s->text_length = start + length;
}

// Merges the last count segments into the first of them.
void status_merge(StatusLine* s, size_t count) {
    size_t first = s->segment_count - count;
    for (size_t i = first + 1; i < s->segment_count; ++i)
        s->segment_lengths[first] += s->segment_lengths[i];
    s->segment_count = first + 1;
}

size_t wide_length(const wchar_t* text) {
    size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

// "-1,234" style digits of a signed value into out; returns the length.
size_t status_format_signed(wchar_t* out, int64_t value) {
    uint64_t magnitude = value < 0 ? 0 - (uint64_t)value : (uint64_t)value;
    wchar_t tmp[32];
    size_t n = 0, in_group = 0;
    do {
        if (in_group == 3) {
            tmp[n++] = L',';
            in_group = 0;
        }
        tmp[n++] = (wchar_t)(L'0' + magnitude % 10);
        magnitude /= 10;
        ++in_group;
    } while (magnitude);
    if (value < 0) tmp[n++] = L'-';
    for (size_t i = 0; i < n; ++i)
        out[i] = tmp[n - 1 - i];
    return n;
}

void status_redraw_by_mode(StatusLine* s, int32_t redraw) {
    if (redraw >= 2)
        status_draw(s);
    else if (redraw == 1)
        status_redraw(s);
}
} // namespace

StatusLine* status_line_current() {
    return &thread_line;
}

void timer_phase_start(StatusLine* line) {
    StatusLine* s = line_of(line);
    s->phase_start = timer_now();
    s->last_redraw = timer_process_ms();
    s->text_length = 0;
    s->segment_count = 0;
    s->drawn = 0;
}

void timer_phase_print(StatusLine* line, char) {
    StatusLine* s = line_of(line);
    ConsoleHold hold;
    status_clear_line();
    console_print(L"Time: ");
    console_print(L"   ");
    int64_t now = timer_now();
    console_color_cyan(1);
    double seconds = (double)(now - s->phase_start) / (double)timer_frequency();
    timer_print_seconds(seconds);
    console_color_normal();
}

void status_push_text(StatusLine* line, const wchar_t* text, char color, int32_t redraw) {
    StatusLine* s = line_of(line);
    status_append(s, text, wide_length(text), color);
    status_redraw_by_mode(s, redraw);
}

void status_push_number(StatusLine* line, int64_t value, char color, int32_t redraw) {
    StatusLine* s = line_of(line);
    wchar_t digits[32];
    size_t n = status_format_signed(digits, value);
    status_append(s, L"( ", 2, color);
    status_append(s, digits, n, color);
    status_append(s, L" )", 2, color);
    status_merge(s, 3);
    status_redraw_by_mode(s, redraw);
}

void status_push_percent(StatusLine* line, uint64_t done, uint64_t total, char, int32_t) {
    StatusLine* s = line_of(line);
    // Callers never pass a total of 0; treat it as complete rather than divide.
    uint64_t q = total ? done * 100 / total : 100;
    wchar_t digits[32];
    size_t n = status_format_signed(digits, (int64_t)(q > (uint64_t)INT64_MAX ? INT64_MAX : q));
    status_append(s, digits, n, 'G');
    status_append(s, L"%", 1, 'G');
    status_merge(s, 2);
}

void status_pop(StatusLine* line) {
    StatusLine* s = line_of(line);
    if (s->segment_count == 0) return;
    s->segment_count -= 1;
    s->text_length -= s->segment_lengths[s->segment_count];
}

void status_redraw(StatusLine* line) {
    StatusLine* s = line_of(line);
    int64_t now = timer_process_ms();
    if (now - s->last_redraw < STATUS_REDRAW_INTERVAL_MS && s->drawn == 1) return;
    s->drawn = 1;
    s->last_redraw = now;
    status_draw(s);
}

void status_redraw_now(StatusLine* line) {
    status_draw(line_of(line));
}

void status_clear_line() {
    ConsoleHold hold;
    status_clear_unlocked();
}

void timer_phase_start() {
    timer_phase_start(nullptr);
}
void timer_phase_print() {
    timer_phase_print(nullptr, 'T');
}
void status_push_text(const wchar_t* text, char color, int32_t redraw) {
    status_push_text(nullptr, text, color, redraw);
}
void status_push_number(int64_t value, char color, int32_t redraw) {
    status_push_number(nullptr, value, color, redraw);
}
void status_push_percent(uint64_t done, uint64_t total) {
    status_push_percent(nullptr, done, total, 'G', 0);
}
void status_pop() {
    status_pop(nullptr);
}
void status_redraw() {
    status_redraw(nullptr);
}
void status_redraw_now() {
    status_redraw_now(nullptr);
}
