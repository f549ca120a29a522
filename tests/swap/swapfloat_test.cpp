// Advanced Swap numbers: made from a BigInt, a BigFloat (also one held only in
// a Basic Swap store) and the constant 1, read back word by word and in
// windows that overhang either end, trimmed of low zero words (with the limit
// of 16 and a number that is all zeros), and released with their files.
#include <gtest/gtest.h>

#include "swap/swap_test_util.h"

namespace {

constexpr uint64_t S = RAIDFILE_STRIPE_BYTES;

TEST(SwapFloat, MakeReadWindowsAndRelease) {
    SwapDisks disks(3);
    StagingBuffer staging(3 * S);
    // Enough words to cross a stripe boundary of every disk.
    std::vector<uint32_t> w(3 * S / 4 + 1001);
    for (size_t i = 0; i < w.size(); i++)
        w[i] = (uint32_t)(i * 2654435761u) | 1;
    SwapFloat x = swap_number(0, -5, w);
    EXPECT_EQ(x.sign, 0u);
    EXPECT_EQ(x.exponent, -5);
    EXPECT_EQ(x.length, w.size());
    EXPECT_EQ(x.capacity, w.size() + 2);
    EXPECT_EQ(x.pointer.offset, 0u);
    EXPECT_EQ(x.pointer.file->total_bytes, 4 * (w.size() + 2));
    EXPECT_EQ(swap_words(x), w);

    const int64_t top = x.exponent + (int64_t)x.length;
    struct Word {
        int64_t index;
        uint32_t value;
    };
    const Word words[] = {{-6, 0}, {-5, w[0]}, {100000, w[100005]}, {top - 1, w.back()}, {top, 0}};
    for (const Word& c : words)
        EXPECT_EQ(swapnum_read_word_advswap(&x, c.index), c.value) << c.index;

    // Windows below, above, overlapping both ends, inside, and empty.
    struct Window {
        int64_t first;
        uint64_t count;
    };
    const Window windows[] = {{-20, 10}, {top, 5}, {-8, w.size() + 7}, {65530, 20}, {3, 0}};
    for (const Window& c : windows) {
        std::vector<uint32_t> got(c.count + 1, 0xEEEEEEEE);
        swapnum_read_words_advswap(&x, c.first, c.count, got.data());
        for (uint64_t k = 0; k < c.count; k++) {
            int64_t i = c.first + (int64_t)k;
            uint32_t want = i >= -5 && i < top ? w[i + 5] : 0;
            ASSERT_EQ(got[k], want) << c.first << " word " << k;
        }
        EXPECT_EQ(got[c.count], 0xEEEEEEEEu);
    }

    // Moving ownership: a copy of the record is the number.
    SwapFloat y = x;
    swapnum_release_advswap(&y);
    EXPECT_EQ(y.length, 0u);
    EXPECT_EQ(y.capacity, 0u);
    EXPECT_EQ(y.sign, 1u);
    EXPECT_TRUE(disks.files().empty());
    swapnum_release_advswap(&y); // a released number again: harmless

    SwapFloat one;
    swapnum_set_one_advswap(&one);
    EXPECT_EQ(one.length, 1u);
    EXPECT_EQ(one.capacity, 1u);
    EXPECT_EQ(one.exponent, 0);
    EXPECT_EQ(swap_words(one), std::vector<uint32_t>{1});
    swapnum_release_advswap(&one);

    // An empty source is zero with no file.
    x = swap_number(1, 3, {});
    EXPECT_EQ(x.length, 0u);
    EXPECT_EQ(swapnum_read_word_advswap(&x, 0), 0u);
    EXPECT_TRUE(disks.files().empty());
}

TEST(SwapFloat, MoveFromRamAndFromABasicSwapStore) {
    SwapDisks disks(2);
    StagingBuffer staging(2 * S);
    Heap heap;
    ASSERT_EQ(heap_init(nullptr, &heap, 1 << 20), 0);
    const std::vector<uint32_t> w = {9, 8, 7, 0xFFFFFFFF};
    for (int in_store = 0; in_store < 2; in_store++) {
        BigFloat f{};
        f.sign = 0;
        f.exponent = 12;
        f.mantissa = in_store ? swap_mantissa(w) : Mantissa{};
        if (!in_store) {
            f.mantissa.words = heap_alloc_words(&heap, 6);
            for (size_t i = 0; i < w.size(); i++)
                f.mantissa.words[i] = w[i];
            f.mantissa.length = w.size();
            f.mantissa.capacity = 6;
        }
        SwapFloat x;
        swapnum_move_from_ram_advswap(&heap, &x, &f);
        EXPECT_EQ(f.mantissa.length, MANTISSA_RELEASED);
        EXPECT_EQ(x.sign, 0u);
        EXPECT_EQ(x.exponent, 12);
        EXPECT_EQ(x.capacity, 6u);
        EXPECT_EQ(swap_words(x), w);
        // Only the number's own files are left: the store's went.
        EXPECT_EQ(disks.files().size(), 2u);
        swapnum_release_advswap(&x);
    }
    EXPECT_EQ(heap.live_blocks, 0u);
    EXPECT_TRUE(disks.files().empty());
    heap_destroy(&heap);
}

TEST(SwapFloat, TrimLowZeros) {
    SwapDisks disks(2);
    StagingBuffer staging(2 * S);
    struct Case {
        uint32_t zeros;   // low zero words
        uint64_t length;  // words in all
        uint64_t dropped; // expected
        bool warned;
    };
    const Case cases[] = {{0, 5, 0, false},   {3, 5, 3, false},    {16, 20, 16, true},
                          {20, 25, 16, true}, {15, 16, 15, false}, {4, 4, 4, false}};
    for (const Case& c : cases) {
        std::vector<uint32_t> w(c.length, 0);
        for (uint64_t i = c.zeros; i < c.length; i++)
            w[i] = (uint32_t)i + 1;
        SwapFloat x = swap_number(1, 100, w);
        testing::internal::CaptureStdout();
        swapnum_trim_low_zeros_advswap(&x);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.find("Trimming halted to prevent performance degradation.") !=
                      std::string::npos,
                  c.warned)
            << c.zeros;
        if (c.dropped == c.length) {
            // All zeros: the number is zero and its files are gone.
            EXPECT_EQ(x.length, 0u);
            EXPECT_TRUE(disks.files().empty());
            continue;
        }
        EXPECT_EQ(x.exponent, 100 + (int64_t)c.dropped);
        EXPECT_EQ(x.length, c.length - c.dropped);
        EXPECT_EQ(x.pointer.offset, 4 * c.dropped);
        EXPECT_EQ(swap_words(x), std::vector<uint32_t>(w.begin() + c.dropped, w.end()));
        swapnum_release_advswap(&x);
        EXPECT_TRUE(disks.files().empty());
    }
}

} // namespace
