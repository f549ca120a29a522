// Clocks: the monotonic counter stands in for the performance counter, and
// the process clock is monotonic milliseconds since start (64-bit, no wrap).
#include "platform/platform.h"

#include <ctime>
#include <sys/resource.h>

int64_t platform_monotonic_ns() {
    timespec ts;
    if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0) return -1;
    return (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

// Taken among the static initialisations, before main.
static const int64_t process_start_ns = platform_monotonic_ns();

int64_t platform_process_ms() {
    return (platform_monotonic_ns() - process_start_ns) / 1000000;
}

double platform_cpu_seconds(bool include_system) {
    rusage usage;
    if (getrusage(RUSAGE_SELF, &usage) != 0) return 0.0;
    double s = (double)usage.ru_utime.tv_sec + (double)usage.ru_utime.tv_usec * 1e-6;
    if (include_system) s += (double)usage.ru_stime.tv_sec + (double)usage.ru_stime.tv_usec * 1e-6;
    return s;
}

int platform_local_time_text(char out[32]) {
    time_t now = time(nullptr);
    if (now == (time_t)-1) return 1;
    tm local;
    if (!localtime_r(&now, &local)) return 1;
    // asctime_r needs 26 bytes; a year beyond 9999 would not fit and is refused.
    if (local.tm_year + 1900 > 9999 || local.tm_year + 1900 < 0) return 1;
    if (!asctime_r(&local, out)) return 1;
    return 0;
}
