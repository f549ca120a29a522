// run_computation: the one driver of every computation. It prints the
// settings, takes the run's whole memory in one region, builds the FFT
// tables, runs the constant's dispatcher and prints the timing summary.
#include "bignum/bignum.h"
#include "constants/constants.h"
#include "frontend/frontend.h"
#include "frontend/frontend_internal.h"
#include "multiply/fft/fft.h"
#include "runtime/runtime.h"

// Carries one computation from its settings to the printed summary, with helpers for numbers,
// digit rows and refusals. Settings are checked first, then memory is reserved and the FFT tables
// are built on a side thread while the clock is measured. The constant's dispatcher then does the
// work between the start and end clock checks. Results travel through the ComputeSettings object,
// and a few run_ globals carry the thread, disk and buffer choices. Buffers, tables and heap are
// released at the end, so that several runs can follow each other in one process.
[[noreturn]] static void not_available(const wchar_t* item, const wchar_t* tail) {
    WideTextBuffer text;
    text_wide_init(nullptr, &text);
    text_wide_append_str(nullptr, &text, item);
    text_wide_append_str(nullptr, &text, tail);
    text_wide_append_char(nullptr, &text, 0);
    fatal_error(text.data);
}

// Computations this build cannot run end here, before any memory is taken.
static void require_available(const ComputeSettings* s) {
    // The range test comes first because constant_id indexes the dispatcher and swap tables below.
    // An unknown id or a missing name is refused under a generic name, so name_wide is not printed
    // when null.
    bool known = s->constant_id < CONSTANT_ID_COUNT && s->name_wide;
    if (!known || !CONSTANT_DISPATCHERS[s->constant_id])
        not_available(known ? s->name_wide : L"This constant",
                      L" is not yet available in this version.");
    // Swap support is looked up per constant: one that runs in memory may still lack one or both
    // swap modes. The refusal then names the mode, not the constant.
    if ((s->mode == MODE_BASIC_SWAP && !CONSTANT_BASIC_SWAP[s->constant_id]) ||
        (s->mode == MODE_ADVANCED_SWAP && !CONSTANT_ADVANCED_SWAP[s->constant_id]))
        not_available(MODE_NAMES[s->mode], L" computations are not yet available in this version.");
    // This mode is refused for every constant, so no table is consulted.
    if (s->mode == MODE_AGGRESSIVE)
        not_available(MODE_NAMES[s->mode], L" is not yet available in this version.");
}

// Builds the digits from the right end of the buffer and returns how many were printed. For 405 it
// stores 5, 0, 4, leaves p at text + 20 and returns 3. The largest 64-bit value has 20 digits,
// which fits the 23 places before the terminator.
static uint32_t print_decimal(uint64_t value) {
    wchar_t text[24];
    wchar_t* p = text + 23;
    *p = 0;
    // The body runs before the test, so zero prints as a single 0 and not as nothing.
    do {
        *--p = (wchar_t)(L'0' + value % 10);
        value /= 10;
    } while (value);
    console_print(p);
    return (uint32_t)(text + 23 - p);
}

uint32_t run_print_u32(uint32_t value) {
    return print_decimal(value);
}
uint32_t run_print_u64(uint64_t value) {
    return print_decimal(value);
}

// Prints one digit and lays out the row: a blank after every 10 digits, and after 50 the running
// position and a line break. The caller owns the three counters and keeps them between calls.
// Group and row must start at 0 and position at a multiple of 50 for the printed positions to be
// multiples of 50 too.
void run_print_digit(char digit, uint32_t* group, uint32_t* row, uint64_t* position) {
    (*group)++;
    (*row)++;
    (*position)++;
    // Going through unsigned char keeps a char above 127 from being sign-extended into a different
    // wide character.
    wchar_t text[2] = {(wchar_t)(unsigned char)digit, 0};
    console_set_attribute(14);
    console_print(text);
    console_set_attribute(7);
    if (*group == 10) {
        *group = 0;
        console_print(L" ");
    }
    if (*row == 50) {
        *row = 0;
        console_print(L" :  ");
        console_set_attribute(10);
        // Position was already advanced, so the label counts the digits up to and including the
        // last one of this row.
        console_print_grouped(*position, 0);
        console_set_attribute(7);
        console_print(L"\n");
    }
}

