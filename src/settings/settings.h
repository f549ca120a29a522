// The run record below the constants and the screens: the ComputeSettings
// record with its setters and normalisation, the constants' names, the memory
// and disk estimates, the processor clock measurement and the timed phases of
// a run, the exit code of the runs and the dispatcher type through which a
// run reaches its constant. Nothing here draws a menu.
#pragma once

#include <cstdint>

#include "runtime/run_state.h"

struct Heap;

// ---------------------------------------------------------------------------
// Constants of the settings
// ---------------------------------------------------------------------------

// log16(10): hexadecimal digits = floor(decimal digits * DIGITS_TO_HEX) + 1,
// precision words = floor(hex digits / 8) + 2.
constexpr double DIGITS_TO_HEX = 0.8304820237218407;
// log10(16): the decimal digits that a hexadecimal count stands for.
constexpr double HEX_TO_DIGITS = 1.2041199826559246;
// 1 / (4 ln 2): terms of the Euler-Mascheroni series per word of result.
constexpr double EULER_TERMS_FACTOR = 0.36067376022224085;
constexpr uint64_t IO_BUFFER_DEFAULT = 262144;
// Value of io_buffer_per_disk before any digit count is set.
constexpr uint64_t IO_BUFFER_INITIAL = 4096;
constexpr uint64_t IO_BUFFER_MINIMUM = 262144;
constexpr uint64_t MIN_IO_SIZE_MINIMUM = 262144;
constexpr uint64_t POOL_OVERHEAD_BYTES = 1048576;
// What the process holds besides the pool and the twiddle tables, so that a
// run that fits the estimate fits the machine: the program, its libraries and
// its console and file buffers (3.0 MiB measured at the main menu), and the
// touched stack of each thread, of which a run has at most 2^(k+2) at once
// (the conversion's deepest threaded level).
constexpr uint64_t PROCESS_IMAGE_BYTES = 4194304;
constexpr uint64_t PROCESS_THREAD_BYTES = 65536;
constexpr double ADV_SWAP_BUFFER_FACTOR = 6.375;
constexpr uint64_t DIGIT_LIMIT_CAP = 90000000000000ull;
constexpr uint64_t SETTINGS_DEFAULT_DIGITS = 50000000;
// Below these decimal digit counts Basic Swap and Advanced Swap are refused.
constexpr uint64_t BASIC_SWAP_MIN_DIGITS = 50000000;
constexpr uint64_t ADVANCED_SWAP_MIN_DIGITS = 100000000;
// 2^20: smaller outputs are always written as text.
constexpr uint64_t COMPRESSION_MIN_DIGITS = 1048576;
constexpr uint64_t DIGITS_PER_FILE_MINIMUM = 1000000;
// 28 decimal (24 hexadecimal) digits need 5 words.
constexpr uint64_t PRECISION_MIN_WORDS = 5;
constexpr uint32_t THREAD_EXPONENT_MAX = 8;
constexpr uint32_t OUTPUT_PATH_MAX_CHARS = 1023;
constexpr uint64_t TWIDDLE_CAP_WORDS = 500000;
constexpr uint64_t PRODUCT_LIMIT_WORDS = 20000000000000ull;
// output_format: all ones is one compressed file.
constexpr uint64_t OUTPUT_FORMAT_TEXT = 0;
constexpr uint64_t OUTPUT_FORMAT_ONE_FILE = ~(uint64_t)0;

enum ConstantId : uint32_t {
    CONSTANT_SQRT = 0,
    CONSTANT_GOLDEN = 1,
    CONSTANT_E = 2,
    CONSTANT_PI = 3,
    CONSTANT_LOG2 = 4,
    CONSTANT_LOG10 = 5,
    CONSTANT_ZETA3 = 8,
    CONSTANT_CATALAN = 9,
    CONSTANT_EULER = 10,
    CONSTANT_ID_COUNT = 11,
};

enum ComputeMode : uint32_t {
    MODE_AGGRESSIVE = 0,
    MODE_RAM = 1,
    MODE_BASIC_SWAP = 2,
    MODE_ADVANCED_SWAP = 3,
};

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

