// Batch Benchmark Pi through the console: the settings screen after each
// editor and the type menu, a Dense batch (no digit check) and a Duopi batch
// of two sizes with their verdicts, reports and validation files, where an
// error corrected in the first size's run leaves the second size's clean,
// and the peak memory of batches on one, two and all processors against the
// "Memory Needed" they printed.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "e2e_frontend/console.h"

namespace {

bool has(const std::string& text, const std::string& what) {
    return text.find(what) != std::string::npos;
}

// The text from the last drawing of the settings screen on.
std::string last_screen(const std::string& out) {
    size_t p = out.rfind("Batch Benchmark Pi\n\n\nCurrent Settings:");
    return p == std::string::npos ? "" : out.substr(p);
}

std::string size_line(const char* label, const char* digits) {
    std::string d(digits);
    return std::string(label) + std::string(18 - d.size(), ' ') + d + "  decimal digits\n";
}

TEST(E2eBatch, SettingsScreenEditorsAndTypeMenu) {
    struct Case {
        const char* input; // after main menu option 1; the input then ends
        const char* type;
        const char* start;
        const char* end;
        int prompts; // "option: " prompts in all
    };
    const Case cases[] = {
        {"", "Standard Sizes (25m, 50m, 100m, etc...)", "25,000,000", "50,000,000", 2},
        // A starting size above the ending size raises it.
        {"2\n3\n", "Standard Sizes (25m, 50m, 100m, etc...)", "100,000,000", "100,000,000", 4},
        // Option 13 is past the list.
        {"2\n13\n1\n", "Standard Sizes (25m, 50m, 100m, etc...)", "25,000,000", "50,000,000", 5},
        // An ending size below the starting size lowers it.
        {"2\n2\n3\n1\n", "Standard Sizes (25m, 50m, 100m, etc...)", "25,000,000", "25,000,000", 6},
        // The type menu refuses 0 and 4 and resets both sizes.
        {"2\n3\n1\n0\n4\n2\n", "Duopi Sizes (1M, 2M, 4M, etc...)", "1,048,576", "33,554,432", 8},
        {"1\n2\n2\n19\n38\n21\n", "Duopi Sizes (1M, 2M, 4M, etc...)", "2,097,152", "33,554,432", 8},
        {"1\n3\n2\n23\n97\n29\n", "Dense (1m, 1.2m, 1.5m, 2m, 2.5m, etc...)", "40,000",
         "50,000,000", 8},
        {"1\n3\n3\n55\n", "Dense (1m, 1.2m, 1.5m, 2m, 2.5m, etc...)", "10,000", "75,000,000", 6},
    };
    for (const Case& c : cases) {
        WorkDir d;
        RunResult r = run_program(d, std::string("1\n") + c.input);
        std::string screen = last_screen(r.out);
        SCOPED_TRACE(c.input);
        EXPECT_TRUE(has(screen, std::string("  1     Batch Type:       ") + c.type + "\n\n"))
            << screen;
        EXPECT_TRUE(has(screen, size_line("  2     Starting Size:    ", c.start))) << screen;
        EXPECT_TRUE(has(screen, size_line("  3     Ending Size:      ", c.end))) << screen;
        EXPECT_EQ(count_of(r.out, "option: "), c.prompts) << r.out;
        EXPECT_TRUE(has(r.out, "End of input."));
        EXPECT_EQ(r.code, 1);
    }

    WorkDir d;
    RunResult r = run_program(d, "1\n5\n0\nx\n7\n6\n0\n");
    std::string screen = last_screen(r.out);
    EXPECT_EQ(count_of(r.out, "Iterations = "), 3) << r.out;
    EXPECT_TRUE(has(screen, "  5     Max Iterations per size:        7\n"
                            "  6     Stop looping each size after:   0 seconds\n\n"
                            "        Memory Needed:      "))
        << screen;
    EXPECT_TRUE(has(screen, "\n\n  0     Start Benchmarks!\n")) << screen;
}

TEST(E2eBatch, DenseSizesRunWithoutDigitCheck) {
    WorkDir d;
    // Dense, ending size option 25 (12,000 digits), the default 3 iterations
    // and 10 seconds: each size runs three times.
    RunResult r = run_program(d, "1\n1\n3\n3\n25\n0\n");
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(count_of(r.out, "Total Computation Time:"), 6) << r.out;
    EXPECT_FALSE(has(r.out, "Benchmark Successful"));
    EXPECT_FALSE(has(r.out, "Benchmark Failed"));
    const std::string rule = "================================================================\n\n";
    for (const char* size : {"10,000", "12,000"}) {
        EXPECT_TRUE(has(r.out, rule + "Benchmark Size: " + size + "\nTotal Trials:   3\n"))
            << size << "\n"
            << r.out;
        EXPECT_TRUE(d.exists(std::string("Validation - Pi - ") + size + ".txt")) << size;
    }
    EXPECT_FALSE(has(r.out, "Benchmark Size: 15,000"));
}

TEST(E2eBatch, DuopiSizesEachWithVerdictAndValidationFile) {
    // Two Pi runs of 2^20 and 2^21 digits take minutes under an emulator;
    // the batch code is the same in every deliverable.
    if (getenv("TQ_EXE_WRAPPER")) GTEST_SKIP() << "too slow under an emulator";
    WorkDir d;
    // Duopi, ending size 2^21, one iteration. The first checked product of
    // the process fails once and is corrected: the 2^20 run's verdict says
    // so, and the 2^21 run starts from a clean count.
    RunResult r = run_program(d, "1\n1\n2\n3\n21\n5\n1\n0\n", "TESSARY_TEST_PRODUCT_FAULT=1");
    // The batch goes on after the failed verdict; the exit code reports it.
    ASSERT_EQ(r.code, 1) << r.out;
    const std::string ecc =
        "The digits are correct, but errors were detected and fixed via ECC.\nAs a computation, "
        "it is successful. But as a benchmark, it fails.";
    const std::string ok = "Benchmark Successful. The digits appear to be OK.";
    EXPECT_EQ(count_of(r.out, ecc), 1) << r.out;
    EXPECT_EQ(count_of(r.out, ok), 1) << r.out;
    EXPECT_LT(r.out.find(ecc), r.out.find("Benchmark Size: 1,048,576\nTotal Trials:   1\n"));
    EXPECT_LT(r.out.find(ok), r.out.find("Benchmark Size: 2,097,152\nTotal Trials:   1\n"));
    EXPECT_FALSE(has(r.out, "Benchmark Failed"));
    const std::string first = d.read("Validation - Pi - 1,048,576.txt");
    const std::string second = d.read("Validation - Pi - 2,097,152.txt");
    EXPECT_TRUE(has(first, "ECC Recovered Errors:    1\r\n")) << first;
    EXPECT_TRUE(has(second, "ECC Recovered Errors:    0\r\n")) << second;
}

// Every trial of a batch starts from the memory the first one had: the peak
// resident memory of a batch of several sizes and three trials each stays
// within the "Memory Needed" of its settings screen, as one run does, on one
// processor, on two and on all of this process's (the program takes its
// thread count from them). Dense 10,000 to 50,000 digits: FFT tables below
// 256 KiB from the C library, built on a worker thread; an arena of that
// thread's own kept them after each run, and from 50,000 digits on one
// processor every trial peaked past the estimate. Duopi 2^21 to 2^22: tables
// kept by the C library for a later trial grew the third trial of 2^22
// digits 20 MiB past it.
struct PeakBatch {
    const char* name;
    const char* settings; // after main menu option 1, to the start
    int processors;       // of this process's set; CPU_SETSIZE: all of them
    int trials;
    int verdicts; // "Benchmark Successful" lines
};

std::ostream& operator<<(std::ostream& o, const PeakBatch& b) {
    return o << b.name;
}

// Three trials of each size, with a seconds limit no loaded machine reaches.
const char DENSE_TO_50000[] = "1\n3\n3\n30\n5\n3\n6\n100000\n0\n\n";
const char DUOPI_21_TO_22[] = "1\n2\n2\n21\n3\n22\n5\n3\n6\n100000\n0\n\n";
const PeakBatch PEAK_BATCHES[] = {
    {"Dense1", DENSE_TO_50000, 1, 21, 0},
    {"Dense2", DENSE_TO_50000, 2, 21, 0},
    {"DenseAll", DENSE_TO_50000, CPU_SETSIZE, 21, 0},
    {"Duopi1", DUOPI_21_TO_22, 1, 6, 6},
    {"Duopi2", DUOPI_21_TO_22, 2, 6, 6},
    {"DuopiAll", DUOPI_21_TO_22, CPU_SETSIZE, 6, 6},
};

class E2eBatchPeak : public ::testing::TestWithParam<PeakBatch> {};

TEST_P(E2eBatchPeak, PeakMemoryStaysWithinThePrintedMemoryNeeded) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow memory is in the peak";
#endif
    if (getenv("TQ_EXE_WRAPPER")) GTEST_SKIP() << "the peak under an emulator is the emulator's";
    const PeakBatch& b = GetParam();
    WorkDir d;
    uint64_t peak = 0;
    const cpu_set_t cpus = processors(b.processors, int(std::hash<std::string>{}(b.name) % 64));
    RunResult r = run_program_peak(d, std::string("1\n") + b.settings, &peak, "", &cpus);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(count_of(r.out, "Total Computation Time:"), b.trials) << r.out;
    EXPECT_EQ(count_of(r.out, "Benchmark Successful. The digits appear to be OK."), b.verdicts)
        << r.out;
    // The figure is truncated to three digits: the estimate lies below it plus
    // one unit of its last digit, and no trial of the batch reserves more.
    const Printed need = printed_size(last_screen(r.out), "Memory Needed:");
    ASSERT_GT(need.bytes, 0) << r.out;
    EXPECT_LT(double(peak), need.bytes + need.unit)
        << "peak " << peak << " bytes, printed " << uint64_t(need.bytes) << " bytes and "
        << uint64_t(need.unit) << " of truncation";
}

INSTANTIATE_TEST_SUITE_P(Processors, E2eBatchPeak, ::testing::ValuesIn(PEAK_BATCHES),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
