// Threads on pthreads: a routine's 32-bit return value is its exit code.
#include "platform/platform.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <xmmintrin.h>

namespace {
struct ThreadStart {
    PlatformThreadRoutine routine;
    void* argument;
    unsigned int mxcsr; // the creator's floating-point mode (FTZ/DAZ)
    bool above_normal;
};

std::atomic<uint32_t> fail_next{0};

// The stack of a computing thread: 1 MiB, the default reserve of the system
// the program was designed for. Every routine keeps its large data in the
// Heap, so the deepest stack in use (recursions of depth ~log2 of the size,
// frames of a few hundred bytes) stays far below it. The pthread default
// (8 MiB) would leave only five stacks in the C library's 40 MiB stack cache,
// so a fork tree of 8-32 threads maps and unmaps stacks at every start, each
// unmap interrupting every processor that runs the process.
constexpr size_t THREAD_STACK_BYTES = size_t(1) << 20;

void* thread_trampoline(void* p) {
    ThreadStart start = *(ThreadStart*)p;
    free(p);
    _mm_setcsr(start.mxcsr);
    if (start.above_normal) {
        // Above normal is one step of niceness up; an unprivileged process is
        // refused, and the thread then runs at the default priority, silently.
        pid_t tid = (pid_t)syscall(SYS_gettid);
        errno = 0;
        int nice_now = getpriority(PRIO_PROCESS, (id_t)tid);
        if (errno == 0) (void)setpriority(PRIO_PROCESS, (id_t)tid, nice_now - 1);
    }
    uint32_t value = start.routine(start.argument);
    return (void*)(uintptr_t)value;
}
} // namespace

int platform_thread_create(uintptr_t* handle, PlatformThreadRoutine routine, void* argument,
                           bool above_normal) {
    uint32_t f = fail_next.load();
    while (f > 0 && !fail_next.compare_exchange_weak(f, f - 1)) {
    }
    if (f > 0) {
        platform_set_last_error(platform_error_from_errno(EAGAIN, false));
        return 1;
    }
    ThreadStart* start = (ThreadStart*)malloc(sizeof(ThreadStart));
    if (!start) {
        platform_set_last_error(PLATFORM_ERROR_NOT_ENOUGH_MEMORY);
        return 1;
    }
    start->routine = routine;
    start->argument = argument;
    start->mxcsr = _mm_getcsr();
    start->above_normal = above_normal;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, THREAD_STACK_BYTES);
    pthread_t t;
    int e = pthread_create(&t, &attr, thread_trampoline, start);
    pthread_attr_destroy(&attr);
    if (e != 0) {
        free(start);
        platform_set_last_error(platform_error_from_errno(e, false));
        return 1;
    }
    static_assert(sizeof(pthread_t) <= sizeof(uintptr_t), "a thread slot holds a pthread_t");
    *handle = (uintptr_t)t;
    return 0;
}

int platform_thread_join(uintptr_t handle, uint32_t* exit_value) {
    void* value = nullptr;
    int e = pthread_join((pthread_t)handle, &value);
    if (e != 0) {
        platform_set_last_error(platform_error_from_errno(e, false));
        return 1;
    }
    *exit_value = (uint32_t)(uintptr_t)value;
    return 0;
}

void platform_thread_fail_next(uint32_t count) {
    fail_next.store(count);
}

static int affinity_get(cpu_set_t* set) {
    CPU_ZERO(set);
    return pthread_getaffinity_np(pthread_self(), sizeof(cpu_set_t), set);
}

uint32_t platform_logical_processors() {
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    if (online < 1) online = 1;
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        long in_mask = CPU_COUNT(&set);
        if (in_mask >= 1 && in_mask < online) online = in_mask;
    }
    return (uint32_t)online;
}

int platform_pin_to_lowest_processor(PlatformAffinity* saved) {
    saved->valid = false;
    cpu_set_t set;
    if (affinity_get(&set) != 0) return 1;
    for (int i = 0; i < 16; ++i)
        saved->bits[i] = 0;
    int lowest = -1;
    for (int cpu = 0; cpu < CPU_SETSIZE && cpu < 1024; ++cpu) {
        if (CPU_ISSET(cpu, &set)) {
            saved->bits[cpu / 64] |= (uint64_t)1 << (cpu % 64);
            if (lowest < 0) lowest = cpu;
        }
    }
    if (lowest < 0) return 1;
    saved->valid = true;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(lowest, &one);
    return pthread_setaffinity_np(pthread_self(), sizeof one, &one) == 0 ? 0 : 1;
}

void platform_restore_affinity(const PlatformAffinity* saved) {
    if (!saved->valid) return;
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu = 0; cpu < CPU_SETSIZE && cpu < 1024; ++cpu)
        if (saved->bits[cpu / 64] >> (cpu % 64) & 1) CPU_SET(cpu, &set);
    pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}
