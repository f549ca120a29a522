// System information, the version text and the start-up check.
#include "runtime/runtime.h"
#include "runtime/internal.h"
#include "platform/platform.h"

// Supplies the build label and version text, prints a block of machine facts, and checks at
// start-up that an unsigned int has 32 bits. The facts come in as arguments, so the printing code
// detects nothing itself. The factor below starts at zero and becomes 17.0 once
// sysinfo_check_word_bits has passed, so that check must run before anything reads it.
double sysinfo_series_c_factor = 0.0;

#if defined(TQ_TARGET_SSE41)
#define TQ_BUILD_LABEL "x64 SSE4.1 - Windows ~ Vireth"
#elif defined(TQ_TARGET_SSE3)
#define TQ_BUILD_LABEL "tessary-sse3 - Windows"
#elif defined(TQ_TARGET_IA32)
#define TQ_BUILD_LABEL "tessary-ia32 - Windows"
#else
#define TQ_BUILD_LABEL "x64 SSE4.1 - Windows ~ Vireth"
#endif

const char* sysinfo_build_label() {
    return TQ_BUILD_LABEL;
}
const char* sysinfo_version_text() {
    // The label has to stay a macro that expands to a string literal, because adjacent literals
    // are joined at compile time.
    return "0.5.2 Build 9040 Alpha 2 (" TQ_BUILD_LABEL ")";
}

void sysinfo_current_time_text(char buffer[32]) {
    if (platform_local_time_text(buffer) != 0) fatal_error(L"Failed to get the current time.");
}

uint32_t sysinfo_logical_processors() {
    return platform_logical_processors();
}

// A null or empty brand, or a zero in a numeric argument, means the value is unknown and prints as
// "Unable to Detect".
void sysinfo_print_values(const char* brand, uint32_t logical_processors, uint64_t physical_memory,
                          uint64_t frequency_hz) {
    console_color_cyan(0);
    console_print(L"Version:          ");
    console_printf("%s", sysinfo_version_text());
    console_print(L"\n");
    console_print(L"Processor(s):     ");
    if (brand && brand[0])
        console_printf("%s", brand);
    else
        console_print(L"Unable to Detect");
    console_print(L"\n");
    console_print(L"Logical Cores:    ");
    if (logical_processors)
        console_print_grouped(logical_processors, 0);
    else
        console_print(L"Unable to Detect");
    console_print(L"\n");
    console_print(L"Physical Memory:  ");
    if (physical_memory) {
        console_print_grouped(physical_memory, 0);
        console_print(L" ( ");
        console_print_bytes(physical_memory, -1);
        console_print(L" )");
    } else {
        console_print(L"Unable to Detect");
    }
    console_print(L"\n");
    console_print(L"CPU Frequency:    ");
    if (frequency_hz) {
        console_print_grouped(frequency_hz, 0);
        console_print(L" Hz");
        console_print(L"  (frequency may be inaccurate)");
    } else {
        console_print(L"Unable to Detect");
    }
    console_print(L"\n");
    console_color_normal();
}

void sysinfo_check_word_bits() {
    // Double a native unsigned integer until it wraps: the count is its width.
    volatile unsigned int v = 1;
    int bits = 0;
    // Unsigned overflow wraps by definition, so the loop ends: 31 doublings of 1 give 2^31, the
    // 32nd gives 0, and bits is 32.
    while (v != 0) {
        v = v * 2;
        ++bits;
    }
    if (bits != 32) {
        console_printf("bits per word != 2^TQ_WORD_MAG\n");
        console_printf("\nThe program has not been compiled correctly.\n");
        fatal_pause_exit(1);
    }
    sysinfo_series_c_factor = 17.0;
}
