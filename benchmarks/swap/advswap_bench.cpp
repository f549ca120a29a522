// Advanced Swap throughput: striped writes and reads of one RaidFile over 1
// to N disk folders, and products of swap numbers by the in-RAM route beside
// the same product of words in RAM (the transfers' share of a swap product).
//
//   advswap-<variant> FOLDER [MiB] [words] [staging-MiB-per-disk]
//
// FOLDER holds the disk folders disk0, disk1, ... (made and emptied here);
// MiB is the striped file's size (default 512), words the operand length of
// the products (default 4,000,000), the staging area the "I/O Buffer" per
// disk (default 32 MiB). Prints MiB/s per disk count, then seconds per
// product. The swap files are deleted when each number is released.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bignum/bignum.h"
#include "multiply/fft/fft.h"
#include "multiply/swap/swapmul.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "swapnum/swapnum.h"

namespace {

constexpr uint32_t MAX_DISKS = 4;
constexpr int ROUNDS = 3;

double seconds_since(int64_t start) {
    return timer_seconds_since(start);
}

struct Disks {
    std::vector<std::wstring> paths;
    std::vector<wchar_t*> pointers;
    SwapDiskList list{};
    Disks(const std::string& root, uint32_t n) {
        for (uint32_t i = 0; i < n; i++) {
            std::string f = root + "/disk" + std::to_string(i);
            std::filesystem::create_directories(f);
            paths.push_back(std::wstring(f.begin(), f.end()));
        }
        for (auto& p : paths)
            pointers.push_back(p.data());
        list.count = n;
        list.paths = pointers.data();
        run_swap_disks = &list;
    }
};

void bench_striping(const std::string& root, uint64_t bytes, uint64_t staging_per_disk) {
    std::vector<uint8_t> data(bytes);
    std::mt19937_64 g(1);
    for (auto& b : data)
        b = (uint8_t)g();
    std::printf("striped transfers of %llu MiB, %llu MiB staging per disk\n",
                (unsigned long long)(bytes >> 20), (unsigned long long)(staging_per_disk >> 20));
    for (uint32_t n = 1; n <= MAX_DISKS; n++) {
        Disks disks(root, n);
        const uint64_t staging_bytes = n * staging_per_disk;
        void* staging = heap_alloc(nullptr, staging_bytes, 16);
        SwapPointer p = raidfile_create(bytes, run_swap_disks);
        double w = 1e30, r = 1e30;
        for (int k = 0; k < ROUNDS; k++) {
            int64_t t = timer_now();
            raidfile_write_ptr(p, data.data(), bytes, staging, staging_bytes);
            double s = seconds_since(t);
            if (s < w) w = s;
            t = timer_now();
            raidfile_read(p.file, 0, data.data(), bytes, staging, staging_bytes);
            s = seconds_since(t);
            if (s < r) r = s;
        }
        raidfile_destroy(&p);
        heap_free(staging);
        const double mib = (double)bytes / 1048576.0;
        std::printf("  %u disk%s  write %8.1f MiB/s  read %8.1f MiB/s\n", n, n > 1 ? "s" : " ",
                    mib / w, mib / r);
    }
}

void bench_products(const std::string& root, uint64_t words, uint64_t staging_per_disk) {
    Disks disks(root, 2);
    run_io_buffer_bytes = 2 * staging_per_disk;
    run_io_buffer = heap_alloc(nullptr, run_io_buffer_bytes, 16);
    uint32_t levels = 0;
    while ((1u << levels) < platform_logical_processors())
        levels++;
    fft_twiddles_ensure(FFT_TWIDDLE_CAP_WORDS);
    Heap heap;
    heap_init(nullptr, &heap, 64 * words + (256ull << 20));
    std::vector<uint32_t> a(words), b(words), out(2 * words);
    std::mt19937_64 g(2);
    for (uint64_t i = 0; i < words; i++) {
        a[i] = (uint32_t)g();
        b[i] = (uint32_t)g();
    }
    BigInt ia{0, words, nullptr, nullptr, words}, ib = ia;
    ia.words = ia.block = heap_alloc_words(nullptr, words);
    ib.words = ib.block = heap_alloc_words(nullptr, words);
    std::copy(a.begin(), a.end(), ia.words);
    std::copy(b.begin(), b.end(), ib.words);
    SwapFloat x, y;
    swapnum_store_from_ram_advswap(&x, &ia, 1);
    swapnum_store_from_ram_advswap(&y, &ib, 1);
    std::printf("products of %llu words, %u threads\n", (unsigned long long)words, 1u << levels);
    double ram = 1e30, swap = 1e30;
    for (int k = 0; k < ROUNDS; k++) {
        int64_t t = timer_now();
        if (mul_dispatch(&heap, a.data(), words, b.data(), words, out.data(), 0, fft_twiddles,
                         levels) != 0)
            std::abort();
        double s = seconds_since(t);
        if (s < ram) ram = s;
        SwapFloat z;
        t = timer_now();
        swapmul_multiply_advswap(&heap, &x, &y, &z, 2 * words, (int32_t)levels, 0);
        s = seconds_since(t);
        if (s < swap) swap = s;
        swapnum_release_advswap(&z);
    }
    std::printf("  in RAM %8.3f s   swap operands (in-RAM route) %8.3f s   ratio %.2f\n", ram, swap,
                swap / ram);
    swapnum_release_advswap(&x);
    swapnum_release_advswap(&y);
    heap_destroy(&heap);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER [MiB] [words] [staging-MiB-per-disk]\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    const uint64_t mib = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 512;
    const uint64_t words = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 4000000;
    const uint64_t staging = (argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 32) << 20;
    bench_striping(root, mib << 20, staging);
    bench_products(root, words, staging);
    return 0;
}
