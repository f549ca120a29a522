// Every route of the entry on the same operands: the pool decides between
// the product in RAM, the reduced-memory route and the out-of-core planner
// (three steps, or five when the Min I/O Size cannot be reached), and every
// route gives the in-RAM route's number word for word: random and all-ones
// operands, without a cut, with a cut, with a cut beyond the shorter operand,
// squares with and without a cut.
#include <gtest/gtest.h>

#include <random>

#include "swapmul_test_util.h"

namespace {

enum class Route { Ram, Reduced, ThreeStep, FiveStep };

// A pool whose free bytes are `free_bytes`.
struct FreePool {
    Heap heap;
    explicit FreePool(uint64_t free_bytes) {
        Heap probe;
        heap_init(nullptr, &probe, 1 << 20);
        const uint64_t overhead = (1 << 20) - heap_free_bytes(&probe);
        heap_destroy(&probe);
        heap_init(nullptr, &heap, free_bytes + overhead);
        EXPECT_LE(heap_free_bytes(&heap) - free_bytes, 8u);
    }
    ~FreePool() {
        EXPECT_EQ(heap.live_blocks, 0u);
        heap_destroy(&heap);
    }
};

struct MinIo {
    uint64_t saved = run_min_io_size;
    explicit MinIo(uint64_t bytes) { run_min_io_size = bytes; }
    ~MinIo() { run_min_io_size = saved; }
};

struct Result {
    uint32_t sign;
    int64_t exponent;
    uint64_t length;
    Words words;
};

Result product_by(Route route, const SwapFloat& x, const SwapFloat* y, uint64_t p, uint32_t T) {
    const uint64_t la = x.length, lb = y ? y->length : x.length;
    uint64_t cut = la + lb > p + 3 ? la + lb - (p + 3) : 0;
    SwapPointer a = x.pointer, b = y ? y->pointer : x.pointer;
    uint64_t l1 = la, l2 = lb;
    if (y)
        swapmul_trim_product(&a, &l1, &b, &l2, &cut);
    else
        swapmul_trim_square(&a, &l1, &cut);
    const uint64_t ram =
        y ? swapmul_multiply_ram_bytes(l1, l2, cut, T) : swapmul_square_ram_bytes(l1, cut, T);
    const uint64_t reduced = y ? swapmul_multiply_reduced_bytes(l1, l2, cut, T)
                               : swapmul_square_reduced_bytes(l1, cut, T);
    uint64_t free_bytes = 0;
    switch (route) {
    case Route::Ram:
        free_bytes = ram + 4096;
        break;
    case Route::Reduced:
        free_bytes = reduced + 8;
        break;
    default:
        free_bytes = reduced < (256u << 10) ? reduced / 2 : (128u << 10);
    }
    FreePool pool(free_bytes);
    MinIo io(route == Route::FiveStep ? 1ull << 40 : 1);
    SwapFloat r;
    if (y)
        swapmul_multiply_advswap(&pool.heap, &x, y, &r, p, (int32_t)T, 0);
    else
        swapmul_square_advswap(&pool.heap, &x, &r, p, (int32_t)T, 0);
    Result out = {r.sign, r.exponent, r.length, swap_words(r)};
    swapnum_release_advswap(&r);
    return out;
}

struct Case {
    uint64_t la, lb, p; // lb 0: a square
    bool ones;
    uint32_t T;
};

TEST(SwapMulRoutes, EveryRouteGivesTheRamProduct) {
    SwapDisks disks(1);
    StagingBuffer staging(4 * RAIDFILE_STRIPE_BYTES);
    test_twiddles();
    std::mt19937_64 g(8111);
    const Case cases[] = {
        {2000, 1800, 10000, false, 1}, {2000, 2000, 10000, true, 0}, {2000, 2000, 2500, false, 0},
        {200, 2000, 1000, false, 2},   {2000, 0, 10000, true, 1},    {2000, 0, 2500, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.la << " x " << c.lb << " p " << c.p);
        Words a = c.ones ? Words(c.la, ~0u) : random_words(g, c.la);
        Words b = c.ones ? Words(c.lb, ~0u) : random_words(g, c.lb);
        SwapFloat x = swap_number(1, -7, a), y = swap_number(0, 3, b);
        const SwapFloat* py = c.lb ? &y : nullptr;
        Result ram = product_by(Route::Ram, x, py, c.p, c.T);
        for (Route route : {Route::Reduced, Route::ThreeStep, Route::FiveStep}) {
            SCOPED_TRACE((int)route);
            // Below some hundred thousand words a square's reduced route
            // needs more than the one in RAM and is never chosen.
            if (route == Route::Reduced && !c.lb) continue;
            Result got = product_by(route, x, py, c.p, c.T);
            EXPECT_EQ(got.sign, ram.sign);
            EXPECT_EQ(got.exponent, ram.exponent);
            EXPECT_EQ(got.length, ram.length);
            expect_words_equal(got.words, ram.words);
        }
        swapnum_release_advswap(&x);
        if (c.lb) swapnum_release_advswap(&y);
        EXPECT_TRUE(disks.files().empty());
    }
}

} // namespace
