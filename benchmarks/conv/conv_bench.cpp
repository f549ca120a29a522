// Base conversion benchmark: a random fraction of W 32-bit words (integer part
// one word) through the table build and the proved decimal conversion, with
// 2^k threads. Prints the seconds of each phase and the whole.
//
//   conv-<variant> WORDS [K]      K = thread exponent (default: all processors)
#include <cstdio>
#include <cstdlib>
#include <random>

#include "settings/settings.h"
#include "multiply/fft/fft.h"
#include "output/output.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s WORDS [K]\n", argv[0]);
        return 2;
    }
    uint64_t words = std::strtoull(argv[1], nullptr, 10);
    uint32_t k = 0;
    if (argc > 2) {
        k = uint32_t(std::atoi(argv[2]));
    } else {
        while ((1u << k) < sysinfo_logical_processors()) k++;
    }
    run_thread_exponent = k;
    // The pool: the number, the table, the products and the decimal words.
    uint64_t pool = 4 * words + basetable_memory_needed(words, k) + 8 * words + (uint64_t(64) << 20);
    Heap heap;
    heap_init(nullptr, &heap, pool);
    fft_twiddles_ensure(words + 100);
    BigFloat x{};
    x.sign = 1;
    x.exponent = -int64_t(words - 1);
    x.mantissa.length = words;
    x.mantissa.capacity = words + 2;
    x.mantissa.words = heap_alloc_words(&heap, words + 2);
    std::mt19937_64 rng(1);
    for (uint64_t i = 0; i < words; i++) x.mantissa.words[i] = uint32_t(rng());
    x.mantissa.words[words - 1] = 1;
    uint64_t digits = uint64_t(double(words - 1) * 9.632959861247397) - 20;

    int64_t t0 = timer_now();
    BaseConversionTable table;
    basetable_build_ram(&heap, &x, &table, k, 0);
    double table_s = timer_seconds_since(t0);
    int64_t t1 = timer_now();
    DecimalWords d;
    baseconv_to_decimal_ram(&heap, &d, &x, digits + 1, &table, 0, k, 0);
    double conv_s = timer_seconds_since(t1);
    std::printf("words=%llu threads=%u table_s=%.3f convert_s=%.3f total_s=%.3f pool_MiB=%.1f\n",
                (unsigned long long)words, 1u << k, table_s, conv_s, table_s + conv_s,
                double(pool) / 1048576.0);
    text_release(&d);
    basetable_release_ram(&table);
    heap_destroy(&heap);
    return 0;
}
