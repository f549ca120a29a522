// The system block of a run's report, read from its settings record.
#include "runtime/runtime.h"
#include "settings/settings.h"

void sysinfo_print(const ComputeSettings* settings) {
    // The frequency measured when the settings were made; the later
    // measurements are compared with it by the clock checks.
    sysinfo_print_values(settings->cpu_brand, (uint32_t)settings->logical_processors,
                         settings->physical_memory, settings->cpu_hz_init);
}
