// Number texts: plain and grouped decimals and byte counts with units.
#include "runtime/format.h"

#include <cstdio>
#include <cstring>

uint32_t format_decimal(char* out, uint64_t v) {
    char tmp[20];
    uint32_t n = 0;
    do {
        tmp[n++] = (char)('0' + v % 10);
        v /= 10;
    } while (v);
    for (uint32_t i = 0; i < n; ++i)
        out[i] = tmp[n - 1 - i];
    return n;
}

uint32_t format_grouped(char* out, uint64_t v) {
    char digits[20];
    uint32_t n = format_decimal(digits, v);
    uint32_t k = 0;
    for (uint32_t i = 0; i < n; ++i) {
        // A separator goes before each digit that starts a group of three
        // counted from the right, except the first.
        if (i > 0 && (n - i) % 3 == 0) out[k++] = ',';
        out[k++] = digits[i];
    }
    return k;
}

uint64_t format_carry_ones_run(uint64_t b) {
    int bit = 63;
    while (bit >= 0) {
        if (!(b >> bit & 1)) {
            --bit;
            continue;
        }
        int top = bit;
        while (bit >= 0 && (b >> bit & 1))
            --bit;
        int p = bit + 1; // lowest bit of the run
        if (top - p + 1 >= 6) {
            // The run is a count just below a round multiple of 2^p: carry
            // it. A run through bit 63 carries out of the word and gives 0.
            return ((b >> p) + 1) << p;
        }
    }
    return b;
}

static const char* const UNIT_NAMES[8] = {" bytes", " KB", " MB", " GB",
                                          " TB",    " PB", " EB", " ZB"};

uint32_t format_bytes(char* out, uint64_t b, int32_t mode, bool console) {
    if (b < 1000) return (uint32_t)snprintf(out, 24, "%llu bytes", (unsigned long long)b);
    if (b < 1024) return (uint32_t)snprintf(out, 24, "0.%u KB", (unsigned)(b * 100 / 1024));
    if (console ? mode == -1 : mode != 0) {
        uint64_t carried = format_carry_ones_run(b);
        // A run reaching bit 63 (counts of 16 EB less a little) cannot carry
        // within 64 bits; the count is then left as it is.
        if (carried != 0) b = carried;
    }
    uint64_t up = console && mode == 1 ? 1 : 0;
    b -= up;
    uint32_t u = 1;
    while (b >= (1u << 20)) {
        b >>= 10;
        ++u;
    }
    uint64_t v = b;
    if (v >= 1024000 - up) {
        uint64_t n = (((v >> 10) * 100) >> 10) + up;
        if (n >= 100) return (uint32_t)snprintf(out, 24, "1.00%s", UNIT_NAMES[u + 1]);
        return (uint32_t)snprintf(out, 24, "0.%llu%s", (unsigned long long)n, UNIT_NAMES[u + 1]);
    }
    if (v >= 102400 - up)
        return (uint32_t)snprintf(out, 24, "%s%llu%s", console ? " " : "",
                                  (unsigned long long)((v >> 10) + up), UNIT_NAMES[u]);
    if (v >= 10240 - up) {
        uint64_t h = ((v * 10) >> 10) + up;
        return (uint32_t)snprintf(out, 24, "%llu.%llu%s", (unsigned long long)(h / 10),
                                  (unsigned long long)(h % 10), UNIT_NAMES[u]);
    }
    uint64_t h = ((v * 100) >> 10) + up;
    return (uint32_t)snprintf(out, 24, "%llu.%02llu%s", (unsigned long long)(h / 100),
                              (unsigned long long)(h % 100), UNIT_NAMES[u]);
}
