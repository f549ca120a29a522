// ArcCoth(n) from the RAM evaluator against a direct fixed-point sum of its
// series, for several n and precisions on both sides of the sequential
// series bound; coefficient multiples added and subtracted as the formulas
// do; the only block left is the result's, at the bottom of the pool.
#include <gtest/gtest.h>

#include "arccoth_reference.h"
#include "constants/log/log_internal.h"

namespace {

// |a - b| < 2^32, in units of B^-W.
bool within_one_word(const Words& a, const Words& b) {
    return words_distance(a, b).size() <= 1;
}

TEST(ArccothValue, AgainstTheDirectSeries) {
    Heap* heap = pi_test_heap();
    // p = 20 sums fewer than 100 terms for every n (one sequential call);
    // 333 and 1201 words go through the plan's exact and truncating steps.
    for (uint32_t n : {2u, 3u, 26u, 99u, 251u, 449u, 4801u, 8749u, 65535u}) {
        for (uint64_t p : {20ull, 333ull, 1201ull}) {
            uint64_t W = p - 1;
            Words want = arccoth_reference_fixed(n, W);
            for (uint32_t k : {0u, 2u}) {
                BigFloat x;
                arccoth_ram(heap, n, &x, p, k, 0);
                EXPECT_EQ(x.sign, 1u);
                EXPECT_LE(x.mantissa.length, p + 3);
                EXPECT_EQ(heap->live_blocks, 1u);
                EXPECT_LT(heap_table_entry(heap, 0)->start - heap->base, 8u) << "moved down";
                EXPECT_TRUE(within_one_word(bigfloat_fixed(x, W), want))
                    << "n=" << n << " p=" << p << " k=" << k;
                bigfloat_release(&x);
            }
        }
    }
    EXPECT_EQ(heap->live_blocks, 0u);
}

// a C(m) + b C(n) and a C(m) - b C(n), with the multiple formed as a new
// number as the compute-and-verify run forms it.
TEST(ArccothValue, MultiplesAddedAndSubtracted) {
    Heap* heap = pi_test_heap();
    const uint64_t p = 300, W = p - 2;
    struct Case {
        uint32_t a, m, b, n;
    } cases[] = {{72, 99, 18, 449}, {18, 26, 2, 4801}, {33, 8749, 239, 99}};
    for (const Case& c : cases) {
        for (bool subtract : {false, true}) {
            BigFloat x, y, M;
            arccoth_ram(heap, c.m, &x, p, 1, 0);
            bigfloat_mul_u32_in_place(heap, &x, c.a, p);
            arccoth_ram(heap, c.n, &y, p, 1, 0);
            log_mul_u32_trunc_ram(heap, &y, c.b, &M, p);
            if (subtract)
                bigfloat_sub_in_place(heap, &x, &M, p);
            else
                bigfloat_add_in_place(heap, &x, &M, p);
            Words rx = words_mul(arccoth_reference_fixed(c.m, W), words_of_u64(c.a));
            Words ry = words_mul(arccoth_reference_fixed(c.n, W), words_of_u64(c.b));
            bool negative = subtract && c.a == 33; // 33 C(8749) < 239 C(99)
            Words want = !subtract  ? words_add(rx, ry)
                         : negative ? words_sub(ry, rx)
                                    : words_sub(rx, ry);
            EXPECT_EQ(x.sign, negative ? 0u : 1u);
            EXPECT_TRUE(words_distance(bigfloat_fixed(x, W), want).size() <= 1)
                << c.m << " " << c.n << " " << subtract;
            for (BigFloat* z : {&x, &y, &M})
                bigfloat_release(z);
        }
    }
    EXPECT_EQ(heap->live_blocks, 0u);
}

TEST(LogMulTrunc, CutsCarriesAndZeros) {
    Heap* heap = pi_test_heap();
    BigFloat x = bigfloat_empty(), out;
    log_mul_u32_trunc_ram(heap, &x, 7, &out, 4); // a zero x
    EXPECT_EQ(out.mantissa.length, 0u);
    EXPECT_EQ(out.sign, 1u);
    EXPECT_EQ(heap->live_blocks, 0u) << "nothing allocated";
    bigfloat_set_u64(heap, &x, 0xFFFFFFFFFFFFFFFFull);
    uint32_t live = heap->live_blocks;
    log_mul_u32_trunc_ram(heap, &x, 0, &out, 4); // m = 0
    EXPECT_EQ(out.mantissa.length, 0u);
    EXPECT_EQ(heap->live_blocks, live) << "nothing allocated";
    bigfloat_release(&x);

    // x = 2^32 - 1 words [w0 .. w9], exponent -3; p = 4 keeps 7 words.
    x = bigfloat_empty();
    x.exponent = -3;
    x.sign = 0;
    x.mantissa.words = heap_alloc_words(heap, 12);
    x.mantissa.length = 10;
    x.mantissa.capacity = 12;
    for (uint32_t i = 0; i < 10; i++)
        x.mantissa.words[i] = i == 9 ? 0xFFFFFFFFu : i + 1;
    struct Case {
        uint32_t m;
        uint64_t p, length;
        int64_t exponent;
    } cases[] = {{1, 4, 7, 0}, {2, 4, 8, 0}, {3, 7, 11, -3}, {1, 20, 10, -3}};
    for (const Case& c : cases) {
        log_mul_u32_trunc_ram(heap, &x, c.m, &out, c.p);
        EXPECT_EQ(out.mantissa.length, c.length) << c.m << " " << c.p;
        EXPECT_EQ(out.exponent, c.exponent) << c.m << " " << c.p;
        EXPECT_EQ(out.sign, 0u);
        uint64_t cut = (uint64_t)(out.exponent - x.exponent);
        Words kept(x.mantissa.words + cut, x.mantissa.words + x.mantissa.length);
        EXPECT_EQ(Words(out.mantissa.words, out.mantissa.words + out.mantissa.length),
                  words_mul(kept, words_of_u64(c.m)));
        bigfloat_release(&out);
    }
    bigfloat_release(&x);
    EXPECT_EQ(heap->live_blocks, 0u);
}

} // namespace
