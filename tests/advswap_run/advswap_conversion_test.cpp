// The Advanced Swap conversion on its own: the table keeps at least one
// level in RAM however small the pool, zero converts to no word, and a
// decimal word changed before the proof ends the run with the checksum
// message and leaves no swap file behind.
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
