// The resident memory of the test process itself.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>

// Resident bytes of this process ("VmRSS:" of /proc/self/status, in KiB).
inline uint64_t resident_bytes() {
    FILE* f = fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    unsigned long long kib = 0;
    while (fgets(line, sizeof line, f))
        if (strncmp(line, "VmRSS:", 6) == 0 && sscanf(line + 6, "%llu", &kib) == 1) break;
    fclose(f);
    return (uint64_t)kib << 10;
}
