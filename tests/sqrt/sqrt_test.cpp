// Sqrt(n) and the Golden Ratio against reference digits at uneven sizes, in
// decimal (through the proved base conversion) and in hexadecimal.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "harness/fixture.h"
#include "constants/sqrt/sqrt.h"
#include "settings/settings.h"
#include "multiply/fft/fft.h"
#include "output/output.h"

namespace {

// The reference digits ending at digit n of `base` ("dec"/"hex").
std::string tail(const std::string& file, const std::string& base, uint64_t n) {
    // The file is read as whitespace-separated triples: base, position of the last digit, digits.
    // A missing entry records a failure and returns an empty string, so the caller's comparison
    // goes on rather than aborting the test.
    std::istringstream in(fixture(file));
    std::string b, digits;
    uint64_t at;
    while (in >> b >> at >> digits)
        if (b == base && at == n) return digits;
    ADD_FAILURE() << "no tail " << base << " " << n << " in " << file;
    return "";
}

// Ties the heap to a scope. A result drawn from it has to be released or consumed before the Pool
// goes out of scope.
struct Pool {
    Heap heap;
    explicit Pool(uint64_t bytes) {
        fft_twiddles_ensure(300000);
        heap_init(nullptr, &heap, bytes);
    }
    ~Pool() { heap_destroy(&heap); }
};

uint64_t words_for(uint64_t decimal_digits) {
    // 0.83048... is log10 of 2^32 inverted and scaled, log2(10) / 4: hexadecimal digits per
    // decimal digit. Eight of them fill a word, and two words are added. For 12,000 digits: 9,966
    // / 8 = 1,245, plus 2 gives 1,247 words.
    return uint64_t(double(decimal_digits) * 0.8304820237218407 + 1) / 8 + 2;
}

// Hexadecimal digits after the point of r (top word = integer part).
std::string hex_fraction(const BigFloat& r, uint64_t n) {
    static const char* X = "0123456789abcdef";
    std::string s;
    // The decrement in the test skips the top word, so the first one read is length - 2. Shifts
    // from 28 down to 0 put the highest digit first. A mantissa that runs out early gives fewer
    // than n digits.
    for (uint64_t i = r.mantissa.length - 1; i-- > 0 && s.size() < n;)
        for (int sh = 28; sh >= 0 && s.size() < n; sh -= 4) s += X[(r.mantissa.words[i] >> sh) & 15];
    return s;
}

// Integer part and decimal digits after the point of r (consumed).
std::string decimal_digits(Heap* heap, BigFloat* r, uint64_t n, uint32_t k, std::string* integer) {
    BaseConversionTable t;
    basetable_build_ram(heap, r, &t, k, 0);
    DecimalWords d;
    baseconv_to_decimal_ram(heap, &d, r, n + 5, &t, 0, k, 0);
    // Exactly one word lies above the point, which is what lets the top word alone serve as the
    // integer part.
    EXPECT_EQ(d.exponent + int64_t(d.length), 1);
    *integer = std::to_string(d.words[d.length - 1]);
    std::string s;
    char w[10];
    for (uint64_t i = d.length - 1; i-- > 0 && s.size() < n;) {
        // Each word holds nine decimal digits, so leading zeros must be kept: 1234 becomes
        // 000001234. The last word may overshoot n, and the final substr cuts that off.
        std::snprintf(w, sizeof w, "%09u", d.words[i]);
        s += w;
    }
    text_release(&d);
    basetable_release_ram(&t);
    return s.substr(0, n);
}

}  // namespace

