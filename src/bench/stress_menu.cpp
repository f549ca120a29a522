// The Stress Test's memory-limit menu and the set-up both testers share:
// error correction off, the FFT twiddle tables, the process-wide thread
// exponent, two pools and the start of the two testers.
#include <cstdint>

#include "bench/bench.h"
#include "bignum/bignum.h"
#include "multiply/fft/fft.h"
#include "platform/platform.h"
#include "runtime/runtime.h"
#include "settings/settings.h"

constexpr uint64_t GIB = 1073741824;

const uint64_t STRESS_MEMORY_LIMITS[STRESS_MEMORY_LIMIT_ROWS + 1] = {
    GIB / 2,  GIB,      3 * GIB / 2, 2 * GIB,   3 * GIB,  5 * GIB,  7 * GIB,
    10 * GIB, 14 * GIB, 16 * GIB,    22 * GIB,  30 * GIB, 45 * GIB, 60 * GIB,
    68 * GIB, 90 * GIB, 120 * GIB,   136 * GIB, 0,
};

uint32_t stress_limit_count() {
    // The largest signed value of the address width: a pool must fit it.
    const uint64_t largest = (uint64_t)(UINTPTR_MAX >> 1);
    uint32_t n = 0;
    while (STRESS_MEMORY_LIMITS[n] != 0 && STRESS_MEMORY_LIMITS[n] < largest)
        n++;
    return n;
}

uint64_t stress_twiddle_reserve() {
    return fft_twiddles_bytes(FFT_TWIDDLE_CAP_WORDS);
}

uint64_t stress_process_reserve() {
    // Both testers run at once, each with the threads of one run at the
    // default thread count: twice the thread stacks one run counts.
    return settings_process_bytes(settings_default_thread_exponent() + 1);
}

uint64_t stress_tester_bytes(uint64_t limit) {
    uint64_t reserve = stress_twiddle_reserve() + stress_process_reserve();
    return limit > reserve ? (limit - reserve) / 2 : 0;
}

static void print_limit(uint64_t bytes) {
    console_color_yellow(1);
    console_print_bytes(bytes, 0);
    console_color_normal();
}

// A typed limit: at least 256 MiB, and within what the size reader holds.
static uint64_t read_custom_limit() {
    console_print(L"Enter a limit: (e.g. 768MB, 2.5GB, etc...)");
    console_print(L"\n");
    console_print(L"Bytes: ");
    for (;;) {
        uint64_t bytes = console_read_size();
        if ((int64_t)bytes < 0)
            console_print(L"Limit exceeded.");
        else if (bytes < STRESS_MINIMUM_LIMIT)
            console_print(L"You must select at least 256MB.");
        else
            return bytes;
        console_print(L"\n\n");
        console_print(L"Bytes: ");
    }
}

void stress_menu() {
    console_color_magenta(1);
    console_print(L"Stress Test");
    console_color_normal();
    console_print(L"\n\n");
    console_color_cyan(1);
    console_print(L"This option will perform a continuous stress test on your system.");
    console_color_normal();
    console_print(L"\n\n\n");
    console_color_green(1);
    console_print(L"Select a memory limit:\n\nIt is HIGHLY recommended that you use as much "
                  L"memory as you can.\nThe more memory you use, the better the stress test "
                  L"will be able to load all\ncores.");
    console_color_normal();
    console_print(L"\n\n");

    // Two columns: entry j in row j on the left, entry rows + j beside it.
    uint32_t n = stress_limit_count();
    uint32_t rows = (n + 1) / 2;
    console_print(L"Option:     Memory Limit:           Option:     Memory Limit:");
    for (uint32_t j = 0; j < rows; j++) {
        console_print(j == 0 ? L"\n\n" : L"\n");
        console_print_grouped(j + 1, 3);
        console_print(L"            ");
        print_limit(STRESS_MEMORY_LIMITS[j]);
        if (rows + j < n) {
            console_print(L"                ");
            console_print_grouped(rows + j + 1, 3);
            console_print(L"            ");
            print_limit(STRESS_MEMORY_LIMITS[rows + j]);
        }
    }
    console_print(L"\n");
    console_print(L"                        0    ");
    console_color_cyan(1);
    console_print(L"Custom");
    console_color_normal();
    console_print(L"\n\n");

    uint32_t option = console_read_option(L"option: ", 0, n);
    uint64_t limit = option > 0 ? STRESS_MEMORY_LIMITS[option - 1] : read_custom_limit();

    console_print(L"\n\n\n");
    console_print(L"Beginning continuous stress test...");
    console_print(L"\n\n");
    console_print(L"Memory Limit: ");
    print_limit(limit);
    console_print(L"\n\n");
    stress_start(limit);
}

uint32_t stress_thread_entry(void* args) {
    const StressTesterArgs* a = (const StressTesterArgs*)args;
    stress_thread(a->heap, a->memory, a->selector);
    return 0;
}

void stress_start(uint64_t limit) {
    // A limit beyond the machine's free memory is refused here, whole, before
    // any pool is filled or a tester has printed a line.
    if (limit > platform_memory_available()) fatal_error(L"Insufficient Memory or address space.");

    // From now on the first product that fails its check is a hardware error.
    mul_error_count = MUL_ERROR_COUNT_OFF;
    uint64_t memory = stress_tester_bytes(limit);
    run_thread_exponent = settings_default_thread_exponent();

    Heap heaps[2];
    heap_init(nullptr, &heaps[0], memory);
    heap_init(nullptr, &heaps[1], memory);
    // Built once for the largest FFT either tester uses, read only from here.
    fft_twiddles_ensure(FFT_TWIDDLE_CAP_WORDS);

    StressTesterArgs args = {&heaps[0], memory, 0};
    ThreadSlot slot;
    thread_start_plain(&slot, stress_thread_entry, &args);
    stress_thread(&heaps[1], memory, 1);

    // Only a tester bounded by the test hook comes back.
    thread_join(&slot);
    heap_destroy(&heaps[1]);
    heap_destroy(&heaps[0]);
}
