// The pieces around the passes: the carry ripple through stored words (runs
// longer than its scratch, a carry dropped past the last word), the spread
// of words into elements, the drivers' progress (status segments balanced,
// the console lines of each shape) and the block status text.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "swapmul_test_util.h"

namespace {

TEST(SwapMulPasses, RippleCarriesThroughScratchChunksAndDropsTheLast) {
    SwapTestDisks disks(2);
    struct Case {
        Words stored, source;
        uint64_t scratch;
        Words expect;
    } cases[] = {
        // No carry out of the added words: the words above are not touched.
        {{1, 2, 7, 7}, {5, 6}, 1, {6, 8, 7, 7}},
        // A carry through five all-ones words with a scratch of two words.
        {{~0u, 1, ~0u, ~0u, ~0u, ~0u, ~0u, 9}, {1, ~0u}, 2, {0, 1, 0, 0, 0, 0, 0, 10}},
        // The carry runs off the end of the stored product and is dropped.
        {{~0u, ~0u, ~0u}, {1}, 2, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SwapPointer at = swap_words(disks, c.stored);
        Words scratch(c.scratch > c.source.size() ? c.scratch : c.source.size());
        swapmul_add_words_ripple(&at, c.stored.size(), c.source.data(), c.source.size(),
                                 scratch.data(), c.scratch, disks.staging.data(),
                                 disks.staging.size());
        EXPECT_EQ(read_words(disks, at, c.stored.size()), c.expect);
        raidfile_destroy(&at);
    }
}

TEST(SwapMulPasses, WordsToElementsPadsPiecesAndZeroesTheRest) {
    const uint64_t n = 8, stride = 10, p = 3, count = 4;
    Words src = {1, 2, 3, 4, 5, 6, 7};
    Words dst(stride * count, 0xEEEEEEEEu);
    swapmul_words_to_elements(dst.data(), n, stride, count, src.data(), src.size(), p);
    Words expect(stride * count, 0);
    for (uint64_t i = 0; i < 7; i++)
        expect[(i / p) * stride + i % p] = src[i];
    // Words past word n of the elements written from the source stay.
    for (uint64_t e = 0; e < 3; e++)
        expect[e * stride + 9] = 0xEEEEEEEEu;
    EXPECT_EQ(dst, expect);
}

// Console lines of one driver run at a status level.
std::string driver_console(bool square, bool five, int32_t level = 2) {
    SwapTestDisks disks(1);
    std::mt19937_64 g(3);
    Words a = random_words(g, 1500), b = square ? a : random_words(g, 1400);
    testing::internal::CaptureStdout();
    const uint32_t k = 10;
    const uint64_t n = 8, p = 3, S = five ? 64 : 200;
    Words raw(p * 256), work((n + 1) * 256), carry((n + 1) << 10), transform(2 * n + 2);
    std::vector<uint64_t> elements(hntt_pointwise_scratch_bytes(n, 0) / 8 + 2);
    FntProductPlan plan;
    (square ? mulsize_element_plan_sqr : mulsize_element_plan_mul)(&plan, test_twiddles(), n);
    SwapPointer sa = swap_words(disks, a), sb = swap_words(disks, b), out{};
    int r;
    if (square)
        r = (five ? swapmul_square_5step : swapmul_square_3step)(
            disks.list(), 8, sa, a.size(), 1, &out, 0, p, n, k, S, raw.data(), work.data(),
            carry.data(), transform.data(), elements.data(), &plan, disks.staging.data(),
            disks.staging.size(), 0, level);
    else
        r = (five ? swapmul_multiply_5step : swapmul_multiply_3step)(
            disks.list(), 8, sa, a.size(), 1, sb, b.size(), 1, &out, 0, p, n, k, S, raw.data(),
            work.data(), carry.data(), transform.data(), elements.data(), &plan,
            disks.staging.data(), disks.staging.size(), 0, level);
    std::string text = testing::internal::GetCapturedStdout();
    EXPECT_EQ(r, 0);
    raidfile_destroy(&out);
    raidfile_destroy(&sa);
    raidfile_destroy(&sb);
    return text;
}

std::wstring status_text() {
    StatusLine* s = status_line_current();
    return std::wstring(s->text, s->text_length);
}

size_t count_of(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        count++;
    return count;
}

TEST(SwapMulPasses, ConsoleProgressOfEachShape) {
    std::string three = driver_console(false, false);
    EXPECT_EQ(count_of(three, "\n"), 5u) << three;
    EXPECT_EQ(three.find("Pass 1 - A...   "), 0u) << three;
    EXPECT_NE(three.find("Pass 1 - B...   "), std::string::npos);
    EXPECT_NE(three.find("Total Time...   "), std::string::npos);
    EXPECT_EQ(count_of(driver_console(true, false), "\n"), 4u);

    // k = 10, S = 64: 8 rows in the middle step.
    std::string five = driver_console(false, true);
    EXPECT_EQ(count_of(five, "Block: "), 8u) << five;
    EXPECT_NE(five.find("Block: 0 / 8 ....   \t"), std::string::npos) << five;
    EXPECT_EQ(count_of(five, "Middle Passes...\n"), 1u);
    EXPECT_EQ(count_of(five, "Middle Passes...    "), 1u);
    std::string five_square = driver_console(true, true);
    EXPECT_NE(five_square.find("Pass 1...           "), std::string::npos) << five_square;
    EXPECT_NE(five_square.find("Block: 3 / 4 ...    \t"), std::string::npos) << five_square;
}

TEST(SwapMulPasses, StatusSegmentsLeaveTheLineAsFound) {
    status_push_text(L"Multiply: ", 'G', 0);
    const std::wstring before = status_text();
    for (bool square : {false, true})
        for (bool five : {false, true}) {
            EXPECT_EQ(driver_console(square, five, 1).find("Pass"), std::string::npos);
            EXPECT_EQ(status_text(), before);
        }
    status_pop();
}

TEST(SwapMulPasses, BlockStatusIsOneGroupedSegment) {
    StatusLine* s = status_line_current();
    const size_t segments = s->segment_count;
    const std::wstring before = status_text();
    swapmul_print_block_status(1234, 4096);
    EXPECT_EQ(s->segment_count, segments + 1);
    EXPECT_EQ(status_text(), before + L"( 1,234 / 4,096 )");
    status_pop();
    swapmul_print_block_status(0, 8);
    EXPECT_EQ(status_text(), before + L"( 0 / 8 )");
    status_pop();
    EXPECT_EQ(status_text(), before);
}

void overflow_status() {
    (void)!freopen("/dev/null", "r", stdin);
    (void)!freopen("/dev/stderr", "w", stdout);
    status_push_text(L"0123456789012345678901234567890123456789012345678901234567890123456789", 'R',
                     0);
    swapmul_print_block_status(1234, 4096);
}

TEST(SwapMulPassesDeath, BlockStatusOverflowIsFatal) {
    EXPECT_EXIT(overflow_status(), ::testing::ExitedWithCode(1), "Stack Overflow");
}

} // namespace

namespace {

// With keep flags 0 the operands' files go as soon as their forward pass is
// done; at the end only the product's files are left on the disks.
TEST(SwapMulPasses, OnlyTheProductFilesRemain) {
    SwapTestDisks disks(2);
    std::mt19937_64 g(5);
    Words a = random_words(g, 1500), b = random_words(g, 1400);
    const uint32_t k = 10;
    const uint64_t n = 8, p = 3;
    for (bool five : {false, true}) {
        const uint64_t S = five ? 64 : 200;
        Words raw(p * 256), work((n + 1) * 256), carry((n + 1) << 10), transform(2 * n + 2);
        std::vector<uint64_t> elements(hntt_pointwise_scratch_bytes(n, 0) / 8 + 2);
        FntProductPlan plan;
        mulsize_element_plan_mul(&plan, test_twiddles(), n);
        SwapPointer sa = swap_words(disks, a), sb = swap_words(disks, b), out{};
        ASSERT_EQ(disks.disks.files().size(), 4u);
        int r = (five ? swapmul_multiply_5step : swapmul_multiply_3step)(
            disks.list(), 8, sa, a.size(), 0, sb, b.size(), 0, &out, 0, p, n, k, S, raw.data(),
            work.data(), carry.data(), transform.data(), elements.data(), &plan,
            disks.staging.data(), disks.staging.size(), 0, 0);
        EXPECT_EQ(r, 0);
        EXPECT_EQ(disks.disks.files().size(), 2u);
        expect_words_equal(read_words(disks, out, 2900), ref_multiply(a, b));
        raidfile_destroy(&out);
        EXPECT_EQ(disks.disks.files().size(), 0u);
    }
}

} // namespace
