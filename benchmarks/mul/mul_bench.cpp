// Times squares and products per method, from 8 words up to the largest size
// whose single product finishes within a second, and prints words, method,
// nanoseconds per product and per word.
//
//   mul-<variant> [seconds-per-size] [largest-words] [method...]
// methods: basecase karatsuba toom3 dispatch dispatch-mt (products and
// squares each); dispatch runs on one thread, dispatch-mt lets the Hybrid NTT
// use every logical processor.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bignum/bignum.h"
#include "multiply/fft/fft.h"

namespace {

enum Method { BASECASE, KARATSUBA, TOOM3, DISPATCH, DISPATCH_MT, METHODS };
const char* const METHOD_NAMES[] = {"basecase", "karatsuba", "toom3", "dispatch", "dispatch-mt"};

// Thread levels of dispatch-mt: 2^k threads cover every logical processor.
uint32_t thread_levels = 0;

constexpr int BATCHES = 5;

// Heap for the dispatch's own scratch: the FFT and Hybrid NTT take their
// work blocks from it.
Heap pool;

void run_once(Method m, bool square, const uint32_t* a, const uint32_t* b, uint64_t n,
              uint32_t* out, uint32_t* scratch) {
    switch (m) {
        case BASECASE:
            square ? basecase_square(a, n, out) : basecase_multiply(a, b, n, out);
            break;
        case KARATSUBA:
            square ? karatsuba_square(a, n, out, scratch) : karatsuba_multiply(a, b, n, out, scratch);
            break;
        case TOOM3:
            square ? toom3_square(a, n, out, scratch) : toom3_multiply(a, b, n, out, scratch);
            break;
        case DISPATCH:
        case DISPATCH_MT: {
            const uint32_t t = m == DISPATCH_MT ? thread_levels : 0;
            int64_t r = square ? sqr_dispatch(&pool, a, n, out, 0, fft_twiddles, t)
                               : mul_dispatch(&pool, a, n, b, n, out, 0, fft_twiddles, t);
            if (r != 0) {
                std::printf("product failed: %lld\n", (long long)r);
                std::exit(1);
            }
            break;
        }
        case METHODS:
            break;
    }
}

uint64_t scratch_words(Method m, bool square, uint64_t n) {
    const uint64_t K = square ? SQR_KARATSUBA_THRESHOLD : MUL_KARATSUBA_THRESHOLD;
    const uint64_t T = square ? SQR_TOOM3_THRESHOLD : MUL_TOOM3_THRESHOLD;
    if (m == KARATSUBA) return kernel_scratch_words(n, K, ~0ull);
    if (m == TOOM3) return kernel_scratch_words(n, K, T);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    double budget = argc > 1 ? std::atof(argv[1]) : 0.2;
    uint64_t largest = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : (1ull << 24);
    std::vector<Method> methods;
    for (int i = 3; i < argc; i++)
        for (int m = 0; m < METHODS; m++)
            if (std::strcmp(argv[i], METHOD_NAMES[m]) == 0) methods.push_back((Method)m);
    if (methods.empty()) methods = {BASECASE, KARATSUBA, TOOM3, DISPATCH, DISPATCH_MT};
    while ((1u << thread_levels) < sysinfo_logical_processors()) thread_levels++;

    fft_twiddles_ensure(FFT_TWIDDLE_CAP_WORDS);
    heap_init(nullptr, &pool, 2ull << 30);
    std::mt19937_64 rng(1);
    std::printf("%10s  %-11s %-7s %16s %12s\n", "words", "method", "kind", "ns/product", "ns/word");
    for (Method m : methods)
        for (int square = 0; square < 2; square++) {
            for (uint64_t n = 8; n <= largest; n = n * 3 / 2 + (n & 1)) {
                std::vector<uint32_t> a(n), b(n), out(2 * n), scratch(scratch_words(m, square, n) + 1);
                for (auto& w : a) w = (uint32_t)rng();
                for (auto& w : b) w = (uint32_t)rng();
                // Best of five batches: the machine is shared, and the fastest
                // batch is the one least disturbed.
                double ns = 1e300;
                for (int batch = 0; batch < BATCHES; batch++) {
                    uint64_t reps = 0;
                    int64_t start = timer_now();
                    double elapsed = 0;
                    do {
                        run_once(m, square, a.data(), b.data(), n, out.data(), scratch.data());
                        reps++;
                        elapsed = timer_seconds_since(start);
                    } while (elapsed < budget / BATCHES);
                    double t = elapsed * 1e9 / (double)reps;
                    if (t < ns) ns = t;
                    if (t > 1e9) break;
                }
                std::printf("%10llu  %-11s %-7s %16.0f %12.2f\n", (unsigned long long)n,
                            METHOD_NAMES[m], square ? "square" : "product", ns, ns / (double)n);
                std::fflush(stdout);
                if (ns > 1e9) break;  // the next size would not finish in a second
            }
        }
    heap_destroy(&pool);
    return 0;
}
