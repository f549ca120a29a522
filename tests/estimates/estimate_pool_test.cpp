// Every constant, algorithm and memory mode, run by its dispatcher as the
// program runs it, in a pool of exactly the memory its own estimate gives
// (the settings' working memory, without the pool's fixed overhead), on 1, 2
// and 8 threads. A run that needs more than its estimate ends in "Memory
// Allocation Failure." and so fails its test.
//
// Ram Only rows sit where the run's need is within a few percent of its
// estimate, so an estimate 10% short fails too (Euler-Mascheroni's keeps more
// than 10% in hand at every size that runs in seconds, so its rows take a
// smaller one). The swap modes size
// their steps by the free pool, so there the pool of the estimate must hold
// what the plans and the swap products take. Their product routes start at a
// few hundred words, as they do at the sizes these modes are offered for, and
// the rows sit where the fixed costs (a series piece of 1,000 terms summed in
// RAM, the products below the switch points) fit the estimates, which grow
// with the size: the program offers these modes from 50,000,000 and
// 100,000,000 digits on, far above that.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "bench/sha_hex.h"
#include "constants/constants.h"
#include "multiply/fft/fft.h"
#include "swap/swap_test_util.h"

namespace {

struct EstimateRow {
    const char* name;
    uint32_t constant, algorithm, mode;
    uint64_t digits;
    const char* reference; // stem of the reference digits in estimate_sha256.txt
};

// What a finished run leaves to hold against its estimates. The memory
// estimate was its pool (the disk_needed test holds each disk mode's peak
// swap against Disk Needed).
struct RunFigures {
    uint32_t live_blocks = 0;
    std::vector<std::string> decimal_files; // the digits after the point
    std::vector<std::string> swap_files;
};

void PrintTo(const EstimateRow& row, std::ostream* os) {
    *os << row.name;
}

const EstimateRow ROWS[] = {
    {"Sqrt2_Ram", CONSTANT_SQRT, 0, MODE_RAM, 150000, "sqrt2"},
    {"Golden_Ram", CONSTANT_GOLDEN, 0, MODE_RAM, 150000, "phi"},
    {"E_Ram", CONSTANT_E, 0, MODE_RAM, 150000, "e"},
    {"EMinus1_Ram", CONSTANT_E, 1, MODE_RAM, 150000, "e"},
    {"EVerify_Ram", CONSTANT_E, 2, MODE_RAM, 150000, "e"},
    {"PiChudnovsky_Ram", CONSTANT_PI, 0, MODE_RAM, 150000, "pi"},
    {"PiRamanujan_Ram", CONSTANT_PI, 1, MODE_RAM, 150000, "pi"},
    {"Log2Machin1_Ram", CONSTANT_LOG2, 0, MODE_RAM, 150000, "log2"},
    {"Log2Machin2_Ram", CONSTANT_LOG2, 1, MODE_RAM, 150000, "log2"},
    {"Log2Verify_Ram", CONSTANT_LOG2, 2, MODE_RAM, 150000, "log2"},
    {"Log10Machin1_Ram", CONSTANT_LOG10, 0, MODE_RAM, 150000, "log10"},
    {"Log10Machin2_Ram", CONSTANT_LOG10, 1, MODE_RAM, 150000, "log10"},
    {"Log10Verify_Ram", CONSTANT_LOG10, 2, MODE_RAM, 150000, "log10"},
    {"Zeta3Formula2_Ram", CONSTANT_ZETA3, 0, MODE_RAM, 150000, "zeta3"},
    {"Zeta3Formula1_Ram", CONSTANT_ZETA3, 1, MODE_RAM, 150000, "zeta3"},
    {"CatalanLupas_Ram", CONSTANT_CATALAN, 0, MODE_RAM, 150000, "catalan"},
    {"CatalanRamanujan_Ram", CONSTANT_CATALAN, 1, MODE_RAM, 150000, "catalan"},
    {"EulerRefined_Ram", CONSTANT_EULER, 0, MODE_RAM, 50000, "euler"},
    {"Euler_Ram", CONSTANT_EULER, 1, MODE_RAM, 50000, "euler"},
    {"EulerVerify_Ram", CONSTANT_EULER, 2, MODE_RAM, 50000, "euler"},

    {"Sqrt2_BasicSwap", CONSTANT_SQRT, 0, MODE_BASIC_SWAP, 100000, "sqrt2"},
    {"Golden_BasicSwap", CONSTANT_GOLDEN, 0, MODE_BASIC_SWAP, 100000, "phi"},
    {"E_BasicSwap", CONSTANT_E, 0, MODE_BASIC_SWAP, 100000, "e"},
    {"EMinus1_BasicSwap", CONSTANT_E, 1, MODE_BASIC_SWAP, 100000, "e"},
    {"EVerify_BasicSwap", CONSTANT_E, 2, MODE_BASIC_SWAP, 100000, "e"},
    {"PiChudnovsky_BasicSwap", CONSTANT_PI, 0, MODE_BASIC_SWAP, 100000, "pi"},
    {"PiRamanujan_BasicSwap", CONSTANT_PI, 1, MODE_BASIC_SWAP, 100000, "pi"},
    {"Log2Machin1_BasicSwap", CONSTANT_LOG2, 0, MODE_BASIC_SWAP, 100000, "log2"},
    {"Log2Machin2_BasicSwap", CONSTANT_LOG2, 1, MODE_BASIC_SWAP, 100000, "log2"},
    {"Log2Verify_BasicSwap", CONSTANT_LOG2, 2, MODE_BASIC_SWAP, 100000, "log2"},
    {"Log10Machin1_BasicSwap", CONSTANT_LOG10, 0, MODE_BASIC_SWAP, 100000, "log10"},
    {"Log10Machin2_BasicSwap", CONSTANT_LOG10, 1, MODE_BASIC_SWAP, 100000, "log10"},
    {"Log10Verify_BasicSwap", CONSTANT_LOG10, 2, MODE_BASIC_SWAP, 100000, "log10"},
    {"Zeta3Formula2_BasicSwap", CONSTANT_ZETA3, 0, MODE_BASIC_SWAP, 100000, "zeta3"},
    {"Zeta3Formula1_BasicSwap", CONSTANT_ZETA3, 1, MODE_BASIC_SWAP, 100000, "zeta3"},
    {"CatalanLupas_BasicSwap", CONSTANT_CATALAN, 0, MODE_BASIC_SWAP, 100000, "catalan"},
    {"CatalanRamanujan_BasicSwap", CONSTANT_CATALAN, 1, MODE_BASIC_SWAP, 100000, "catalan"},
    {"EulerRefined_BasicSwap", CONSTANT_EULER, 0, MODE_BASIC_SWAP, 100000, "euler"},
    {"Euler_BasicSwap", CONSTANT_EULER, 1, MODE_BASIC_SWAP, 100000, "euler"},
    {"EulerVerify_BasicSwap", CONSTANT_EULER, 2, MODE_BASIC_SWAP, 100000, "euler"},

    {"Sqrt2_AdvancedSwap", CONSTANT_SQRT, 0, MODE_ADVANCED_SWAP, 50000, "sqrt2"},
    {"Golden_AdvancedSwap", CONSTANT_GOLDEN, 0, MODE_ADVANCED_SWAP, 50000, "phi"},
    {"E_AdvancedSwap", CONSTANT_E, 0, MODE_ADVANCED_SWAP, 50000, "e"},
    {"EMinus1_AdvancedSwap", CONSTANT_E, 1, MODE_ADVANCED_SWAP, 50000, "e"},
    {"EVerify_AdvancedSwap", CONSTANT_E, 2, MODE_ADVANCED_SWAP, 50000, "e"},
    {"PiChudnovsky_AdvancedSwap", CONSTANT_PI, 0, MODE_ADVANCED_SWAP, 200000, "pi"},
    {"PiRamanujan_AdvancedSwap", CONSTANT_PI, 1, MODE_ADVANCED_SWAP, 200000, "pi"},
    {"Log2Machin1_AdvancedSwap", CONSTANT_LOG2, 0, MODE_ADVANCED_SWAP, 200000, "log2"},
    {"Log2Machin2_AdvancedSwap", CONSTANT_LOG2, 1, MODE_ADVANCED_SWAP, 200000, "log2"},
    {"Log2Verify_AdvancedSwap", CONSTANT_LOG2, 2, MODE_ADVANCED_SWAP, 200000, "log2"},
    {"Log10Machin1_AdvancedSwap", CONSTANT_LOG10, 0, MODE_ADVANCED_SWAP, 200000, "log10"},
    {"Log10Machin2_AdvancedSwap", CONSTANT_LOG10, 1, MODE_ADVANCED_SWAP, 200000, "log10"},
    {"Log10Verify_AdvancedSwap", CONSTANT_LOG10, 2, MODE_ADVANCED_SWAP, 200000, "log10"},
    {"Zeta3Formula2_AdvancedSwap", CONSTANT_ZETA3, 0, MODE_ADVANCED_SWAP, 250000, "zeta3"},
    {"Zeta3Formula1_AdvancedSwap", CONSTANT_ZETA3, 1, MODE_ADVANCED_SWAP, 200000, "zeta3"},
    {"CatalanLupas_AdvancedSwap", CONSTANT_CATALAN, 0, MODE_ADVANCED_SWAP, 200000, "catalan"},
};

std::string fixture(const char* name) {
    std::ifstream f(std::string(TQ_FIXTURES) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The run of one row: settings made as the Custom Compute screen makes them,
// the run's state and pool as the computation run sets them up, then the
// constant's dispatcher.
RunFigures run_in_estimate(const EstimateRow& row, uint32_t k) {
    RunFigures f;
    SwapDisks disks(1);
    const std::string out = test_dir() + "digits";
    std::filesystem::create_directories(out);
    ComputeSettings s;
    settings_init(nullptr, &s);
    settings_set_constant(nullptr, &s, row.constant);
    if (row.constant == CONSTANT_SQRT) settings_set_sqrt_radicand(nullptr, &s, 2);
    settings_set_algorithm(nullptr, &s, row.algorithm);
    EXPECT_EQ(settings_set_digits(&s, row.digits), nullptr);
    EXPECT_EQ(settings_set_output_path(nullptr, &s, wide(out).c_str()), nullptr);
    EXPECT_EQ(settings_set_thread_exponent(&s, k), nullptr);
    // The mode field alone (the screen offers the swap modes only from
    // 50,000,000 digits); choosing Advanced Swap puts its memory cap at the
    // minimum, which the next estimate raises it to.
    s.mode = row.mode;
    s.swap_disk_count = 1;
    s.swap_disks = &disks.list;
    if (row.mode == MODE_ADVANCED_SWAP) {
        s.working_memory = 0;
        settings_estimate(&s);
    }
    settings_estimate(&s);
    s.status_level = 0;

    run_thread_exponent = k;
    run_min_io_size = s.min_io_size;
    fft_twiddles_ensure(s.precision_words + 100);
    Heap pool;
    EXPECT_EQ(heap_init(nullptr, &pool, s.working_memory), 0);
    s.heap = &pool;
    {
        std::optional<StagingBuffer> staging;
        if (row.mode == MODE_ADVANCED_SWAP) staging.emplace(s.io_buffer_per_disk);
        CONSTANT_DISPATCHERS[row.constant](&s);
    }
    f.live_blocks = pool.live_blocks;
    heap_destroy(&pool);
    f.swap_files = disks.files();
    for (const auto& e : std::filesystem::directory_iterator(out)) {
        std::string text = read_file(e.path().string());
        if (e.path().filename().string().find(" - Dec - ") != std::string::npos)
            f.decimal_files.push_back(text.substr(text.find('.') + 1));
    }
    s.heap = nullptr;
    s.swap_disks = nullptr; // the disks' own list
    s.swap_disk_count = 0;
    settings_destroy(&s);
    return f;
}

// The one place where a run's figures meet its row.
void expect_within_estimates(const EstimateRow& row, const RunFigures& f) {
    EXPECT_EQ(f.live_blocks, 0u);
    EXPECT_TRUE(f.swap_files.empty()) << f.swap_files.front();
    // Compute and verify writes both results.
    const bool both = row.algorithm == 2;
    ASSERT_EQ(f.decimal_files.size(), both ? 2u : 1u);
    const std::string line = std::string(row.reference) + " " + std::to_string(row.digits) + " ";
    const std::string hashes = fixture("estimate_sha256.txt");
    ASSERT_NE(hashes.find(line), std::string::npos) << line;
    for (const std::string& digits : f.decimal_files) {
        EXPECT_EQ(digits.size(), row.digits);
        EXPECT_NE(hashes.find(line + sha_hex(digits) + "\n"), std::string::npos) << line;
    }
}

class EstimatePool : public testing::TestWithParam<std::tuple<EstimateRow, uint32_t>> {};

TEST_P(EstimatePool, RunFitsItsOwnEstimate) {
    const auto& [row, k] = GetParam();
    // A run that ends in a fatal message waits for a key first: none comes.
    ASSERT_NE(std::freopen("/dev/null", "r", stdin), nullptr);
    LowSwapRoutes low(false); // the run builds the twiddles it needs
    RunFigures f = run_in_estimate(row, k);
    expect_within_estimates(row, f);
}

// Thread exponents: 1, 2 and 8 threads. The 32-bit build runs under an
// emulator on most machines, five to ten times slower: there each row runs on
// 2 threads.
#if defined(TQ_TARGET_IA32)
const uint32_t THREAD_EXPONENTS[] = {1};
#else
const uint32_t THREAD_EXPONENTS[] = {0, 1, 3};
#endif

INSTANTIATE_TEST_SUITE_P(Rows, EstimatePool,
                         testing::Combine(testing::ValuesIn(ROWS),
                                          testing::ValuesIn(THREAD_EXPONENTS)),
                         [](const testing::TestParamInfo<EstimatePool::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::to_string(1u << std::get<1>(info.param)) + "threads";
                         });

} // namespace
