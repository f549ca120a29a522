// Batch Benchmark Pi: the settings record with its defaults, the three size
// families, the settings screen with its memory figure, the settings loop, the
// type menu and the six size editors (one routine over the families).
#include "frontend/frontend.h"
#include "frontend/frontend_internal.h"
#include "runtime/runtime.h"

// Keeps one batch's settings in a BatchSettings record, lets the user change them in a console
// loop and passes the record to the run of its batch type. A size family is a row of functions
// that turn option numbers into digit counts, so one editor serves all three families. The
// defaults, the type menu and edit_size each leave a starting size that is not above the ending
// size, and the runs depend on that. The text tables, the default sizes and the families are all
// indexed by batch type and must stay in the same order.
const wchar_t* const BATCH_TYPE_NAMES[BATCH_TYPE_COUNT + 1] = {
    L"Standard Sizes (25m, 50m, 100m, etc...)",
    L"Duopi Sizes (1M, 2M, 4M, etc...)",
    L"Dense (1m, 1.2m, 1.5m, 2m, 2.5m, etc...)",
    nullptr,
};

// Printed directly after the option number, so each text brings its own leading spaces and final
// line end.
const wchar_t* const BATCH_TYPE_DESCRIPTIONS[BATCH_TYPE_COUNT] = {
    L"   Standard Sizes: 25m, 50m, 100m, etc...\n\n       Standard benchmark sizes\n       "
    L"Computed digits are verified against a known checksum.\n",
    L"   Duopi Sizes: 1M, 2M, 4M, etc...\n\n       Duopi-sized benchmarks\n       Computed "
    L"digits are verified against a known checksum.\n",
    L"   Dense: 1m, 1.2m, 1.5m, 2m, 2.5m, etc...\n\n       Dense benchmarks\n       No checksums "
    L"are available to verify computations.\n       This option is mainly for obtaining "
    L"performance graphs.\n",
};

// Starting and ending size of each type. The starting size must be one the family's digits
// function produces exactly, because run_family searches for an equal size and runs nothing when
// there is none.
const uint64_t BATCH_TYPE_DEFAULT_SIZES[BATCH_TYPE_COUNT][2] = {
    {25000000, 50000000},
    {1048576, 33554432},
    {10000, 50000000},
};

// Ascending, and the last is below ten times the first (75 < 100), so dense_digits keeps rising
// from one group of eight options to the next. The searches and the list loops stop at the first
// size that is too large and rely on this.
const uint64_t DENSE_MANTISSAS[8] = {10, 12, 15, 20, 25, 40, 50, 75};

// ---------------------------------------------------------------------------
// The families
// ---------------------------------------------------------------------------

static uint32_t standard_last() {
    uint32_t n = 0;
    // Stops at the first zero row, so the rows behind it are not options. Options count from 1,
    // which makes the row count the last option as well: 12 rows give option 12.
    while (BENCH_PI_SIZES[n].decimal_digits != 0)
        n++;
    return n;
}
static uint64_t standard_digits(uint32_t option) {
    // Option 1 is row 0. Option 0 would wrap the unsigned index, which is why this family's first
    // option is 1.
    return BENCH_PI_SIZES[option - 1].decimal_digits;
}
static int64_t standard_expected(uint32_t option) {
    return BENCH_PI_SIZES[option - 1].last_digits;
}

static uint32_t duopi_last() {
    uint32_t e = DUOPI_FIRST_EXPONENT;
    // Looks one entry ahead, so e stops on the last real entry: the -1 stands at index 38 and the
    // result is 37.
    while (DUOPI_LAST_DIGITS[e + 1] != -1)
        e++;
    return e;
}
static uint64_t duopi_digits(uint32_t option) {
    // The cast comes before the shift because exponents go up to 37, too far for a 32-bit value.
    return (uint64_t)1 << option;
}
static int64_t duopi_expected(uint32_t option) {
    return DUOPI_LAST_DIGITS[option];
}

