// In-process timings of e apart from digit output:
//
//   e-<variant> phases DIGITS K [exp1|expm1|verify]
//       the series, the reciprocal and the product timed one by one in a pool
//       of the printed estimate; prints each time and the pool's peak
//   e-<variant> compute DIGITS K [exp1|expm1]
//       the compute entry as the Stress Test calls it (status level 0)
//
// The whole program (base conversion and digit files included) against the
// peer libraries is timed by run_e_bench.sh in this folder.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

void setup(Heap* heap, uint64_t words, uint32_t k, int32_t algorithm, uint64_t* memory) {
    uint64_t disk = 0;
    memest_e(words, k, algorithm, MODE_RAM, memory, &disk);
    heap_init(nullptr, heap, *memory + (uint64_t(1) << 20));
    fft_twiddles_ensure(words + 100);
    run_thread_exponent = k;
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
    // The divisions of the run: exp(1) inverts Q, exp(-1) inverts T.
    for (uint32_t j = 0; j < s->count; j++) {
        bool invert_q = s == &E_EXP1 || (s == &E_VERIFY && j == 0);
        double a = now();
        bigfloat_reciprocal_in_place(&heap, invert_q ? &Q : &T[j], pp, k, 0);
        double b = now();
        double pr = peak_mib(&heap);
        bigfloat_compact3(&T[0], &T[s->count - 1], &Q);
        bigfloat_multiply_in_place(&heap, &T[j], &Q, pp, k);
        double c = now();
        std::printf(
            "  reciprocal  %8.3f s   peak %.1f MiB\n  product     %8.3f s   peak %.1f MiB\n", b - a,
            pr, c - b, peak_mib(&heap));
        if (s == &E_VERIFY && j == 1) break;
    }
    std::printf("  total       %8.3f s\n", now() - t0);
    report_peak(&heap, memory);
    for (uint32_t j = 0; j < s->count; j++)
        bigfloat_release(&T[j]);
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
    std::fprintf(stderr, "usage: e phases DIGITS K [exp1|expm1|verify]\n"
                         "       e compute DIGITS K [exp1|expm1]\n");
    return 1;
}
