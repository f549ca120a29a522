// In-process timings of the Zeta(3) computation, apart from digit output:
//
//   zeta3-<variant> compute DIGITS K [1|2]   Zeta(3) in memory by Formula 2
//                                            (default) or 1: time, pool peak
//                                            against the estimate
//   zeta3-<variant> steps DIGITS K [1|2]     the series step by step as the
//                                            driver sums it: each step's own
//                                            sum and its merge into the total
//
// The whole program (with base conversion and the digit file) is timed by
// run_zeta3_bench.sh in this folder.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bignum/bignum.h"
#include "constants/zeta3/zeta3_internal.h"
#include "multiply/fft/fft.h"
#include "settings/settings.h"

namespace {

// The steady clock never goes backwards, so a change of the system time cannot distort a
// difference of two readings.
double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Run {
    Heap heap;
    uint64_t words, memory;
};

// Sets up everything the timed code relies on, before any clock is read. The word count comes
// first, because the memory estimate and the twiddle tables are both sized from it.
void prepare(Run* r, uint64_t digits, uint32_t k, int formula) {
    r->words = settings_precision_of(digits);
    uint64_t disk = 0;
    memest_zeta3(r->words, k, formula == 2 ? 0 : 1, MODE_RAM, &r->memory, &disk);
    // The pool gets 1 MiB more than the estimate, so a peak slightly above the estimate can still
    // be reported.
    heap_init(nullptr, &r->heap, r->memory + (uint64_t(1) << 20));
    fft_twiddles_ensure(r->words + 100);
    run_thread_exponent = k;
}

int compute(uint64_t digits, uint32_t k, int formula) {
    Run r;
    prepare(&r, digits, k, formula);
    // The clock starts after prepare, which leaves pool and twiddle set-up out of the time.
    double t0 = now();
    BigFloat z;
    if (formula == 2)
        zeta3_az2_compute_ram(&r.heap, &z, r.words, k, 0);
    else
        zeta3_az1_compute_ram(&r.heap, &z, r.words, k, 0);
    double t1 = now();
    std::printf("formula %d digits=%llu words=%llu k=%u: %.3f s; pool peak %llu of estimate %llu "
                "bytes\n",
                formula, (unsigned long long)digits, (unsigned long long)r.words, k, t1 - t0,
                (unsigned long long)(r.heap.peak_address - r.heap.base),
                (unsigned long long)r.memory);
    bigfloat_release(&z);
    return 0;
}

// Repeats the driver's summation from the plan's last step to its first, with T and Q carrying the
// running total between steps.
int steps(uint64_t digits, uint32_t k, int formula) {
    Run r;
    prepare(&r, digits, k, formula);
    const SeriesDescriptor* s = formula == 2 ? &ZETA3_AZ2 : &ZETA3_AZ1;
    uint64_t pw = r.words + 2;
    // One level more than the thread exponent, but none for a single thread: k = 3 gives 4, k = 0
    // gives 0.
    int32_t levels = k ? (int32_t)k + 1 : 0;
    SeriesPlan plan;
    uint64_t N = series_plan_build(s, &plan, 0, pw, levels, 1);
    std::printf("%llu terms, %llu steps\n", (unsigned long long)N, (unsigned long long)plan.count);
    BigFloat T, Q;
    double t0 = now(), all = t0;
    // Steps are taken from the end of the array by lowering count, so the tail comes first and
    // starts the total.
    SeriesPlanStep* st = &plan.steps[--plan.count];
    // No P is requested here: P only scales what lies to the right of a range, and nothing follows
    // the tail.
    series_split_float(s, &r.heap, st->first, st->last, &T, &Q, nullptr, pw, st, 0, levels, 0);
    std::printf("tail [%llu, %llu) float %u: %.3f s\n", (unsigned long long)st->first,
                (unsigned long long)st->last, st->float_level, now() - t0);
    while (plan.count) {
        st = &plan.steps[--plan.count];
        t0 = now();
        BigFloat Ts, Qs, Ps;
        // Float level 0 marks a step summed in exact integers; any other level is summed in
        // floating point. This first sum is only timed, and its results are freed at once.
        if (st->float_level == 0) {
            BigInt Ti, Qi, Pi;
            series_split_exact(s, &r.heap, st->first, st->last, &Ti, &Qi, &Pi, st, 0,
                               (uint32_t)levels, 0);
            heap_free(Ti.block);
            heap_free(Qi.block);
            heap_free(Pi.block);
        } else {
            series_split_float(s, &r.heap, st->first, st->last, &Ts, &Qs, &Ps, pw, st, 0, levels,
                               0);
            bigfloat_release(&Ts);
            bigfloat_release(&Qs);
            bigfloat_release(&Ps);
        }
        double t1 = now();
        // Sums the same range again and merges it into T and Q. The merge alone costs roughly the
        // second printed time less the first: 2.0 s and 2.5 s mean about 0.5 s.
        series_step_ram(s, &r.heap, &T, &Q, st, pw, levels, 0, st->float_level == 0);
        std::printf("step [%llu, %llu) %s %u depth %u: sum %.3f s, sum and merge %.3f s\n",
                    (unsigned long long)st->first, (unsigned long long)st->last,
                    st->float_level ? "float" : "exact", st->float_level, st->split_depth, t1 - t0,
                    now() - t1);
    }
    // Counted from before the tail, which is itself summed only once.
    std::printf("total (each step summed twice): %.3f s\n", now() - all);
    bigfloat_release(&T);
    bigfloat_release(&Q);
    series_plan_release(&plan);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 4) {
        uint64_t digits = std::strtoull(argv[2], nullptr, 10);
        uint32_t k = (uint32_t)std::atoi(argv[3]);
        // Any value other than 2 selects Formula 1.
        int formula = argc > 4 ? std::atoi(argv[4]) : 2;
        if (!std::strcmp(argv[1], "compute")) return compute(digits, k, formula);
        if (!std::strcmp(argv[1], "steps")) return steps(digits, k, formula);
    }
    std::fprintf(stderr, "usage: %s compute|steps DIGITS K [1|2]\n", argv[0]);
    return 2;
}