static uint64_t dense_digits(uint32_t option) {
    // The remainder picks the mantissa and the quotient the power of ten. Option 54 gives 54 % 8 =
    // 6, so 50, and 54 / 8 = 6 factors of ten: 50000000.
    uint64_t d = DENSE_MANTISSAS[option % 8];
    for (uint32_t i = 0; i < option / 8; i++)
        d *= 10;
    return d;
}
static uint32_t dense_last() {
    uint32_t b = DENSE_FIRST_OPTION;
    // Tests the next option before stepping to it, so b ends on the largest size within the bound.
    // This needs sizes that rise with the option.
    while (dense_digits(b + 1) <= DENSE_LIST_BOUND)
        b++;
    return b;
}
static int64_t dense_expected(uint32_t) {
    return -1; // no known digits: no check
}

static const BatchFamily FAMILIES[BATCH_TYPE_COUNT] = {
    {1, standard_last, standard_digits, standard_expected},
    {DUOPI_FIRST_EXPONENT, duopi_last, duopi_digits, duopi_expected},
    {DENSE_FIRST_OPTION, dense_last, dense_digits, dense_expected},
};

const BatchFamily* bench_batch_family(uint32_t batch_type) {
    // A type out of range gets the standard family instead of a read past the table.
    return &FAMILIES[batch_type < BATCH_TYPE_COUNT ? batch_type : BATCH_STANDARD];
}

// ---------------------------------------------------------------------------
// Settings
// ---------------------------------------------------------------------------

void bench_batch_defaults(BatchSettings* b) {
    b->batch_type = BATCH_STANDARD;
    // Both sizes come from the row of the type set above; a size from another family might not be
    // found by the run.
    b->start_digits = BATCH_TYPE_DEFAULT_SIZES[BATCH_STANDARD][0];
    b->end_digits = BATCH_TYPE_DEFAULT_SIZES[BATCH_STANDARD][1];
    b->thread_exponent = settings_default_thread_exponent();
    b->max_iterations = 3;
    b->stop_seconds = 10;
}

// Returns the first refusal, or null when every setting was taken; the memory figure itself is
// left in s->memory_needed. A refusal skips all later steps, so the record then holds only part of
// the request. bench_pi_configure also uses this to set up real runs, so a change here affects
// more than the displayed figure. The caller initialises and destroys s.
const wchar_t* bench_batch_memory_needed(ComputeSettings* s, uint32_t constant_id,
                                         uint32_t radicand, uint32_t algorithm, uint64_t digits,
                                         uint32_t k, uint32_t mode) {
    const wchar_t* refusal = settings_set_constant(nullptr, s, constant_id);
    if (!refusal) refusal = settings_set_sqrt_radicand(nullptr, s, radicand);
    if (!refusal) refusal = settings_set_algorithm(nullptr, s, algorithm);
    if (!refusal) refusal = settings_set_digits(s, digits);
    if (!refusal) refusal = settings_set_thread_exponent(s, k);
    if (!refusal) refusal = settings_set_output_path(nullptr, s, nullptr);
    if (!refusal) {
        s->output_format = OUTPUT_FORMAT_TEXT;
        refusal = settings_set_mode(s, mode);
    }
    return refusal;
}

static void print_size_field(uint64_t digits) {
    console_set_attribute(10);
    console_print_grouped(digits, 18);
    console_set_attribute(7);
    console_print(L"  decimal digits");
}

