// Sums, differences and word multiples of Advanced Swap numbers against an
// exact reference on word vectors: operands cut to the result window, far
// apart, with gaps, carries through all-ones words and across chunk ends of a
// small pool, the signed cases by sign and top, the zero cases, and pools too
// small for one chunk.
#include <gtest/gtest.h>

#include <random>

#include "swap/swap_test_util.h"

namespace {

constexpr uint64_t S = RAIDFILE_STRIPE_BYTES;

// A reference number: sign, exponent and words, least significant first.
struct Ref {
    uint32_t sign;
    int64_t exponent;
    std::vector<uint32_t> w;
    int64_t top() const { return exponent + (int64_t)w.size(); }
};

SwapFloat to_swap(const Ref& r) {
    return swap_number(r.sign, r.exponent, r.w);
}

// The words [low, top) of r (zeros outside it).
std::vector<uint32_t> window(const Ref& r, int64_t low, int64_t top) {
    std::vector<uint32_t> v((size_t)(top - low), 0);
    for (int64_t i = low; i < top; i++)
        if (i >= r.exponent && i < r.top()) v[(size_t)(i - low)] = r.w[(size_t)(i - r.exponent)];
    return v;
}

// Signed a + s b (s = +1 or -1) cut to the window of p words, as the swap
// operations define it; zero words on top stripped.
Ref reference_sum(const Ref& a, const Ref& b, int s, uint64_t p) {
    const int64_t top = std::max(a.top(), b.top());
    const int64_t low = std::max(std::min(a.exponent, b.exponent), top - (int64_t)(p + 3));
    std::vector<uint32_t> x = window(a, low, top), y = window(b, low, top);
    x.push_back(0);
    y.push_back(0);
    uint32_t sb = s > 0 ? b.sign : b.sign ^ 1;
    Ref r{a.sign, low, {}};
    if (a.sign == sb) {
        uint64_t c = 0;
        for (size_t i = 0; i < x.size(); i++) {
            c += (uint64_t)x[i] + y[i];
            r.w.push_back((uint32_t)c);
            c >>= 32;
        }
    } else {
        bool less = false;
        for (size_t i = x.size(); i-- > 0;)
            if (x[i] != y[i]) {
                less = x[i] < y[i];
                break;
            }
        if (less) {
            std::swap(x, y);
            r.sign = sb;
        }
        int64_t c = 0;
        for (size_t i = 0; i < x.size(); i++) {
            c += (int64_t)x[i] - y[i];
            r.w.push_back((uint32_t)c);
            c >>= 32;
        }
    }
    while (!r.w.empty() && r.w.back() == 0)
        r.w.pop_back();
    return r;
}

void expect_equal(const SwapFloat& x, const Ref& r, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(x.length, r.w.size());
    if (r.w.empty()) return;
    EXPECT_EQ(x.sign, r.sign);
    EXPECT_EQ(x.exponent, r.exponent);
    EXPECT_EQ(swap_words(x), r.w);
}

Ref random_ref(std::mt19937_64& g, size_t n, int64_t exponent, uint32_t sign) {
    Ref r{sign, exponent, std::vector<uint32_t>(n)};
    for (auto& w : r.w)
        w = g() % 4 == 0 ? 0xFFFFFFFFu : (uint32_t)g();
    if (r.w.back() == 0) r.w.back() = 1;
    return r;
}

// A pool with exactly `bytes` free (a multiple of 8).
struct SmallPool {
    Heap heap;
    explicit SmallPool(uint64_t bytes) {
        heap_init(nullptr, &heap, 1 << 22);
        const uint64_t f0 = heap_free_bytes(&heap);
        void* probe = heap_alloc(&heap, 8, 0);
        const uint64_t cost = f0 - heap_free_bytes(&heap) - 8;
        heap_free(probe);
        heap_alloc(&heap, f0 - bytes - cost, 0);
        EXPECT_EQ(heap_free_bytes(&heap), bytes);
    }
    ~SmallPool() { heap_destroy(&heap); }
};

TEST(SwapNumArithmetic, SumsAndDifferencesMatchTheReference) {
    SwapDisks disks(3);
    StagingBuffer staging(3 * S);
    std::mt19937_64 g(7105);
    struct Case {
        size_t la, lb;
        int64_t ea, eb;
        uint64_t p;
        uint64_t pool; // free pool bytes (0: plenty)
    };
    const Case cases[] = {
        {40, 30, 0, 5, 1000, 0}, // no cut
        {40, 30, 0, 5, 20, 0},   // cut
        {10, 10, 1000, 0, 5, 0}, // far apart: b wholly below the window
        {10, 10, 0, 30, 100, 0}, // a gap between the operands
        {3000, 2500, -7, 100, 4000, 0}, {300, 250, -7, 100, 400, 200}, // many chunks of 16 words
        {64, 64, 0, 0, 1000, 200}, // chunks of 16 words: L a multiple of K
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.la << " " << c.lb << " p " << c.p);
        Heap big;
        heap_init(nullptr, &big, 1 << 22);
        SmallPool small(c.pool ? c.pool : 64);
        Heap* heap = c.pool ? &small.heap : &big;
        for (int signs = 0; signs < 4; signs++) {
            Ref a = random_ref(g, c.la, c.ea, signs & 1), b = random_ref(g, c.lb, c.eb, signs >> 1);
            if (signs == 3) b.w.back() = a.w.back(); // close tops
            SwapFloat x = to_swap(a), y = to_swap(b), r;
            swapnum_sub_new_advswap(heap, &x, &y, &r, c.p);
            expect_equal(r, reference_sum(a, b, -1, c.p), "sub_new");
            swapnum_release_advswap(&r);
            swapnum_mag_add_advswap(heap, &x, &y, &r, c.p);
            Ref ma = a, mb = b;
            ma.sign = mb.sign = 1;
            expect_equal(r, reference_sum(ma, mb, 1, c.p), "mag_add");
            swapnum_release_advswap(&r);
            swapnum_add_advswap(heap, &x, &y, c.p);
            expect_equal(x, reference_sum(a, b, 1, c.p), "add in place");
            swapnum_release_advswap(&x);
            x = to_swap(a);
            swapnum_sub_advswap(heap, &x, &y, c.p);
            expect_equal(x, reference_sum(a, b, -1, c.p), "sub in place");
            swapnum_release_advswap(&x);
            swapnum_release_advswap(&y);
            EXPECT_TRUE(disks.files().empty());
        }
        EXPECT_EQ(big.live_blocks, 0u);
        heap_destroy(&big);
    }
}

