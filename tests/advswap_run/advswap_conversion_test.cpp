// The Advanced Swap conversion on its own: the table keeps at least one
// level in RAM however small the pool, a split on swap numbers at the edges
// of a power, zero converts to no word, and a decimal word changed before the
// proof ends the run with the checksum message and leaves no swap file
// behind.
#include <gtest/gtest.h>

#include "advswap_run/advswap_run_util.h"
#include "multiply/fft/fft.h"

namespace {

TEST(AdvswapConversion, TableKeepsOneRamLevelAtLeast) {
    uint64_t b;
    uint32_t L;
    ASSERT_TRUE(basetable_levels(1000000, &b, &L));
    EXPECT_EQ(basetable_ram_levels_advswap(0, b, L, 0), 1u);
    EXPECT_EQ(basetable_ram_levels_advswap(1 << 20, b, L, 3), 1u);
    EXPECT_EQ(basetable_ram_levels_advswap(uint64_t(1) << 40, b, L, 3), L);
}

// The value of a non-negative swap integer, lowest word first, without the
// zero words at its top.
std::vector<uint32_t> value_of(const SwapFloat& x) {
    int64_t top = x.length ? x.exponent + int64_t(x.length) : 0;
    std::vector<uint32_t> w(uint64_t(top > 0 ? top : 0));
    if (!w.empty()) swapnum_read_words_advswap(&x, 0, w.size(), w.data());
    while (!w.empty() && w.back() == 0)
        w.pop_back();
    return w;
}

SwapFloat swap_integer(Heap* heap, const std::vector<uint32_t>& w) {
    BigFloat x = ram_number(heap, w, 0);
    SwapFloat s;
    swapnum_move_from_ram_advswap(heap, &s, &x);
    return s;
}

// x = P_i at a swap level gives q = 1, r = 0; x = P_i - 1 gives q = 0, r = x;
// x = P_i^2 - 1, the largest input of the level, gives q = r = P_i - 1. The
// quotient estimate lies next to an integer there, so the corrections (up
// and down) run on swap numbers.
TEST(AdvswapConversion, DivModAtTheEdgesOfASwapLevel) {
    SwapDisks disks(2);
    StagingBuffer staging(2 * RAIDFILE_STRIPE_BYTES);
    fft_twiddles_ensure(1 << 14);
    Heap heap;
    ASSERT_EQ(heap_init(nullptr, &heap, 5 << 18), 0);
    BaseConversionTable t;
    basetable_build_advswap(&heap, 20000, &t, 0, 0);
    ASSERT_LT(t.ram_levels + 1, t.level_count);
    const uint32_t i = t.ram_levels;
    std::vector<uint32_t> P = value_of(t.swap_powers[i]);
    std::vector<uint32_t> P1 = P, sq = value_of(t.swap_powers[i + 1]);
    for (auto* v : {&P1, &sq})
        for (auto& w : *v)
            if (w--) break;
    struct Case {
        const std::vector<uint32_t>* x;
        std::vector<uint32_t> q, r;
    } cases[] = {{&P, {1}, {}}, {&P1, {}, P1}, {&sq, P1, P1}};
    for (const Case& c : cases) {
        SwapFloat x = swap_integer(&heap, *c.x), q;
        baseconv_divmod_advswap(&heap, &x, &q, i, &t, 0, 0);
        std::vector<uint32_t> r = c.r;
        while (!r.empty() && r.back() == 0)
            r.pop_back();
        EXPECT_EQ(value_of(q), c.q) << c.x->size() << " words";
        EXPECT_EQ(value_of(x), r) << c.x->size() << " words";
        swapnum_release_advswap(&x);
        swapnum_release_advswap(&q);
    }
    basetable_destroy(&t);
    EXPECT_EQ(heap.live_blocks, 0u);
    heap_destroy(&heap);
    EXPECT_TRUE(disks.files().empty());
}

TEST(AdvswapConversion, ZeroGivesNoWord) {
    SwapDisks disks(1);
    StagingBuffer staging(RAIDFILE_STRIPE_BYTES);
    Heap heap;
    ASSERT_EQ(heap_init(nullptr, &heap, 4 << 20), 0);
    SwapFloat zero{1, 0, 0, 0, {nullptr, 0}};
    int64_t e = 1;
    EXPECT_TRUE(advswap_decimal_words(&heap, &zero, 100, 0, 0, &e).empty());
    EXPECT_EQ(e, 0);
    EXPECT_EQ(heap.live_blocks, 0u);
    heap_destroy(&heap);
    EXPECT_TRUE(disks.files().empty());
}

void corrupt_one_word(SwapPointer words, uint64_t count) {
    uint32_t w = 0;
    const uint64_t at = words.offset + 4 * (count / 2);
    raidfile_read(words.file, at, &w, 4, run_io_buffer, run_io_buffer_bytes);
    w = w == 0 ? 1 : w - 1;
    raidfile_write(words.file, at, &w, 4, run_io_buffer, run_io_buffer_bytes);
}

TEST(AdvswapConversion, ChangedDecimalWordEndsTheRun) {
    SwapDisks disks(2);
    StagingBuffer staging(2 * RAIDFILE_STRIPE_BYTES);
    fft_twiddles_ensure(1 << 14);
    EXPECT_EXIT_OUTPUT(
        {
            Heap heap;
            heap_init(nullptr, &heap, 4 << 20);
            std::vector<uint32_t> w(400, 0x9E3779B9u);
            BigFloat x = ram_number(&heap, w, -399);
            SwapFloat s;
            swapnum_move_from_ram_advswap(&heap, &s, &x);
            baseconv_fault_hook_advswap = corrupt_one_word;
            advswap_decimal_words(&heap, &s, 3800, 0);
        },
        "", 1, "Base Conversion: Checksum Mismatch");
    EXPECT_TRUE(disks.files().empty());
}

} // namespace
