// Sqrt(2) and the Golden Ratio in Advanced Swap mode through a pool so small
// that the differences of the inverse square root's swap steps stream their
// operands in several chunks. At the top step x' = x - c, c lies wholly
// below x's h = p/2 + 1 words, so the difference borrows through every word
// of c; with the pool (the chunk buffer at most) below 8 bytes for each of h
// words of both operands, a chunk ends inside c with the borrow pending. A
// borrow lost there is a wrong word of the result, seen in x^2 - a x - b
// (x^2 = 2, phi^2 = phi + 1) over every word and in the first 79,000
// hexadecimal digits against the reference's hash.
#include <gtest/gtest.h>

#include <cstdio>

#include "advswap_run/advswap_run_util.h"
#include "bench/sha_hex.h"
#include "constants/sqrt/sqrt.h"
#include "harness/fixture.h"
#include "multiply/fft/fft.h"

namespace {

// The hash of the first n hexadecimal digits of `stem` in the table.
std::string hex_hash(const std::string& stem, uint64_t n) {
    const std::string table = fixture("sqrt_hex_sha256.txt");
    const std::string key = stem + " " + std::to_string(n) + " ";
    const size_t at = table.find(key);
    return at == std::string::npos ? "" : table.substr(at + key.size(), 64);
}

void sqrt2_advswap(Heap* heap, SwapFloat* out, uint64_t p, uint32_t k, int32_t status) {
    sqrtn_advswap(heap, 2, out, p, k, status);
}

TEST(AdvswapChunks, DigitsThroughAPoolOfAFewChunks) {
    SwapDisks disks(2);
    StagingBuffer staging(2 * RAIDFILE_STRIPE_BYTES);
    fft_twiddles_ensure(1 << 16);
    struct Case {
        const char* name;
        void (*adv)(Heap*, SwapFloat*, uint64_t, uint32_t, int32_t);
        const char* stem;
        uint32_t a, b; // x^2 = a x + b
    };
    const Case cases[] = {{"Sqrt(2)", sqrt2_advswap, "sqrt2", 0, 2},
                          {"Golden Ratio", golden_advswap, "phi", 1, 1}};
    run_thread_exponent = 1;
    const uint64_t words = 12000, pool = 40 << 10, hashed = 79000;
    ASSERT_LT(pool, 8 * (words / 2 + 1));
    for (const Case& c : cases) {
        Heap small;
        ASSERT_EQ(heap_init(nullptr, &small, pool), 0);
        SwapFloat x;
        c.adv(&small, &x, words, 1, 0);
        EXPECT_EQ(small.live_blocks, 0u) << c.name;
        heap_destroy(&small);
        ASSERT_EQ(x.exponent + int64_t(x.length), 1) << c.name;
        const int64_t exponent = x.exponent;
        std::vector<uint32_t> w(x.length);
        swapnum_read_words_advswap(&x, exponent, x.length, w.data());
        swapnum_release_advswap(&x);
        ASSERT_EQ(w.back(), 1u) << c.name;
        std::string hex;
        for (size_t i = w.size() - 1; i-- > 0;) {
            char t[9];
            std::snprintf(t, sizeof t, "%08x", w[i]);
            hex += t;
        }
        ASSERT_GE(hex.size(), hashed) << c.name;
        EXPECT_EQ(hex.substr(0, 10000), fixture(std::string(c.stem) + "_hex_10000.txt"))
            << c.name;
        EXPECT_EQ(sha_hex(hex.substr(0, hashed)), hex_hash(c.stem, hashed)) << c.name;
        // x^2 - a x - b, exactly.
        BigFloat x2{}, minus_b{}, d{}, e{};
        BigFloat r = ram_number(nullptr, w, exponent);
        bigfloat_square(nullptr, &r, &x2, 1u << 20, 0);
        bigfloat_set_u32(nullptr, &minus_b, c.b);
        minus_b.sign ^= 1;
        bigfloat_add(nullptr, &x2, &minus_b, &d, 1u << 20);
        if (c.a) {
            r.sign ^= 1;
            bigfloat_add(nullptr, &d, &r, &e, 1u << 20);
            std::swap(d, e);
        }
        const int64_t top =
            d.mantissa.length ? d.exponent + int64_t(d.mantissa.length) : INT64_MIN;
        EXPECT_LE(top, -int64_t(words - 2)) << c.name;
        for (BigFloat* f : {&r, &x2, &minus_b, &d, &e}) mantissa_release(&f->mantissa);
    }
    EXPECT_TRUE(disks.files().empty());
}

} // namespace