TEST(SwapNumArithmetic, CarriesBorrowsAndZeros) {
    SwapDisks disks(2);
    StagingBuffer staging(2 * S);
    Heap heap;
    heap_init(nullptr, &heap, 1 << 22);
    // All-ones plus one carries out of the top: length L + 1, capacity L + 2.
    Ref ones{1, 4, std::vector<uint32_t>(50, 0xFFFFFFFFu)}, one{1, 4, {1}};
    SwapFloat a = to_swap(ones), b = to_swap(one), r;
    swapnum_mag_add_advswap(&heap, &a, &b, &r, 100);
    EXPECT_EQ(r.length, 51u);
    EXPECT_EQ(r.capacity, 52u);
    EXPECT_EQ(r.exponent, 4);
    EXPECT_EQ(swapnum_read_word_advswap(&r, 54), 1u);
    EXPECT_EQ(swapnum_read_word_advswap(&r, 53), 0u);
    swapnum_release_advswap(&r);
    // The top words cancel: the length shrinks, the file keeps L + 2 words.
    Ref near = ones;
    near.w[0] = 5;
    SwapFloat c = to_swap(near);
    EXPECT_EQ(swapnum_mag_sub_advswap(&heap, &a, &c, &r, 100), 0);
    EXPECT_EQ(r.length, 1u);
    EXPECT_EQ(r.capacity, 52u);
    EXPECT_EQ(swapnum_read_word_advswap(&r, 4), 0xFFFFFFFFu - 5);
    swapnum_release_advswap(&r);
    // |c| < |a| with equal tops: a borrow, no result; in place the second try
    // gives |a| - |c| with the opposite sign.
    EXPECT_EQ(swapnum_mag_sub_advswap(&heap, &c, &a, &r, 100), 1);
    EXPECT_EQ(r.length, 0u);
    swapnum_sub_advswap(&heap, &c, &a, 100);
    EXPECT_EQ(c.sign, 0u);
    EXPECT_EQ(swap_words(c), std::vector<uint32_t>{0xFFFFFFFFu - 5});
    // a - a in place: zero with a's sign and no file of a left.
    swapnum_release_advswap(&c);
    swapnum_release_advswap(&b);
    swapnum_sub_advswap(&heap, &a, &a, 100);
    EXPECT_EQ(a.length, 0u);
    EXPECT_TRUE(disks.files().empty());
    // b zero leaves a as it is; two zeros give zero.
    SwapFloat z{1, 0, 0, 0, {nullptr, 0}};
    a = to_swap(ones);
    swapnum_sub_advswap(&heap, &a, &z, 100);
    swapnum_add_advswap(&heap, &a, &z, 100);
    EXPECT_EQ(swap_words(a), ones.w);
    swapnum_sub_new_advswap(&heap, &z, &z, &r, 100);
    EXPECT_EQ(r.length, 0u);
    swapnum_release_advswap(&a);
    EXPECT_TRUE(disks.files().empty());
    EXPECT_EQ(heap.live_blocks, 0u);
    heap_destroy(&heap);
}

// The statements of the fatal cases, each run in a death-test child.
void subtract_from_zero_into_new() {
    SwapFloat z = {1, 0, 0, 0, {nullptr, 0}}, a = to_swap({1, 0, {1}}), r;
    swapnum_sub_new_advswap(nullptr, &z, &a, &r, 10);
}

