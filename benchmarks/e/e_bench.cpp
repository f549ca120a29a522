// In-process timings of e apart from digit output:
//
//   e-<variant> phases DIGITS K [exp1|expm1|verify]
//       the series and the final divisions timed one by one in a pool
//       of the printed estimate; prints each time and the pool's peak
//   e-<variant> divide DIGITS K [ROUNDS]
//       the final division of exp(1) both ways on the same series
//   e-<variant> compute DIGITS K [exp1|expm1]
//       the compute entry as the Stress Test calls it (status level 0)
//
// The whole program (base conversion and digit files included) against the
// peer libraries is timed by run_e_bench.sh in this folder.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "bignum/bignum.h"
#include "constants/e/e_internal.h"
#include "multiply/fft/fft.h"
#include "settings/settings.h"

namespace {

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

const ESeries* series_named(const char* name) {
    if (std::strcmp(name, "expm1") == 0) return &E_EXPM1;
    if (std::strcmp(name, "verify") == 0) return &E_VERIFY;
    return &E_EXP1;
}

void setup(Heap* heap, uint64_t words, uint32_t k, int32_t algorithm, uint64_t* memory,
           uint64_t extra = 0) {
    uint64_t disk = 0;
    memest_e(words, k, algorithm, MODE_RAM, memory, &disk);
    heap_init(nullptr, heap, *memory + extra + (uint64_t(1) << 20));
    fft_twiddles_ensure(words + 100);
    run_thread_exponent = k;
}

// Process CPU seconds, all threads.
double cpu() {
    return (double)std::clock() / CLOCKS_PER_SEC;
}

double peak_mib(const Heap* heap) {
    return (double)(heap->peak_address - heap->base) / 1048576.0;
}

void report_peak(const Heap* heap, uint64_t memory) {
    std::printf("pool peak %.1f MiB of estimate %.1f MiB\n",
                (double)(heap->peak_address - heap->base) / 1048576.0, (double)memory / 1048576.0);
}

int phases(uint64_t digits, uint32_t k, const ESeries* s) {
    uint64_t words = settings_precision_of(digits), pp = words + 2, memory = 0;
    Heap heap;
    setup(&heap, words, k, s == &E_VERIFY ? 2 : s == &E_EXPM1 ? 1 : 0, &memory);
    double t0 = now();
    BigFloat T[2], Q;
    e_series_ram(s, &heap, T, &Q, pp, k, false, 0);
    double t1 = now();
    std::printf("digits=%llu words=%llu k=%u terms=%llu\n", (unsigned long long)digits,
                (unsigned long long)words, k, (unsigned long long)e_term_count(pp));
    std::printf("  series      %8.3f s   peak %.1f MiB\n", t1 - t0, peak_mib(&heap));
    // The divisions of the run: exp(1) Ta/Q, exp(-1) Q/Tb (Q kept for the
    // combined series' second one).
    for (uint32_t j = s->count; j-- > 0;) {
        bool over_q = s == &E_EXP1 || (s == &E_VERIFY && j == 0);
        BigFloat quotient;
        double a = now();
        if (over_q)
            series_divide_ram(&heap, &T[j], &Q, &quotient, pp, k, 0, false);
        else
            series_divide_ram(&heap, &Q, &T[j], &quotient, pp, k, 0, true);
        if (!over_q)
            T[j] = quotient;
        else {
            bigfloat_release(&T[j]);
            T[j] = quotient;
        }
        std::printf("  division    %8.3f s   peak %.1f MiB\n", now() - a, peak_mib(&heap));
    }
    std::printf("  total       %8.3f s\n", now() - t0);
    report_peak(&heap, memory);
    for (uint32_t j = 0; j < s->count; j++)
        bigfloat_release(&T[j]);
    bigfloat_release(&Q);
    return 0;
}

// The two ways of the final division of exp(1)'s T/Q: 1/Q to pp words and a
// full product, or series_divide_ram; wall and CPU seconds of each and the
// words where the two quotients first differ (from the top).
int divide(uint64_t digits, uint32_t k, int rounds) {
    uint64_t words = settings_precision_of(digits), pp = words + 2, memory = 0;
    Heap heap;
    setup(&heap, words, k, 0, &memory, 16 * pp); // both quotients kept
    BigFloat T, Q;
    e_series_ram(&E_EXP1, &heap, &T, &Q, pp, k, false, 0);
    bigfloat_compact2(&T, &Q);
    for (int round = 0; round < rounds; round++) {
        BigFloat a, b, inv;
        double w0 = now(), c0 = cpu();
        mantissa_copy(&heap, &Q.mantissa, &inv.mantissa);
        inv.sign = Q.sign;
        inv.exponent = Q.exponent;
        bigfloat_reciprocal_in_place(&heap, &inv, pp, k, 0);
        bigfloat_multiply(&heap, &T, &inv, &a, pp, k);
        bigfloat_release(&inv);
        double w1 = now(), c1 = cpu();
        series_divide_ram(&heap, &T, &Q, &b, pp, k, 0, false);
        double w2 = now(), c2 = cpu();
        uint64_t same = 0;
        while (same < a.mantissa.length && same < b.mantissa.length &&
               a.mantissa.words[a.mantissa.length - 1 - same] ==
                   b.mantissa.words[b.mantissa.length - 1 - same])
            same++;
        std::printf("reciprocal + product %7.3f s (cpu %7.3f)   divide %7.3f s (cpu %7.3f)   "
                    "equal top words %llu of %llu\n",
                    w1 - w0, c1 - c0, w2 - w1, c2 - c1, (unsigned long long)same,
                    (unsigned long long)pp);
        bigfloat_release(&a);
        bigfloat_release(&b);
    }
    report_peak(&heap, memory);
    bigfloat_release(&T);
    bigfloat_release(&Q);
    return 0;
}

int compute(uint64_t digits, uint32_t k, bool expm1) {
    uint64_t words = settings_precision_of(digits), memory = 0;
    Heap heap;
    setup(&heap, words, k, expm1 ? 1 : 0, &memory);
    double t0 = now();
    BigFloat e;
    if (expm1)
        e_expm1_compute_ram(&heap, &e, words, k, 0);
    else
        e_exp1_compute_ram(&heap, &e, words, k, 0);
    std::printf("%s digits=%llu k=%u: %.3f s\n", expm1 ? "expm1" : "exp1",
                (unsigned long long)digits, k, now() - t0);
    report_peak(&heap, memory);
    bigfloat_release(&e);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "phases") == 0)
        return phases(std::strtoull(argv[2], nullptr, 10), (uint32_t)std::atoi(argv[3]),
                      series_named(argc > 4 ? argv[4] : "exp1"));
    if (argc >= 4 && std::strcmp(argv[1], "compute") == 0)
        return compute(std::strtoull(argv[2], nullptr, 10), (uint32_t)std::atoi(argv[3]),
                       argc > 4 && std::strcmp(argv[4], "expm1") == 0);
    if (argc >= 4 && std::strcmp(argv[1], "divide") == 0)
        return divide(std::strtoull(argv[2], nullptr, 10), (uint32_t)std::atoi(argv[3]),
                      argc > 4 ? std::atoi(argv[4]) : 3);
    std::fprintf(stderr, "usage: e phases DIGITS K [exp1|expm1|verify]\n"
                         "       e compute DIGITS K [exp1|expm1]\n"
                         "       e divide DIGITS K [ROUNDS]\n");
    return 1;
}