void bench_batch_print_settings(const BatchSettings* b) {
    print_colored(13, L"Batch Benchmark Pi");
    console_print(L"\n\n\n");
    console_print(L"Current Settings: (select option # to change setting)");
    console_print(L"\n\n\n");

    console_print(L"  1     ");
    console_print(L"Batch Type:       ");
    // Indexed without a range check, unlike bench_batch_family, so batch_type must be below
    // BATCH_TYPE_COUNT here.
    print_colored(11, BATCH_TYPE_NAMES[b->batch_type]);
    console_print(L"\n\n");
    console_print(L"  2     ");
    console_print(L"Starting Size:    ");
    print_size_field(b->start_digits);
    console_print(L"\n");
    console_print(L"  3     ");
    console_print(L"Ending Size:      ");
    print_size_field(b->end_digits);
    console_print(L"\n\n");
    console_print(L"  4     ");
    console_print(L"Threading Mode:    ");
    print_threading_mode(b->thread_exponent);
    console_print(L"\n\n");
    console_print(L"  5     ");
    console_print(L"Max Iterations per size:        ");
    console_set_attribute(11);
    console_print_grouped(b->max_iterations, 0);
    console_set_attribute(7);
    console_print(L"\n");
    console_print(L"  6     ");
    console_print(L"Stop looping each size after:   ");
    console_set_attribute(11);
    console_print_grouped(b->stop_seconds, 0);
    console_print(L" seconds");
    console_set_attribute(7);
    console_print(L"\n\n");

    // The figure of the largest size; a refusal leaves what the record holds.
    console_print(L"        ");
    console_print(L"Memory Needed:      ");
    // A scratch record made anew for each display, so the figure follows every change of ending
    // size or threading mode.
    ComputeSettings s;
    settings_init(nullptr, &s);
    bench_batch_memory_needed(&s, CONSTANT_PI, 0, 0, b->end_digits, b->thread_exponent, MODE_RAM);
    console_set_attribute(14);
    console_print_bytes(s.memory_needed, 0);
    console_set_attribute(7);
    settings_destroy(&s);

    console_print(L"\n");
    console_print(L"\n");
    console_print(L"  0     ");
    console_print(L"Start Benchmarks!");
    console_print(L"\n");
}

void bench_batch_choose_type(BatchSettings* b) {
    console_print(L"What sizes would you like to benchmark?");
    console_print(L"\n\n");
    console_set_attribute(11);
    uint32_t types = 0;
    // The null entry ends the list, and types is then both the number of entries and the highest
    // choice accepted below. The number shown is one above the batch type.
    while (BATCH_TYPE_NAMES[types]) {
        console_print(L"  ");
        run_print_u32(types + 1);
        console_print(BATCH_TYPE_DESCRIPTIONS[types]);
        console_print(L"\n");
        types++;
    }
    console_set_attribute(7);
    console_print(L"\n");
    console_print(L"Enter your choice:");
    console_print(L"\n");
    uint32_t choice = console_read_option(L"option: ", 1, types);
    // The sizes chosen before belong to the old family: both start over.
    b->batch_type = choice - 1;
    b->start_digits = BATCH_TYPE_DEFAULT_SIZES[b->batch_type][0];
    b->end_digits = BATCH_TYPE_DEFAULT_SIZES[b->batch_type][1];
}

// "Iterations = " and "Seconds = ": an unsigned number typed in bright cyan,
// asked again until it is a number (and, when positive, not 0).
static uint64_t read_count(const wchar_t* prompt, bool positive) {
    for (;;) {
        console_print(prompt);
        uint64_t value = 0;
        // A failed read and an unwanted 0 both fall through to the next round, which prints the
        // prompt again.
        if (read_console_u64(&value) && (value != 0 || !positive)) {
            console_print(L"\n");
            return value;
        }
    }
}

