// Striped swap files: the geometry of the disk files (each logical byte found
// at its disk and file offset by reading the files directly), round trips of
// ranges with uneven ends over 1 to 4 disks and several staging sizes, and the
// faults: a staging area below one row, and a read that falls short ending the
// run with "Read Fault" and no file left.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>

#include "swap/swap_test_util.h"

namespace {

constexpr uint64_t S = RAIDFILE_STRIPE_BYTES;

std::vector<uint8_t> random_bytes(std::mt19937_64& g, size_t n) {
    std::vector<uint8_t> b(n);
    for (auto& x : b)
        x = (uint8_t)g();
    return b;
}

std::string disk_file(const SwapDisks& disks, const RaidFile& f, uint32_t d) {
    return disks.folders[d] + std::string(f.name, f.name + SWAP_FILE_NAME_CHARS - 1);
}

TEST(RaidFile, GeometryAndRoundTripsOverOneToFourDisks) {
    std::mt19937_64 g(7102);
    struct Case {
        uint32_t disks;
        uint64_t total;
        uint64_t staging_rows; // K
    };
    // Totals off the row boundary; K = 1 moves one stripe per request, larger
    // K packs several rows of one disk into one request.
    const Case cases[] = {
        {1, 3 * S + 5, 1}, {2, 5 * S + 123, 2}, {3, 7 * S - 9, 1}, {4, 9 * S + 4, 3}, {2, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.disks);
        SwapDisks disks(c.disks);
        StagingBuffer staging(c.staging_rows * c.disks * S + 77);
        const uint64_t held = swap_bytes_held;
        SwapPointer p = raidfile_create(c.total, run_swap_disks);
        RaidFile& f = *p.file;
        const uint64_t R = c.disks * S, rows = (c.total + R - 1) / R;
        EXPECT_EQ(f.row_bytes, R);
        EXPECT_EQ(f.row_count, rows);
        ASSERT_EQ(disks.files().size(), c.disks);
        for (uint32_t d = 0; d < c.disks; d++)
            EXPECT_EQ(std::filesystem::file_size(disk_file(disks, f, d)), rows * S);
        // The swap bytes held are the files' whole stripes.
        EXPECT_EQ(swap_bytes_held, held + c.disks * rows * S);
        if (c.total == 0) {
            raidfile_destroy(&p);
            EXPECT_TRUE(disks.files().empty());
            continue;
        }

        std::vector<uint8_t> ref = random_bytes(g, c.total);
        raidfile_write_ptr(p, ref.data(), c.total, run_io_buffer, run_io_buffer_bytes);
        // Every byte at disk (x mod R) / S, offset (x / R) S + x mod S.
        for (uint32_t d = 0; d < c.disks; d++) {
            std::string bytes = read_file(disk_file(disks, f, d));
            for (uint64_t x = 0; x < c.total; x += 997) {
                if ((x % R) / S != d) continue;
                ASSERT_EQ((uint8_t)bytes[(x / R) * S + x % S], ref[x]) << "byte " << x;
            }
        }
        for (int trial = 0; trial < 30; trial++) {
            // Ranges that start and end inside stripes, within one stripe, or
            // across many rows.
            uint64_t o = g() % c.total;
            uint64_t n = trial % 3 == 0 ? g() % (S / 2) : g() % (c.total - o + 1);
            if (o + n > c.total) n = c.total - o;
            if (trial % 2) {
                std::vector<uint8_t> got(n + 2, 0xEE);
                raidfile_read(&f, o, got.data() + 1, n, run_io_buffer, run_io_buffer_bytes);
                EXPECT_EQ(got[0], 0xEE);
                EXPECT_EQ(got[n + 1], 0xEE);
                ASSERT_EQ(0, std::memcmp(got.data() + 1, ref.data() + o, n)) << o << "+" << n;
            } else {
                std::vector<uint8_t> upd = random_bytes(g, n);
                raidfile_write(&f, o, upd.data(), n, run_io_buffer, run_io_buffer_bytes);
                std::memcpy(ref.data() + o, upd.data(), n);
            }
        }
        std::vector<uint8_t> all(c.total);
        raidfile_read(&f, 0, all.data(), c.total, run_io_buffer, run_io_buffer_bytes);
        EXPECT_EQ(all, ref);
        raidfile_destroy(&p);
        EXPECT_TRUE(disks.files().empty());
        EXPECT_EQ(swap_bytes_held, held);
    }
    // A transfer of 0 bytes needs no staging area and starts no thread.
    SwapDisks disks(2);
    SwapPointer p = raidfile_create(100, run_swap_disks);
    raidfile_read(p.file, 50, nullptr, 0, nullptr, 0);
    SwapPointer none = {nullptr, 0};
    raidfile_destroy(&none);
    raidfile_destroy(&p);
    EXPECT_TRUE(disks.files().empty());
}

// Fails the next swap-file read request once.
bool fault_once = false;
bool read_fault() {
    bool f = fault_once;
    fault_once = false;
    return f;
}

// A striped read whose first request fails: "Read Fault", then after a key
// the chunk is read again and the bytes are right; at the end of input the
// run ends (exit 1) with no swap file left.
void read_with_a_fault(const SwapDisks& disks, bool expect_retry) {
    StagingBuffer staging(3 * S);
    std::vector<uint8_t> b(5 * S + 11), got(b.size());
    for (size_t i = 0; i < b.size(); i++)
        b[i] = (uint8_t)(i * 131);
    SwapPointer p = raidfile_create(b.size(), run_swap_disks);
    raidfile_write_ptr(p, b.data(), b.size(), run_io_buffer, run_io_buffer_bytes);
    fault_once = true;
    swap_read_fault_hook = read_fault;
    raidfile_read(p.file, 0, got.data(), got.size(), run_io_buffer, run_io_buffer_bytes);
    swap_read_fault_hook = nullptr;
    if (expect_retry && got == b) {
        raidfile_destroy(&p);
        std::fflush(stdout);
        if (disks.files().empty()) std::_Exit(7);
    }
}

TEST(RaidFileDeathTest, StagingBelowOneRowAndShortReadsEndTheRun) {
    SwapDisks disks(3);
    EXPECT_EXIT_OUTPUT(
        {
            StagingBuffer staging(3 * S - 1);
            SwapPointer p = raidfile_create(S, run_swap_disks);
            uint8_t b[16] = {};
            raidfile_write_ptr(p, b, 16, run_io_buffer, run_io_buffer_bytes);
        },
        "", 1, "I/O buffer is smaller than one stripe per disk.");
    EXPECT_TRUE(disks.files().empty());

    // Disk 1's file cut short behind the program's back: its thread's read
    // falls short, is reported, and at the end of input the run ends.
    EXPECT_EXIT_OUTPUT(
        {
            StagingBuffer staging(3 * S);
            SwapPointer p = raidfile_create(4 * S, run_swap_disks);
            std::vector<uint8_t> b(4 * S, 3);
            raidfile_write_ptr(p, b.data(), b.size(), run_io_buffer, run_io_buffer_bytes);
            std::filesystem::resize_file(
                disks.folders[1] +
                    std::string(p.file->name, p.file->name + SWAP_FILE_NAME_CHARS - 1),
                100);
            raidfile_read(p.file, 0, b.data(), b.size(), run_io_buffer, run_io_buffer_bytes);
        },
        "", 1, "Read Fault\n\nFile: ");
    EXPECT_TRUE(disks.files().empty());
    EXPECT_EXIT_OUTPUT(read_with_a_fault(disks, false), "", 1, "Read Fault\n\nFile: ");
    EXPECT_TRUE(disks.files().empty());
    EXPECT_EXIT_OUTPUT(read_with_a_fault(disks, true), "\n", 7, "Re-attempting...");
    EXPECT_TRUE(disks.files().empty());
}

} // namespace
