// Times Hybrid NTT squares and products of W-word operands.
//
//   bench_hntt-<variant> W THREAD_LEVELS [mul|sqr|wrap] [REPEATS] [K M]
//   bench_hntt-<variant> --stages W THREAD_LEVELS [mul|sqr] [REPEATS]
//   bench_hntt-<variant> --elements N...
//
// wrap times the product modulo B^M - 1 (Hybrid NTT sizes) or B^M + 1 (FFT
// sizes) for M the wrapped size of W + 2 words (what a division's remainder
// needs of W x W words), as the big-number core chooses it.
// K M force the transform parameters of a product (tuning of the tables).
// Prints the best time, nanoseconds per operand word (wall and, the least of
// the repeats, CPU time of all threads), the pool's peak bytes and the
// product memory estimate of the big-number core for the same size.
// --stages splits a product into its forward transforms, element products and
// inverse with recombination (best of REPEATS each: CPU time on one thread,
// wall time on more); --elements times one element product and one element
// square of N words (the least CPU time of the repeats, per element and per
// FFT point).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <random>
#include <vector>

#include "bignum/bignum.h"
#include "multiply/fft/fft.h"
#include "multiply/hntt/hntt.h"
#include "platform/platform.h"

static double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Best of `repeats` runs of f, in seconds of wall time, or of the process's
// CPU time (the steadier figure for one thread on a loaded machine).
template <typename F> static double best_of(int repeats, F&& f, bool cpu = false) {
    double best = 1e300;
    for (int r = 0; r < repeats; r++) {
        double t0 = cpu ? platform_cpu_seconds(true) : now();
        f();
        double t = (cpu ? platform_cpu_seconds(true) : now()) - t0;
        if (t < best) best = t;
    }
    return best;
}

static int elements(int argc, char** argv) {
    fft_twiddles_ensure(20000);
    std::mt19937_64 g(1);
    for (int i = 0; i < argc; i++) {
        uint64_t n = strtoull(argv[i], nullptr, 10);
        FntProductPlan mul, sqr;
        mulsize_element_plan_mul(&mul, fft_twiddles, n);
        mulsize_element_plan_sqr(&sqr, fft_twiddles, n);
        if (mul.mode == 1 && mul.points == 0) {
            printf("n=%llu: no element FFT holds it\n", (unsigned long long)n);
            continue;
        }
        if (mul.mode == 1) fft_twiddles_cover(fft_twiddles, mul.length_code);
        std::vector<uint32_t> x(n + 1, 0), y(n + 1, 0), x0(n + 1, 0);
        for (uint64_t j = 0; j < n; j++)
            x0[j] = (uint32_t)g(), y[j] = (uint32_t)g();
        void* s = heap_alloc(nullptr, 4 * mul.scratch_words + 64, 16);
        int reps = (int)(2e7 / (double)(16 * n)) + 3;
        double tm = best_of(
                        15,
                        [&] {
                            for (int q = 0; q < reps; q++) {
                                x = x0;
                                fnt_element_multiply(x.data(), y.data(), n, s, &mul);
                            }
                        },
                        true) /
                    reps;
        double ts = best_of(
                        15,
                        [&] {
                            for (int q = 0; q < reps; q++) {
                                x = x0;
                                fnt_element_square(x.data(), n, s, &sqr);
                            }
                        },
                        true) /
                    reps;
        double pts = mul.mode == 1 ? (double)mul.points : 1;
        printf("n=%llu points=%llu bits=%u code=%u mul=%.2f us (%.2f ns/point) sqr=%.2f us (%.2f "
               "ns/point)\n",
               (unsigned long long)n, (unsigned long long)mul.points, mul.bits_per_point,
               mul.length_code, tm * 1e6, tm * 1e9 / pts, ts * 1e6, ts * 1e9 / pts);
        heap_free(s);
    }
    return 0;
}

static int stages(uint64_t W, uint32_t t, bool square, int repeats) {
    // One thread: CPU time; more: wall time.
    const bool one = t == 0;
    std::mt19937_64 g(1);
    std::vector<uint32_t> a(W), b(W), out(2 * W);
    for (auto& w : a)
        w = (uint32_t)g();
    for (auto& w : b)
        w = (uint32_t)g();
    fft_twiddles_ensure(W + 100);
    uint32_t k, m;
    if ((square ? hntt_params_square(2 * W, &k, &m) : hntt_params_multiply(2 * W, &k, &m)) != 0)
        return 1;
    uint64_t n = ((uint64_t)m << k) >> 7, p = (((uint64_t)m << k) >> 8) - 1;
    uint32_t T = hntt_pointwise_thread_levels(k, t);
    FntProductPlan plan;
    if (square)
        mulsize_element_plan_sqr(&plan, fft_twiddles, n);
    else
        mulsize_element_plan_mul(&plan, fft_twiddles, n);
    if (plan.mode == 1) fft_twiddles_cover(fft_twiddles, plan.length_code);
    uint64_t words = (n + 1) << k;
    std::vector<uint32_t> X(words), Y(words), Z(words), F((2 * n + 2) << T);
    void* S = heap_alloc(nullptr, hntt_pointwise_scratch_bytes(n, T), 16);
    double f = best_of(
        repeats,
        [&] {
            hntt_forward_mt(a.data(), W, p, X.data(), n, n + 1, k, F.data(), T);
            if (!square) hntt_forward_mt(b.data(), W, p, Y.data(), n, n + 1, k, F.data(), T);
        },
        one);
    double e = best_of(
        repeats,
        [&] {
            Z = X;
            if (square)
                fnt_pointwise_square_mt(Z.data(), n, n + 1, k, S, &plan, T);
            else
                fnt_pointwise_multiply_mt(Z.data(), Y.data(), n, n + 1, k, S, &plan, T);
        },
        one);
    double copy = best_of(
        repeats, [&] { Y = X; }, one);
    std::vector<uint32_t> P = Z;
    double r = best_of(
        repeats,
        [&] {
            Z = P;
            (void)hntt_inverse_recombine(out.data(), 2 * W, 0, p, Z.data(), n, n + 1, k, F.data(),
                                         T);
        },
        one);
    printf("%s W=%llu t=%u k=%u m=%u n=%llu forward=%.2f elements=%.2f inverse=%.2f ns/word "
           "(a copy of one transform: %.2f)\n",
           square ? "sqr" : "mul", (unsigned long long)W, t, k, m, (unsigned long long)n,
           f * 1e9 / W, (e - copy) * 1e9 / W, (r - copy) * 1e9 / W, copy * 1e9 / W);
    heap_free(S);
    return 0;
}