// Rows begin at multiples of 50 of the whole expansion, so the block starts
// at the first such position at or after U = D - 100.
static void print_last_digits_block(const ComputeSettings* s) {
    uint64_t d = s->decimal_digits;
    // last_digits[0] holds the digit at position u, so index i - u stays below 100. With fewer
    // than 100 digits u is 0 and the whole expansion is shown.
    uint64_t u = d >= 100 ? d - 100 : 0;
    // Rounds u up to a multiple of 50. For d = 1030, u is 930 and p is 950: the first 20 stored
    // digits are skipped, one full row ends at 1000 and a row of 30 follows.
    uint64_t p = (u + 49) / 50 * 50;
    uint32_t group = 0, row = 0;
    uint64_t position = p;
    for (uint64_t i = p; i < d; i++) {
        char c = s->last_digits[i - u];
        // Only digits a writer has stored: an empty text prints nothing.
        if (c < '0' || c > '9') break;
        run_print_digit(c, &group, &row, &position);
    }
    // A full row has already ended its own line, so only a partial one needs the break.
    if (row != 0) console_print(L"\n");
}

// Linux needs no privilege to reserve a file's size; the step succeeds.
void run_enable_volume_privilege() {}

static void print_time_text(const char* text) {
    console_set_attribute(14);
    console_printf("%s", text);
    console_set_attribute(7);
}

// Thread entry for the table build. The argument points at a variable in run_computation's frame,
// which therefore has to join this thread before it returns.
static uint32_t fft_tables_thread(void* words) {
    fft_twiddles_ensure(*(const uint64_t*)words);
    return 0;
}