TEST(SqrtGolden, DigitsAgainstReference) {
    struct Case {
        bool golden;
        uint64_t digits;
        uint32_t k;
    } cases[] = {{false, 12000, 0}, {true, 12000, 1}, {false, 54321, 2}, {true, 250007, 3},
                 {false, 1000000, 3}};
    for (const Case& c : cases) {
        Pool pool(uint64_t(96) << 20);
        run_thread_exponent = c.k;
        BigFloat r;
        uint64_t p = words_for(c.digits);
        if (c.golden) golden_ram(&pool.heap, &r, p, c.k, 0);
        else sqrtn_ram(&pool.heap, 2, &r, p, c.k, 0);
        const char* name = c.golden ? "phi" : "sqrt2";
        // Taken before the decimal conversion, which consumes r.
        std::string hex = hex_fraction(r, 10000);
        // Larger cases compare only 60-digit windows: hexadecimal digits 43,151 to 43,210 and the
        // last 60 decimal digits.
        if (c.digits == 12000) {
            EXPECT_EQ(hex, fixture(std::string(name) + "_hex_10000.txt")) << name;
        } else {
            // 43,210 hexadecimal digits lie within every larger case.
            EXPECT_EQ(hex_fraction(r, 43210).substr(43150),
                      tail(std::string(name) + "_tails.txt", "hex", 43210));
        }
        std::string integer;
        std::string dec = decimal_digits(&pool.heap, &r, c.digits, c.k, &integer);
        EXPECT_EQ(integer, "1");
        if (c.digits == 12000)
            EXPECT_EQ(dec, fixture(std::string(name) + "_dec_12000.txt")) << name;
        else
            EXPECT_EQ(dec.substr(c.digits - 60),
                      tail(std::string(name) + "_tails.txt", "dec", c.digits)) << name << c.digits;
    }
}

TEST(SqrtGolden, GoldenRatioHexBegins9e3779b9) {
    Pool pool(uint64_t(8) << 20);
    BigFloat r;
    golden_ram(&pool.heap, &r, 20, 0, 0);
    // One word above the point, as hex_fraction assumes.
    EXPECT_EQ(r.exponent + int64_t(r.mantissa.length), 1);
    EXPECT_EQ(r.mantissa.words[r.mantissa.length - 1], 1u);
    EXPECT_EQ(hex_fraction(r, 8), "9e3779b9");
    // No decimal conversion consumes r here, so it is released by hand while the heap still
    // exists.
    mantissa_release(&r.mantissa);
}

TEST(SqrtGolden, IntegerParts) {
    struct Case {
        uint32_t n;
        uint32_t top;
        uint64_t hex_digits, dec_digits;
        // The root of 4294967295 lies just below 65536, so a result rounded up would change both
        // the integer part and its hexadecimal digit count, from 4 (ffff) to 5.
        const char* first;  // digits after the point (Python decimal, 40 places)
    } cases[] = {
        {200, 14, 1, 2, "1421356237309504880168872420969807856967"},
        {4294967295u, 65535, 4, 5, "9999923706054683059107900982385955384599"},
        {2, 1, 1, 1, "4142135623730950488016887242096980785696"},
    };
    for (const Case& c : cases) {
        Pool pool(uint64_t(8) << 20);
        BigFloat r;
        sqrtn_ram(&pool.heap, c.n, &r, 30, 0, 0);
        // Read now because decimal_digits consumes r below.
        uint32_t top = r.mantissa.words[r.mantissa.length - 1];
        EXPECT_EQ(top, c.top) << c.n;
        EXPECT_EQ(sqrtn_integer_digits(top, 16), c.hex_digits);
        EXPECT_EQ(sqrtn_integer_digits(top, 10), c.dec_digits);
        std::string integer;
        EXPECT_EQ(decimal_digits(&pool.heap, &r, 40, 0, &integer), c.first) << c.n;
        EXPECT_EQ(integer, std::to_string(c.top));
    }
    // Zero counts as no digits; 15 and 16 straddle the step from one hexadecimal digit to two.
    EXPECT_EQ(sqrtn_integer_digits(0, 10), 0u);
    EXPECT_EQ(sqrtn_integer_digits(15, 16), 1u);
    EXPECT_EQ(sqrtn_integer_digits(16, 16), 2u);
}
