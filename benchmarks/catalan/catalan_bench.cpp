// In-process timings of Catalan's constant, apart from digit output:
//
//   catalan-<variant> compute DIGITS K [lupas|ramanujan]
//       G in memory in a pool of the printed estimate; prints the time and
//       the pool's peak against the estimate
//   catalan-<variant> steps DIGITS K     Ramanujan's series step by step
//   catalan-<variant> logterm DIGITS K   the AGM of the log term alone
//
// The whole program (with base conversion and the digit file) is timed by
// run_catalan_bench.sh in this folder.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bignum/bignum.h"
#include "constants/catalan/catalan.h"
#include "multiply/fft/fft.h"
#include "settings/settings.h"

namespace {

// Three timing modes share one setup: pool_init turns the digit count into a word precision, asks
// the estimator for the memory of the chosen algorithm and builds a heap of about that size, and
// the modes then run library stages inside it. pool_report sets the heap's high-water mark beside
// the estimate, so a run checks the memory forecast as well as the speed. The main function picks
// the mode from the first argument.
double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Pool {
    Heap heap;
    uint64_t words, estimate;
};

// The algorithm number only selects the memory estimate; the caller has to run the matching
// algorithm, or the peak is compared with the wrong figure.
void pool_init(Pool* pool, uint64_t digits, uint32_t k, int32_t algorithm) {
    pool->words = settings_precision_of(digits);
    uint64_t disk = 0;
    pool->estimate = 0;
    memest_catalan(pool->words, k, algorithm, MODE_RAM, &pool->estimate, &disk);
    // The extra 1 MiB lets a run go slightly past its estimate and still finish, so the report can
    // show a peak above the estimate.
    heap_init(nullptr, &pool->heap, pool->estimate + (uint64_t(1) << 20));
    fft_twiddles_ensure(pool->words + 100);
    // This setting is process-wide, so it is made before any timed work starts.
    run_thread_exponent = k;
}

void pool_report(Pool* pool, const char* what, double seconds) {
    std::printf("%s words=%llu: %.3f s; pool peak %llu of estimate %llu bytes\n", what,
                (unsigned long long)pool->words, seconds,
                (unsigned long long)(pool->heap.peak_address - pool->heap.base),
                (unsigned long long)pool->estimate);
}

int compute(uint64_t digits, uint32_t k, bool lupas) {
    Pool pool;
    pool_init(&pool, digits, k, lupas ? 0 : 1);
    double t0 = now();
    BigFloat g;
    if (lupas)
        catalan_lupas_compute_ram(&pool.heap, &g, pool.words, k, 0);
    else
        catalan_ramanujan_compute_ram(&pool.heap, &g, pool.words, k, 0);
    double t = now() - t0;
    std::printf("\n");
    pool_report(&pool, lupas ? "lupas" : "ramanujan", t);
    bigfloat_release(&g);
    return 0;
}

int steps(uint64_t digits, uint32_t k) {
    Pool pool;
    pool_init(&pool, digits, k, 1);
    uint64_t p = pool.words + 2;
    uint32_t levels = catalan_series_thread_levels(k, 1);
    SeriesPlan plan;
    // The planner is given the bytes still free in the pool, so the pool must exist first.
    uint64_t N = catalan_ramanujan_series_plan(&plan, heap_free_bytes(&pool.heap), p, levels, 1);
    std::printf("N=%llu steps=%llu\n", (unsigned long long)N, (unsigned long long)plan.count);
    double t0 = now();
    BigFloat T, Q, B;
    // The plan is consumed from its end: with a count of 3, steps[2] is the tail that creates T, Q
    // and B, then steps[1] and steps[0] extend them. At least one step is required, because the
    // count drops before any test.
    const SeriesPlanStep* st = &plan.steps[--plan.count];
    catalan_ramanujan_series_split(&pool.heap, st->first, st->last, &T, nullptr, &Q, &B, p, st, 0,
                                   levels, 0);
    std::printf("tail (%llu, %llu]: %.3f s\n", (unsigned long long)st->first,
                (unsigned long long)st->last, now() - t0);
    while (plan.count) {
        st = &plan.steps[--plan.count];
        double t1 = now();
        if (st->float_level == 0)
            catalan_ramanujan_sum_a(&pool.heap, &T, &Q, &B, st, p, levels, 0);
        else
            catalan_ramanujan_sum_b(&pool.heap, &T, &Q, &B, st, p, levels, 0);
        // The peak is the highest since the pool was made, not that of this step alone.
        std::printf("step (%llu, %llu] prec %llu depth %u shift %u: %.3f s, pool peak %llu\n",
                    (unsigned long long)st->first, (unsigned long long)st->last,
                    (unsigned long long)st->precision, st->split_depth, st->float_level, now() - t1,
                    (unsigned long long)(pool.heap.peak_address - pool.heap.base));
    }
    // The plan is released only after the loop, since st points into its steps.
    series_plan_release(&plan);
    pool_report(&pool, "series", now() - t0);
    bigfloat_release(&T);
    bigfloat_release(&Q);
    bigfloat_release(&B);
    return 0;
}

int logterm(uint64_t digits, uint32_t k) {
    Pool pool;
    pool_init(&pool, digits, k, 1);
    uint64_t p = pool.words + 2;
    BigFloat s, r, x;
    bigfloat_set_u32(&pool.heap, &s, 2);
    // 3 times 1/sqrt(3) gives sqrt(3), so s becomes 2 + sqrt(3).
    bigfloat_invsqrt_u32_core(&pool.heap, 3, &r, p, k, 0);
    bigfloat_mul_u32_in_place(&pool.heap, &r, 3, p);
    bigfloat_add_in_place(&pool.heap, &s, &r, p);
    bigfloat_release(&r);
    // Exponent plus length is the number of words above the radix point, and squaring goes on
    // until twice that reaches p. For p = 10, six squarings give about 122 bits, or 4 words, and 8
    // is too few; the seventh gives about 243 bits, or 8 words, and stops. The cast keeps the
    // difference signed once s overshoots.
    while ((int64_t)p - 2 * (s.exponent + (int64_t)s.mantissa.length) > 0)
        bigfloat_square_in_place(&pool.heap, &s, p, k);
    bigfloat_set_u32(&pool.heap, &x, 4);
    // The clock starts here, so the square root and the squarings are not timed, though the
    // reported pool peak still includes them.
    double t0 = now();
    uint64_t agree = catalan_agm_log_ram(&pool.heap, &s, &x, p, k, 0);
    double t = now() - t0;
    std::printf("agreed %llu words\n", (unsigned long long)agree);
    pool_report(&pool, "agm", t);
    bigfloat_release(&s);
    bigfloat_release(&x);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Lupas is the default: only the exact word ramanujan selects the other series.
    if (argc >= 4 && !std::strcmp(argv[1], "compute"))
        return compute(std::strtoull(argv[2], nullptr, 10), (uint32_t)std::atoi(argv[3]),
                       argc < 5 || std::strcmp(argv[4], "ramanujan") != 0);
    if (argc >= 4 && !std::strcmp(argv[1], "steps"))
        return steps(std::strtoull(argv[2], nullptr, 10), (uint32_t)std::atoi(argv[3]));
    if (argc >= 4 && !std::strcmp(argv[1], "logterm"))
        return logterm(std::strtoull(argv[2], nullptr, 10), (uint32_t)std::atoi(argv[3]));
    std::fprintf(stderr,
                 "usage: catalan compute DIGITS K [lupas|ramanujan] | steps DIGITS K | logterm "
                 "DIGITS K\n");
    return 2;
}
