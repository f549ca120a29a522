// The resident memory of the test process itself.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>

// A field of /proc/self/status given in KiB ("VmRSS:"), in bytes; 0 when
// it cannot be read.
inline uint64_t status_bytes(const char* field) {
    FILE* f = fopen("/proc/self/status", "r");
    if (!f) return 0;
    const size_t n = strlen(field);
    char line[256];
    unsigned long long kib = 0;
    while (fgets(line, sizeof line, f))
        if (strncmp(line, field, n) == 0 && sscanf(line + n, "%llu", &kib) == 1) break;
    fclose(f);
    return (uint64_t)kib << 10;
}

// Resident bytes of this process.
inline uint64_t resident_bytes() {
    return status_bytes("VmRSS:");
}

// Resident anonymous bytes: what the allocators and stacks hold, without the
// pages of the program and its libraries (which the kernel maps in blocks of
// several pages at their first use).
inline uint64_t resident_anonymous_bytes() {
    return status_bytes("RssAnon:");
}
