// Memory regions for root pools, and what the system says it has.
#include "platform/platform.h"

#include <atomic>
#include <cerrno>
#include <pthread.h>
#include <cstring>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

// Regions from this size up are placed on 2 MiB boundaries and asked for
// transparent huge pages: one fault then commits 2 MiB instead of 4 KiB,
// which on this kind of machine (a virtual machine whose host backs a page
// at its first write) commits a GiB in about 0.1 s instead of 2.6 s.
static const uint64_t HUGE_PAGE_BYTES = 2ull << 20;
static const uint64_t HUGE_REGION_MIN_BYTES = 8ull << 20;

void* platform_map(uint64_t bytes) {
    if (bytes == 0 || bytes > (uint64_t)SIZE_MAX - HUGE_PAGE_BYTES) {
        platform_set_last_error(PLATFORM_ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (bytes < HUGE_REGION_MIN_BYTES) {
        void* p = mmap(nullptr, (size_t)bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                       -1, 0);
        if (p == MAP_FAILED) {
            platform_set_last_error_errno(false);
            return nullptr;
        }
        return p;
    }
    // Over-map by one huge page, keep the 2 MiB aligned part, give back the
    // ends.
    size_t span = (size_t)bytes + HUGE_PAGE_BYTES;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) {
        platform_set_last_error_errno(false);
        return nullptr;
    }
    uintptr_t r = (uintptr_t)raw;
    uintptr_t a = (r + HUGE_PAGE_BYTES - 1) & ~(uintptr_t)(HUGE_PAGE_BYTES - 1);
    uintptr_t end = r + span, keep_end = a + (uintptr_t)bytes;
    keep_end = (keep_end + PLATFORM_PAGE_BYTES - 1) & ~(uintptr_t)(PLATFORM_PAGE_BYTES - 1);
    if (a > r) munmap(raw, a - r);
    if (end > keep_end) munmap((void*)keep_end, end - keep_end);
    // Refused (huge pages switched off): small pages, committed all the same.
    (void)madvise((void*)a, keep_end - a, MADV_HUGEPAGE);
    return (void*)a;
}

void platform_advise_huge_pages(void* block, uint64_t bytes) {
    uintptr_t a = ((uintptr_t)block + HUGE_PAGE_BYTES - 1) & ~(uintptr_t)(HUGE_PAGE_BYTES - 1);
    uintptr_t e = ((uintptr_t)block + (uintptr_t)bytes) & ~(uintptr_t)(HUGE_PAGE_BYTES - 1);
    if (e > a) (void)madvise((void*)a, e - a, MADV_HUGEPAGE);
}

void platform_general_memory_trim() {
    (void)malloc_trim(0);
}

uint64_t platform_memory_available() {
    FILE* f = fopen("/proc/meminfo", "re");
    if (!f) return ~(uint64_t)0;
    char line[256];
    uint64_t result = ~(uint64_t)0;
    while (fgets(line, sizeof line, f)) {
        if (strncmp(line, "MemAvailable:", 13) == 0) {
            unsigned long long kb = 0;
            if (sscanf(line + 13, "%llu", &kb) == 1) result = (uint64_t)kb * 1024;
            break;
        }
    }
    fclose(f);
    return result;
}

uint64_t platform_physical_memory() {
    long pages = sysconf(_SC_PHYS_PAGES);
    long page = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page <= 0) return 0;
    return (uint64_t)pages * (uint64_t)page;
}

namespace {
struct TouchRange {
    uintptr_t begin, end;
    bool committed;
};

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

// The kernel commits a range (huge pages where the region asked for them) in
// one call, about ten times faster than faulting its pages in one by one.
// Where it cannot populate at all (EINVAL: a kernel before 5.14), every page
// is written instead; any other refusal (ENOMEM: no memory to back the
// range) fails the range.
void touch_range(TouchRange* r) {
    r->committed = true;
    if (r->end <= r->begin) return;
    for (;;) {
        if (madvise((void*)r->begin, r->end - r->begin, MADV_POPULATE_WRITE) == 0) return;
        if (errno != EINTR) break;
    }
    if (errno != EINVAL) {
        r->committed = false;
        return;
    }
    for (uintptr_t p = r->begin; p < r->end; p += PLATFORM_PAGE_BYTES)
        *(volatile char*)p = 0;
}

void* touch_thread(void* p) {
    touch_range((TouchRange*)p);
    return nullptr;
}

// Below this a region is committed by the calling thread alone.
const uint64_t TOUCH_SPLIT_BYTES = 64ull << 20;
const uint32_t TOUCH_MAX_THREADS = 8;

std::atomic<uint32_t> commit_failures{0};
} // namespace

bool platform_commit_pages(void* region, uint64_t bytes) {
    uint32_t f = commit_failures.load();
    while (f > 0 && !commit_failures.compare_exchange_weak(f, f - 1)) {
    }
    if (f > 0) {
        platform_set_last_error(PLATFORM_ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    uintptr_t base = (uintptr_t)region;
    uint32_t n = 1;
    if (bytes >= TOUCH_SPLIT_BYTES) {
        n = platform_logical_processors();
        if (n > TOUCH_MAX_THREADS) n = TOUCH_MAX_THREADS;
    }
    TouchRange ranges[TOUCH_MAX_THREADS];
    pthread_t threads[TOUCH_MAX_THREADS];
    bool started[TOUCH_MAX_THREADS] = {};
    uint64_t pages = (bytes + PLATFORM_PAGE_BYTES - 1) / PLATFORM_PAGE_BYTES;
    for (uint32_t i = 0; i < n; ++i) {
        ranges[i].begin = base + (uintptr_t)(pages * i / n * PLATFORM_PAGE_BYTES);
        uintptr_t end = base + (uintptr_t)(pages * (i + 1) / n * PLATFORM_PAGE_BYTES);
        ranges[i].end = end < base + bytes ? end : base + (uintptr_t)bytes;
    }
    // Zeroing the pages is most of the cost, and the host of a virtual
    // machine backs each page at its first write: several threads take those
    // faults side by side. A thread that cannot be made leaves its range to
    // the calling thread. The threads end here, so the run that follows has
    // the whole region in hand and the process keeps no thread it did not
    // ask for.
    for (uint32_t i = 1; i < n; ++i)
        started[i] = pthread_create(&threads[i], nullptr, touch_thread, &ranges[i]) == 0;
    touch_range(&ranges[0]);
    bool committed = ranges[0].committed;
    for (uint32_t i = 1; i < n; ++i) {
        if (started[i])
            pthread_join(threads[i], nullptr);
        else
            touch_range(&ranges[i]);
        committed = committed && ranges[i].committed;
    }
    if (!committed) platform_set_last_error(PLATFORM_ERROR_NOT_ENOUGH_MEMORY);
    return committed;
}

void platform_commit_fail_next(uint32_t count) {
    commit_failures.store(count);
}

void platform_unmap(void* region, uint64_t bytes) {
    if (region) munmap(region, (size_t)bytes);
}
