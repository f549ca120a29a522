// In-process timings of the Euler-Mascheroni series, apart from Log(2) and
// the digit output:
//
//   euler-<variant> phases DIGITS K [bm] [CAP]
//       series A and B part 1, part 2, their merge, A/B, series C and its
//       finish, each timed; bm runs without refinement at a + 1; CAP limits
//       the thread levels of single products (the process-wide thread
//       exponent). Prints the pool peak against the printed estimate (Memory
//       Needed's working part).
//
// The whole program is timed by run_euler_bench.sh in this folder.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "constants/euler/euler_internal.h"
#include "multiply/fft/fft.h"
#include "settings/settings.h"

namespace {

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Phase times and the pool's peak so far (bytes above its base).
struct Clock {
    Heap* heap;
    double t = now();
    void lap(const char* what) {
        double n = now();
        std::printf("  %-26s %8.3f s   peak %llu\n", what, n - t,
                    (unsigned long long)(heap->peak_address - heap->base));
        t = n;
    }
};

uint32_t parameter_of(uint64_t digits) {
    ComputeSettings s;
    settings_init(nullptr, &s);
    settings_set_constant(nullptr, &s, CONSTANT_EULER);
    settings_set_digits(&s, digits);
    uint32_t a = s.parameter;
    settings_destroy(&s);
    return a;
}

int phases(uint64_t digits, uint32_t k, bool bm, uint32_t cap) {
    uint64_t words = settings_precision_of(digits);
    uint64_t memory = 0, disk = 0;
    memest_euler(words, k, bm ? 1 : 0, MODE_RAM, &memory, &disk);
    Heap heap;
    heap_init(nullptr, &heap, memory + (uint64_t(1) << 20));
    fft_twiddles_ensure(words + 100);
    run_thread_exponent = cap < k ? cap : k;
    uint32_t a = parameter_of(digits) + (bm ? 1 : 0);
    uint64_t p = words + 2;
    int32_t t = k == 0 ? 0 : (int32_t)k + 1;
    std::printf("digits=%llu words=%llu a=%u k=%u%s\n", (unsigned long long)digits,
                (unsigned long long)words, a, k, bm ? " (without refinement)" : "");
    double t0 = now();
    Clock c{&heap};
    EulerAbTerms p1, p2, ab;
    p1.C = bigfloat_empty();
    euler_series_ab_part1_ram(&heap, &p1.D, &p1.T, &p1.V, p, a, t, 0);
    c.lap("series A, B part 1");
    euler_series_ab_part2_ram(&heap, &p2.C, &p2.D, &p2.T, &p2.V, p, a, t, 0);
    c.lap("series A, B part 2");
    EulerAbPrecisions pr = euler_ab_uniform_precisions(p);
    euler_series_ab_final_merge(&heap, &ab, false, &p2, &p1, &pr, (int32_t)k, false);
    c.lap("final merge");
    BigFloat S;
    bigfloat_square(&heap, &ab.D, &S, p, k);
    bigfloat_add_in_place(&heap, &ab.T, &S, p);
    bigfloat_multiply_in_place(&heap, &ab.D, &ab.T, p, k);
    bigfloat_reciprocal_in_place(&heap, &ab.D, p, k, 0);
    bigfloat_multiply_in_place(&heap, &ab.V, &ab.D, p, k);
    bigfloat_release(&ab.D);
    c.lap("A/B");
    uint64_t E = (uint64_t)((double)((uint64_t)4 << a) * EULER_REFINEMENT_WORDS);
    if (!bm && p > E + 3) {
        uint64_t pc = p - E;
        BigFloat Tc, Qc;
        euler_series_c_ram_entry(&heap, &Tc, &Qc, pc, a, (int32_t)k, 0);
        c.lap("series C");
        bigfloat_add_in_place(&heap, &Tc, &Qc, pc);
        bigfloat_shift_bits(&heap, &Qc, (int64_t)a + 2);
        bigfloat_square_in_place(&heap, &S, pc, k);
        bigfloat_multiply_in_place(&heap, &Tc, &S, pc, k);
        bigfloat_square_in_place(&heap, &ab.T, pc, k);
        bigfloat_multiply_in_place(&heap, &Qc, &ab.T, pc, k);
        bigfloat_reciprocal_in_place(&heap, &Qc, pc, k, 0);
        bigfloat_multiply_in_place(&heap, &Tc, &Qc, pc, k);
        bigfloat_sub_in_place(&heap, &ab.V, &Tc, p);
        bigfloat_release(&Tc);
        bigfloat_release(&Qc);
        c.lap("Cn/B^2");
    }
    bigfloat_release(&S);
    bigfloat_release(&ab.T);
    bigfloat_release(&ab.V);
    uint64_t peak = heap.peak_address - heap.base;
    std::printf("  %-26s %8.3f s\n  pool peak %llu bytes of %llu estimated\n", "total", now() - t0,
                (unsigned long long)peak, (unsigned long long)memory);
    heap_destroy(&heap);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "phases") == 0) {
        bool bm = argc >= 5 && std::strcmp(argv[4], "bm") == 0;
        int next = bm ? 5 : 4;
        uint32_t cap = argc > next ? (uint32_t)std::atoi(argv[next]) : 8;
        return phases(std::strtoull(argv[2], nullptr, 10), (uint32_t)std::atoi(argv[3]), bm, cap);
    }
    std::fprintf(stderr, "usage: %s phases DIGITS K [bm] [CAP]\n", argv[0]);
    return 2;
}