// Runs the computation described by s and returns its wall_seconds, not the longer total. It also
// writes the start and end texts, the corrected error count and the total time into s. s->heap is
// valid only while the run lasts and is null again on return.
double run_computation(ComputeSettings* s) {
    require_available(s);
    // Taken before any output or allocation, so the total printed at the end also covers memory
    // setup and table building.
    int64_t start = timer_now();
    uint32_t color = constant_color(s->constant_id);

    console_print(L"\n\n");
    console_print(L"Constant :  ");
    print_colored(color, s->name_wide);
    console_print(L"\n");
    console_print(L"Algorithm:  ");
    print_algorithm_line(s);
    console_print(L"\n\n");

    console_print(L"Decimal Digits    :   ");
    print_digit_count(s->decimal_digits);
    console_print(L"\n");
    console_print(L"Hexadecimal Digits:   ");
    print_digit_count(s->hex_digits);
    console_print(L"\n\n");

    console_print(L"Threads:    ");
    console_set_attribute(11);
    // The setting is a power of two: an exponent of 3 prints 8 threads.
    run_print_u32(1u << s->thread_exponent);
    console_set_attribute(7);
    run_thread_exponent = s->thread_exponent;
    console_print(L"\n");
    console_print(L"Mode   :    ");
    console_set_attribute(11);
    // A mode outside the four names is shown under entry 1, which keeps the index within the
    // table.
    console_print(MODE_NAMES[s->mode < 4 ? s->mode : 1]);
    if (s->mode == MODE_BASIC_SWAP || s->mode == MODE_ADVANCED_SWAP) {
        console_set_attribute(7);
        console_print(L"  ( ");
        console_set_attribute(14);
        console_print(L"Disks = ");
        // A count of 0 is shown as one disk.
        run_print_u64(s->swap_disk_count ? s->swap_disk_count : 1);
        console_set_attribute(7);
        console_print(L" )");
    }
    console_set_attribute(7);
    console_print(L"\n\n");

    // These globals have to be in place before the dispatcher starts the computation.
    run_swap_disks = s->swap_disks;
    run_min_io_size = s->min_io_size;

    console_print(L"Start Time: ");
    sysinfo_current_time_text(s->start_time_text);
    print_time_text(s->start_time_text);
    console_print(L"\n\n");

    console_print(L"Allocating and Reserving Memory...      ");
    // A sum that wrapped around would look like a small pool and slip past the 32-bit limit test
    // below.
    uint64_t pool = saturating_add(s->working_memory, s->overhead_bytes);
#if defined(TQ_TARGET_IA32)
    if (pool > 0xFFFFFFFFull)
        fatal_error(L"Error: Memory Requirement is Larger than the Address Space.");
#endif
    // The Heap object comes from the general allocator (null heap), not from the pool it manages,
    // so it outlives heap_destroy and is freed separately afterwards.
    s->heap = (Heap*)heap_alloc(nullptr, sizeof(Heap), 8);
    heap_init(nullptr, s->heap, pool);
    if (s->mode == MODE_ADVANCED_SWAP) {
        // Only this mode takes an I/O buffer, sized as the per-disk amount times the number of
        // disks. It lies outside the run's heap and is freed on its own.
        run_io_buffer_bytes = saturating_disks_times(s->swap_disk_count, s->io_buffer_per_disk);
        run_io_buffer = heap_alloc(nullptr, run_io_buffer_bytes, 16);
    }
    console_set_attribute(14);
    console_print_bytes(s->memory_needed, 0);
    console_set_attribute(7);
    console_print(L"\n");

    console_print(L"Constructing FFT lookup tables...       ");
    // The tables are built on their own thread while the processor clock is
    // measured (a table builder is no computation thread, and the measurement
    // compares two clocks that run on whatever else runs); they are complete
    // before the timed phase opens and the first product.
    uint64_t table_words = s->precision_words + 100;
    ThreadSlot tables;
    thread_start_plain(&tables, fft_tables_thread, &table_words);
    console_print(L"\n");

    if (s->mode == MODE_BASIC_SWAP || s->mode == MODE_ADVANCED_SWAP) {
        console_print(L"Setting Permissions for File Allocation...");
        console_print(L"\n");
        run_enable_volume_privilege();
    }

    console_print(L"\n\n");
    console_print(L"Begin Computation:");
    console_print(L"\n\n");
    clock_check_start_measure(s);
    // Also ends the thread's use of table_words. Starting the timers before this join would count
    // the rest of the table build as computation time.
    thread_join(&tables);
    clock_check_start_timers(s);

    // The entry cannot be null here, because require_available refused constants without a
    // dispatcher.
    CONSTANT_DISPATCHERS[s->constant_id](s);

    s->corrected_errors = mul_error_count.load();
    clock_check_end(s);

    console_print(L"\n\n");
    console_print(L"End Time:   ");
    sysinfo_current_time_text(s->end_time_text);
    print_time_text(s->end_time_text);
    console_print(L"\n");

    print_colored(10, L"Total Computation Time:                 ");
    console_set_attribute(14);
    timer_print_seconds(s->wall_seconds);
    console_set_attribute(7);
    print_colored(10, L"Total Time (including writing digits):  ");
    s->total_seconds = timer_seconds_since(start);
    console_set_attribute(14);
    timer_print_seconds(s->total_seconds);
    console_set_attribute(7);
    console_print(L"\n");

    // Either time being zero leaves no meaningful ratio, and a zero wall time would be a division
    // by zero.
    if (s->wall_seconds == 0.0 || s->cpu_seconds == 0.0) {
        console_print(L"CPU Utilization:        ");
        print_colored(14, L"Not Available");
        console_print(L"\n");
        console_print(L"Multi-core Efficiency:  ");
        print_colored(14, L"Not Available");
    } else {
        // 80 CPU seconds in 10 wall seconds give 800 %. On 16 logical processors the efficiency
        // below is then 50 %, measured against the whole machine and not against the threads this
        // run was given.
        double u = s->cpu_seconds * 100 / s->wall_seconds;
        console_print(L"CPU Utilization:        ");
        console_set_attribute(14);
        console_print_double(u);
        console_print(L" %");
        console_set_attribute(7);
        console_print(L"\n");
        console_print(L"Multi-core Efficiency:  ");
        console_set_attribute(14);
        console_print_double(u / (double)sysinfo_logical_processors());
        console_print(L" %");
        console_set_attribute(7);
    }

    console_print(L"\n\n");
    console_print(L"Last Digits:  ");
    print_colored(color, s->name_wide);
    console_print(L"\n");
    print_last_digits_block(s);
    console_print(L"\n");

    sysinfo_print(s);

    // Warnings are printed only when the checks count as valid. If both failed, the timer message
    // alone appears.
    if (s->checks_valid != 0) {
        if (s->timer_check_failed)
            console_print_warning(
                L"Sanity Check Error... Unable to validate benchmark...\nNote that SetFSB and "
                L"similar tools are known to cause this error.\nIf you used such a tool to, try "
                L"rebooting at the current frequency.\n");
        else if (s->frequency_check_failed)
            console_print_warning(
                L"Abnormal frequency measurement. Unable to validate benchmark...\nNote that "
                L"SetFSB and similar tools are known to cause this error.\nIf you used such a "
                L"tool, try rebooting at the current frequency.\n");
    }

    heap_free(run_io_buffer);
    // Cleared because the globals outlive this call: a later run in another mode does not set them
    // and would otherwise find a freed pointer.
    run_io_buffer = nullptr;
    run_io_buffer_bytes = 0;
    fft_twiddles_release();
    // The pool goes first, since destroying it still needs the Heap object that the next line
    // frees.
    heap_destroy(s->heap);
    heap_free(s->heap);
    s->heap = nullptr;
    // The tables and buffers below 256 KiB lie free in the C library's arena
    // now: back to the system with them, so the next run of a batch starts
    // from what this one started with.
    heap_general_trim();
    return s->wall_seconds;
}
