// The validation text of a finished run: fixed labels, the run's settings,
// times and last digits, then "----" and the checksum line that signs
// everything before it.
#include <cmath>
#include <cstring>

#include "bench/bench.h"
#include "settings/settings.h"
#include "runtime/runtime.h"

namespace {

void put(ByteTextBuffer* b, const char* text) { text_bytes_append_str(nullptr, b, text); }
void put_grouped(ByteTextBuffer* b, uint64_t x) { text_bytes_append_u64_grouped(nullptr, b, x); }
void put_u64(ByteTextBuffer* b, uint64_t x) { text_bytes_append_u64(nullptr, b, x); }

void put_grouped_or_unknown(ByteTextBuffer* b, uint64_t x) {
    if (x == 0)
        put(b, "Unable to Detect");
    else
        put_grouped(b, x);
}

// Three decimals, truncated: 7.0625 -> "7.062", 1234.25 -> "1,234.250".
void put_seconds(ByteTextBuffer* b, double seconds) {
    if (!(seconds >= 0) || seconds >= 1.8e19) seconds = 0;  // NaN or out of u64 range
    uint64_t s = (uint64_t)seconds;
    uint64_t m = (uint64_t)((seconds - (double)s) * 1000);
    if (m > 999) m = 999;
    put_grouped(b, s);
    put(b, m > 99 ? "." : m > 9 ? ".0" : ".00");
    put_u64(b, m);
}

// Two decimals, truncated, or "Not Available" for a value that cannot be a
// percentage: zero, negative, not finite (a zero time or processor count
// divides to infinity or NaN) or beyond the 32-bit integer part.
void put_percent(ByteTextBuffer* b, double value) {
    if (!(value > 0) || !(value < 4294967296.0)) {
        put(b, "Not Available\r\n");
        return;
    }
    uint32_t i = (uint32_t)value;
    uint32_t h = (uint32_t)((value - (double)i) * 100);
    if (h > 99) h = 99;
    text_bytes_append_u32(nullptr, b, i);
    put(b, h > 9 ? "." : ".0");
    text_bytes_append_u32(nullptr, b, h);
    put(b, " %\r\n");
}

// Digits of positions M+1 .. N, M the least multiple of 50 not below N-100,
// in lines of five groups of ten, each full line closed by its last position.
// The settings hold positions K+1 .. K+len with K = max(N-100, 0); a shorter
// text (a run that stored fewer digits) ends the lines early.
void put_digit_lines(ByteTextBuffer* b, const ComputeSettings* s) {
    uint64_t n = s->decimal_digits;
    if (n == 0) return;
    uint64_t k = n > 100 ? n - 100 : 0;
    uint64_t held = strnlen(s->last_digits, 100);
    uint64_t m = (k + 49) / 50 * 50;
    uint32_t column = 0;
    for (uint64_t pos = m + 1; pos <= n; pos++) {
        uint64_t index = pos - k - 1;
        if (index >= held) break;
        text_append_char(nullptr, b, s->last_digits[index]);
        column++;
        if (column % 10 == 0) put(b, " ");
        if (column == 50) {
            put(b, " :  ");
            put_grouped(b, pos);
            put(b, "\r\n");
            column = 0;
        }
    }
    if (column != 0) put(b, "\r\n");
}

// The display name of the settings' algorithm; the list is null-terminated.
const wchar_t* algorithm_name(const ComputeSettings* s) {
    if (!s->algorithm_names) return L"";
    for (uint32_t i = 0; s->algorithm_names[i]; i++)
        if (i == s->algorithm) return s->algorithm_names[i];
    return L"";
}

const char* check_verdict(const ComputeSettings* s, uint32_t failed) {
    if (!s->checks_valid) return "N/A";
    return failed ? "Failed" : "Passed";
}

}  // namespace

void validate_append_checksum(ComputeSettings* settings, const ByteTextBuffer* buffer) {
    validate_sign_bytes(buffer->data, buffer->length, settings->wall_seconds,
                        settings->total_seconds, settings->checksum_text);
}