// One prepared computation, from the menu that builds it to its validation
// file. Change it only through the setters below (or dialogs applying the same
// rules) so the estimates stay current.
struct ComputeSettings {
    uint64_t decimal_digits;
    uint64_t hex_digits;      // 0: hexadecimal output off
    uint64_t precision_words; // floor(H / 8) + 2, H from decimal_digits
    uint32_t thread_exponent; // k: 2^k threads, 0..8
    wchar_t* output_path;     // owned; null: the current directory
    uint64_t output_format;   // 0 text, all ones one .tqz, N digits per .tqz
    uint32_t mode;            // ComputeMode
    uint64_t swap_disk_count; // 0: none chosen (one disk at the default path)
    SwapDiskList* swap_disks; // owned; null when none
    uint64_t min_io_size;     // Advanced Swap "Min I/O Size", bytes
    uint64_t working_memory;  // pool bytes without the overhead
    uint64_t twiddle_bytes;
    uint64_t io_buffer_per_disk; // Advanced Swap "I/O Buffer", bytes per disk
    uint64_t overhead_bytes;
    uint64_t memory_needed; // read as signed by the start test
    uint64_t disk_needed;
    uint32_t constant_id; // ConstantId
    uint32_t algorithm;
    char* name_long;                       // owned
    char* name_short;                      // owned; used in file names
    wchar_t* name_wide;                    // owned; console name
    const wchar_t* const* algorithm_stems; // borrowed, null-terminated
    const wchar_t* const* algorithm_names; // borrowed, null-terminated
    const wchar_t* const* algorithm_menu;  // borrowed, null-terminated
    wchar_t* output_name_dec;              // owned, e.g. "Pi - Dec - Chudnovsky"
    wchar_t* output_name_hex;              // owned
    uint64_t digit_limit;
    uint32_t parameter;    // n of Sqrt(n); exponent a of Euler-Mascheroni
    Heap* heap;            // the run's root Heap, owned by run_computation
    char last_digits[104]; // last min(D, 100) digits as '0'..'9', zero byte
    double cpu_seconds;
    double wall_seconds;
    double phase_cpu_start;
    int64_t phase_counter_start;
    double total_seconds;
    char start_time_text[32];
    char end_time_text[32];
    uint32_t status_level;
    char cpu_brand[49];
    uint64_t logical_processors;
    uint64_t physical_memory;
    uint64_t cpu_hz_init;
    uint64_t cpu_hz_start;
    uint64_t cpu_hz_restart;
    uint64_t cpu_hz_end;
    uint64_t cpu_hz_nominal;
    int64_t run_clock_start; // process milliseconds (64-bit: never wraps)
    int64_t run_counter_start;
    uint64_t run_cycles_start;
    int64_t run_counter_frequency;
    double run_seconds_clock;
    double run_seconds_counter;
    double run_seconds_cycles;
    uint32_t timer_check_failed;
    uint32_t frequency_check_failed;
    uint32_t checks_valid;
    char checksum_text[65];
    uint64_t corrected_errors;
    // Set by a compute-and-verify run whose two results' last digits differ:
    // such a run writes no validation file and the program exits with 1.
    uint32_t verification_failed;
};

// One constant's names, algorithm lists and digit limit.
struct ConstantNameEntry {
    const char* name_long; // null for Sqrt(n) (built from n) and ids 6, 7
    const char* name_short;
    const wchar_t* name_wide;
    const wchar_t* const* algorithm_stems;
    const wchar_t* const* algorithm_names;
    const wchar_t* const* algorithm_menu;
    uint64_t digit_limit; // 0 for ids 6, 7 (no constant)
};

extern const ConstantNameEntry CONSTANT_NAME_TABLE[CONSTANT_ID_COUNT];
extern const wchar_t* const MODE_NAMES[4];

// ---------------------------------------------------------------------------
// Process-wide run state (runtime/run_state.h), and the exit code of the runs
// ---------------------------------------------------------------------------

// The process's exit code after a normal end: 0, or 1 once a run has found
// a failure that is a verdict rather than a fatal error.
extern int run_exit_code;

// The last up to 16 digits of last_digits as 4-bit values: the key a
// compute-and-verify run takes after each of its two decimal writes.
uint64_t run_last_digits_key(const ComputeSettings* s);
// The verdict of a compute-and-verify run on the two results' last-digit keys
// (run_last_digits_key): green "The digits appear to match. Computation
// Successful." or red "The digits do not match. Computation Failed."; a
// mismatch marks the settings failed and sets run_exit_code to 1.
void run_verify_verdict(ComputeSettings* s, uint64_t computation_key, uint64_t verification_key);