void subtract_from_zero_in_place() {
    SwapFloat z = {1, 0, 0, 0, {nullptr, 0}}, a = to_swap({1, 0, {1}});
    swapnum_sub_advswap(nullptr, &z, &a, 10);
}

void add_in_a_pool_of_one_overhead() {
    SmallPool pool(heap_block_overhead(0));
    SwapFloat a = to_swap({1, 0, {1}}), b = to_swap({1, 0, {1}}), r;
    swapnum_mag_add_advswap(&pool.heap, &a, &b, &r, 10);
}

void multiply_in_a_pool_of_one_overhead() {
    SmallPool pool(heap_block_overhead(0));
    SwapFloat a = to_swap({1, 0, {1}}), r;
    swapnum_mul_u32_advswap(&pool.heap, &a, 3, &r);
}

TEST(SwapNumArithmeticDeathTest, ZeroOperandsAndPoolsBelowOneChunk) {
    SwapDisks disks(2);
    StagingBuffer staging(2 * S);
    EXPECT_EXIT_OUTPUT(subtract_from_zero_into_new(), "", 1, "GFPs: Zero encountered.");
    EXPECT_EXIT_OUTPUT(subtract_from_zero_in_place(), "", 1, "GFPs: Zero encountered.");
    EXPECT_EXIT_OUTPUT(add_in_a_pool_of_one_overhead(), "", 1, "Memory Allocation Failure.");
    EXPECT_EXIT_OUTPUT(multiply_in_a_pool_of_one_overhead(), "", 1, "Memory Allocation Failure.");
    EXPECT_TRUE(disks.files().empty());
}

TEST(SwapNumArithmetic, MultiplesOfAWord) {
    SwapDisks disks(3);
    StagingBuffer staging(3 * S);
    std::mt19937_64 g(7106);
    const uint32_t M = 0xFFFFFFFFu;
    struct Case {
        std::vector<uint32_t> w;
        uint32_t m;
        std::vector<uint32_t> want;
    };
    const Case fixed[] = {
        {{M, M}, M, {1, M, M - 1}}, {{M, 2}, 3, {M - 2, 8}}, {{5}, M, {M - 4, 4}}};
    Heap heap;
    heap_init(nullptr, &heap, 1 << 22);
    for (const Case& c : fixed) {
        SwapFloat a = to_swap({0, -3, c.w}), r;
        swapnum_mul_u32_advswap(&heap, &a, c.m, &r);
        EXPECT_EQ(swap_words(r), c.want);
        EXPECT_EQ(r.exponent, -3);
        EXPECT_EQ(r.sign, 0u);
        EXPECT_EQ(r.capacity, c.w.size() + 2);
        swapnum_mul_u32_inplace_advswap(&heap, &a, c.m);
        EXPECT_EQ(swap_words(a), c.want);
        swapnum_release_advswap(&a);
        swapnum_release_advswap(&r);
    }
    // Long numbers through pools of a few words: carries across chunk ends,
    // lengths that are multiples of the chunk, and one chunk for everything.
    const uint64_t pools[] = {4 * 8, 4 * 64, 0};
    for (uint64_t pool : pools) {
        for (size_t n : {size_t(1), size_t(64), size_t(333)}) {
            Ref a{1, 10, std::vector<uint32_t>(n, M)};
            for (size_t i = 0; i < n; i += 3)
                a.w[i] = (uint32_t)g();
            const uint32_t m = (uint32_t)g() | 0x80000000u;
            std::vector<uint32_t> want;
            uint64_t c = 0;
            for (uint32_t w : a.w) {
                c += (uint64_t)w * m;
                want.push_back((uint32_t)c);
                c >>= 32;
            }
            if (c) want.push_back((uint32_t)c);
            SmallPool small(pool ? pool + heap_block_overhead(0) : 1 << 20);
            SwapFloat x = to_swap(a), r;
            swapnum_mul_u32_advswap(&small.heap, &x, m, &r);
            EXPECT_EQ(swap_words(r), want) << n << " pool " << pool;
            swapnum_mul_u32_inplace_advswap(&small.heap, &x, m);
            EXPECT_EQ(swap_words(x), want) << n << " pool " << pool;
            swapnum_release_advswap(&x);
            swapnum_release_advswap(&r);
        }
    }
    // m = 0 and m = 1.
    SwapFloat a = to_swap({1, 0, {7, 8}}), r;
    swapnum_mul_u32_advswap(&heap, &a, 1, &r);
    EXPECT_EQ(swap_words(r), (std::vector<uint32_t>{7, 8}));
    EXPECT_EQ(r.capacity, 4u);
    swapnum_release_advswap(&r);
    swapnum_mul_u32_advswap(&heap, &a, 0, &r);
    EXPECT_EQ(r.length, 0u);
    swapnum_mul_u32_inplace_advswap(&heap, &a, 0);
    EXPECT_EQ(a.length, 0u);
    EXPECT_TRUE(disks.files().empty());
    EXPECT_EQ(heap.live_blocks, 0u);
    heap_destroy(&heap);
}

} // namespace
