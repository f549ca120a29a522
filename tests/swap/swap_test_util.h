// Helpers of the swap tests: swap disks as folders of the running process,
// a listing of the files left in them, and numbers held only in swap.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bignum/bignum.h"
#include "bignum/params.h"
#include "constants/series/series.h"
#include "multiply/fft/fft.h"
#include "output/output_test_util.h"
#include "settings/settings.h"
#include "swapnum/swapnum.h"

// count swap disks, each a folder of this test's own folder, published as the
// run's swap disks while the record lives.
struct SwapDisks {
    std::vector<std::string> folders;
    std::vector<std::wstring> wide_paths;
    std::vector<wchar_t*> pointers;
    SwapDiskList list{};
    SwapDiskList* saved;

    explicit SwapDisks(uint32_t count, bool trailing_slash = false) {
        std::string root = test_dir();
        for (uint32_t i = 0; i < count; i++) {
            std::string f = root + "disk" + std::to_string(i);
            std::filesystem::create_directories(f);
            folders.push_back(f + "/");
            wide_paths.push_back(wide(trailing_slash ? f + "/" : f));
        }
        for (auto& w : wide_paths)
            pointers.push_back(w.data());
        list.count = count;
        list.paths = pointers.data();
        saved = run_swap_disks;
        run_swap_disks = &list;
    }
    ~SwapDisks() { run_swap_disks = saved; }

    // Every file in the disk folders.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& f : folders)
            for (const auto& e : std::filesystem::directory_iterator(f))
                names.push_back(e.path().string());
        return names;
    }
};

// A mantissa of w (no zero top word) held only in a new store.
inline Mantissa swap_mantissa(const std::vector<uint32_t>& w) {
    Mantissa m{};
    m.length = w.size();
    m.words = heap_alloc_words(nullptr, w.size() + 2);
    for (size_t i = 0; i < w.size(); i++)
        m.words[i] = w[i];
    m.capacity = w.size() + 2;
    mantissa_move_to_swap(nullptr, &m, run_swap_disks);
    return m;
}

// The words of m, read from its store or its RAM words without changing it.
inline std::vector<uint32_t> words_of(const Mantissa& m) {
    std::vector<uint32_t> w(m.length);
    if (m.words)
        for (uint64_t i = 0; i < m.length; i++)
            w[i] = m.words[i];
    else if (m.length)
        swapio_store_read({m.swap_store, m.swap_offset}, w.data(), 4 * m.length);
    return w;
}

// Whether some step of a plan halves in swap (first) and whether some step
// merges in swap (second); the plan is released.
inline std::pair<bool, bool> plan_swap_use(SeriesPlan* plan) {
    bool halved = false, merged = false;
    for (uint64_t i = 0; i < plan->count; i++) {
        halved |= plan->steps[i].ram_depth > 0;
        merged |= plan->steps[i].swap_merge != 0;
    }
    series_plan_release(plan);
    return {halved, merged};
}

// The swap routes of the checked products from a few hundred words on, while
// the record lives; the twiddles for every product size, unless the caller
// builds its own.
struct LowSwapRoutes {
    explicit LowSwapRoutes(bool all_twiddles = true) {
        mul_swap_square_min_words = 200;
        mul_swap_multiply_min_words = 200;
        if (all_twiddles) fft_twiddles_ensure(FFT_TWIDDLE_CAP_WORDS);
    }
    ~LowSwapRoutes() {
        mul_swap_square_min_words = SQR_HNTT_THRESHOLD;
        mul_swap_multiply_min_words = MUL_HNTT_THRESHOLD;
    }
};

// The run's Advanced Swap staging buffer (run_io_buffer) of `bytes` bytes
// while the record lives.
struct StagingBuffer {
    void* saved;
    uint64_t saved_bytes;
    explicit StagingBuffer(uint64_t bytes)
        : saved(run_io_buffer), saved_bytes(run_io_buffer_bytes) {
        run_io_buffer = heap_alloc(nullptr, bytes, 16);
        run_io_buffer_bytes = bytes;
    }
    ~StagingBuffer() {
        heap_free(run_io_buffer);
        run_io_buffer = saved;
        run_io_buffer_bytes = saved_bytes;
    }
};

// A new Advanced Swap number sign * w * B^exponent (words least significant
// first), made from a BigInt.
inline SwapFloat swap_number(uint32_t sign, int64_t exponent, const std::vector<uint32_t>& w) {
    BigInt b{};
    b.shift = exponent;
    b.length = w.size();
    b.block = heap_alloc_words(nullptr, w.size() + 1);
    b.words = b.block;
    for (size_t i = 0; i < w.size(); i++)
        b.words[i] = w[i];
    b.capacity = w.size() + 1;
    SwapFloat x;
    swapnum_store_from_ram_advswap(&x, &b, sign);
    return x;
}

// The stored words of x, read back in one window.
inline std::vector<uint32_t> swap_words(const SwapFloat& x) {
    std::vector<uint32_t> w(x.length);
    swapnum_read_words_advswap(&x, x.exponent, x.length, w.data());
    return w;
}
