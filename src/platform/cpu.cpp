// Processor data: cycle counter, brand string, nominal frequency, FP mode.
#include "platform/platform.h"

#include <cpuid.h>
#include <cstdlib>
#include <cstring>
#include <x86intrin.h>

// Reads processor facts through CPUID, the time stamp counter, MXCSR and Linux's text files. The
// nominal frequency comes from the first of three sources that gives a nonzero MHz value: the
// sysfs base frequency, the figure in the brand string, then /proc/cpuinfo. In these helpers 0
// means "not known", and that is what moves the search on.
uint64_t platform_cycle_counter() {
    return (uint64_t)__rdtsc();
}

void platform_cpu_brand(char out[49]) {
    out[0] = 0;
    unsigned int a, b, c, d;
    // Leaf 0x80000000 returns the highest extended leaf. The brand fills leaves 0x80000002 to
    // 0x80000004, so with less the string stays empty.
    if (!__get_cpuid(0x80000000u, &a, &b, &c, &d) || a < 0x80000004u) return;
    unsigned int words[12];
    for (unsigned int leaf = 0; leaf < 3; ++leaf)
        __get_cpuid(0x80000002u + leaf, &words[4 * leaf], &words[4 * leaf + 1],
                    &words[4 * leaf + 2], &words[4 * leaf + 3]);
    memcpy(out, words, 48);
    out[48] = 0;
}

// "@ 3.60GHz" at the end of an Intel brand string, in MHz; 0 when absent.
static uint32_t brand_mhz(const char* brand) {
    const char* at = strrchr(brand, '@');
    if (!at) return 0;
    char* end = nullptr;
    double ghz = strtod(at + 1, &end);
    if (end == at + 1 || ghz <= 0.0 || ghz > 100.0) return 0;
    while (*end == ' ')
        ++end;
    // "3.60GHz" gives 3.6 * 1000 + 0.5, cut to 3600; without the 0.5 a product just under a whole
    // number would lose 1 MHz.
    if (strncmp(end, "GHz", 3) == 0) return (uint32_t)(ghz * 1000.0 + 0.5);
    if (strncmp(end, "MHz", 3) == 0) return (uint32_t)(ghz + 0.5);
    return 0;
}

static uint32_t sysfs_base_mhz() {
    FILE* f = fopen("/sys/devices/system/cpu/cpu0/cpufreq/base_frequency", "re");
    if (!f) return 0;
    unsigned long long khz = 0;
    int ok = fscanf(f, "%llu", &khz);
    fclose(f);
    if (ok != 1 || khz == 0) return 0;
    // Rounds to the nearest MHz: 3599999 kHz gives 3600.
    return (uint32_t)((khz + 500) / 1000);
}

static uint32_t cpuinfo_mhz() {
    FILE* f = fopen("/proc/cpuinfo", "re");
    if (!f) return 0;
    char line[512];
    uint32_t mhz = 0;
    while (fgets(line, sizeof line, f)) {
        if (strncmp(line, "cpu MHz", 7) != 0) continue;
        const char* colon = strchr(line, ':');
        if (colon) {
            double v = strtod(colon + 1, nullptr);
            if (v > 0.0 && v < 100000.0) mhz = (uint32_t)(v + 0.5);
        }
        break;
    }
    fclose(f);
    return mhz;
}

uint32_t platform_cpu_nominal_mhz() {
    uint32_t mhz = sysfs_base_mhz();
    if (mhz) return mhz;
    char brand[49];
    platform_cpu_brand(brand);
    mhz = brand_mhz(brand);
    if (mhz) return mhz;
    return cpuinfo_mhz();
}

void platform_set_ftz_daz() {
#if !defined(TQ_TARGET_IA32)
    // FTZ is bit 15 and DAZ bit 6 of MXCSR.
    _mm_setcsr(_mm_getcsr() | 0x8040);
#endif
}
