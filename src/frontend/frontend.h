// Console front end and computation driver: the main menu and its screens,
// Benchmark Pi, the Custom Compute screen and its dialogs, and
// run_computation, through which every computation runs. The settings record
// it fills lies below it, in settings/.
#pragma once

#include <cstdint>

#include "settings/settings.h"

// Benchmark sizes with the last ten digits of Pi at that size.
struct BenchPiSize {
    uint64_t decimal_digits;
    int64_t last_digits;
};
// Twelve rows, the end row {0, 0}, three larger rows, two zero rows.
constexpr uint32_t BENCH_PI_SIZE_ROWS = 18;
constexpr uint32_t BENCH_PI_LISTED_ROWS = 12;
extern const BenchPiSize BENCH_PI_SIZES[BENCH_PI_SIZE_ROWS];
// Entry j: last ten digits of the first 2^j digits of Pi, j = 20..37; entry 38
// is -1 (end of the list); entries below 20 are 0.
constexpr uint32_t DUOPI_FIRST_EXPONENT = 20;
constexpr uint32_t DUOPI_ENTRIES = 39;
extern const int64_t DUOPI_LAST_DIGITS[DUOPI_ENTRIES];
extern const wchar_t* const DUOPI_MULTIPLIERS[10];
extern const wchar_t* const DUOPI_UNITS[5];

// ---------------------------------------------------------------------------
// Batch Benchmark Pi: Pi by Chudnovsky in Ram Only mode over a run of sizes of
// one family, each size repeated, checked and reported with the validation
// file of its fastest trial.
// ---------------------------------------------------------------------------

enum BatchType : uint32_t {
    BATCH_STANDARD = 0, // the rows of BENCH_PI_SIZES, options 1..12
    BATCH_DUOPI = 1,    // 2^e digits, option e = 20..37
    BATCH_DENSE = 2,    // DENSE_MANTISSAS[b % 8] * 10^(b / 8) digits, option b = 24..96
};
constexpr uint32_t BATCH_TYPE_COUNT = 3;

struct BatchSettings {
    uint32_t batch_type;      // BatchType
    uint64_t start_digits;    // a size of the family, at most end_digits
    uint64_t end_digits;      // a size of the family
    uint32_t thread_exponent; // 2^k threads
    uint64_t max_iterations;  // trials per size at most; at least 1
    uint64_t stop_seconds;    // no further trial once a size's times reach this
};

// The settings screen's names (ended by a null entry), the type menu's texts
// and each type's {starting, ending} size.
extern const wchar_t* const BATCH_TYPE_NAMES[BATCH_TYPE_COUNT + 1];
extern const wchar_t* const BATCH_TYPE_DESCRIPTIONS[BATCH_TYPE_COUNT];
extern const uint64_t BATCH_TYPE_DEFAULT_SIZES[BATCH_TYPE_COUNT][2];
extern const uint64_t DENSE_MANTISSAS[8];
constexpr uint32_t DENSE_FIRST_OPTION = 24;
// The Dense list ends with the last size at most this: 10^13 digits.
constexpr uint64_t DENSE_LIST_BOUND = 10000000000050ull;

// A size family: its options first..last, each option's digit count and the
// expected last ten digits of Pi there (-1: no digit check).
struct BatchFamily {
    uint32_t first_option;
    uint32_t (*last_option)();
    uint64_t (*digits)(uint32_t option);
    int64_t (*expected)(uint32_t option);
};
const BatchFamily* bench_batch_family(uint32_t batch_type);

void bench_batch_menu();
void bench_batch_defaults(BatchSettings* b);
// The settings loop; returns when "Start Benchmarks!" (0) is chosen.
void bench_batch_settings(BatchSettings* b);
void bench_batch_print_settings(const BatchSettings* b);
// Configures s (from settings_init) by the setters in their order; the first
// refusal ends the chain and is returned, else null.
const wchar_t* bench_batch_memory_needed(ComputeSettings* s, uint32_t constant_id,
                                         uint32_t radicand, uint32_t algorithm, uint64_t digits,
                                         uint32_t k, uint32_t mode);
