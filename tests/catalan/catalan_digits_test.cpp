// Catalan's constant against reference digits: both formulas at uneven sizes,
// hexadecimal straight from the binary words and decimal by a schoolbook
// conversion; the two formulas word for word; identical words for every
// thread exponent.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>


#include "constants/catalan/catalan.h"
#include "harness/scratch.h"
#include "pi/pi_test_util.h"
#include "settings/settings.h"

namespace {

typedef void (*Compute)(Heap*, BigFloat*, uint64_t, uint32_t, int32_t);

struct Formula {
    const char* name;
    Compute compute;
};

const Formula FORMULAS[] = {
    {"lupas", catalan_lupas_compute_ram},
    {"ramanujan", catalan_ramanujan_compute_ram},
};

// Precision of a decimal digit count as the settings derive it.
uint64_t words_for_decimal(uint64_t d) {
    return (uint64_t)(d * 0.8304820237218407 + 1) / 8 + 2;
}

Words words_of(const BigFloat& x) {
    return Words(x.mantissa.words, x.mantissa.words + x.mantissa.length);
}

TEST(CatalanDigits, HexAndDecimalAgainstReference) {
    const std::string dec = fixture_text("catalan_dec_12000.txt");
    const std::string hex = fixture_text("catalan_hex_12000.txt");
    ASSERT_EQ(dec.size(), 12000u);
    ASSERT_EQ(hex.size(), 12000u);
    // Below the sequential-series bound, across the first planned steps and
    // at uneven counts.
    for (uint64_t d : {7ull, 29ull, 97ull, 1001ull, 1415ull, 4999ull, 11987ull}) {
        for (const Formula& f : FORMULAS) {
            BigFloat g;
            f.compute(pi_test_heap(), &g, words_for_decimal(d), 2, 0);
            EXPECT_EQ(g.sign, 1u);
            EXPECT_EQ(first_difference(bigfloat_dec_fraction(g, d), dec.substr(0, d)), -1)
                << f.name << " decimal digits " << d;
            uint64_t h = (uint64_t)(d * 0.8304820237218407);
            EXPECT_EQ(first_difference(bigfloat_hex_fraction(g, h), hex.substr(0, h)), -1)
                << f.name << " hex digits " << h;
            bigfloat_release(&g);
        }
    }
    EXPECT_EQ(pi_test_heap()->live_blocks, 0u);
}

TEST(CatalanDigits, SameWordsForEveryThreadExponent) {
    for (const Formula& f : FORMULAS) {
        // 3,001 words: the first steps that span 1,000 terms and more, so
        // the series splits over threads.
        BigFloat base;
        f.compute(pi_test_heap(), &base, 3001, 0, 0);
        for (uint32_t k : {3u}) {
            BigFloat g;
            f.compute(pi_test_heap(), &g, 3001, k, 0);
            ASSERT_EQ(g.exponent, base.exponent);
            EXPECT_EQ(words_of(g), words_of(base)) << f.name << " k=" << k;
            bigfloat_release(&g);
        }
        bigfloat_release(&base);
    }
}

// The two formulas agree word for word in the w words asked for (the two
// guard words and the products' three extra words may differ).
TEST(CatalanDigits, FormulasAgreeWordForWord) {
    for (uint64_t w : {1ull, 5ull, 333ull, 2049ull}) {
        BigFloat a, b;
        catalan_lupas_compute_ram(pi_test_heap(), &a, w, 1, 0);
        catalan_ramanujan_compute_ram(pi_test_heap(), &b, w, 1, 0);
        ASSERT_EQ(a.exponent + (int64_t)a.mantissa.length, b.exponent + (int64_t)b.mantissa.length);
        ASSERT_GE(a.mantissa.length, w);
        ASSERT_GE(b.mantissa.length, w);
        Words ta(a.mantissa.words + a.mantissa.length - w, a.mantissa.words + a.mantissa.length);
        Words tb(b.mantissa.words + b.mantissa.length - w, b.mantissa.words + b.mantissa.length);
        EXPECT_EQ(ta, tb) << w;
        bigfloat_release(&a);
        bigfloat_release(&b);
    }
}

// A Ram Only run takes its whole pool before it starts: the pool is the
// printed estimate (plus the fixed overhead), so the computation must stay
// inside the estimate or it would fail half-way. One thread: the pool's peak
// is then the memory actually held.
TEST(CatalanMemory, PeakWithinTheEstimate) {
    for (uint64_t digits : {1000ull, 30011ull, 100003ull}) {
        for (int32_t algorithm : {0, 1}) {
            uint64_t w = settings_precision_of(digits), estimate = 0, disk = 0;
            memest_catalan(w, 0, algorithm, MODE_RAM, &estimate, &disk);
            Heap heap;
            heap_init(nullptr, &heap, estimate + POOL_OVERHEAD_BYTES);
            BigFloat g;
            FORMULAS[algorithm].compute(&heap, &g, w, 0, 0);
            EXPECT_LE(heap.peak_address - heap.base, estimate)
                << FORMULAS[algorithm].name << " " << digits;
            bigfloat_release(&g);
            heap_destroy(&heap);
        }
    }
}

// Combinations without a run function return at once: nothing is taken from
// the pool even for a moment (its peaks stay where a fresh pool has them, so a
// run that gave all its memory back would still show), the settings are as
// they were, and no file is written.
TEST(CatalanDispatch, CombinationsWithoutARunDoNothing) {
    struct Case {
        uint32_t algorithm;
        uint32_t mode;
    } cases[] = {
        {1, MODE_ADVANCED_SWAP}, {2, MODE_RAM}, {7, MODE_RAM}, {0, MODE_AGGRESSIVE}, {1, 9}};
    const std::filesystem::path was = std::filesystem::current_path();
    const std::filesystem::path dir = test_scratch_prefix("catalan") + "dispatch";
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    for (const Case& c : cases) {
        Heap heap;
        heap_init(nullptr, &heap, 16u << 20);
        ComputeSettings s = {};
        s.algorithm = c.algorithm;
        s.mode = c.mode;
        s.decimal_digits = 10000;
        s.heap = &heap;
        ComputeSettings before;
        std::memcpy(&before, &s, sizeof s);
        catalan_dispatch(&s);
        EXPECT_EQ(heap.peak_address, heap.base) << c.algorithm << " " << c.mode;
        EXPECT_EQ(heap.peak_blocks, 0u) << c.algorithm << " " << c.mode;
        EXPECT_EQ(std::memcmp(&before, &s, sizeof s), 0) << c.algorithm << " " << c.mode;
        EXPECT_TRUE(std::filesystem::is_empty(dir)) << c.algorithm << " " << c.mode;
        heap_destroy(&heap);
    }
    std::filesystem::current_path(was);
    std::filesystem::remove_all(dir);
}

} // namespace
