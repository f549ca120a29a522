// The Benchmark Validator: reads a validation file up to its "----", finds
// the 64 checksum characters after the "Checksum" label and applies the
// check. For results of versions 0.4.x and earlier the user types the data
// those versions printed instead.
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "bench/bench.h"
#include "platform/platform.h"
#include "runtime/runtime.h"

namespace {

constexpr uint32_t PATH_LIMIT = 1019;  // ".txt" and the terminator fit in 1024
constexpr uint32_t VERSION_LIMIT = 79;
constexpr uint32_t PROCESSOR_LIMIT = 48;
constexpr uint32_t CHECKSUM_LIMIT = 32;

// One line typed in bright cyan, its first limit characters kept (the rest
// of a longer line is dropped). Returns the characters kept.
uint32_t read_text_line(wchar_t* out, uint32_t limit) {
    console_color_cyan(1);
    uint64_t n = console_read_text_line(out, uint64_t(limit) + 1);
    console_color_normal();
    return n < limit ? uint32_t(n) : limit;
}

uint64_t read_u64_typed() {
    console_color_cyan(1);
    uint64_t value = 0;
    while (!console_scan_u64(&value)) {
    }
    console_color_normal();
    return value;
}

struct ByteBlock {
    uint8_t* data;
    uint64_t length;
    uint64_t capacity;
};

void block_put(ByteBlock* b, uint8_t byte) {
    if (b->length == b->capacity) {
        uint64_t capacity = b->capacity * 2;
        uint8_t* data = (uint8_t*)heap_alloc(nullptr, capacity, 8);
        std::memcpy(data, b->data, (size_t)b->length);
        heap_free(b->data);
        b->data = data;
        b->capacity = capacity;
    }
    b->data[b->length++] = byte;
}

// The typed-in check of versions up to 0.4.x; version null for 0.3.1 and
// earlier, whose checksums carry no version term.
void enter_data_common(const char* version, uint32_t version_length) {
    wchar_t line[PROCESSOR_LIMIT + 1];
    console_print(L"Processor (exactly as written): ");
    uint32_t n = read_text_line(line, PROCESSOR_LIMIT);
    uint8_t processor[PROCESSOR_LIMIT] = {};
    for (uint32_t i = 0; i < n; i++) processor[i] = (uint8_t)line[i];
    console_print(L"\n");

    console_print(L"CPU Frequency (no commas): ");
    uint64_t frequency = read_u64_typed();
    console_print(L"\n");
    console_print(L"Threads:    ");
    uint32_t k = console_read_option(L"2^", 0, 8);
    console_print(L"Digits (no commas): ");
    uint64_t digits = read_u64_typed();
    console_print(L"\n");
    console_print(L"Checksum (all lowercase): ");
    wchar_t typed[CHECKSUM_LIMIT + 1];
    uint32_t m = read_text_line(typed, CHECKSUM_LIMIT);
    console_print(L"\n");
    // A short checksum reads as if padded with '0'.
    char checksum[CHECKSUM_LIMIT];
    for (uint32_t i = 0; i < CHECKSUM_LIMIT; i++) checksum[i] = i < m ? (char)typed[i] : '0';

    uint64_t V0 = (uint64_t)validate_parse_hex32(checksum) << 32 |
                  validate_parse_hex32(checksum + 8);
    uint64_t V1 = (uint64_t)validate_parse_hex32(checksum + 16) << 32 |
                  validate_parse_hex32(checksum + 24);
    uint64_t A = ~V0;
    uint64_t low60 = (uint64_t(1) << 60) - 1;
    uint64_t s = A & low60;
    uint64_t x = validate_mulmod(V1, validate_checksum_pow(VALIDATE_PRIME - 1 - s)) | (A & ~low60);
    uint64_t r = validate_hash_bytes_u64(s) ^ x ^ validate_hash_bytes_u64(digits) ^
                 validate_hash_bytes_u64(k) ^ validate_hash_bytes_u64(frequency) ^
                 validate_hash_bytes(processor, PROCESSOR_LIMIT);
    if (version) r ^= validate_hash_bytes(version, version_length);
    if (r >> 32) fatal_error(L"Invalid Checksum");

    uint32_t bits = (uint32_t)r;
    float seconds;
    std::memcpy(&seconds, &bits, 4);
    console_print(L"Validated Time: ");
    console_color_yellow(1);
    console_printf("%g", (double)seconds);
    console_color_normal();
}

}  // namespace

