// Wall-clock timing from the performance counter (the monotonic clock here,
// 10^9 ticks per second) and the program's one duration format.
#include "runtime/runtime.h"
#include "runtime/internal.h"
#include "platform/platform.h"

[[noreturn]] static void timer_counter_failed() {
    fatal_enter();
    console_print(L"\n");
    console_print(L"Unable to access CPU cycle counter.");
    console_print(L"\n");
    fatal_exit_now(1);
}

int64_t timer_now() {
    int64_t t = platform_monotonic_ns();
    if (t < 0) timer_counter_failed();
    return t;
}

int64_t timer_frequency() {
    return PLATFORM_COUNTER_FREQUENCY;
}

double timer_seconds_since(int64_t start) {
    int64_t now = timer_now();
    return (double)(now - start) / (double)timer_frequency();
}

void timer_print_seconds(double seconds) {
    console_printf("%0.3f ", seconds);
    console_print(L"seconds");
    // The double nearest 1/3600, as a multiplier.
    console_printf("  ( %0.3f ", seconds * (1.0 / 3600.0));
    console_print(L"hours");
    console_print(L" )\n");
}

void timer_print_labeled(const wchar_t* label, int64_t start) {
    console_print(L"\n");
    console_color_green(1);
    console_print(label);
    console_print(L":  ");
    console_color_yellow(1);
    timer_print_seconds(timer_seconds_since(start));
    console_color_normal();
}

int64_t timer_process_ms() {
    return platform_process_ms();
}
