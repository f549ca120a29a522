// Validation files: the signed text of a finished run, its file, and the
// Benchmark Validator that checks such a file; and the Stress Test, whose two
// testers compute every constant by two formulas and compare the results.
//
// The checksum catches edits made to a file after it was written. It is not a
// signature: the prime and base below ship in every build, so a determined
// forger who reads them can compute a passing checksum for any text.
#pragma once

#include <cstdint>

#include "constants/constants.h"

struct ComputeSettings;
struct ByteTextBuffer;
struct BigFloat;
struct Heap;

// The checksum's modulus (a 61-bit prime, 2^61 - 1) and base, 1 < b < p.
// Writer, file check and typed-in checks all use these two; a file signed
// with other values does not pass.
inline constexpr uint64_t VALIDATE_PRIME = (uint64_t(1) << 61) - 1;
inline constexpr uint64_t VALIDATE_BASE = 0x1C4D3F29B6E57A1ull;

// A validation text is a few KB; a file whose "----" has not come by this
// many bytes (a digit file typed by mistake) is refused as "Invalid File"
// instead of being read whole into memory.
inline constexpr uint64_t VALIDATE_MAX_TEXT_BYTES = uint64_t(1) << 20;
// Bytes read after the signed text while looking for the checksum: the
// writer puts "\r\n\r\nChecksum:" and 64 characters right behind it; a file
// without them within this much is refused at once, whatever its size.
inline constexpr uint64_t VALIDATE_MAX_TAIL_BYTES = 4096;

// The validation file of one finished run, in memory; blocks from the
// general-purpose allocator so the record outlives the run's Heap.
struct ValidationText {
    char* text;          // ASCII, "\r\n" line ends, NUL-terminated (the NUL is not written)
    char* constant_name; // copy of the settings' short name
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

// ---------------------------------------------------------------------------
// Stress Test (stress_menu.cpp, stress_tester.cpp, stress_sizing.cpp)
// ---------------------------------------------------------------------------

// The menu's memory limits, 0.5 GiB to 136 GiB, then a 0 entry.
constexpr uint32_t STRESS_MEMORY_LIMIT_ROWS = 18;
extern const uint64_t STRESS_MEMORY_LIMITS[STRESS_MEMORY_LIMIT_ROWS + 1];
// A typed limit below 256 MiB is refused.
constexpr uint64_t STRESS_MINIMUM_LIMIT = 268435456;
// A tester with this little memory or less cannot run.
constexpr uint64_t STRESS_MINIMUM_TESTER_BYTES = 4194304;
// Sizing leaves this much of a tester's memory unplanned.
constexpr uint64_t STRESS_SIZING_SLACK = 2097152;
// Sizing doubles upwards from this digit count.
constexpr uint64_t STRESS_SIZING_START_DIGITS = 1048576;

// The entries this build offers: those below the largest signed value of
// the address width (all 18 on x64; those below 2 GiB in tessary-ia32).
uint32_t stress_limit_count();
// Bytes of the twiddle tables for the largest FFT either tester can use (the
// products of 500,000-word operands), taken out of the limit before halving.
uint64_t stress_twiddle_reserve();
// What the process holds besides the pools and the tables (the program and
// the touched stacks of both testers' threads), also taken out of the limit:
// the pools are committed whole, so the process peaks at their sum plus these.
uint64_t stress_process_reserve();
// (limit - both reserves) / 2: each tester's pool.
uint64_t stress_tester_bytes(uint64_t limit);

// Main menu option 2: the memory-limit menu, then stress_start.
void stress_menu();
// Error correction off, the twiddle tables, two pools, the tester "Thread 1"
// on a new thread and "Thread 0" on this one. Never returns, unless the test
// hook bounds the testers' time (then it returns once both have stopped).
void stress_start(uint64_t limit);

// The tester on the new thread: its pool, pool bytes and selector (0).
struct StressTesterArgs {
    Heap* heap;
    uint64_t memory;
    uint32_t selector;
};
uint32_t stress_thread_entry(void* args);

// One tester: selector 1 is labelled "Thread 0", selector 0 "Thread 1". Takes
// its schedule forever, each constant at the largest size that fits memory by
// both formulas.
void stress_thread(Heap* heap, uint64_t memory, uint32_t selector);
// The smaller of the two formulas' largest sizes for memory - 2 MiB.
uint64_t stress_max_digits(Heap* heap, uint32_t constant_id, uint64_t memory);
// The largest decimal digit count whose Memory Needed (settings_estimate, Ram
// Only, the default thread exponent) is at most budget: doubling from 2^20
// digits, then bisection. At least 2^20 digits, at most the constant's limit.
uint64_t stress_max_digits_alg(Heap* heap, uint32_t constant_id, uint32_t algorithm,
                               uint64_t budget);
// The verdict of one pair. Equal words print the passed line and return; a
// mismatch prints the error and ends the program with exit code 1.
void stress_compare(uint32_t label, uint32_t first, uint32_t second, uint64_t test_number,
                    int64_t start);
void stress_result_free(BigFloat* result);
// The word both results are compared by: the p-th from the most significant
// end (a result shorter than p words had zeros there).
uint32_t stress_compared_word(const BigFloat* result, uint64_t p);

// The Euler-Mascheroni compute functions take the exponent a after the Heap.
typedef void (*StressComputeWithExponent)(Heap* heap, uint32_t a, BigFloat* out, uint64_t p,
                                          uint32_t k, int32_t status_level);

// One formula of a schedule step: the text after the digit count and its
// compute function (for the Euler-Mascheroni constant the one taking a, with
// a + exponent_offset).
struct StressFormula {
    const wchar_t* text;
    ConstantComputeRam compute;
    StressComputeWithExponent compute_with_exponent;
    uint32_t exponent_offset;
};

// One step of a schedule: the constant and its two formulas in order.
struct StressStep {
    uint32_t constant_id;
    const StressFormula* first;
    const StressFormula* second;
};

// Fills out with the formula's constant to p words, silently (status level
// 0), with 2^k threads; a is the Euler-Mascheroni exponent for p's digits.
void stress_compute(Heap* heap, const StressFormula* f, BigFloat* out, uint64_t p, uint32_t k,
                    uint32_t a);

// The schedules of "Thread 0" and "Thread 1", started again after their last
// step.
extern const StressStep* const STRESS_SCHEDULES[2];
extern const uint32_t STRESS_SCHEDULE_STEPS[2];