void validate_enter_data_v031() { enter_data_common(nullptr, 0); }

void validate_enter_data() {
    console_print(L"\n\nEnter validation data:\n\n"
                  L"Program Version (exactly as written) (SPACE if version 0.3.1 or earlier):\n");
    wchar_t line[VERSION_LIMIT + 1];
    uint32_t n = read_text_line(line, VERSION_LIMIT);
    console_print(L"\n");
    if (n == 1) {
        validate_enter_data_v031();
        return;
    }
    char version[VERSION_LIMIT];
    for (uint32_t i = 0; i < n; i++) version[i] = (char)line[i];
    enter_data_common(version, n);
}

void validate_benchmark() {
    console_color_magenta(1);
    console_print(L"Benchmark Validator");
    console_color_normal();
    console_print(L"\n\nEnter Path of Validation File: (SPACE for version 0.4.x or earlier)\n");
    wchar_t path[1024];
    uint32_t n = read_text_line(path, PATH_LIMIT);
    if (n == 1) {
        validate_enter_data();
        return;
    }
    if (n < 5 || std::wcscmp(path + n - 3, L"txt") != 0) std::wcscat(path, L".txt");

    // A pipe or device typed as the file is refused, never waited on.
    FILE* file = file_open_regular(path);
    if (!file) fatal_file_error(L"Unable to open or create file.", path, true);

    // 16 placeholder bytes, replaced by F(s1) and F(s2) before hashing, then
    // the file through its first "----".
    ByteBlock block = {(uint8_t*)heap_alloc(nullptr, 16, 8), 0, 16};
    for (const char* p = "0123456789abcdef"; *p; p++) block_put(&block, (uint8_t)*p);
    uint32_t dashes = 0;
    while (dashes < 4) {
        int c = std::fgetc(file);
        if (c == EOF || block.length - 16 >= VALIDATE_MAX_TEXT_BYTES) fatal_error(L"Invalid File");
        block_put(&block, (uint8_t)c);
        dashes = c == '-' ? dashes + 1 : 0;
    }

    // The label's letters are matched only while a line has seen no ':'; the
    // match count carries over line breaks.
    static const char LABEL[] = "Checksum";
    uint32_t matched = 0;
    bool line_start = false;
    uint64_t tail = 0;
    while (matched < 8) {
        int c = std::fgetc(file);
        if (c == EOF || ++tail > VALIDATE_MAX_TAIL_BYTES) fatal_error(L"Invalid File");
        if (c == '\n') line_start = true;
        if (c == ':') line_start = false;
        if (line_start && c == LABEL[matched]) matched++;
    }
    if (std::fgetc(file) == EOF) fatal_error(L"Invalid File");  // the colon
    char checksum[64];
    uint32_t held = 0;
    while (held < 64) {
        int c = std::fgetc(file);
        if (c == EOF || ++tail > VALIDATE_MAX_TAIL_BYTES) fatal_error(L"Invalid File");
        if (c != ' ') checksum[held++] = (char)c;
    }
    file_close_checked(file);

    bool passed = validate_check_bytes((const char*)block.data + 16, block.length - 16, checksum);
    heap_free(block.data);
    console_print(L"\n");
    if (!passed)
        fatal_error(L"Validation Failed - File is either invalid or has been tampered with.");
    console_color_green(1);
    console_print(L"Validation Passed!");
    console_color_normal();
}
