// Validation files: the signed text of a finished run, its file, and the
// Benchmark Validator that checks such a file.
//
// The checksum catches edits made to a file after it was written. It is not a
// signature: the prime and base below ship in every build, so a determined
// forger who reads them can compute a passing checksum for any text.
#pragma once

#include <cstdint>

struct ComputeSettings;
struct ByteTextBuffer;

// The checksum's modulus (a 61-bit prime, 2^61 - 1) and base, 1 < b < p.
// Writer, file check and typed-in checks all use these two; a file signed
// with other values does not pass.
inline constexpr uint64_t VALIDATE_PRIME = (uint64_t(1) << 61) - 1;
inline constexpr uint64_t VALIDATE_BASE = 0x1C4D3F29B6E57A1ull;

// A validation text is a few KB; a file whose "----" has not come by this
// many bytes (a digit file typed by mistake) is refused as "Invalid File"
// instead of being read whole into memory.
inline constexpr uint64_t VALIDATE_MAX_TEXT_BYTES = uint64_t(1) << 20;

// The validation file of one finished run, in memory; blocks from the
// general-purpose allocator so the record outlives the run's Heap.
struct ValidationText {
    char* text;           // ASCII, "\r\n" line ends, NUL-terminated (the NUL is not written)
    char* constant_name;  // copy of the settings' short name
    uint64_t decimal_digits;
};

// Builds lines 1-27 from the settings of a finished run; writes the
// settings' checksum text.
void validate_build_text(ValidationText* record, ComputeSettings* settings);
void validate_append_checksum(ComputeSettings* settings, const ByteTextBuffer* buffer);
// Checksum text of the given signed bytes into out (64 characters and a NUL).
void validate_sign_bytes(const char* bytes, uint64_t length, double computation_time,
                         double total_time, char out[65]);
// Whether the signed bytes (through the first "----") match the 64 characters.
bool validate_check_bytes(const char* bytes, uint64_t length, const char checksum[64]);
// XOR fold of the four 64-bit halves of SHA-256(bytes).
uint64_t validate_hash_bytes(const void* bytes, uint64_t length);
// F of a 64-bit number given as its 8 bytes, least significant first.
uint64_t validate_hash_bytes_u64(uint64_t x);
// VALIDATE_BASE ^ exponent mod VALIDATE_PRIME.
uint64_t validate_checksum_pow(uint64_t exponent);
uint64_t validate_mulmod(uint64_t a, uint64_t b);
void validate_text_free(ValidationText* record);

// "Validation - <name> - <digits grouped>.txt" in the current directory;
// prints "Result File: " and the name.
void validate_write_file(const ValidationText* record);

// Advanced Options -> Validate a Benchmark.
void validate_benchmark();
void validate_enter_data();
void validate_enter_data_v031();
uint32_t validate_parse_hex32(const char* text);

// SHA-256 (FIPS 180-4) of bytes; H0..H7 as eight 32-bit words.
void sha256_words(const void* bytes, uint64_t length, uint32_t out[8]);
