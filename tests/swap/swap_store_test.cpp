// Swap stores: the split of a store over the disks, transfers of any range
// against a reference buffer, exclusive creation beside a file of the same
// name, Basic Swap residency of mantissas, and the faults of a swap file (a
// full disk, a file cut short, a write past the size limit, a folder that is
// gone) ending the program with the system's error and leaving no file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstring>
#include <random>
#include <thread>

#include "swap/swap_test_util.h"

namespace {

std::vector<uint8_t> random_bytes(std::mt19937_64& g, size_t n) {
    std::vector<uint8_t> b(n);
    for (auto& x : b)
        x = (uint8_t)g();
    return b;
}

void limit_file_size(rlim_t bytes) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit r{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &r);
}

TEST(SwapStore, PartsAndRangesOverTheDisks) {
    std::mt19937_64 g(71);
    struct Case {
        uint32_t disks;
        uint64_t total;
        bool slash;
    };
    // 10 bytes on 3 disks: three files of 4 bytes, bytes 8 and 9 in file 2.
    const Case cases[] = {{3, 10, false}, {1, 1000, true}, {4, 4099, false}, {2, 0, true}};
    for (const Case& c : cases) {
        SwapDisks disks(c.disks, c.slash);
        SwapStore store;
        const uint64_t held = swap_bytes_held;
        swap_bytes_peak_reset();
        swapio_store_init(nullptr, &store, c.total, run_swap_disks);
        const uint64_t P = (c.total + c.disks - 1) / c.disks;
        EXPECT_EQ(store.part_bytes, P);
        // The bytes held count what the files take on the disks.
        EXPECT_EQ(swap_bytes_held, held + c.disks * P);
        auto files = disks.files();
        ASSERT_EQ(files.size(), c.disks);
        for (uint32_t d = 0; d < c.disks; d++) {
            std::string name = disks.folders[d] + std::string(store.name, store.name + 23);
            if (sizeof(void*) == 4)
                name = disks.folders[d] + std::string(store.name, store.name + 15);
            EXPECT_EQ(std::filesystem::file_size(name), P) << name;
            EXPECT_EQ(std::string(store.files[d].path, store.files[d].path + name.size()), name);
        }
        std::vector<uint8_t> ref = random_bytes(g, c.total);
        swapio_store_write({&store, 0}, ref.data(), c.total);
        for (int trial = 0; trial < 40 && c.total; trial++) {
            uint64_t o = g() % c.total, n = g() % (c.total - o + 1);
            if (trial % 2) {
                std::vector<uint8_t> got(n + 2, 0xEE);
                swapio_store_read({&store, o}, got.data() + 1, n);
                EXPECT_EQ(got[0], 0xEE);
                EXPECT_EQ(got[n + 1], 0xEE);
                EXPECT_EQ(0, std::memcmp(got.data() + 1, ref.data() + o, n)) << o << "+" << n;
            } else {
                std::vector<uint8_t> upd = random_bytes(g, n);
                swapio_store_write({&store, o}, upd.data(), n);
                if (n) std::memcpy(ref.data() + o, upd.data(), n);
            }
        }
        std::vector<uint8_t> all(c.total);
        swapio_store_read({&store, 0}, all.data(), c.total);
        EXPECT_EQ(all, ref);
        swapio_store_close(&store);
        EXPECT_TRUE(disks.files().empty());
        EXPECT_EQ(swap_bytes_held, held);
        EXPECT_EQ(swap_bytes_peak, held + c.disks * P);
    }
}

