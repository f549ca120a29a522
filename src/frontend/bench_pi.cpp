// Benchmark Pi: Pi by the Chudnovsky formula in Ram Only mode to a listed
// size, its last ten digits checked against the true ones, then the verdict
// and the validation file.
#include <cstdio>

#include "bench/bench.h"
#include "frontend/frontend.h"
#include "frontend/frontend_internal.h"
#include "platform/platform.h"
#include "runtime/runtime.h"

// Offers listed sizes of Pi, runs the chosen one and compares the last ten digits of the written
// text file with a table. menu_benchmark_pi settles thread exponent and size, then
// run_benchmark_pi configures, computes, gives the verdict and writes the validation file. The
// verdict reads the file left by run_computation, so it must follow the run. The batch benchmark
// shares the tables, the estimate, the configuration and the verdict, but skips a refused size
// where run_benchmark_pi ends in a fatal error.
const BenchPiSize BENCH_PI_SIZES[BENCH_PI_SIZE_ROWS] = {
    {25000000ull, 6191884322ll},
    {50000000ull, 7945652654ll},
    {100000000ull, 187751592ll},
    {250000000ull, 3452027780ll},
    {500000000ull, 3293261427ll},
    {1000000000ull, 5275045519ll},
    {2500000000ull, 7255998083ll},
    {5000000000ull, 5440797257ll},
    {10000000000ull, 4758821220ll},
    {25000000000ull, 9913806533ll},
    {50000000000ull, 7510930042ll},
    {100000000000ull, 191295669ll},
    {0, 0},
    // Beyond the menu's list; other users of the table read them.
    {500000000000ull, 9054201320ll},
    {1000000000000ull, 6680122702ll},
    {2500000000000ull, 8718886518ll},
    {0, 0},
    {0, 0},
};

// clang-format off
const int64_t DUOPI_LAST_DIGITS[DUOPI_ENTRIES] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // never read
    1637429204ll,  // 2^20
    3664312379ll,
    638311120ll,
    6340425119ll,
    5273188571ll,
    5226097306ll,
    6223409803ll,
    5448946822ll,
    804962812ll,
    7422375529ll,
    6495505184ll,  // 2^30
    913685104ll,
    2422262299ll,
    5603066578ll,
    4654009194ll,
    8765781155ll,
    9247382865ll,
    4195937134ll,  // 2^37
    -1,
};
// clang-format on

const wchar_t* const DUOPI_MULTIPLIERS[10] = {L"  1", L"  2", L"  4", L"  8", L" 16",
                                              L" 32", L" 64", L"128", L"256", L"512"};
const wchar_t* const DUOPI_UNITS[5] = {L" ", L"K", L"M", L"G", L"T"};

uint32_t menu_read_thread_exponent() {
    console_print(L"\n");
    return console_read_option(L"k = ", 0, THREAD_EXPONENT_MAX);
}

void print_memory_column(uint64_t bytes) {
    console_print(L"            ");
    console_set_attribute(14);
    console_print_bytes(bytes, 0);
    console_set_attribute(7);
    console_print(L"\n");
}

// Writes the size fields directly instead of going through settings_set_digits, so a menu can
// estimate many sizes on one record with no refusal to handle. The precision is one word per 8 hex
// digits, rounded down, plus two: 100 hex digits give 12 + 2 = 14 words.
void estimate_for_digits(ComputeSettings* s, uint64_t d) {
    s->decimal_digits = d;
    s->hex_digits = settings_hex_digits_of(d);
    s->precision_words = s->hex_digits / 8 + 2;
    settings_estimate(s);
}

bool size_listed(const ComputeSettings* s) {
#if defined(TQ_TARGET_IA32)
    // On this target a size is listed only while it needs less than 2 GiB; exactly 2 GiB is
    // already left out.
    return s->memory_needed < 0x80000000ull;
#else
    (void)s;
    return true;
#endif
}

