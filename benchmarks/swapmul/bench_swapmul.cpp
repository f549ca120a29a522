// Times an out-of-core product of two W-word Advanced Swap numbers against
// the same product in RAM.
//
//   bench_swapmul-<variant> W POOL_MIB THREAD_LEVELS [mul|sqr] [MIN_IO_KIB] [DISK...]
//
// The out-of-core product is planned from a pool of POOL_MIB MiB (three or
// five steps by the Min I/O Size, default 2048 KiB, times the disks; disks
// default to one folder under /tmp) with an I/O buffer of 4 MiB per disk.
// Prints the plan (steps, block, levels), wall and CPU seconds of both
// products, the bytes the swap files moved, and whether the words agree.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "multiply/fft/fft.h"
#include "multiply/swap/swapmul_plan.h"
#include "settings/settings.h"

static double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

static double cpu() {
    return (double)clock() / CLOCKS_PER_SEC;
}

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: %s W POOL_MIB THREAD_LEVELS [mul|sqr] [MIN_IO_KIB] [DISK...]\n",
                argv[0]);
        return 2;
    }
    const uint64_t W = strtoull(argv[1], nullptr, 10);
    const uint64_t pool = strtoull(argv[2], nullptr, 10) << 20;
    const uint32_t T = (uint32_t)strtoul(argv[3], nullptr, 10);
    const bool square = argc > 4 && std::string(argv[4]) == "sqr";
    const uint64_t min_io = (argc > 5 ? strtoull(argv[5], nullptr, 10) : 2048) << 10;
    std::vector<std::wstring> paths;
    for (int i = 6; i < argc; i++)
        paths.push_back(std::wstring(argv[i], argv[i] + strlen(argv[i])));
    if (paths.empty()) paths.push_back(L"/tmp");
    std::vector<wchar_t*> pointers;
    for (auto& p : paths)
        pointers.push_back(p.data());
    SwapDiskList disks{};
    disks.count = (uint32_t)paths.size();
    disks.paths = pointers.data();
    run_swap_disks = &disks;
    std::vector<uint8_t> staging((4u << 20) * paths.size());
    fft_twiddles_ensure(FFT_TWIDDLE_CAP_WORDS);

    std::mt19937_64 g(1);
    std::vector<uint32_t> a(W), b(W), ram(2 * W);
    for (uint64_t i = 0; i < W; i++)
        a[i] = (uint32_t)g(), b[i] = (uint32_t)g();
    if (square) b = a;

    double w0 = now(), c0 = cpu();
    int64_t r = square ? hntt_square(nullptr, a.data(), W, ram.data(), fft_twiddles, T)
                       : hntt_multiply(nullptr, a.data(), b.data(), W, ram.data(), fft_twiddles, T);
    double ram_wall = now() - w0, ram_cpu = cpu() - c0;
    if (r != 0) fprintf(stderr, "RAM product failed its check\n");

    SwapPointer sa = raidfile_create(4 * W, &disks), sb = raidfile_create(4 * W, &disks), out{};
    raidfile_write(sa.file, 0, a.data(), 4 * W, staging.data(), staging.size());
    raidfile_write(sb.file, 0, b.data(), 4 * W, staging.data(), staging.size());
    Heap heap;
    heap_init(nullptr, &heap, pool);
    SwapMulPlanChoice c;
    if (square)
        swapmul_square_plan_choose(W, heap_free_bytes(&heap), min_io * paths.size(), T, &c);
    else
        swapmul_multiply_plan_choose(W, W, heap_free_bytes(&heap), min_io * paths.size(), T, &c);
    uint64_t read0 = swap_bytes_read, written0 = swap_bytes_written;
    w0 = now();
    c0 = cpu();
    r = square ? swapmul_square_plan(&heap, &disks, min_io, sa, W, &out, 0, fft_twiddles,
                                     staging.data(), staging.size(), T, 2)
               : swapmul_multiply_plan(&heap, &disks, min_io, sa, W, sb, W, &out, 0, fft_twiddles,
                                       staging.data(), staging.size(), T, 2);
    double ooc_wall = now() - w0, ooc_cpu = cpu() - c0;
    std::vector<uint32_t> got(2 * W);
    raidfile_read(out.file, 0, got.data(), 8 * W, staging.data(), staging.size());
    printf("%s W=%llu pool=%llu MiB T=%u: k=%u n=%llu, %u steps, block %llu, levels %u/%u/%u\n",
           square ? "sqr" : "mul", (unsigned long long)W, (unsigned long long)(pool >> 20), T, c.k,
           (unsigned long long)c.n, c.plan.steps, (unsigned long long)c.plan.block_elements,
           c.plan.outer_levels, c.plan.middle_levels, c.plan.inner_levels);
    printf("RAM product:         %8.3f s wall %8.3f s CPU\n", ram_wall, ram_cpu);
    printf("out-of-core product: %8.3f s wall %8.3f s CPU, read %.1f MiB, written %.1f MiB, %s\n",
           ooc_wall, ooc_cpu, (double)(swap_bytes_read - read0) / (1 << 20),
           (double)(swap_bytes_written - written0) / (1 << 20),
           r == 0 && got == ram ? "words agree" : "WORDS DIFFER");
    raidfile_destroy(&out);
    raidfile_destroy(&sa);
    raidfile_destroy(&sb);
    heap_destroy(&heap);
    return r == 0 && got == ram ? 0 : 1;
}
