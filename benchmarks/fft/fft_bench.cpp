// FFT squares and products timed directly (best of several runs, ns per
// operand word), and the worst round-off per size row with all-ones operands.
//   fft-<variant> [W ...]          time these operand sizes (default: the list below)
//   fft-<variant> --rows R ...     time the transforms of these rows of FFT_SIZE_TABLE at
//                                  their largest operands, below the small-kernel switch
//                                  points too (the 192-, 256- and 320-point rows)
//   fft-<variant> --errors [ROWS]  worst rounding error of each row up to ROWS
// Print format matches the peers' mul_gmp, so the two lines can be paired.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

#include "multiply/fft/fft.h"

static double now_ns() {
    return double(std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

static double cpu_ns() {
    return double(std::clock()) * (1e9 / CLOCKS_PER_SEC);
}

struct Best {
    double wall, cpu; // least wall and least CPU time of the repeats, ns
};

template <typename F>
static Best best_ns(F&& f) {
    // Enough repeats for ~0.3 s per figure, at least 3.
    f();
    double t0 = now_ns(), c0 = cpu_ns();
    f();
    Best best = {now_ns() - t0, cpu_ns() - c0};
    int reps = std::max(3, int(3e8 / std::max(best.wall, 1.0)));
    if (reps > 2000) reps = 2000;
    for (int r = 0; r < reps; r++) {
        double s = now_ns(), c = cpu_ns();
        f();
        best.wall = std::min(best.wall, now_ns() - s);
        best.cpu = std::min(best.cpu, cpu_ns() - c);
    }
    return best;
}

// A pool as a run has one: blocks come back without page faults.
static Heap pool;

static void time_size(uint64_t w) {
    std::mt19937_64 rng(w);
    std::vector<uint32_t> a(w), b(w), out(2 * w);
    for (auto& x : a) x = uint32_t(rng());
    for (auto& x : b) x = uint32_t(rng());
    Best m = best_ns([&] { fft_multiply(&pool, a.data(), b.data(), w, out.data(), fft_twiddles); });
    Best s = best_ns([&] { fft_square(&pool, a.data(), w, out.data(), fft_twiddles); });
    // CPU time (the FFT runs on one thread) stands for the wall time on a
    // loaded machine.
    printf("words=%llu op=mul ns_per_product=%.0f ns_per_word=%.3f cpu_ns_per_word=%.3f\n",
           (unsigned long long)w, m.wall, m.wall / double(w), m.cpu / double(w));
    printf("words=%llu op=sqr ns_per_product=%.0f ns_per_word=%.3f cpu_ns_per_word=%.3f\n",
           (unsigned long long)w, s.wall, s.wall / double(w), s.cpu / double(w));
    fflush(stdout);
}

// One row's product (fft_multiply_core) and square (the chain fft_square
// runs: points, lower forward, square inverse, words) at its largest operand.
static void time_row(uint32_t r) {
    const uint64_t w = FFT_SIZE_TABLE[r].key / 64;
    const uint32_t code = uint32_t(FFT_SIZE_TABLE[r].code);
    const uint32_t bits = uint32_t(FFT_SIZE_TABLE[r].bits);
    const uint64_t f = fft_code_length(code);
    std::mt19937_64 rng(w);
    std::vector<uint32_t> a(w), b(w), out(2 * w);
    for (auto& x : a) x = uint32_t(rng());
    for (auto& x : b) x = uint32_t(rng());
    Best m = best_ns([&] {
        fft_multiply_core(&pool, a.data(), w, b.data(), w, out.data(), fft_twiddles, code, bits);
    });
    Best s = best_ns([&] {
        double* T = static_cast<double*>(heap_alloc(&pool, 8 * f, 16));
        uint32_t* P = static_cast<uint32_t*>(heap_alloc(&pool, 4 * f, 16));
        fft_words_to_points(P, f / 2, a.data(), w, bits);
        fft_forward_lower(P, T, code, fft_twiddles);
        fft_square_inverse(P, T, code, bits, fft_twiddles);
        fft_points_to_words(P, f, out.data(), 2 * w, bits);
        heap_free(T);
        heap_free(P);
    });
    for (int op = 0; op < 2; op++) {
        const Best& t = op ? s : m;
        printf("row=%u words=%llu points=%llu op=%s ns_per_product=%.0f ns_per_word=%.3f "
               "cpu_ns_per_word=%.3f\n",
               r, (unsigned long long)w, (unsigned long long)f, op ? "sqr" : "mul", t.wall,
               t.wall / double(w), t.cpu / double(w));
    }
    fflush(stdout);
}

// All-ones operands (the 0xFFFFFFFF runs of Newton results near powers of
// two) and random ones, squared and multiplied at each row's largest size.
static void row_errors(uint32_t rows) {
    std::mt19937_64 rng(4109);
    for (uint32_t r = 0; r < rows && r < FFT_SIZE_ROWS; r++) {
        const uint64_t w = FFT_SIZE_TABLE[r].key / 64;
        const uint32_t code = uint32_t(FFT_SIZE_TABLE[r].code);
        const uint32_t bits = uint32_t(FFT_SIZE_TABLE[r].bits);
        std::vector<uint32_t> a(w, 0xFFFFFFFFu), b(w), out(2 * w);
        double e[2];
        for (int kind = 0; kind < 2; kind++) {
            if (kind)
                for (uint64_t i = 0; i < w; i++) a[i] = uint32_t(rng()), b[i] = uint32_t(rng());
            else
                b = a;
            fft_round_probe_begin();
            fft_square(nullptr, a.data(), w, out.data(), fft_twiddles);
            fft_multiply_core(nullptr, a.data(), w, b.data(), w, out.data(), fft_twiddles, code,
                              bits);
            e[kind] = fft_round_probe_end();
        }
        printf("row=%u words=%llu points=%llu bits=%u ones_error=%.4f random_error=%.4f\n", r,
               (unsigned long long)w, (unsigned long long)fft_code_length(code), bits, e[0], e[1]);
        fflush(stdout);
    }
}

int main(int argc, char** argv) {
    fft_twiddles_ensure(FFT_TWIDDLE_CAP_WORDS);
    if (argc > 1 && strcmp(argv[1], "--errors") == 0) {
        row_errors(argc > 2 ? uint32_t(atoi(argv[2])) : 46);
        return 0;
    }
    if (argc > 2 && strcmp(argv[1], "--rows") == 0) {
        heap_init(nullptr, &pool, uint64_t(256) << 20);
        for (int i = 2; i < argc; i++)
            time_row(uint32_t(atoi(argv[i])));
        heap_destroy(&pool);
        return 0;
    }
    std::vector<uint64_t> sizes = {93, 107, 1000, 10000, 30000, 32768, 100000, 1000000, 10000000};
    if (argc > 1) {
        sizes.clear();
        for (int i = 1; i < argc; i++) sizes.push_back(strtoull(argv[i], nullptr, 10));
    }
    uint64_t largest = *std::max_element(sizes.begin(), sizes.end());
    int32_t row = fft_row_find(64 * largest);
    uint64_t f = row < 0 ? 0 : fft_code_length(uint32_t(FFT_SIZE_TABLE[row].code));
    heap_init(nullptr, &pool, 24 * f + (uint64_t(16) << 20));
    for (uint64_t w : sizes) time_size(w);
    heap_destroy(&pool);
    return 0;
}
