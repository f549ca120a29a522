// The Advanced Swap residues, conversion and digit writers against their RAM
// counterparts: residues of words in swap equal the whole-array hash for any
// buffer size and disk count, and a number written from swap gives the same
// files byte for byte as the same number written from RAM, whatever the
// reader's buffer size.
#include <gtest/gtest.h>

#include "advswap_run/advswap_run_util.h"
#include "multiply/fft/fft.h"
#include "runtime/runtime.h"

namespace {

std::vector<uint32_t> random_words(uint64_t n, uint32_t seed, uint32_t below = 0) {
    std::vector<uint32_t> w(n);
    for (auto& v : w) {
        seed = seed * 1103515245u + 12345u;
        v = below ? (seed >> 1) % below : seed ^ (seed << 7);
    }
    if (n && w.back() == 0) w.back() = 1;
    return w;
}

// The words stored in a new swap number (exponent e).
SwapFloat to_swap(const std::vector<uint32_t>& w, int64_t e) {
    BigFloat x = ram_number(nullptr, w, e);
    SwapFloat s;
    swapnum_move_from_ram_advswap(nullptr, &s, &x);
    return s;
}

TEST(AdvswapResidues, EqualWholeArrayHashForAnyBufferAndDisks) {
    EXPECT_EQ(baseconv_hash_binary_advswap({nullptr, 0}, 0, nullptr, 0, nullptr, 0), 0u);
    for (uint32_t disks_n : {1u, 3u}) {
        SwapDisks disks(disks_n);
        StagingBuffer staging(disks_n * RAIDFILE_STRIPE_BYTES);
        {
            SwapFloat ones = to_swap({1, 1}, 0);
            uint32_t buffer[2];
            EXPECT_EQ(baseconv_hash_binary_advswap(ones.pointer, 2, buffer, 2, run_io_buffer,
                                                   run_io_buffer_bytes),
                      4294967297u);
            EXPECT_EQ(baseconv_hash_decimal_advswap(ones.pointer, 2, buffer, 1, run_io_buffer,
                                                    run_io_buffer_bytes),
                      1000000001u);
            swapnum_release_advswap(&ones);
        }
        // Small buffers on a short run; whole stripes (65,536 words) and one
        // word more or less on a run across a stripe boundary.
        struct Run {
            uint64_t n;
            std::vector<uint64_t> capacities;
        };
        for (const Run& run : {Run{50, {1, 7, 49, 50, 51}}, Run{70000, {65536, 69999, 70000}}}) {
            const uint64_t n = run.n;
            std::vector<uint32_t> w = random_words(n, uint32_t(n), 1000000000u);
            SwapFloat x = to_swap(w, 0);
            const uint64_t h2 = baseconv_hash_binary(w.data(), n, 0);
            const uint64_t h10 = baseconv_hash_decimal(w.data(), n, 0);
            std::vector<uint32_t> buffer(n + 1);
            for (uint64_t c : run.capacities) {
                EXPECT_EQ(baseconv_hash_binary_advswap(x.pointer, n, buffer.data(), c,
                                                       run_io_buffer, run_io_buffer_bytes),
                          h2)
                    << n << " " << c;
                EXPECT_EQ(baseconv_hash_decimal_advswap(x.pointer, n, buffer.data(), c,
                                                        run_io_buffer, run_io_buffer_bytes),
                          h10)
                    << n << " " << c;
            }
            swapnum_release_advswap(&x);
        }
        EXPECT_TRUE(disks.files().empty());
    }
}

TEST(AdvswapResidues, NoRoomForOneWordIsRefused) {
    SwapDisks disks(1);
    StagingBuffer staging(RAIDFILE_STRIPE_BYTES);
    // The number is made in the child, whose fatal end deletes its files.
    EXPECT_EXIT_OUTPUT(
        {
            SwapFloat x = to_swap({5, 6}, 0);
            baseconv_hash_binary_advswap(x.pointer, 2, nullptr, 0, run_io_buffer,
                                         run_io_buffer_bytes);
        },
        "", 1, "Memory Allocation Failure.");
    EXPECT_TRUE(disks.files().empty());
}

// Writes x (a RAM number) by the RAM writers and, moved to swap, by the
// Advanced Swap writers; returns the two files' bytes and last digits.
struct Written {
    std::string ram, adv, ram_last, adv_last;
};

Written write_both(const std::vector<uint32_t>& w, int64_t e, bool hex, int64_t format,
                   uint64_t digits, uint64_t adv_pool) {
    std::string dir = test_dir();
    Heap ram_heap, adv_heap;
    EXPECT_EQ(heap_init(nullptr, &ram_heap, 16 << 20), 0);
    EXPECT_EQ(heap_init(nullptr, &adv_heap, adv_pool), 0);
    std::wstring ram_path = wide(dir + "ram"), adv_path = wide(dir + "adv");
    char ram_last[101] = {0}, adv_last[101] = {0};
    BigFloat x = ram_number(&ram_heap, w, e);
    if (hex) {
        SwapFloat s = to_swap(w, e);
        if (format == 0) {
            digits_write_hex_txt(&ram_heap, &x, digits, (ram_path + L".txt").c_str(), 0);
            digits_write_hex_txt_advswap(&adv_heap, &s, digits, (adv_path + L".txt").c_str(), 0);
        } else {
            tqz_write_hex(&ram_heap, &x, "Test", "T", digits, uint64_t(format), nullptr,
                          (ram_path).c_str());
            tqz_write_hex_advswap(&adv_heap, &s, "Test", "T", digits, uint64_t(format), nullptr,
                                  (adv_path).c_str());
        }
        swapnum_release_advswap(&s);
    } else {
        // Decimal words: the same array as base-10^9 words in RAM and in swap.
        DecimalWords d{x.mantissa.words, e, w.size()};
        SwapFloat s = to_swap(w, 0);
        SwapDecimalNumber sd{s.pointer, e, w.size()};
        if (format == 0) {
            digits_write_dec_txt(&ram_heap, &d, digits, (ram_path + L".txt").c_str(), ram_last, 0);
            digits_write_dec_txt_advswap(&adv_heap, &sd, digits, (adv_path + L".txt").c_str(),
                                         adv_last, 0);
        } else {
            tqz_write_dec(&ram_heap, &d, "Test", "T", digits, uint64_t(format), nullptr,
                          ram_path.c_str(), ram_last, 0);
            tqz_write_dec_advswap(&adv_heap, &sd, "Test", "T", digits, uint64_t(format), nullptr,
                                  adv_path.c_str(), adv_last, 0);
        }
        swapnum_release_advswap(&s);
    }
    mantissa_release(&x.mantissa);
    EXPECT_EQ(adv_heap.live_blocks, 0u);
    heap_destroy(&ram_heap);
    heap_destroy(&adv_heap);
    const char* ext = format == 0 ? ".txt" : ".tqz";
    return {read_file(dir + "ram" + ext), read_file(dir + "adv" + ext), ram_last, adv_last};
}

TEST(AdvswapDigitWriters, SameFilesAsFromRam) {
    SwapDisks disks(2);
    StagingBuffer staging(2 * RAIDFILE_STRIPE_BYTES);
    struct Case {
        const char* name;
        bool hex;
        int64_t format;
        int64_t exponent;
        uint64_t words, digits, pool;
    };
    // A 12 KiB pool leaves the text reader about 1,500 words, refilled
    // several times. Digits past the stored words are zeros.
    const Case cases[] = {
        {"hex txt, integer part 1", true, 0, -3000, 3001, 30000, 16 << 20},
        {"hex txt, small reader", true, 0, -3000, 3001, 24100, 12 << 10},
        {"hex txt, power form", true, 0, -10, 13, 200, 16 << 20},
        {"dec txt, value below 1", false, 0, -3000, 3000, 27013, 16 << 20},
        {"dec txt, small reader", false, 0, -2999, 3000, 27001, 12 << 10},
        {"hex tqz", true, -1, -3000, 3001, 24017, 16 << 20},
        {"dec tqz, block files", false, 1000, -3000, 3001, 27000, 16 << 20},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> w =
            random_words(c.words, uint32_t(c.words + c.digits), c.hex ? 0 : 1000000000u);
        Written r = write_both(w, c.exponent, c.hex, c.format, c.digits, c.pool);
        EXPECT_FALSE(r.ram.empty()) << c.name;
        EXPECT_EQ(r.ram, r.adv) << c.name;
        EXPECT_EQ(r.ram_last, r.adv_last) << c.name;
    }
    EXPECT_TRUE(disks.files().empty());
}

TEST(AdvswapDigitWriters, ZeroIsOneCharacterAndShortSeriesAreRefused) {
    SwapDisks disks(1);
    StagingBuffer staging(RAIDFILE_STRIPE_BYTES);
    Heap heap;
    ASSERT_EQ(heap_init(nullptr, &heap, 1 << 20), 0);
    std::string dir = test_dir();
    SwapFloat zero{1, 0, 0, 0, {nullptr, 0}};
    digits_write_hex_txt_advswap(&heap, &zero, 50, wide(dir + "zero.txt").c_str(), 0);
    EXPECT_EQ(read_file(dir + "zero.txt"), "0");
    // The numbers are made in the children, whose fatal ends delete their files.
    EXPECT_EXIT_OUTPUT(
        {
            SwapFloat x = to_swap({1, 2, 3}, -2);
            tqz_write_hex_advswap(&heap, &x, "Test", "T", 99, ~0ull, nullptr,
                                  wide(dir + "short").c_str());
        },
        "", 1, "Too few digits to compress.");
    // A pool without room for one reader word is refused, not read for ever.
    Heap tiny;
    ASSERT_EQ(heap_init(nullptr, &tiny, 8), 0);
    EXPECT_EXIT_OUTPUT(
        {
            SwapFloat x = to_swap({1, 2, 3}, -2);
            tqz_write_hex_advswap(&tiny, &x, "Test", "T", 100, ~0ull, nullptr,
                                  wide(dir + "tiny").c_str());
        },
        "", 1, "Memory Allocation Failure.");
    heap_destroy(&heap);
    heap_destroy(&tiny);
    EXPECT_TRUE(disks.files().empty());
}

// A swap file cut short behind the program's back: the writer's read falls
// short, is reported, and at the end of input the run ends with exit code 1,
// leaving neither a swap file nor a digit file (partial or temporary).
TEST(AdvswapDigitWriters, ShortSwapReadEndsTheRunAndLeavesNoFile) {
    SwapDisks disks(2);
    StagingBuffer staging(2 * RAIDFILE_STRIPE_BYTES);
    const std::string out = test_dir() + "out/";
    std::filesystem::create_directories(out);
    EXPECT_EXIT_OUTPUT(
        {
            Heap heap;
            heap_init(nullptr, &heap, 4 << 20);
            SwapFloat x = to_swap(random_words(200000, 3), -199999);
            std::filesystem::resize_file(
                disks.folders[1] + std::string(x.pointer.file->name,
                                               x.pointer.file->name + SWAP_FILE_NAME_CHARS - 1),
                100);
            digits_write_hex_txt_advswap(&heap, &x, 1600000, wide(out + "x.txt").c_str(), 0);
        },
        "", 1, "Read Fault");
    EXPECT_TRUE(disks.files().empty());
    EXPECT_TRUE(std::filesystem::is_empty(out));
}

} // namespace
