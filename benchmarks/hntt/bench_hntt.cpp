// Times Hybrid NTT squares and products of W-word operands.
//
//   bench_hntt-<variant> W THREAD_LEVELS [mul|sqr] [REPEATS] [K M]
//
// K M force the transform parameters of a product (tuning of the tables).
// Prints the best time, nanoseconds per operand word, the pool's peak bytes
// and the product memory estimate of the big-number core for the same size.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <random>
#include <vector>

#include "bignum/bignum.h"
#include "multiply/fft/fft.h"
#include "multiply/hntt/hntt.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: %s W THREAD_LEVELS [mul|sqr] [REPEATS]\n", argv[0]);
        return 2;
    }
    uint64_t W = strtoull(argv[1], nullptr, 10);
    uint32_t t = (uint32_t)strtoul(argv[2], nullptr, 10);
    bool square = argc > 3 && strcmp(argv[3], "sqr") == 0;
    int repeats = argc > 4 ? atoi(argv[4]) : 3;
    std::mt19937_64 g(1);
    std::vector<uint32_t> a(W), b(W);
    for (auto& w : a) w = (uint32_t)g();
    for (auto& w : b) w = (uint32_t)g();
    fft_twiddles_ensure(W + 100);
    uint64_t estimate = mulsize_multiply_memory(W, t);
    uint32_t k, m;
    if ((square ? hntt_params_square(2 * W, &k, &m) : hntt_params_multiply(2 * W, &k, &m)) != 0) return 1;
    bool forced = argc > 6;
    if (forced) {
        k = (uint32_t)strtoul(argv[5], nullptr, 10);
        m = (uint32_t)strtoul(argv[6], nullptr, 10);
    }
    uint64_t n = ((uint64_t)m << k) >> 7;
    uint64_t pool = 4 * (2 * W) + 3 * 4 * ((n + 1) << k) + (64ull << 20);
    Heap heap;
    heap_init(nullptr, &heap, pool);
    uint32_t* out = (uint32_t*)heap_alloc(&heap, 8 * W, 8);
    uintptr_t before = heap.peak_address;
    double best = 1e300, cpu = 0;
    for (int r = 0; r < repeats; r++) {
        std::clock_t c0 = std::clock();  // CPU time of all threads
        int64_t start = timer_now();
        int64_t code =
            forced ? hntt_multiply_core(&heap, a.data(), W, b.data(), W, out, fft_twiddles, k, m, t)
            : square ? hntt_square(&heap, a.data(), W, out, fft_twiddles, t)
                     : hntt_multiply(&heap, a.data(), b.data(), W, out, fft_twiddles, t);
        double s = timer_seconds_since(start);
        if (code != 0) {
            printf("product failed: %lld\n", (long long)code);
            return 1;
        }
        if (s < best) {
            best = s;
            cpu = (double)(std::clock() - c0) / CLOCKS_PER_SEC;
        }
    }
    uint64_t peak = heap.peak_address - before;
    printf("%s W=%llu t=%u k=%u m=%u n=%llu time=%.4f s cpu=%.3f s ns/word=%.2f peak=%llu estimate=%llu\n",
           square ? "sqr" : "mul", (unsigned long long)W, t, k, m, (unsigned long long)n, best, cpu,
           best * 1e9 / W, (unsigned long long)peak, (unsigned long long)estimate);
    heap_free(out);
    heap_destroy(&heap);
    fft_twiddles_release();
    return 0;
}
