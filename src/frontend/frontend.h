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
// Main program and menus
// ---------------------------------------------------------------------------

void menu_main();
void menu_print_banner();
void menu_about();
void menu_advanced_options();
void menu_word_of_warning();

void menu_benchmark_pi();
void run_benchmark_pi(uint64_t decimal_digits, uint32_t k, int64_t expected);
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
