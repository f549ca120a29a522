// Memory regions for root pools, and what the system says it has.
#include "platform/platform.h"

#include <cerrno>
#include <pthread.h>
#include <cstring>
#include <sys/mman.h>
#include <time.h>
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
        // MAP_POPULATE commits small pages in the kernel, about ten times
        // faster than faulting them in one by one (0.24 s against 2.9 s per
        // GiB here).
        void* p = mmap(nullptr, (size_t)bytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (p == MAP_FAILED) {
            platform_set_last_error_errno(false);
            return nullptr;
        }
        return p;
    }
    // Over-map by one huge page, keep the 2 MiB aligned part, give back the
    // ends; the region is committed by platform_commit_pages.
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
};

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

bool populate(uintptr_t begin, uintptr_t end) {
    return end <= begin || madvise((void*)begin, end - begin, MADV_POPULATE_WRITE) == 0;
}

// The kernel commits a range (huge pages where the region asked for them) in
// one call; where it cannot (a kernel before 5.14), every page is written.
void touch_range(const TouchRange* r) {
    if (populate(r->begin, r->end)) return;
    for (uintptr_t p = r->begin; p < r->end; p += PLATFORM_PAGE_BYTES)
        *(volatile char*)p = 0;
}

void* touch_thread(void* p) {
    touch_range((const TouchRange*)p);
    return nullptr;
}

// Below this a region is touched by the calling thread alone.
const uint64_t TOUCH_SPLIT_BYTES = 64ull << 20;
const uint32_t TOUCH_MAX_THREADS = 8;

// Commits the bytes from base before returning, on several threads when
// large.
void touch_now(uintptr_t base, uint64_t bytes) {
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
    // The host of a virtual machine backs a page at its first write, also
    // after MAP_POPULATE; several threads take those faults side by side.
    // A thread that cannot be made leaves its range to the calling thread.
    for (uint32_t i = 1; i < n; ++i)
        started[i] = pthread_create(&threads[i], nullptr, touch_thread, &ranges[i]) == 0;
    touch_range(&ranges[0]);
    for (uint32_t i = 1; i < n; ++i) {
        if (started[i])
            pthread_join(threads[i], nullptr);
        else
            touch_range(&ranges[i]);
    }
}

// A background commit populates one huge page per call. The kernel holds
// the address-space lock for reading through a call, and a thread that maps
// or unmaps memory (a thread stack, a large allocation) waits for it, with
// every page fault queued behind that thread: pieces of 32 MiB stalled the
// table builder for 80 ms each on a loaded host, pieces of 2 MiB keep a stall
// within a few ms. A stop request is seen between pieces.
const uint64_t COMMIT_PIECE_BYTES = HUGE_PAGE_BYTES;
const uint32_t COMMIT_SLOTS = 16;

struct BackgroundCommit {
    uintptr_t region; // 0: slot free
    uintptr_t begin, end;
    uintptr_t thread;
    int stop;
};
BackgroundCommit commits[COMMIT_SLOTS];
pthread_mutex_t commits_lock = PTHREAD_MUTEX_INITIALIZER;
int commit_holds = 0;

// Waits while a hold is on (looking every millisecond) or until stopped.
bool commit_may_go(const BackgroundCommit* c) {
    for (;;) {
        if (__atomic_load_n(&c->stop, __ATOMIC_ACQUIRE)) return false;
        if (__atomic_load_n(&commit_holds, __ATOMIC_ACQUIRE) <= 0) return true;
        timespec pause = {0, 1000000};
        nanosleep(&pause, nullptr);
    }
}

uint32_t commit_thread(void* p) {
    BackgroundCommit* c = (BackgroundCommit*)p;
    // Steps never pass the end, so no address wraps (an ia32 region can end
    // near the top of the address space).
    for (uintptr_t b = c->begin, e; b < c->end; b = e) {
        if (!commit_may_go(c)) break;
        e = c->end - b > COMMIT_PIECE_BYTES ? b + (uintptr_t)COMMIT_PIECE_BYTES : c->end;
        // Populating never writes data, so what the caller has written is
        // kept. A piece the kernel refuses twice (a signal, memory short) is
        // committed at its first use, like any fresh page: writing it here
        // could overwrite the caller's bytes.
        if (!populate(b, e) && !populate(b, e)) break;
    }
    return 0;
}

// Joins the background commit of region, if any (false when none); stop asks
// its thread to end after the current piece.
bool commit_end(uintptr_t region, bool stop) {
    BackgroundCommit* c = nullptr;
    pthread_mutex_lock(&commits_lock);
    for (BackgroundCommit& s : commits)
        if (s.region == region) c = &s;
    pthread_mutex_unlock(&commits_lock);
    if (!c) return false;
    if (stop) __atomic_store_n(&c->stop, 1, __ATOMIC_RELEASE);
    uint32_t ignored;
    platform_thread_join(c->thread, &ignored);
    pthread_mutex_lock(&commits_lock);
    c->region = 0;
    pthread_mutex_unlock(&commits_lock);
    return true;
}
} // namespace

void platform_commit_pages(void* region, uint64_t bytes) {
    uintptr_t base = (uintptr_t)region, end = base + (uintptr_t)bytes;
    // Smaller regions came committed from platform_map.
    if (bytes < HUGE_REGION_MIN_BYTES) return;
    // Without a hold nobody has preparations to overlap: commit now, and the
    // process keeps no thread it did not ask for (a fork copies none).
    if (__atomic_load_n(&commit_holds, __ATOMIC_ACQUIRE) <= 0) {
        touch_now(base, bytes);
        return;
    }
    // The first huge page here: it tells whether the kernel populates at
    // all. Nothing is written yet, so where it does not, writing every page
    // now is safe.
    uintptr_t first_end = base + (uintptr_t)HUGE_PAGE_BYTES;
    if (first_end > end) first_end = end;
    if (!populate(base, first_end)) {
        touch_now(base, bytes);
        return;
    }
    if (first_end == end) return;
    BackgroundCommit* c = nullptr;
    pthread_mutex_lock(&commits_lock);
    for (BackgroundCommit& s : commits)
        if (!c && s.region == 0) c = &s;
    if (c) c->region = base;
    pthread_mutex_unlock(&commits_lock);
    if (c) {
        c->begin = first_end;
        c->end = end;
        c->stop = 0;
        if (platform_thread_create(&c->thread, commit_thread, c, false) == 0) return;
        pthread_mutex_lock(&commits_lock);
        c->region = 0;
        pthread_mutex_unlock(&commits_lock);
    }
    // No thread: the kernel populates the rest now, on several threads.
    touch_now(first_end, end - first_end);
}

void platform_commit_hold(bool hold) {
    __atomic_add_fetch(&commit_holds, hold ? 1 : -1, __ATOMIC_ACQ_REL);
}

bool platform_commit_finish(void* region) {
    return commit_end((uintptr_t)region, false);
}

void platform_unmap(void* region, uint64_t bytes) {
    if (!region) return;
    // The commit thread must not populate pages a later mapping may reuse.
    commit_end((uintptr_t)region, true);
    munmap(region, (size_t)bytes);
}