void validate_build_text(ValidationText* record, ComputeSettings* s) {
    record->constant_name = text_dup_narrow(nullptr, s->name_short ? s->name_short : "");
    record->decimal_digits = s->decimal_digits;

    ByteTextBuffer b;
    text_bytes_init(nullptr, &b);
    put(&b, "Validation Version:  1.0\r\n\r\n");
    put(&b, "Processor(s):        ");
    put(&b, s->cpu_brand[0] ? s->cpu_brand : "Unable to Detect");
    put(&b, "\r\nLogical Cores:       ");
    put_grouped_or_unknown(&b, s->logical_processors);
    put(&b, "\r\nPhysical Memory:     ");
    if (s->physical_memory == 0) {
        put(&b, "Unable to Detect");
    } else {
        put_grouped(&b, s->physical_memory);
        put(&b, " ( ");
        text_bytes_append_size(nullptr, &b, s->physical_memory, -1);
        put(&b, " )");
    }
    put(&b, "\r\nCPU Frequency:       ");
    put_grouped_or_unknown(&b, s->cpu_hz_init);
    put(&b, "\r\n\r\n");

    put(&b, "Program Version:     ");
    put(&b, sysinfo_version_text());
    put(&b, "\r\nConstant:            ");
    put(&b, s->name_long ? s->name_long : "");
    put(&b, "\r\nAlgorithm:           ");
    text_bytes_append_wide(nullptr, &b, algorithm_name(s));
    put(&b, "\r\nDecimal Digits:      ");
    put_grouped(&b, s->decimal_digits);
    put(&b, "\r\nHexdecimal Digits:   ");
    if (s->hex_digits == 0)
        put(&b, "Disabled");
    else
        put_grouped(&b, s->hex_digits);
    put(&b, "\r\nThreading Mode:      ");
    put_grouped(&b, uint64_t(1) << (s->thread_exponent & 63));
    put(&b, " threads\r\nComputation Mode:    ");
    if (s->mode < 4) text_bytes_append_wide(nullptr, &b, MODE_NAMES[s->mode]);
    put(&b, "\r\nSwap Disks:          ");
    uint64_t disks = s->swap_disk_count;
    if ((s->mode == MODE_BASIC_SWAP || s->mode == MODE_ADVANCED_SWAP) && disks == 0) disks = 1;
    put_grouped(&b, disks);
    put(&b, "\r\nWorking Memory:      ");
    text_bytes_append_size(nullptr, &b, s->memory_needed, 0);
    put(&b, "\r\n\r\n");

    put(&b, "Start Time:          ");
    put(&b, s->start_time_text);
    put(&b, "\r\nEnd Time:            ");
    put(&b, s->end_time_text);
    put(&b, "\r\n\r\nComputation Time:    ");
    put_seconds(&b, s->wall_seconds);
    put(&b, " seconds\r\nTotal Time:          ");
    put_seconds(&b, s->total_seconds);
    put(&b, " seconds\r\n\r\n");

    double u = s->wall_seconds > 0 ? s->cpu_seconds * 100 / s->wall_seconds : 0;
    put(&b, "CPU Utilization:         ");
    put_percent(&b, u);
    put(&b, "Multi-core Efficiency:   ");
    put_percent(&b, s->logical_processors ? u / (double)s->logical_processors : 0);

    put(&b, "\r\nLast Digits:\r\n");
    put_digit_lines(&b, s);
    put(&b, "\r\n");
    put(&b, "Timer Sanity Check:      ");
    put(&b, check_verdict(s, s->timer_check_failed));
    put(&b, "\r\nFrequency Sanity Check:  ");
    put(&b, check_verdict(s, s->frequency_check_failed));
    put(&b, "\r\nECC Recovered Errors:    ");
    put_u64(&b, s->corrected_errors);
    put(&b, "\r\n\r\n----");

    validate_append_checksum(s, &b);
    put(&b, "\r\n\r\nChecksum:    ");
    put(&b, s->checksum_text);
    put(&b, "\r\n");
    text_append_char(nullptr, &b, 0);
    record->text = b.data;
}

void validate_text_free(ValidationText* record) {
    heap_free(record->text);
    heap_free(record->constant_name);
    record->text = nullptr;
    record->constant_name = nullptr;
}