void menu_benchmark_pi() {
    print_colored(13, L"Benchmark Pi:");
    console_print(L"\n\n");
    uint32_t k = settings_default_thread_exponent();
    // With a default exponent of 0 there is nothing to choose, and the question is skipped.
    if (k > 0) {
        console_print(L"Select a Benchmark Type:");
        console_print(L"\n\n");
        console_print(L"  0     ");
        print_colored(10, L"Single-Threaded");
        console_print(L"\n");
        console_print(L"  1     ");
        print_colored(10, L"Multi-Threaded");
        console_print(L"\n\n");
        // The answer is not the exponent: 0 forces k to 0, while 1 keeps the default k.
        if (console_read_option(L"option: ", 0, 1) == 0) k = 0;
        console_print(L"\n");
    }
    console_print(L"Select a Benchmark Size:");
    console_print(L"\n\n");

    ComputeSettings s;
    settings_init(nullptr, &s);
    if (const wchar_t* refusal = settings_set_thread_exponent(&s, k)) fatal_error(refusal);

    console_print(L"Option      Decimal Digits          Approx. Memory Needed");
    console_print(L"\n\n");
    uint32_t rows = 0;
    // Ends at the first zero row, so the larger sizes behind it are not offered.
    for (uint32_t i = 0; BENCH_PI_SIZES[i].decimal_digits != 0; i++) {
        estimate_for_digits(&s, BENCH_PI_SIZES[i].decimal_digits);
        if (!size_listed(&s)) break;
        // Last option printed. If none is, rows stays 0 and the prompt accepts only the way to the
        // Duopi list.
        rows = i + 1;
        console_print_grouped(rows, 3);
        console_set_attribute(10);
        console_print_grouped(BENCH_PI_SIZES[i].decimal_digits, 23);
        console_print(L"                ");
        console_set_attribute(14);
        console_print_bytes(s.memory_needed, 0);
        console_set_attribute(7);
        console_print(L"\n");
    }
    console_print(L"\n");
    console_print(L"  0     ");
    print_colored(11, L"I prefer Duopi sizes... (1M, 2M, 4M...)");
    console_print(L"\n\n\n");

    uint32_t choice = console_read_option(L"option: ", 0, rows);
    if (choice >= 1) {
        // The record served only the estimates. Both paths destroy it before the run, which sets
        // up its own.
        settings_destroy(&s);
        const BenchPiSize& row = BENCH_PI_SIZES[choice - 1];
        run_benchmark_pi(row.decimal_digits, k, row.last_digits);
        return;
    }

    console_print(L"Option      Decimal Digits          Approx. Memory Needed");
    console_print(L"\n\n");
    uint32_t last = DUOPI_FIRST_EXPONENT;
    // The option number is the exponent itself, so it indexes the table directly and the -1 entry
    // ends the list.
    for (uint32_t j = DUOPI_FIRST_EXPONENT; DUOPI_LAST_DIGITS[j] != -1; j++) {
        uint64_t d = (uint64_t)1 << j;
        estimate_for_digits(&s, d);
        if (!size_listed(&s)) break;
        last = j;
        console_print_grouped(j, 3);
        console_set_attribute(10);
        console_print(L"    ");
        // The exponent splits into multiplier and unit: 25 gives index 5, 32, and index 2, M, for
        // 2^25 digits.
        console_print(DUOPI_MULTIPLIERS[j % 10]);
        console_print(L" ");
        console_print(DUOPI_UNITS[j / 10]);
        console_print(L"   - ");
        console_print_grouped(d, 17);
        print_memory_column(s.memory_needed);
    }
    console_print(L"\n\n");
    choice = console_read_option(L"option: ", DUOPI_FIRST_EXPONENT, last);
    settings_destroy(&s);
    run_benchmark_pi((uint64_t)1 << choice, k, DUOPI_LAST_DIGITS[choice]);
}

// The last ten digits of the result file folded into an integer.
static int64_t read_last_ten_digits(const wchar_t* name) {
    file_refuse_non_regular(name);
    if (!platform_file_exists(name)) fatal_file_error(L"Path does not exist.", name, false);
    FILE* file = platform_fopen(name, "rb");
    if (!file) fatal_file_error(L"Error Reading File.", name, true);
    // Stays -1 if the seek fails, so that case ends in the same error as a file shorter than ten
    // bytes.
    int64_t size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) size = platform_ftell(file);
    if (size < 10) fatal_file_error(L"Error Reading File.", name, false);
    unsigned char bytes[10];
    // The file must end with the digits themselves; a line end after them would shift the ten
    // bytes and fail the comparison.
    if (platform_fseek(file, (uint64_t)size - 10) != 0 || std::fread(bytes, 1, 10, file) != 10)
        fatal_file_error(L"Error Reading File.", name, false);
    file_close_checked(file);
    // Leading zeros vanish in the integer, in the table as here: the ending 0187751592 is listed
    // as 187751592.
    int64_t value = 0;
    for (unsigned char b : bytes)
        value = value * 10 + (int64_t)(b - '0');
    return value;
}

const wchar_t* bench_pi_configure(ComputeSettings* s, uint64_t d, uint32_t k) {
    const wchar_t* refusal = bench_batch_memory_needed(s, CONSTANT_PI, 0, 0, d, k, MODE_RAM);
    // The start check is asked only when every setting was taken, and the first refusal is the one
    // returned.
    return refusal ? refusal : settings_start_refusal(s);
}

// A failed verdict also makes the program's exit code 1, so that a script
// running the benchmark sees the failure the console shows in red.
void bench_pi_verdict(const ComputeSettings* s, int64_t expected, bool success_on_new_line) {
    int64_t value = read_last_ten_digits(L"Pi - Dec - Chudnovsky.txt");
    // The code is only ever raised to 1 here, so in a batch a later success does not hide an
    // earlier failure.
    if (value != expected || s->corrected_errors != 0) run_exit_code = 1;
    // Wrong digits are tested first, so they are what gets reported even when errors were also
    // corrected.
    if (value != expected) {
        console_print_warning(
            L"Benchmark Failed. The digits are not correct. Please check your hardware.");
    } else if (s->corrected_errors != 0) {
        console_print_warning(
            L"The digits are correct, but errors were detected and fixed via ECC.\nAs a "
            L"computation, it is successful. But as a benchmark, it fails.");
    } else {
        if (success_on_new_line) console_print(L"\n");
        print_colored(10, L"Benchmark Successful. The digits appear to be OK.");
    }
}

void run_benchmark_pi(uint64_t d, uint32_t k, int64_t expected) {
    ComputeSettings s;
    settings_init(nullptr, &s);
    // A refused setting is reported and the benchmark does not run: a run on
    // settings other than the ones asked for would not be the benchmark.
    if (const wchar_t* refusal = bench_pi_configure(&s, d, k)) fatal_error(refusal);

    s.hex_digits = 0;
    run_computation(&s);

    bench_pi_verdict(&s, expected, true);
    console_print(L"\n");
    ValidationText text;
    // The text is built from the settings after the run, so s must live until here; text is freed
    // separately.
    validate_build_text(&text, &s);
    validate_write_file(&text);
    validate_text_free(&text);
    console_print(L"\n");
    settings_destroy(&s);
}