// ---------------------------------------------------------------------------
// Test hooks (test_hooks.cpp): environment variables that only the tests set,
// so failure paths can be driven end to end. Unset, the program behaves
// exactly as without them.
// ---------------------------------------------------------------------------

// TESSARY_TEST_VERIFY_FAULT: a compute-and-verify driver corrupts one word of
// its verification result before writing it.
bool run_test_verify_fault();
// TESSARY_TEST_PRODUCT_FAULT=N: the N-th counted product attempt of the
// process (N >= 1) fails its check once. Installed by main.
// TESSARY_TEST_SWAP_READ_FAULT=N: the N-th read request of a swap file in the
// process (N >= 1) fails once as a read fault.
void run_test_hooks_install();
// TESSARY_TEST_STRESS_SECONDS=S: a Stress Test tester stops after the first
// comparison that ends S seconds or more after its start, and the Stress Test
// returns once both have stopped. Negative when unset: the testers never stop.
double run_test_stress_seconds();
// TESSARY_TEST_STRESS_DIGITS=N: each Stress Test size is at most N digits
// (0 when unset: no cap).
uint64_t run_test_stress_digits();
// TESSARY_TEST_STRESS_MISMATCH: every Stress Test comparison sees its second
// word changed.
bool run_test_stress_mismatch();

// One constant's entry: picks the run function by algorithm and mode and
// computes and writes the digits of the prepared settings.
typedef void (*ConstantDispatcher)(ComputeSettings* s);

// ---------------------------------------------------------------------------
// Names
// ---------------------------------------------------------------------------

void settings_assign_constant_names(Heap* heap, ComputeSettings* s, uint32_t id);
void settings_build_output_names(Heap* heap, ComputeSettings* s);

// ---------------------------------------------------------------------------
// Clock measurement
// ---------------------------------------------------------------------------

uint64_t clock_measure_hz();
bool clock_frequency_differs(uint64_t reference_hz, uint64_t measured_hz);
uint32_t clock_check_nominal_mhz(ComputeSettings* s);
void clock_check_start(ComputeSettings* s);
// clock_check_start in its two steps, the clock measurement and the opening
// of the run's timers, so that a preparation running beside the measurement
// (never a computation thread) can be finished between them.
void clock_check_start_measure(ComputeSettings* s);
void clock_check_start_timers(ComputeSettings* s);
// A timed phase: the digit writers close it before writing (clock_accumulate,
// or clock_check_and_restart for the hexadecimal writers) and open a new one
// afterwards (clock_mark_start), so writing never counts as computation.
void clock_mark_start(ComputeSettings* s);
void clock_accumulate(ComputeSettings* s);
void clock_check_and_restart(ComputeSettings* s);
void clock_check_end(ComputeSettings* s);
// The system block closing a run's report, from the settings' processor data.
void sysinfo_print(const ComputeSettings* settings);

// ---------------------------------------------------------------------------
// Settings operations. Setters return null on success or a constant message.
// ---------------------------------------------------------------------------

void settings_init(Heap* heap, ComputeSettings* s);
uint32_t settings_default_thread_exponent();
const wchar_t* settings_set_thread_exponent(ComputeSettings* s, uint32_t k);
const wchar_t* settings_set_constant(Heap* heap, ComputeSettings* s, uint32_t id);
const wchar_t* settings_set_sqrt_radicand(Heap* heap, ComputeSettings* s, uint32_t n);
const wchar_t* settings_set_algorithm(Heap* heap, ComputeSettings* s, uint32_t index);
const wchar_t* settings_set_digits(ComputeSettings* s, uint64_t decimal_digits);
const wchar_t* settings_set_output_path(Heap* heap, ComputeSettings* s, const wchar_t* path);
const wchar_t* settings_set_mode(ComputeSettings* s, uint32_t mode);
void settings_normalize(ComputeSettings* s);
uint64_t settings_estimate(ComputeSettings* s);
// PROCESS_IMAGE_BYTES plus PROCESS_THREAD_BYTES for each of 2^(k+2) threads:
// part of memory_needed beside the pool and the twiddle tables.
uint64_t settings_process_bytes(uint32_t k);
void settings_destroy(ComputeSettings* s);
// 0 when a file can be created in the directory, 1 when not. Never touches a
// "pathcheck.tqp" that it did not create.
int settings_test_path(Heap* heap, const wchar_t* path);

