// Each disk mode at the smallest size its menu offers (Basic Swap 50,000,000
// digits, Advanced Swap 100,000,000), through the console, on 2 threads and
// on all threads: the run ends well, its digit files hash to the reference,
// its peak resident memory stays within the "Memory Needed" it printed, the
// swap bytes it held at once within "Disk Needed", and no swap file stays.
// At these sizes the integer outweighs the conversion's working set, so a
// number left in memory where the mode parks it overflows the pool here and
// nowhere in the small-pool tests.
#include <gtest/gtest.h>
#include <sched.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "bench/sha_hex.h"
#include "e2e_frontend/console.h"
#include "harness/fixture.h"

namespace {

struct DiskRun {
    const char* name;
    const char* keys;   // Custom Compute option 1: the constant (and its formula)
    int mode;           // 2 Basic Swap, 3 Advanced Swap
    uint64_t digits;
    uint64_t hex_digits;  // the count the program writes for digits
    const char* stem;   // of the hash fixtures
    bool all_threads;   // the menu's default thread count, else 2 threads
};

std::ostream& operator<<(std::ostream& o, const DiskRun& r) { return o << r.name; }

// The runs of this build. The 64-bit SSE4.1 build holds every shared body
// in Basic Swap (the inverse square root, the e series, the series template
// by Pi's Chudnovsky and Log(2)'s second formula, the quicker of its two at
// this size, and the conversion) and the inverse square root and conversion
// in Advanced Swap; the others, whose products and pool sizes differ, one
// run of each mode. Under an emulator every run is skipped (its peak is the
// emulator's, and it would take hours).
std::vector<DiskRun> runs_of_this_build() {
    const DiskRun golden2{"GoldenBasic2", "1\n1\n", 2, 50000000, 41524102, "phi", false},
        goldenall{"GoldenBasicAll", "1\n1\n", 2, 50000000, 41524102, "phi", true},
        e2{"EBasic2", "1\n2\n2\n1\n", 2, 50000000, 41524102, "e", false},
        eall{"EBasicAll", "1\n2\n2\n1\n", 2, 50000000, 41524102, "e", true},
        pi2{"PiBasic2", "1\n3\n2\n1\n", 2, 50000000, 41524102, "pi", false},
        piall{"PiBasicAll", "1\n3\n2\n1\n", 2, 50000000, 41524102, "pi", true},
        log2_2{"Log2Basic2", "1\n4\n2\n2\n", 2, 50000000, 41524102, "log2", false},
        log2all{"Log2BasicAll", "1\n4\n2\n2\n", 2, 50000000, 41524102, "log2", true},
        sqrt2_2{"Sqrt2Advanced2", "1\n0\n2\n", 3, 100000000, 83048203, "sqrt2", false},
        sqrt2all{"Sqrt2AdvancedAll", "1\n0\n2\n", 3, 100000000, 83048203, "sqrt2", true};
    if (std::string(TQ_VARIANT) == "sse41")
        // Longest first: on a fresh clone CTest starts them in this order.
        return {log2_2, log2all, pi2, sqrt2_2, piall, e2, sqrt2all, golden2, eall, goldenall};
    return {golden2, sqrt2all};
}

// From disk_modes_sha256.txt: the hash of the first n digits of a stem's
// decimal or hexadecimal expansion.
std::string digits_hash(const std::string& stem, const std::string& base, uint64_t n) {
    return fixture_row("disk_modes_sha256.txt", stem, base, n);
}

struct Outcome {
    std::string out;
    int code = -1;
    uint64_t peak_bytes = 0;  // the program's peak resident memory
    // The end of the screen, where a failed run says why.
    std::string tail() const { return out.substr(out.size() > 3000 ? out.size() - 3000 : 0); }
};

// The tests' build of the program in dir on the given processors; the peak
// is the one of that run alone (wait4).
Outcome run_pinned(const WorkDir& dir, const std::string& input, const cpu_set_t& cpus) {
    Outcome o;
    const RunResult r =
        run_program_peak(dir, input, &o.peak_bytes, "TESSARY_TEST_SWAP_PEAK=1", &cpus);
    o.out = r.out;
    o.code = r.code;
    return o;
}

// The one file in dir whose name holds part.
std::string file_with(const WorkDir& dir, const std::string& part) {
    for (auto& e : std::filesystem::directory_iterator(dir.path)) {
        std::string name = e.path().filename().string();
        if (name.find(part) != std::string::npos && name[0] != '.') return name;
    }
    return "";
}

// Digits after the point of a digit file; the checks of one expansion.
void expect_digits(const WorkDir& dir, const DiskRun& r, const std::string& base, uint64_t n,
                   uint64_t reference) {
    const std::string name = file_with(dir, base == "dec" ? " - Dec - " : " - Hex - ");
    ASSERT_FALSE(name.empty()) << base << " file missing";
    std::string text = dir.read(name);
    size_t point = text.find('.');
    ASSERT_NE(point, std::string::npos) << name;
    std::string digits = std::move(text.erase(0, point + 1));
    ASSERT_EQ(digits.size(), n) << name;
    EXPECT_EQ(sha_hex(digits.substr(0, reference)), digits_hash(r.stem, base, reference))
        << name << ": the first " << reference << " digits";
    EXPECT_EQ(sha_hex(digits), digits_hash(r.stem, base, n)) << name << ": all digits";
}

class DiskModeRun : public ::testing::TestWithParam<DiskRun> {};

TEST_P(DiskModeRun, DigitsMemoryAndDisk) {
    if (getenv("TQ_EXE_WRAPPER")) GTEST_SKIP() << "a run at this size under the emulator takes hours";
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow memory is in the peak";
#endif
    const DiskRun& r = GetParam();
    WorkDir dir;
    std::filesystem::create_directory(dir.file("swap"));
    // Fewer threads than processors: held to that many processors, as the
    // threading screen advises. All threads: the menu's default on at most 8
    // processors, the thread count of the machines CI runs on.
    const cpu_set_t cpus =
        processors(r.all_threads ? 8 : 2, int(std::hash<std::string>{}(r.name) % 64));
    const std::string input = "3\n" + std::string(r.keys) + "3\n" + std::to_string(r.digits) + "\n" +
                              (r.all_threads ? "" : "5\n1\n") + "8\n" + std::to_string(r.mode) +
                              "\n9\n1\nswap\n0\n";
    const Outcome o = run_pinned(dir, input, cpus);

    ASSERT_EQ(o.code, 0) << o.tail();

    // Memory: the whole process (pool, tables, program, stacks) within the
    // printed figure, read to its last printed digit.
    const Printed need = printed_size(o.out, "Allocating and Reserving Memory...");
    ASSERT_GT(need.bytes, 0) << o.tail();
    EXPECT_LT(double(o.peak_bytes), need.bytes + need.unit)
        << "peak " << o.peak_bytes << " bytes, printed " << need.bytes / 1048576 << " MB";

    // Disk: the most swap bytes held at once within the printed figure.
    const Printed disk = printed_size(o.out, "Disk Needed:");
    ASSERT_GT(disk.bytes, 0) << o.tail();
    size_t at = o.out.find("Peak swap bytes: ");
    ASSERT_NE(at, std::string::npos) << o.tail();
    const double swap_peak = std::atof(o.out.c_str() + at + 17);
    EXPECT_GT(swap_peak, 0);
    EXPECT_LT(swap_peak, disk.bytes + disk.unit) << "printed " << disk.bytes / 1048576 << " MB";
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("swap")));
    std::printf("peak memory %.1f MiB, printed %.0f MB; peak swap %.1f MiB, printed %.0f MB\n",
                double(o.peak_bytes) / 1048576, need.bytes / 1048576, swap_peak / 1048576,
                disk.bytes / 1048576);

    expect_digits(dir, r, "dec", r.digits, 1000000);
    expect_digits(dir, r, "hex", r.hex_digits, 100000);
}

INSTANTIATE_TEST_SUITE_P(OfferedSizes, DiskModeRun, ::testing::ValuesIn(runs_of_this_build()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
