// Clock measurement: the processor frequency by time-stamp cycles against the
// performance counter on one pinned processor, the timed phases of a run
// (digit writing excluded), and the check that three clocks agree on the run.
#include <cmath>

#include "settings/settings.h"
#include "platform/platform.h"
#include "runtime/runtime.h"

// The measuring window is 1/16 s of the performance counter.
constexpr int64_t CLOCK_WINDOW_DIVISOR = 16;
// Two frequencies differ when they are more than 4 MHz and 0.1 % apart.
constexpr uint64_t FREQ_TOLERANCE_HZ = 4000000;
constexpr double FREQ_TOLERANCE_RELATIVE = 0.001;
// Three run durations disagree beyond 0.05 s, relatively 1 % from 4 s on.
constexpr double TIMER_TOLERANCE_SECONDS = 0.05;
constexpr double TIMER_TOLERANCE_RELATIVE = 0.01;
constexpr double TIMER_RELATIVE_FROM_SECONDS = 4.0;

static void pin_or_die(PlatformAffinity* saved) {
    if (platform_pin_to_lowest_processor(saved) != 0) fatal_error(L"Unable to set Affinity Mask.");
}

static int64_t counter_or_die(const wchar_t* message) {
    int64_t c = platform_monotonic_ns();
    if (c < 0) fatal_error(message);
    return c;
}

// The time-stamp counter read on the lowest processor of the mask, so that
// the start and end readings come from one processor's counter.
static uint64_t pinned_cycles() {
    PlatformAffinity saved;
    pin_or_die(&saved);
    uint64_t t = platform_cycle_counter();
    platform_restore_affinity(&saved);
    return t;
}

uint64_t clock_measure_hz() {
    PlatformAffinity saved;
    pin_or_die(&saved);
    const int64_t f = PLATFORM_COUNTER_FREQUENCY;
    uint64_t t0 = platform_cycle_counter();
    int64_t c0 = counter_or_die(L"Unable to measure clock speed.");
    int64_t c1;
    do {
        c1 = counter_or_die(L"Unable to measure clock speed.");
    } while (c1 - c0 <= f / CLOCK_WINDOW_DIVISOR);
    uint64_t t1 = platform_cycle_counter();
    platform_restore_affinity(&saved);
    double hz = ((double)f / (double)(uint64_t)(c1 - c0)) * (double)(t1 - t0);
    return hz > 0 ? (uint64_t)hz : 0;
}

bool clock_frequency_differs(uint64_t a, uint64_t b) {
    if (a == 0 && b == 0) return true;
    uint64_t lo = a < b ? a : b, hi = a < b ? b : a;
    uint64_t d = hi - lo;
    double r = lo == 0 ? 0.0 : (double)d / (double)lo;
    return d > FREQ_TOLERANCE_HZ && r > FREQ_TOLERANCE_RELATIVE;
}

uint32_t clock_check_nominal_mhz(ComputeSettings* s) {
    s->cpu_hz_start = s->cpu_hz_restart = s->cpu_hz_end = s->cpu_hz_init;
    // The system's nominal frequency; a machine that reports none (a virtual
    // machine) takes the measured clock rounded to MHz, so it never fails.
    uint64_t mhz = platform_cpu_nominal_mhz();
    if (mhz == 0) mhz = (s->cpu_hz_init + 500000) / 1000000;
    s->cpu_hz_nominal = mhz * 1000000;
    s->timer_check_failed = 0;
    s->frequency_check_failed = clock_frequency_differs(s->cpu_hz_init, s->cpu_hz_nominal) ? 1 : 0;
    s->checks_valid = 1;
    s->corrected_errors = 0;
    return s->frequency_check_failed;
}

// The counter at a phase boundary: without it no time can be measured, and
// the program ends at once.
static int64_t phase_counter() {
    int64_t c = platform_monotonic_ns();
    if (c < 0) {
        console_print(L"\n");
        console_print(L"Unable to access CPU cycle counter.");
        console_print(L"\n");
        fatal_exit_now(1);
    }
    return c;
}

void clock_mark_start(ComputeSettings* s) {
    s->phase_counter_start = phase_counter();
    s->phase_cpu_start = platform_cpu_seconds(false);
}

void clock_accumulate(ComputeSettings* s) {
    int64_t c = phase_counter();
    s->wall_seconds += (double)(c - s->phase_counter_start) / (double)PLATFORM_COUNTER_FREQUENCY;
    s->cpu_seconds += platform_cpu_seconds(false) - s->phase_cpu_start;
}

void clock_check_start_measure(ComputeSettings* s) {
    s->cpu_hz_start = clock_measure_hz();
    if (clock_frequency_differs(s->cpu_hz_init, s->cpu_hz_start)) s->frequency_check_failed = 1;
}

void clock_check_start_timers(ComputeSettings* s) {
    int64_t c = platform_monotonic_ns();
    if (c < 0) {
        console_print_warning(L"Unable to access CPU cycle counter for validation.");
        s->run_counter_frequency = 0;
        s->run_counter_start = 0;
    } else {
        s->run_counter_frequency = PLATFORM_COUNTER_FREQUENCY;
        s->run_counter_start = c;
    }
    s->run_clock_start = platform_process_ms();
    s->run_cycles_start = pinned_cycles();
    clock_mark_start(s);
}

void clock_check_start(ComputeSettings* s) {
    clock_check_start_measure(s);
    clock_check_start_timers(s);
}

void clock_check_and_restart(ComputeSettings* s) {
    clock_accumulate(s);
    s->cpu_hz_restart = clock_measure_hz();
    if (clock_frequency_differs(s->cpu_hz_init, s->cpu_hz_restart)) s->frequency_check_failed = 1;
    clock_mark_start(s);
}

void clock_check_end(ComputeSettings* s) {
    clock_accumulate(s);
    s->cpu_hz_end = clock_measure_hz();
    if (clock_frequency_differs(s->cpu_hz_init, s->cpu_hz_end)) s->frequency_check_failed = 1;
    // 64-bit milliseconds: a run longer than 24.8 days does not wrap.
    s->run_seconds_clock = 0.001 * (double)(platform_process_ms() - s->run_clock_start);
    int64_t c = platform_monotonic_ns();
    if (c < 0 || s->run_counter_frequency == 0) {
        if (c < 0) console_print_warning(L"Unable to access CPU cycle counter for validation.");
        s->run_seconds_counter = 0;
    } else {
        s->run_seconds_counter =
            (double)(c - s->run_counter_start) / (double)s->run_counter_frequency;
    }
    uint64_t t = pinned_cycles();
    s->run_seconds_cycles = (double)(t - s->run_cycles_start) / ((double)s->cpu_hz_start + 1.0);

    double a = s->run_seconds_clock, b = s->run_seconds_counter, c3 = s->run_seconds_cycles;
    if (a == 0 || b == 0 || c3 == 0) {
        s->checks_valid = 0;
        return;
    }
    double lo = std::fmin(a, std::fmin(b, c3)), hi = std::fmax(a, std::fmax(b, c3));
    double d = hi - lo, r = d / lo;
    if (d > TIMER_TOLERANCE_SECONDS &&
        (lo < TIMER_RELATIVE_FROM_SECONDS || r > TIMER_TOLERANCE_RELATIVE))
        s->timer_check_failed = 1;
}
