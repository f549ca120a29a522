// Threads on pthreads: a routine's 32-bit return value is its exit code.
#include "platform/platform.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <malloc.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <xmmintrin.h>

namespace {

// Started threads wait between routines in a set of idle workers: a start
// hands the routine to an idle worker (or makes one), a join waits for the
// routine's value and puts the worker back. The fork/join model stays as it
// is (every start is joined once by its starter); what goes is the creation
// and exit of a system thread at every fork, with its stack mapping and the
// cold start on another processor. Workers never end (but for the tests'
// platform_thread_end_idle): the process exits around them, idle or not.
enum WorkerState : uint32_t { WORKER_IDLE, WORKER_BUSY, WORKER_DONE, WORKER_END };

struct Worker {
    pthread_mutex_t lock;
    pthread_cond_t wake; // the worker waits here for a routine
    pthread_cond_t done; // the joiner waits here for the value
    WorkerState state;
    PlatformThreadRoutine routine;
    void* argument;
    unsigned int mxcsr; // the starter's floating-point mode (FTZ/DAZ)
    sigset_t signals;   // the starter's blocked signals
    uint32_t value;
    bool above_normal;
    Worker* next_idle;
    pthread_t thread;
};

// Idle workers, one list per priority; taken and returned under one lock.
pthread_mutex_t idle_lock = PTHREAD_MUTEX_INITIALIZER;
Worker* idle[2] = {nullptr, nullptr};

std::atomic<uint32_t> fail_next{0};

// Every thread allocates its general-purpose blocks in the C library's main
// arena, set before main so that no other arena ever exists (an arena given
// up by a thread that ended would serve the next). An arena of a worker's own
// keeps the blocks the worker made and a run freed (the FFT tables below
// 256 KiB) at its top, up to the library's trim threshold, and no trim gives
// that back; the main arena's free pages go back at the end of every run
// (platform_general_memory_trim). Computations allocate in their Heap, so
// the threads do not contend for the arena.
const int one_arena = mallopt(M_ARENA_MAX, 1);

// The stack of a computing thread: 1 MiB, the default reserve of the system
// the program was designed for. Every routine keeps its large data in the
// Heap, so the deepest stack in use (recursions of depth ~log2 of the size,
// frames of a few hundred bytes) stays far below it.
constexpr size_t THREAD_STACK_BYTES = size_t(1) << 20;

void raise_priority() {
    // Above normal is one step of niceness up; an unprivileged process is
    // refused, and the thread then runs at the default priority, silently.
    pid_t tid = (pid_t)syscall(SYS_gettid);
    errno = 0;
    int nice_now = getpriority(PRIO_PROCESS, (id_t)tid);
    if (errno == 0) (void)setpriority(PRIO_PROCESS, (id_t)tid, nice_now - 1);
}

void* worker_main(void* p) {
    Worker* w = (Worker*)p;
    if (w->above_normal) raise_priority();
    sigset_t current;
    pthread_sigmask(SIG_SETMASK, nullptr, &current);
    pthread_mutex_lock(&w->lock);
    for (;;) {
        while (w->state != WORKER_BUSY && w->state != WORKER_END)
            pthread_cond_wait(&w->wake, &w->lock);
        const bool end = w->state == WORKER_END;
        pthread_mutex_unlock(&w->lock);
        if (end) return nullptr;
        _mm_setcsr(w->mxcsr);
        if (memcmp(&current, &w->signals, sizeof current) != 0) {
            pthread_sigmask(SIG_SETMASK, &w->signals, nullptr);
            current = w->signals;
        }
        uint32_t value = w->routine(w->argument);
        pthread_mutex_lock(&w->lock);
        w->value = value;
        w->state = WORKER_DONE;
        pthread_cond_signal(&w->done);
    }
}

Worker* worker_take(bool above_normal) {
    pthread_mutex_lock(&idle_lock);
    Worker* w = idle[above_normal];
    if (w) idle[above_normal] = w->next_idle;
    pthread_mutex_unlock(&idle_lock);
    return w;
}

void worker_return(Worker* w) {
    pthread_mutex_lock(&idle_lock);
    w->next_idle = idle[w->above_normal];
    idle[w->above_normal] = w;
    pthread_mutex_unlock(&idle_lock);
}

// A new worker, waiting idle; null with the system's error when none can be
// made.
Worker* worker_create(bool above_normal) {
    Worker* w = (Worker*)calloc(1, sizeof(Worker));
    if (!w) {
        platform_set_last_error(PLATFORM_ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    pthread_mutex_init(&w->lock, nullptr);
    pthread_cond_init(&w->wake, nullptr);
    pthread_cond_init(&w->done, nullptr);
    w->state = WORKER_IDLE;
    w->above_normal = above_normal;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, THREAD_STACK_BYTES);
    // Joinable, so platform_thread_end_idle can wait for the thread's end.
    int e = pthread_create(&w->thread, &attr, worker_main, w);
    pthread_attr_destroy(&attr);
    if (e != 0) {
        pthread_cond_destroy(&w->done);
        pthread_cond_destroy(&w->wake);
        pthread_mutex_destroy(&w->lock);
        free(w);
        platform_set_last_error(platform_error_from_errno(e, false));
        return nullptr;
    }
    return w;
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
    Worker* w = worker_take(above_normal);
    if (!w) w = worker_create(above_normal);
    if (!w) return 1;
    pthread_mutex_lock(&w->lock);
    w->routine = routine;
    w->argument = argument;
    w->mxcsr = _mm_getcsr();
    pthread_sigmask(SIG_SETMASK, nullptr, &w->signals);
    w->state = WORKER_BUSY;
    pthread_cond_signal(&w->wake);
    pthread_mutex_unlock(&w->lock);
    *handle = (uintptr_t)w;
    return 0;
}

int platform_thread_join(uintptr_t handle, uint32_t* exit_value) {
    Worker* w = (Worker*)handle;
    pthread_mutex_lock(&w->lock);
    while (w->state != WORKER_DONE)
        pthread_cond_wait(&w->done, &w->lock);
    *exit_value = w->value;
    w->state = WORKER_IDLE;
    pthread_mutex_unlock(&w->lock);
    worker_return(w);
    return 0;
}

void platform_thread_fail_next(uint32_t count) {
    fail_next.store(count);
}

// The threads of this process as the system lists them (-1 when it cannot
// tell); under an emulator such as qemu-user its own threads count too.
static int system_thread_count() {
    DIR* d = opendir("/proc/self/task");
    if (!d) return -1;
    int n = 0;
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') n++;
    closedir(d);
    return n;
}

void platform_thread_end_idle() {
    pthread_mutex_lock(&idle_lock);
    Worker* lists[2] = {idle[0], idle[1]};
    idle[0] = idle[1] = nullptr;
    pthread_mutex_unlock(&idle_lock);
    const int before = system_thread_count();
    int ended = 0;
    for (Worker* w : lists) {
        while (w) {
            Worker* next = w->next_idle;
            pthread_mutex_lock(&w->lock);
            w->state = WORKER_END;
            pthread_cond_signal(&w->wake);
            pthread_mutex_unlock(&w->lock);
            pthread_join(w->thread, nullptr);
            pthread_cond_destroy(&w->done);
            pthread_cond_destroy(&w->wake);
            pthread_mutex_destroy(&w->lock);
            free(w);
            ended++;
            w = next;
        }
    }
    // A join returns when the thread's id is released; qemu-user lets the
    // emulated processor of the thread go only after that, and a fork before
    // then would hand the child a processor it cannot account for (the
    // emulator aborts at the child's first thread). The system's list of
    // threads shrinks only when that is done.
    if (before < 0 || ended == 0) return;
    for (int waited = 0; waited < 10000 && system_thread_count() > before - ended; waited++)
        usleep(100);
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