void bench_batch_settings(BatchSettings* b) {
    for (;;) {
        console_print(L"\n\n");
        bench_batch_print_settings(b);
        console_print(L"\n\n\n");
        switch (console_read_option(L"option: ", 0, 6)) {
        case 0:
            return;
        case 1:
            bench_batch_choose_type(b);
            break;
        case 2:
            // Types other than the two tested go to the standard editor, matching the fallback in
            // bench_batch_family.
            if (b->batch_type == BATCH_DUOPI)
                bench_batch_edit_start_duopi(b);
            else if (b->batch_type == BATCH_DENSE)
                bench_batch_edit_start_dense(b);
            else
                bench_batch_edit_start_standard(b);
            break;
        case 3:
            if (b->batch_type == BATCH_DUOPI)
                bench_batch_edit_end_duopi(b);
            else if (b->batch_type == BATCH_DENSE)
                bench_batch_edit_end_dense(b);
            else
                bench_batch_edit_end_standard(b);
            break;
        case 4:
            print_colored(11, THREADING_TEXT);
            b->thread_exponent = menu_read_thread_exponent();
            break;
        case 5:
            // Zero is not accepted because bench_batch_trials runs the first trial before it looks
            // at the limit.
            b->max_iterations = read_count(L"Iterations = ", true);
            break;
        default:
            // Zero is a useful answer here: the time is tested only after the first trial, so 0
            // seconds gives one trial per size.
            b->stop_seconds = read_count(L"Seconds = ", false);
            break;
        }
    }
}

// ---------------------------------------------------------------------------
// Size editors
// ---------------------------------------------------------------------------

// The family's sizes with the memory each needs, then the choice. A starting
// size raises the ending size to it; an ending size lowers the starting size.
static void edit_size(BatchSettings* b, uint32_t batch_type, bool starting) {
    const BatchFamily* f = bench_batch_family(batch_type);
    ComputeSettings s;
    settings_init(nullptr, &s);
    // Set once before the loop; estimate_for_digits changes only the size fields and leaves the
    // thread exponent alone.
    settings_set_thread_exponent(&s, b->thread_exponent);
    // Starts at the first option so that the prompt has a valid range even if no size gets listed.
    uint32_t last = f->first_option;
    for (uint32_t option = f->first_option; option <= f->last_option(); option++) {
        estimate_for_digits(&s, f->digits(option));
        // Sizes rise with the option, so the first one not listed ends the list, and the accepted
        // range has no gaps.
        if (!size_listed(&s)) break;
        last = option;
        console_print_grouped(option, 3);
        console_set_attribute(10);
        console_print_grouped(f->digits(option), 23);
        print_memory_column(s.memory_needed);
    }
    console_print(L"\n\n");
    // The user types an option number, not a digit count, so the result is always a size the
    // family can produce.
    uint64_t d = f->digits(console_read_option(L"option: ", f->first_option, last));
    if (starting) {
        b->start_digits = d;
        // With 25m to 50m set, a new start of 100m gives 100m to 100m. A start above the end would
        // make run_family return without running anything.
        if (b->end_digits < d) b->end_digits = d;
    } else {
        b->end_digits = d;
        // The mirror case: with 50m to 100m set, a new end of 25m gives 25m to 25m.
        if (b->start_digits > d) b->start_digits = d;
    }
    settings_destroy(&s);
}

void bench_batch_edit_start_standard(BatchSettings* b) {
    edit_size(b, BATCH_STANDARD, true);
}
void bench_batch_edit_end_standard(BatchSettings* b) {
    edit_size(b, BATCH_STANDARD, false);
}
void bench_batch_edit_start_duopi(BatchSettings* b) {
    edit_size(b, BATCH_DUOPI, true);
}
void bench_batch_edit_end_duopi(BatchSettings* b) {
    edit_size(b, BATCH_DUOPI, false);
}
void bench_batch_edit_start_dense(BatchSettings* b) {
    edit_size(b, BATCH_DENSE, true);
}
void bench_batch_edit_end_dense(BatchSettings* b) {
    edit_size(b, BATCH_DENSE, false);
}

void bench_batch_menu() {
    BatchSettings b;
    bench_batch_defaults(&b);
    // Returns only when the user picks option 0, so the run below sees the finished settings.
    bench_batch_settings(&b);
    if (b.batch_type == BATCH_DUOPI)
        bench_batch_run_duopi(&b);
    else if (b.batch_type == BATCH_DENSE)
        bench_batch_run_dense(&b);
    else
        bench_batch_run_standard(&b);
}
