// Digit text of long runs, formatted straight into a file's buffer.
//
// A run of digits is addressed by position: digit p of a word array is digit
// p % D (most significant first) of the word p / D counted from the top word
// (D = 9 decimal digits per base-10^9 word, 8 hexadecimal digits per 32-bit
// word); past the lowest word every digit is 0. So any slice [p, p + n) can be
// formatted on its own, and a long slice is cut into pieces that threads
// format side by side, each writing only its own bytes of the buffer.
#include <cstring>

#include "output/output_internal.h"

namespace {

// "00" .. "99": two decimal digits per table read.
struct PairTable {
    char c[200];
    constexpr PairTable() : c() {
        for (int i = 0; i < 100; i++) {
            c[2 * i] = char('0' + i / 10);
            c[2 * i + 1] = char('0' + i % 10);
        }
    }
};
constexpr PairTable PAIRS;
const char HEX_CHARS[] = "0123456789abcdef";

// The nine low decimal digits of w, most significant first; a word of 10^9
// or more (never made by a conversion) keeps only those nine, as the digit
// source does.
inline void dec9(char* o, uint32_t w) {
    uint32_t a = w / 100000000u;
    uint32_t r = w - a * 100000000u;
    o[0] = char('0' + a % 10);
    uint32_t b = r / 1000000u;
    r -= b * 1000000u;
    uint32_t c = r / 10000u;
    r -= c * 10000u;
    uint32_t d = r / 100u;
    r -= d * 100u;
    std::memcpy(o + 1, PAIRS.c + 2 * b, 2);
    std::memcpy(o + 3, PAIRS.c + 2 * c, 2);
    std::memcpy(o + 5, PAIRS.c + 2 * d, 2);
    std::memcpy(o + 7, PAIRS.c + 2 * r, 2);
}

inline void hex8(char* o, uint32_t w) {
    for (int i = 0; i < 8; i++)
        o[i] = HEX_CHARS[(w >> (28 - 4 * i)) & 15];
}

template <uint32_t D, void (*Word)(char*, uint32_t)>
void format_slice(char* out, const uint32_t* words, uint64_t length, uint64_t p, uint64_t n) {
    char tmp[D];
    while (n > 0) {
        uint64_t w = p / D;
        uint32_t at = uint32_t(p % D);
        if (w >= length) {
            std::memset(out, '0', size_t(n));
            return;
        }
        uint32_t value = words[length - 1 - w];
        if (at == 0 && n >= D) {
            // Whole words: the common case, straight into the output.
            uint64_t whole = n / D;
            if (whole > length - w) whole = length - w;
            const uint32_t* src = words + (length - 1 - w);
            for (uint64_t i = 0; i < whole; i++)
                Word(out + i * D, *(src - i));
            out += whole * D;
            p += whole * D;
            n -= whole * D;
            continue;
        }
        Word(tmp, value);
        uint64_t take = D - at < n ? D - at : n;
        std::memcpy(out, tmp + at, size_t(take));
        out += take;
        p += take;
        n -= take;
    }
}

struct FormatJob {
    char* out;
    const uint32_t* words;
    uint64_t length;
    uint64_t p;
    uint64_t n;
    int32_t radix;
};

void format_job(const FormatJob* j) {
    if (j->radix == 16)
        format_slice<8, hex8>(j->out, j->words, j->length, j->p, j->n);
    else
        format_slice<9, dec9>(j->out, j->words, j->length, j->p, j->n);
}

uint32_t format_thread(void* argument) {
    format_job((const FormatJob*)argument);
    return 0;
}

} // namespace

void digits_format_parts(char* out, const uint32_t* words, uint64_t length, int32_t radix,
                         uint64_t p, uint64_t n, uint32_t parts) {
    if (parts < 2) {
        FormatJob j{out, words, length, p, n, radix};
        format_job(&j);
        return;
    }
    if (parts > DIGITS_FORMAT_MAX_THREADS) parts = DIGITS_FORMAT_MAX_THREADS;
    FormatJob jobs[DIGITS_FORMAT_MAX_THREADS];
    ThreadSlot slots[DIGITS_FORMAT_MAX_THREADS];
    // Bounds from the whole length, so that the parts tile [0, n) whether or
    // not `parts` divides it.
    for (uint32_t i = 0; i < parts; i++) {
        uint64_t a = n * i / parts, b = n * (i + 1) / parts;
        jobs[i] = {out + a, words, length, p + a, b - a, radix};
    }
    for (uint32_t i = 1; i < parts; i++)
        thread_start_plain(&slots[i], format_thread, &jobs[i]);
    format_job(&jobs[0]);
    for (uint32_t i = 1; i < parts; i++)
        thread_join(&slots[i]);
}

void digits_format(char* out, const uint32_t* words, uint64_t length, int32_t radix, uint64_t p,
                   uint64_t n) {
    uint64_t parts = n / DIGITS_FORMAT_THREAD_BYTES;
    uint64_t cpus = sysinfo_logical_processors();
    if (parts > cpus) parts = cpus;
    digits_format_parts(out, words, length, radix, p, n, uint32_t(parts));
}