// Stores made and closed on many threads at once: not a byte of the count is
// lost, and the peak is at least the most any one thread held.
TEST(SwapStore, BytesHeldCountedAcrossThreads) {
    SwapDisks disks(2);
    const uint64_t held = swap_bytes_held;
    swap_bytes_peak_reset();
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < 8; t++)
        threads.emplace_back([t] {
            Heap heap;
            if (heap_init(nullptr, &heap, 1 << 20) != 0) return;
            for (uint32_t i = 0; i < 50; i++) {
                SwapStore a, b;
                swapio_store_init(&heap, &a, 1000 + t, run_swap_disks);
                swapio_store_init(&heap, &b, 3000, run_swap_disks);
                swapio_store_close(&b);
                swapio_store_close(&a);
            }
            heap_destroy(&heap);
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(swap_bytes_held, held);
    EXPECT_GE(swap_bytes_peak, held + 1007 + 3000);
    EXPECT_LE(swap_bytes_peak, held + 8 * 1007 + 8 * 3000);
    EXPECT_TRUE(disks.files().empty());
}

TEST(SwapStore, NameTakenByAnotherFileIsLeftAlone) {
    SwapDisks disks(2);
    // The store's name is its first block of the pool, where this probe's was.
    Heap heap;
    ASSERT_EQ(heap_init(nullptr, &heap, 1 << 20), 0);
    wchar_t* probe = swap_file_name_make(&heap);
    std::wstring taken(probe);
    heap_free(probe);
    std::string user = disks.folders[1] + std::string(taken.begin(), taken.end());
    write_file(user, "the user's own data");

    SwapStore store;
    swapio_store_init(&heap, &store, 1000, run_swap_disks);
    EXPECT_NE(std::wstring(store.name), taken);
    std::vector<uint8_t> w(1000, 0x5A), r(1000);
    swapio_store_write({&store, 0}, w.data(), 1000);
    swapio_store_read({&store, 0}, r.data(), 1000);
    EXPECT_EQ(r, w);
    EXPECT_EQ(disks.files().size(), 3u);
    swapio_store_close(&store);
    EXPECT_EQ(read_file(user), "the user's own data");
    EXPECT_EQ(disks.files(), std::vector<std::string>{user});
    std::filesystem::remove(user);
    heap_destroy(&heap);
}

TEST(SwapStore, ResidencyOfMantissas) {
    SwapDisks disks(2);
    std::vector<uint32_t> w(10);
    for (uint32_t i = 0; i < 10; i++)
        w[i] = 0x1000 + i;
    Heap heap;
    ASSERT_EQ(heap_init(nullptr, &heap, 1 << 20), 0);

    Mantissa m = swap_mantissa(w);
    EXPECT_EQ(m.words, nullptr);
    EXPECT_EQ(m.capacity, 0u);
    EXPECT_EQ(disks.files().size(), 2u);
    // Flag 1: resident, the copy kept.
    mantissa_make_resident(&heap, &m, 1);
    ASSERT_NE(m.words, nullptr);
    EXPECT_EQ(m.capacity, 12u);
    EXPECT_EQ(std::vector<uint32_t>(m.words, m.words + 10), w);
    EXPECT_NE(m.swap_store, nullptr);
    // Moving again writes nothing: the copy is current, only the RAM words go.
    m.words[0] = 0xBAD;
    mantissa_move_to_swap(&heap, &m, run_swap_disks);
    EXPECT_EQ(words_of(m), w);
    // The low words of a number held only in swap are dropped on the read.
    mantissa_drop_low_words(&heap, &m, 3);
    EXPECT_EQ(m.length, 7u);
    EXPECT_EQ(std::vector<uint32_t>(m.words, m.words + 7),
              std::vector<uint32_t>(w.begin() + 3, w.end()));
    EXPECT_EQ(m.swap_store, nullptr);
    EXPECT_TRUE(disks.files().empty());
    // Flag 0 drops the copy: its files go.
    mantissa_move_to_swap(&heap, &m, run_swap_disks);
    EXPECT_EQ(disks.files().size(), 2u);
    mantissa_make_resident(&heap, &m, 0);
    EXPECT_EQ(m.swap_store, nullptr);
    EXPECT_TRUE(disks.files().empty());
    // In-place changes drop a stale copy.
    mantissa_move_to_swap(&heap, &m, run_swap_disks);
    mantissa_shift_left(&heap, &m, 4);
    EXPECT_EQ(m.swap_store, nullptr);
    EXPECT_EQ(m.words[0], w[3] << 4);
    mantissa_release(&m);
    EXPECT_TRUE(disks.files().empty());
    // Zero and a null BigFloat are left alone.
    Mantissa z{};
    mantissa_move_to_swap(&heap, &z, run_swap_disks);
    bigfloat_move_to_swap(nullptr);
    EXPECT_TRUE(disks.files().empty());
    heap_destroy(&heap);
}

TEST(SwapStoreDeathTest, FaultsEndTheRunWithTheSystemErrorAndNoFileLeft) {
    SwapDisks disks(2);
    // The disk is full (a file-size limit stands in for it) when the store
    // reserves its files.
    EXPECT_EXIT_OUTPUT(
        {
            limit_file_size(1 << 16);
            SwapStore s;
            swapio_store_init(nullptr, &s, 1 << 20, run_swap_disks);
        },
        "", 1, "Unable to allocate swap file.\n\nFile: ");
    EXPECT_TRUE(disks.files().empty());

    // A write past the limit fails.
    EXPECT_EXIT_OUTPUT(
        {
            SwapStore s;
            swapio_store_init(nullptr, &s, 1 << 20, run_swap_disks);
            limit_file_size(1 << 16);
            std::vector<uint8_t> b(1 << 18, 1);
            swapio_store_write({&s, 1 << 19}, b.data(), b.size());
        },
        "", 1, "Write Fault");
    EXPECT_TRUE(disks.files().empty());

    // A file cut short behind the program's back: the read falls short.
    EXPECT_EXIT_OUTPUT(
        {
            SwapStore s;
            swapio_store_init(nullptr, &s, 8192, run_swap_disks);
            std::vector<uint8_t> b(8192, 7);
            swapio_store_write({&s, 0}, b.data(), b.size());
            std::filesystem::resize_file(disks.files()[0], 100);
            swapio_store_read({&s, 0}, b.data(), b.size());
        },
        "", 1, "Read Fault\n\nFile: ");
    EXPECT_TRUE(disks.files().empty());

    // The second swap folder is gone, and named; the store's file on the
    // first goes with the end of the run.
    std::filesystem::remove_all(disks.folders[1]);
    std::string folder = disks.folders[1];
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    EXPECT_EXIT_OUTPUT(
        {
            SwapStore s;
            swapio_store_init(nullptr, &s, 4096, run_swap_disks);
        },
        "", 1, "Unable to create file.\n\nFile: ");
    EXPECT_NE(read_file(test_dir() + "stdout.txt").find("The swap folder does not exist: " + folder + "\n"
                                                         "System Error Code: 2    No such file or directory\n"),
              std::string::npos)
        << read_file(test_dir() + "stdout.txt");
    EXPECT_TRUE(std::filesystem::is_empty(disks.folders[0]));
}

// Two disks that are one folder: every name the first disk's file takes is
// taken for the second. The search for a free name ends, with a message that
// names the file in the way, and leaves no file behind.
TEST(SwapStoreDeathTest, OneFolderAsTwoDisksEndsTheNameSearch) {
    SwapDisks disks(2);
    disks.wide_paths[1] = disks.wide_paths[0] + L"/.";
    disks.pointers[1] = disks.wide_paths[1].data();
    EXPECT_EXIT_OUTPUT(
        {
            SwapStore s;
            swapio_store_init(nullptr, &s, 4096, run_swap_disks);
        },
        "", 1,
        "Unable to create swap file: every name tried is taken.\n"
        "Are two swap disks the same folder?\nFile: " +
            disks.folders[0] + "./tqx_");
    EXPECT_TRUE(disks.files().empty());
}

} // namespace