// The wrapped product through the core's choice; 0.
static int64_t wrapped_product(Heap* heap, std::vector<uint32_t>& a, std::vector<uint32_t>& b,
                               uint32_t* out, const MulWrappedSize* size, uint32_t t) {
    Mantissa ma = {a.size(), a.data(), a.size(), nullptr, 0};
    Mantissa mb = {b.size(), b.data(), b.size(), nullptr, 0};
    mantissa_multiply_wrapped(heap, &ma, &mb, out, size, t);
    return 0;
}

int main(int argc, char** argv) {
    if (argc > 1 && strcmp(argv[1], "--elements") == 0) return elements(argc - 2, argv + 2);
    if (argc > 3 && strcmp(argv[1], "--stages") == 0)
        return stages(strtoull(argv[2], nullptr, 10), (uint32_t)strtoul(argv[3], nullptr, 10),
                      argc > 4 && strcmp(argv[4], "sqr") == 0, argc > 5 ? atoi(argv[5]) : 3);
    if (argc < 3) {
        fprintf(stderr, "usage: %s W THREAD_LEVELS [mul|sqr|wrap] [REPEATS] [K M]\n", argv[0]);
        return 2;
    }
    uint64_t W = strtoull(argv[1], nullptr, 10);
    uint32_t t = (uint32_t)strtoul(argv[2], nullptr, 10);
    bool square = argc > 3 && strcmp(argv[3], "sqr") == 0;
    bool wrap = argc > 3 && strcmp(argv[3], "wrap") == 0;
    const MulWrappedSize wrapped = mul_wrapped_size(W, W, W + 2, t);
    const uint64_t M = wrapped.sign < 0 ? wrapped.words : 0;
    if (wrap && wrapped.words == 0) return 1;
    int repeats = argc > 4 ? atoi(argv[4]) : 3;
    std::mt19937_64 g(1);
    std::vector<uint32_t> a(W), b(W);
    for (auto& w : a)
        w = (uint32_t)g();
    for (auto& w : b)
        w = (uint32_t)g();
    fft_twiddles_ensure(W + 100);
    uint64_t estimate = mulsize_multiply_memory(W, t);
    uint32_t k, m;
    if ((square ? hntt_params_square(2 * W, &k, &m)
                : hntt_params_multiply(M ? M : 2 * W, &k, &m)) != 0)
        return 1;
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
    double best = 1e300, cpu = 1e300;
    for (int r = 0; r < repeats; r++) {
        std::clock_t c0 = std::clock(); // CPU time of all threads
        int64_t start = timer_now();
        int64_t code =
            forced ? hntt_multiply_core(&heap, a.data(), W, b.data(), W, out, fft_twiddles, k, m, t)
            : square ? hntt_square(&heap, a.data(), W, out, fft_twiddles, t)
            : wrap   ? wrapped_product(&heap, a, b, out, &wrapped, t)
                     : hntt_multiply(&heap, a.data(), b.data(), W, out, fft_twiddles, t);
        double s = timer_seconds_since(start);
        if (code != 0) {
            printf("product failed: %lld\n", (long long)code);
            return 1;
        }
        if (s < best) best = s;
        // On a shared machine the least CPU time is the steadier figure of a
        // one-thread product.
        double c = (double)(std::clock() - c0) / CLOCKS_PER_SEC;
        if (c < cpu) cpu = c;
    }
    uint64_t peak = heap.peak_address - before;
    printf("%s W=%llu t=%u k=%u m=%u n=%llu time=%.4f s cpu=%.4f s ns/word=%.2f cpu_ns/word=%.2f "
           "peak=%llu estimate=%llu\n",
           square ? "sqr"
           : wrap ? "wrap"
                  : "mul",
           (unsigned long long)W, t, k, m, (unsigned long long)n, best, cpu, best * 1e9 / W,
           cpu * 1e9 / W, (unsigned long long)peak, (unsigned long long)estimate);
    heap_free(out);
    heap_destroy(&heap);
    fft_twiddles_release();
    return 0;
}
