// In-process timings of the Pi computation, apart from digit output:
//
//   pi-<variant> series DIGITS K [chudnovsky|ramanujan [CAP]]
//       Pi in memory; CAP limits the thread levels of the series merges
//       (the process-wide thread exponent); prints time and pool peak
//   pi-<variant> mul WORDS THREADS [REPEATS]    one checked product, best time
//   pi-<variant> split TERMS LEVELS              exact splitting of [0, TERMS)
//   pi-<variant> steps DIGITS K                  each plan step's own splitting
//   pi-<variant> parallel TERMS COPIES           independent splittings side by side
//
// The whole program (with base conversion and the digit file) is timed by
// run_pi_bench.sh in this folder.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "bignum/bignum.h"
#include "constants/pi/pi.h"
#include "constants/pi/pi_internal.h"
#include "settings/settings.h"
#include "multiply/fft/fft.h"

namespace {

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int series(uint64_t digits, uint32_t k, bool ramanujan, uint32_t product_cap) {
    uint64_t words = settings_precision_of(digits);
    uint64_t memory = 0, disk = 0;
    memest_pi(words, k, ramanujan ? 1 : 0, MODE_RAM, &memory, &disk);
    Heap heap;
    heap_init(nullptr, &heap, memory + (uint64_t(1) << 20));
    fft_twiddles_ensure(words + 100);
    run_thread_exponent = product_cap < k ? product_cap : k;
    double t0 = now();
    BigFloat pi;
    if (ramanujan)
        pi_ramanujan_ram(&heap, &pi, words, k, 0);
    else
        pi_chudnovsky_ram(&heap, &pi, words, k, 0);
    double t1 = now();
    uint64_t peak = heap.peak_address - heap.base;
    std::printf("\n%s digits=%llu words=%llu k=%u: %.3f s; pool peak %llu of estimate %llu bytes\n",
                ramanujan ? "ramanujan" : "chudnovsky", (unsigned long long)digits,
                (unsigned long long)words, k, t1 - t0, (unsigned long long)peak,
                (unsigned long long)memory);
    bigfloat_release(&pi);
    return 0;
}

int mul(uint64_t n, uint32_t threads, int repeats) {
    Heap heap;
    heap_init(nullptr, &heap, 64 * n + (uint64_t(64) << 20));
    fft_twiddles_ensure(n);
    run_thread_exponent = threads;
    std::mt19937 rng(1);
    std::vector<uint32_t> a(n), b(n), out(2 * n + 2);
    for (auto& x : a) x = rng();
    for (auto& x : b) x = rng();
    double best = 1e30;
    for (int r = 0; r < repeats; r++) {
        double t0 = now();
        mul_checked(&heap, a.data(), n, b.data(), n, out.data(), threads);
        double t = now() - t0;
        if (t < best) best = t;
    }
    std::printf("mul words=%llu threads=%u: %.3f ms\n", (unsigned long long)n, threads, best * 1e3);
    return 0;
}

// The exact splitting of [0, terms) alone, with the given thread levels.
int split(uint64_t terms, int32_t levels) {
    Heap heap;
    heap_init(nullptr, &heap, 40 * terms * 8 + (uint64_t(64) << 20));
    fft_twiddles_ensure(500000);
    run_thread_exponent = 8;
    SeriesPlanStep step = {};
    BigInt T, Q, P;
    double t0 = now();
    pi_chudnovsky_split(&heap, 0, terms, &T, &Q, &P, &step, 0, (uint32_t)levels, 0);
    std::printf("exact split [0, %llu) levels %d: %.3f s\n", (unsigned long long)terms, levels,
                now() - t0);
    return 0;
}

// The Chudnovsky series step by step as the Ram Only driver sums it, with
// the time of each step's own splitting and of its merge into the running sum.
int steps(uint64_t digits, uint32_t k) {
    uint64_t pw = settings_precision_of(digits) + 2;
    uint64_t memory = 0, disk = 0;
    memest_pi(pw, k, 0, MODE_RAM, &memory, &disk);
    Heap heap;
    heap_init(nullptr, &heap, memory + (uint64_t(1) << 20));
    fft_twiddles_ensure(pw + 100);
    run_thread_exponent = k;
    int32_t levels = k ? (int32_t)k + 1 : 0;
    SeriesPlan plan;
    pi_chudnovsky_plan(&plan, 0, pw, levels, 1);
    const SeriesDescriptor* s = &PI_CHUDNOVSKY.series;
    BigFloat T, Q;
    double t0 = now(), all = t0;
    SeriesPlanStep* st = &plan.steps[--plan.count];
    series_split_float(s, &heap, st->first, st->last, &T, &Q, nullptr, pw, st, 0, levels, 0);
    std::printf("tail [%llu, %llu): %.3f s\n", (unsigned long long)st->first,
                (unsigned long long)st->last, now() - t0);
    while (plan.count) {
        st = &plan.steps[--plan.count];
        t0 = now();
        BigFloat Ts, Qs, Ps;
        if (st->float_level == 0) {
            BigInt Ti, Qi, Pi;
            series_split_exact(s, &heap, st->first, st->last, &Ti, &Qi, &Pi, st, 0, (uint32_t)levels, 0);
            std::printf("step [%llu, %llu) exact: split %.3f s\n", (unsigned long long)st->first,
                        (unsigned long long)st->last, now() - t0);
            heap_free(Ti.block);
            heap_free(Qi.block);
            heap_free(Pi.block);
        } else {
            series_split_float(s, &heap, st->first, st->last, &Ts, &Qs, &Ps, pw, st, 0, levels, 0);
            std::printf("step [%llu, %llu) float: split %.3f s\n", (unsigned long long)st->first,
                        (unsigned long long)st->last, now() - t0);
            bigfloat_release(&Ts);
            bigfloat_release(&Qs);
            bigfloat_release(&Ps);
        }
    }
    bigfloat_release(&T);
    bigfloat_release(&Q);
    series_plan_release(&plan);
    std::printf("splits alone (no merges into the sum): %.3f s\n", now() - all);
    return 0;
}

// COPIES independent exact splittings of [0, terms) at once, each on its own
// thread and pool: how well the machine runs the series' leaves side by side.
struct ParallelJob {
    Heap heap;
    uint64_t terms;
};

uint32_t parallel_job(void* arg) {
    ParallelJob* j = (ParallelJob*)arg;
    SeriesPlanStep step = {};
    BigInt T, Q, P;
    pi_chudnovsky_split(&j->heap, 0, j->terms, &T, &Q, &P, &step, 0, 0, 0);
    return 0;
}

int parallel(uint64_t terms, uint32_t copies) {
    fft_twiddles_ensure(500000);
    run_thread_exponent = 0;
    std::vector<ParallelJob> jobs(copies);
    std::vector<ThreadSlot> slots(copies);
    for (auto& j : jobs) {
        heap_init(nullptr, &j.heap, 40 * terms * 8 + (uint64_t(16) << 20));
        j.terms = terms;
    }
    double t0 = now();
    for (uint32_t i = 0; i < copies; i++) thread_start_plain(&slots[i], parallel_job, &jobs[i]);
    for (uint32_t i = 0; i < copies; i++) thread_join(&slots[i]);
    std::printf("%u copies of the exact split [0, %llu): %.3f s\n", copies,
                (unsigned long long)terms, now() - t0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && !std::strcmp(argv[1], "series"))
        return series(std::strtoull(argv[2], nullptr, 10), (uint32_t)std::atoi(argv[3]),
                      argc > 4 && !std::strcmp(argv[4], "ramanujan"),
                      argc > 5 ? (uint32_t)std::atoi(argv[5]) : 8);
    if (argc >= 4 && !std::strcmp(argv[1], "mul"))
        return mul(std::strtoull(argv[2], nullptr, 10), (uint32_t)std::atoi(argv[3]),
                   argc > 4 ? std::atoi(argv[4]) : 5);
    if (argc >= 4 && !std::strcmp(argv[1], "parallel"))
        return parallel(std::strtoull(argv[2], nullptr, 10), (uint32_t)std::atoi(argv[3]));
    if (argc >= 4 && !std::strcmp(argv[1], "steps"))
        return steps(std::strtoull(argv[2], nullptr, 10), (uint32_t)std::atoi(argv[3]));
    if (argc >= 4 && !std::strcmp(argv[1], "split"))
        return split(std::strtoull(argv[2], nullptr, 10), std::atoi(argv[3]));
    std::fprintf(stderr, "usage: %s series DIGITS K [ramanujan] | mul WORDS THREADS [REPEATS]\n",
                 argv[0]);
    return 2;
}