void bench_batch_choose_type(BatchSettings* b);
void bench_batch_edit_start_standard(BatchSettings* b);
void bench_batch_edit_end_standard(BatchSettings* b);
void bench_batch_edit_start_duopi(BatchSettings* b);
void bench_batch_edit_end_duopi(BatchSettings* b);
void bench_batch_edit_start_dense(BatchSettings* b);
void bench_batch_edit_end_dense(BatchSettings* b);

struct ValidationText;

void bench_batch_run_standard(const BatchSettings* b);
void bench_batch_run_duopi(const BatchSettings* b);
void bench_batch_run_dense(const BatchSettings* b);
// One trial: Pi to d digits with 2^k threads, the digit check when expected
// is not -1, and its validation text into text. Returns the computation time;
// a trial whose settings are refused is reported, not run, and returns a
// negative time with text untouched.
double bench_batch_run_one(ValidationText* text, uint64_t digits, uint32_t k, int64_t expected);
void bench_batch_report_size(uint64_t digits, uint64_t trials, double total_seconds,
                             double best_seconds, const ValidationText* kept);

// The trials of one size: run one, then more while fewer than max_iterations
// have run and their times add up to less than stop_seconds; the validation
// text of the fastest (the first of equal times) is kept. trial is
// bench_batch_run_one (or a test's stand-in). False when the first trial did
// not run: then nothing is kept.
typedef double (*BatchTrial)(ValidationText* text, uint64_t digits, uint32_t k, int64_t expected);
struct BatchSizeResult {
    uint64_t trials;
    double total_seconds;
    double best_seconds;
};
bool bench_batch_trials(const BatchSettings* b, uint64_t digits, int64_t expected, BatchTrial trial,
                        ValidationText* kept, BatchSizeResult* result);

// ---------------------------------------------------------------------------
// Main program and menus
// ---------------------------------------------------------------------------

void menu_main();
void menu_print_banner();
void menu_about();
void menu_advanced_options();
void menu_word_of_warning();

void menu_benchmark_pi();
void run_benchmark_pi(uint64_t decimal_digits, uint32_t k, int64_t expected);
// The settings of a Benchmark Pi run: Pi, Chudnovsky, d digits, 2^k threads,
// the current directory, plain text, Ram Only. The first setter's refusal (or
// the start test's) is returned, else null.
const wchar_t* bench_pi_configure(ComputeSettings* s, uint64_t d, uint32_t k);
// The verdict on the last ten digits of "Pi - Dec - Chudnovsky.txt" against
// expected and the run's corrected errors; the line of success is preceded by
// "\n" when success_on_new_line.
void bench_pi_verdict(const ComputeSettings* s, int64_t expected, bool success_on_new_line);
// "k = " in 0..8.
uint32_t menu_read_thread_exponent();

void menu_custom_compute();
void menu_custom_settings_loop(ComputeSettings* s);
void menu_print_settings(const ComputeSettings* s);

void menu_select_constant(ComputeSettings* s);
void menu_select_algorithm(ComputeSettings* s);
void menu_enter_digits(ComputeSettings* s);
void menu_enter_hex_digits(ComputeSettings* s);
void menu_enter_output_path(ComputeSettings* s);
void menu_select_output_format(ComputeSettings* s);
void menu_select_mode(ComputeSettings* s);
void menu_enter_swap_disks(ComputeSettings* s);
void menu_advswap_memory_cap(ComputeSettings* s);
void menu_advswap_min_io_size(ComputeSettings* s);
void menu_advswap_io_buffer(ComputeSettings* s);

// ---------------------------------------------------------------------------
// Computation run
// ---------------------------------------------------------------------------

// Prints the settings, prepares memory and tables, runs the constant's
// dispatcher and prints the summary. Returns wall_seconds.
double run_computation(ComputeSettings* s);
void run_print_digit(char digit, uint32_t* group, uint32_t* row, uint64_t* position);
uint32_t run_print_u32(uint32_t value);
uint32_t run_print_u64(uint64_t value);
void run_enable_volume_privilege();
