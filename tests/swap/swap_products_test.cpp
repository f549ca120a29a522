// Squares and products of numbers held only in swap against the RAM
// products, on both routes (a RAM working set, and one out-of-core buffer when
// the pool is held at the estimate of the first), with and without cuts, and
// the retry of a swap product that fails its check. The swap routes start at
// a few hundred words here (the switch points are lowered for the test).
#include <gtest/gtest.h>

#include <random>

#include "bignum/reference.h"
#include "multiply/fft/fft.h"
#include "multiply/hntt/hntt.h"
#include "swap/swap_test_util.h"

namespace {

// Exact words [cut, la + lb) of a b; a truncated product may lack the carries
// of the words it dropped, which lowers its lowest words only.
Words exact_upper(const Words& a, const Words& b, uint64_t cut) {
    Words z = ref_multiply(a, b);
    return Words(z.begin() + cut, z.end());
}

bool close_below(const Words& got, const Words& exact) {
    if (got.size() > exact.size()) return false;
    int64_t c = 0;
    for (size_t i = 0; i < exact.size(); i++) {
        c += (int64_t)exact[i] - (int64_t)(i < got.size() ? got[i] : 0);
        uint32_t d = (uint32_t)c;
        c >>= 32;
        if (i == 0 ? d > 0xFFFF : d != 0) return false;
    }
    return c == 0;
}

Words trim(Words w) {
    while (!w.empty() && w.back() == 0)
        w.pop_back();
    return w;
}

// out = a b (a^2 when b is null) through the checked products, the operands
// held only in swap; the pool holds `pool` bytes.
Words swap_product(const Words& a, const Words* b, uint64_t cut, uint64_t pool, uint32_t t) {
    Heap heap;
    EXPECT_EQ(heap_init(nullptr, &heap, pool), 0);
    Mantissa ma = swap_mantissa(a), mb{}, out{};
    if (b) {
        mb = swap_mantissa(*b);
        mantissa_multiply(&heap, &ma, &mb, &out, cut, t);
    } else {
        EXPECT_EQ(mantissa_square_attempt(&heap, &ma, &out, cut, 0, t), 0);
    }
    // The operands are unchanged and still held only in swap; the product too.
    EXPECT_EQ(ma.words, nullptr);
    EXPECT_EQ(words_of(ma), a);
    if (b) {
        EXPECT_EQ(words_of(mb), *b);
    }
    EXPECT_EQ(out.words, nullptr);
    Words w = words_of(out);
    mantissa_release(&out);
    mantissa_release(&ma);
    if (b) mantissa_release(&mb);
    EXPECT_EQ(heap.live_blocks, 0u);
    heap_destroy(&heap);
    return w;
}

TEST(SwapProducts, BothRoutesMatchTheRamProducts) {
    LowSwapRoutes low;
    SwapDisks disks(2);
    std::mt19937_64 g(81);
    struct C {
        uint64_t la, lb; // lb 0: a square
        uint64_t cut;
        Pattern pattern;
    };
    const C cases[] = {{300, 0, 0, Pattern::Random},       {1000, 0, 0, Pattern::AllOnes},
                       {3001, 0, 1500, Pattern::Runs},     {900, 0, 1200, Pattern::Random},
                       {300, 300, 0, Pattern::Random},     {1000, 700, 0, Pattern::AllOnes},
                       {2000, 1100, 900, Pattern::Random}, {1200, 1100, 1500, Pattern::Runs}};
    for (const C& c : cases) {
        Words a = make_operand(g, c.la, c.pattern);
        if (a.back() == 0) a.back() = 1;
        Words b = c.lb ? make_operand(g, c.lb, c.pattern) : a;
        if (b.back() == 0) b.back() = 1;
        const Words* bp = c.lb ? &b : nullptr;
        Words exact = exact_upper(a, b, c.cut);
        // The pool of the RAM working set, then one held at its estimate, so
        // the product goes out of core. (A square trimmed by a cut beyond its
        // length keeps fewer words than the 16 spare words of the out-of-core
        // operand buffer: at the estimate it would not fit; the direct test
        // below covers it.)
        const bool trimmed_square = c.lb == 0 && c.cut > c.la;
        for (uint32_t t : {0u, 2u}) {
            uint64_t need = c.lb ? swapmul_multiply_ram_bytes(c.la, c.lb, c.cut, t)
                                 : swapmul_square_ram_bytes(c.la, c.cut, t);
            for (uint64_t pool : {need + (1 << 20), trimmed_square ? need + (1 << 20) : need}) {
                Words got = swap_product(a, bp, c.cut, pool, t);
                if (c.cut == 0)
                    EXPECT_EQ(got, trim(exact)) << c.la << "x" << c.lb << " pool " << pool;
                else
                    EXPECT_TRUE(close_below(got, exact))
                        << c.la << "x" << c.lb << " cut " << c.cut << " pool " << pool;
            }
        }
    }
    EXPECT_TRUE(disks.files().empty());
}

TEST(SwapProducts, OutOfCoreEntriesTrimAndReportLengths) {
    LowSwapRoutes low;
    SwapDisks disks(1);
    std::mt19937_64 g(82);
    Heap heap;
    ASSERT_EQ(heap_init(nullptr, &heap, 16 << 20), 0);
    // la < c <= lb: the longer operand's words below c - la reach only the
    // dropped words; the shorter one is read whole.
    const uint64_t la = 700, lb = 900, cut = 800;
    Words a = make_operand(g, la, Pattern::Random), b = make_operand(g, lb, Pattern::Random);
    a.back() |= 1;
    b.back() |= 1;
    Mantissa ma = swap_mantissa(a), mb = swap_mantissa(b);
    SwapStore* s = swap_store_create(nullptr, 4 * (la + lb - cut));
    SwapStoreLocation A = {ma.swap_store, 0}, B = {mb.swap_store, 0}, to = {s, 0};
    uint64_t length = 0;
    ASSERT_EQ(hntt_multiply_out_of_core(&heap, &B, lb, &A, la, &to, &length, cut, fft_twiddles, 1),
              0);
    EXPECT_EQ(B.offset, 4 * (cut - la));
    EXPECT_EQ(A.offset, 0u);
    Words got(length);
    swapio_store_read({s, 0}, got.data(), 4 * length);
    EXPECT_TRUE(close_below(got, exact_upper(a, b, cut)));
    swap_store_destroy(s);

    // A square whose kept words fit the operand buffer (route 1) and one
    // that does not (route 2); a zero top word shortens the reported length.
    for (uint64_t c : {uint64_t(la - 16), uint64_t(la - 17), uint64_t(0), uint64_t(la + 100)}) {
        SwapStore* t = swap_store_create(nullptr, 4 * (2 * la - c));
        SwapStoreLocation from = {ma.swap_store, 0}, sq = {t, 0};
        ASSERT_EQ(hntt_square_out_of_core(&heap, &from, la, &sq, &length, c, fft_twiddles, 0), 0);
        EXPECT_EQ(from.offset, c > la ? 4 * (c - la) : 0);
        Words w(length);
        swapio_store_read({t, 0}, w.data(), 4 * length);
        Words exact = exact_upper(a, a, c);
        EXPECT_EQ(length, trim(exact).size());
        EXPECT_TRUE(close_below(w, exact)) << c;
        swap_store_destroy(t);
    }
    mantissa_release(&ma);
    mantissa_release(&mb);
    heap_destroy(&heap);
    EXPECT_TRUE(disks.files().empty());
}

// Operands more than four times apart are multiplied in RAM while the pool
// holds that product (the product lands in RAM); a pool that holds only a
// swap product's working set sends them through the swap routes instead of
// ending the run.
TEST(SwapProducts, UnequalOperandsLeaveRamWhenThePoolCannotHoldTheirProduct) {
    LowSwapRoutes low;
    SwapDisks disks(1);
    std::mt19937_64 g(84);
    const uint64_t la = 5000, lb = 900;
    Words a = make_operand(g, la, Pattern::Random), b = make_operand(g, lb, Pattern::AllOnes);
    a.back() |= 1;
    for (uint64_t cut : {uint64_t(0), uint64_t(2000)}) {
        Words exact = exact_upper(a, b, cut);
        const uint64_t swap_pool = swapmul_multiply_ram_bytes(la, lb, cut, 0) + 4096;
        for (uint64_t pool : {uint64_t(64) << 20, swap_pool}) {
            Heap heap;
            ASSERT_EQ(heap_init(nullptr, &heap, pool), 0);
            Mantissa ma = swap_mantissa(a), mb = swap_mantissa(b), out{};
            mantissa_multiply(&heap, &ma, &mb, &out, cut, 0);
            EXPECT_EQ(out.words == nullptr, pool == swap_pool) << "cut " << cut;
            if (cut == 0)
                EXPECT_EQ(words_of(out), trim(exact));
            else
                EXPECT_TRUE(close_below(words_of(out), exact)) << "cut " << cut;
            mantissa_release(&out);
            mantissa_release(&ma);
            mantissa_release(&mb);
            EXPECT_EQ(heap.live_blocks, 0u);
            heap_destroy(&heap);
        }
    }
    EXPECT_TRUE(disks.files().empty());
}

uint32_t hook_failures = 0;
int64_t fail_twice(uint32_t attempt, int64_t code) {
    if (code == 0 && attempt < 2 && hook_failures < 2) {
        hook_failures++;
        return MUL_FAULT;
    }
    return code;
}

TEST(SwapProducts, FailedAttemptsLeaveTheOperandsAndNoFilesBehind) {
    LowSwapRoutes low;
    SwapDisks disks(2);
    std::mt19937_64 g(83);
    Words a = make_operand(g, 1500, Pattern::AllOnes), b = make_operand(g, 1300, Pattern::Random);
    b.back() |= 0x80000000u; // the doubled operand grows by a word
    Words exact = trim(ref_multiply(a, b));
    for (uint64_t pool : {uint64_t(64) << 20, swapmul_multiply_ram_bytes(1500, 1300, 0, 0)}) {
        Heap heap;
        ASSERT_EQ(heap_init(nullptr, &heap, pool), 0);
        Mantissa ma = swap_mantissa(a), mb = swap_mantissa(b), out{};
        uint64_t before = mul_error_count.load();
        hook_failures = 0;
        mul_fault_hook = fail_twice;
        mantissa_multiply(&heap, &ma, &mb, &out, 0, 0);
        mul_fault_hook = nullptr;
        // Two counted failures, the third attempt (doubled operands) succeeds.
        EXPECT_EQ(mul_error_count.load(), before + 2);
        EXPECT_EQ(words_of(out), exact);
        EXPECT_EQ(words_of(ma), a);
        EXPECT_EQ(words_of(mb), b);
        // Only the operands' and the product's stores remain.
        EXPECT_EQ(disks.files().size(), 3u * 2u);
        mantissa_release(&out);
        mantissa_release(&ma);
        mantissa_release(&mb);
        heap_destroy(&heap);
    }
    EXPECT_TRUE(disks.files().empty());
}

} // namespace