// floor(d * DIGITS_TO_HEX) + 1 and floor(H / 8) + 2.
uint64_t settings_hex_digits_of(uint64_t decimal_digits);
uint64_t settings_precision_of(uint64_t decimal_digits);
// The Euler-Mascheroni exponent a for H hexadecimal digits: n = 2^a terms.
uint32_t settings_euler_exponent(uint64_t hex_digits);
bool settings_is_perfect_square(uint32_t n);

// ---------------------------------------------------------------------------
// Memory and disk estimates of the constants (pure; byte counts)
// ---------------------------------------------------------------------------

void memest_pi(uint64_t n, uint32_t k, int32_t algorithm, int32_t mode, uint64_t* memory,
               uint64_t* disk);
void memest_zeta3(uint64_t n, uint32_t k, int32_t algorithm, int32_t mode, uint64_t* memory,
                  uint64_t* disk);
void memest_catalan(uint64_t n, uint32_t k, int32_t algorithm, int32_t mode, uint64_t* memory,
                    uint64_t* disk);
void memest_log2(uint64_t n, uint32_t k, int32_t algorithm, int32_t mode, uint64_t* memory,
                 uint64_t* disk);
void memest_log10(uint64_t n, uint32_t k, int32_t algorithm, int32_t mode, uint64_t* memory,
                  uint64_t* disk);
void memest_e(uint64_t n, uint32_t k, int32_t algorithm, int32_t mode, uint64_t* memory,
              uint64_t* disk);
void memest_euler(uint64_t n, uint32_t k, int32_t algorithm, int32_t mode, uint64_t* memory,
                  uint64_t* disk);
uint64_t memest_sqrt_family(uint64_t n, uint32_t k);
uint64_t memest_base_conversion(uint64_t n);
// Dispatch by constant on precision words (settings) or on a digit count.
void memest_by_precision(uint32_t id, uint64_t n, int32_t algorithm, uint32_t k, int32_t mode,
                         uint64_t* memory, uint64_t* disk);
void memest_by_constant(uint32_t id, uint64_t decimal_digits, int32_t algorithm, uint32_t k,
                        int32_t mode, uint64_t* memory, uint64_t* disk);
// The 5-step minimum of the out-of-core products besides buffers and tables.
uint64_t advswap_min_buffer_bytes(uint64_t words, uint32_t k, uint64_t disks, uint64_t min_io);
// The element buffers alone of the 5-step figure, with the reshaped Hybrid
// NTT parameters (kt, m) of the product of two (words + 100)-word operands.
uint64_t advswap_element_bytes(uint64_t words, uint32_t k, uint32_t* kt, uint32_t* m);
// The 3-step figure of the memory dialog.
uint64_t advswap_three_step_bytes(uint64_t words, uint32_t k, uint64_t disks, uint64_t min_io);

// The first reason the settings cannot start, or null when they can.
const wchar_t* settings_start_refusal(const ComputeSettings* s);
// The swap disk list: append a copy of path; release the list and its paths.
void swap_disks_append(Heap* heap, SwapDiskList* list, const wchar_t* path);
void swap_disks_release(SwapDiskList* list);

// Entry of algorithm_stems / algorithm_names for the chosen algorithm; the
// stem is null for a compute-and-verify algorithm, the name "" past the list.
const wchar_t* settings_algorithm_stem(const ComputeSettings* s);
const wchar_t* settings_algorithm_name(const ComputeSettings* s);
// Rebuilds the three Sqrt(n) names from parameter (general allocator).
void settings_rebuild_sqrt_names(ComputeSettings* s);
// The Custom Compute start test on the precision (Advanced Swap minimum etc.).
uint64_t advswap_minimum_total(const ComputeSettings* s);
// max(1, count) x per_disk, saturating instead of wrapping.
uint64_t saturating_disks_times(uint64_t count, uint64_t per_disk);
uint64_t saturating_add(uint64_t a, uint64_t b);
