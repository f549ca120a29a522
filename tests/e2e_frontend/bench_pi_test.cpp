// Benchmark Pi's screens: the type question, the size list and the Duopi list.
#include <gtest/gtest.h>

#include <regex>

#include "console.h"
#include "harness/processors.h"

namespace {

// The script's answers are 0 for the benchmark, 1 for multi-threaded, then 13, one past the twelve
// sizes. On a single processor no type question appears, so the 1 would be read as a size; that is
// why the test skips unless it can pin two.
TEST(E2eBenchmarkPi, StandardListRowsAndRange) {
    const std::string two = test_pin_prefix(2);
    if (two.empty()) GTEST_SKIP() << test_pin_shortfall(2);
    WorkDir d;
    // Two processors: the type question, then 13 is out of range; end of input.
    RunResult r = run_program(d, "0\n1\n13\n", two);
    EXPECT_NE(r.out.find("Select a Benchmark Size:\n\nOption      Decimal Digits          Approx. "
                         "Memory Needed\n\n"),
              std::string::npos);
    const char* sizes[] = {"25,000,000",     "50,000,000",     "100,000,000",    "250,000,000",
                           "500,000,000",    "1,000,000,000",  "2,500,000,000",  "5,000,000,000",
                           "10,000,000,000", "25,000,000,000", "50,000,000,000", "100,000,000,000"};
    // Counts the rows found, so that a list cut short on ia32 still has to reach the minimum
    // checked after the loop.
    int listed = 0;
    for (int i = 0; i < 12; i++) {
        char number[8];
        snprintf(number, sizeof number, "%3d", i + 1);
        std::string grouped = sizes[i];
        // The digit count is right-aligned in 23 columns after the option number: "25,000,000" has
        // 10 characters and gets 13 spaces, "100,000,000,000" has 15 and gets 8.
        std::string row = std::string(number) + std::string(23 - grouped.size(), ' ') + grouped +
                          std::string(16, ' ');
        size_t at = r.out.find("\n" + row);
        // The ia32 build may stop its list early, so the first absent row ends the loop there; on
        // other builds an absent row fails the test.
        if (std::string(TQ_VARIANT) == "ia32" && at == std::string::npos) break;
        ASSERT_NE(at, std::string::npos) << row << "\n" << r.out;
        // The memory column: a byte count with its unit, then the line end.
        std::string rest = r.out.substr(at + 1 + row.size(), 16);
        EXPECT_TRUE(std::regex_search(rest, std::regex("^ *[0-9.]+ (KB|MB|GB|TB)\n"))) << rest;
        listed++;
    }
    EXPECT_GE(listed, 4);
    // Input comes from a file and is not echoed, so the refused 13 shows up only as a second
    // prompt directly behind the first.
    EXPECT_NE(r.out.find("\n  0     I prefer Duopi sizes... (1M, 2M, 4M...)\n\n\noption: \noption: "),
              std::string::npos);
    EXPECT_EQ(r.code, 1);
}

// Here the answers are 0 for the benchmark, 0 for single-threaded and 0 for the Duopi list,
// followed by the numbers just below and just above its range.
TEST(E2eBenchmarkPi, DuopiListRowsAndRange) {
    const std::string two = test_pin_prefix(2);
    if (two.empty()) GTEST_SKIP() << test_pin_shortfall(2);
    WorkDir d;
    RunResult r = run_program(d, "0\n0\n0\n19\n38\n", two);
    // Indexed by the last digit of the exponent: 20 gives 1 M, 29 gives 512 M, 30 starts again at
    // 1 G and 37 gives 128 G.
    const char* mult[] = {"  1", "  2", "  4", "  8", " 16", " 32", " 64", "128", "256", "512"};
    int listed = 0;
    for (int j = 20; j <= 37; j++) {
        char head[64];
        snprintf(head, sizeof head, "%3d    %s %s   - ", j, mult[j % 10], j < 30 ? "M" : "G");
        // The option number is the exponent itself. The shift needs a 64-bit operand because it
        // goes up to 37.
        unsigned long long digits = 1ull << j;
        std::string grouped = std::to_string(digits);
        // Commas go in from the right, so positions still to come don't move: 1048576 becomes
        // 1048,576 at 4, then 1,048,576 at 1. The index is signed so that it can drop below zero
        // and end the loop.
        for (int p = (int)grouped.size() - 3; p > 0; p -= 3)
            grouped.insert(p, ",");
        std::string row =
            head + std::string(17 - grouped.size(), ' ') + grouped + std::string(12, ' ');
        size_t at = r.out.find("\n" + row);
        if (std::string(TQ_VARIANT) == "ia32" && at == std::string::npos) break;
        ASSERT_NE(at, std::string::npos) << row << "\n" << r.out;
        listed++;
    }
    EXPECT_GE(listed, 8);
    // 19 and 38 lie outside the list and are asked again.
    EXPECT_NE(r.out.find("\n\n\noption: \noption: \noption: "), std::string::npos) << r.out;
    EXPECT_EQ(r.code, 1);
}

// Both runs get the same input and differ only in the processors they are pinned to, so the
// pinning alone decides whether the question appears.
TEST(E2eBenchmarkPi, TypeQuestionFollowsTheProcessors) {
    const std::string one = test_pin_prefix(1), two = test_pin_prefix(2);
    if (two.empty()) GTEST_SKIP() << test_pin_shortfall(2);
    WorkDir d;
    RunResult single = run_program(d, "0\n", one);
    EXPECT_EQ(single.out.find("Select a Benchmark Type:"), std::string::npos)
        << "one processor: no question";
    RunResult many = run_program(d, "0\n", two);
    EXPECT_NE(many.out.find("Select a Benchmark Type:\n\n  0     Single-Threaded\n  1     "
                            "Multi-Threaded\n\noption: "),
              std::string::npos)
        << many.out;
}

// The Custom Compute screen's default thread count on p processors:
// 2^ceil(log2 p).
struct ThreadsOf {
    int processors;
    const char* shown;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ThreadsOf. Without it a failure would print the struct's raw bytes, pointer included.
void PrintTo(const ThreadsOf& c, std::ostream* os) { *os << c.processors << " processors"; }

class E2eDefaultThreads : public testing::TestWithParam<ThreadsOf> {};

TEST_P(E2eDefaultThreads, CustomComputeShowsTheNextPowerOfTwo) {
    const ThreadsOf c = GetParam();
    const std::string pin = test_pin_prefix(c.processors);
    if (pin.empty()) GTEST_SKIP() << test_pin_shortfall(c.processors);
    WorkDir d;
    RunResult r = run_program(d, "3\n", pin);
    EXPECT_NE(r.out.find(std::string("  5     Threading Mode:    ") + c.shown + "\n"),
              std::string::npos)
        << r.out;
}

// 1 and 2 are already powers of two, while 3 and 6 must round up to 4 and 8. Each case skips by
// itself on a machine with too few processors.
INSTANTIATE_TEST_SUITE_P(Processors, E2eDefaultThreads,
                         testing::Values(ThreadsOf{1, "Multi-Threading Disabled"},
                                         ThreadsOf{2, "2 threads"}, ThreadsOf{3, "4 threads"},
                                         ThreadsOf{6, "8 threads"}),
                         [](const testing::TestParamInfo<ThreadsOf>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and needs them unique, hence "3Processors" without a space.
                             return std::to_string(info.param.processors) + "Processors";
                         });

} // namespace

namespace {

// The whole benchmark at its smallest size, 2^20 digits on two threads (on
// one where the machine has one processor, and no type question): the run,
// the check of the file's last ten digits and the validation file.
TEST(E2eBenchmarkPi, SmallestDuopiRunPasses) {
    const std::string two = test_pin_prefix(2), one = test_pin_prefix(1);
    if (one.empty()) GTEST_SKIP() << test_pin_shortfall(1);
    const bool threaded = !two.empty();
    WorkDir d;
    // The threaded script has one more answer, the 1 for the type question; both then choose the
    // Duopi list with 0 and 2^20 digits with 20.
    RunResult r =
        run_program(d, threaded ? "0\n1\n0\n20\n" : "0\n0\n20\n", threaded ? two : one);
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(
        r.out.find(
            "Constant :  Pi\nAlgorithm:  Chudnovsky Formula\n\nDecimal Digits    :   1,048,576\n"
            "Hexadecimal Digits:   Disabled\n\nThreads:    " +
            std::string(threaded ? "2" : "1") + "\nMode   :    Ram Only\n\n"),
        std::string::npos)
        << r.out;
    // Rows on the screen start at multiples of 50 digits, and 1,048,576 = 50 * 20,971 + 26, so the
    // last row holds 26 digits in groups of 10, 10 and 6.
    EXPECT_NE(r.out.find("\n4907353317 0994591637 429204\n"), std::string::npos);
    EXPECT_NE(r.out.find("\nBenchmark Successful. The digits appear to be OK.\n\nResult File: "
                         "Validation - Pi - 1,048,576.txt"),
              std::string::npos);
    std::string digits = d.read("Pi - Dec - Chudnovsky.txt");
    // Stops here on a missing or short file, where the subtraction below would wrap around and
    // substr would throw.
    ASSERT_GE(digits.size(), 10u);
    // The same ending as on the screen without the group space: 1637 closes the second group and
    // 429204 is the third.
    EXPECT_EQ(digits.substr(digits.size() - 10), "1637429204");
    EXPECT_TRUE(d.exists("Validation - Pi - 1,048,576.txt"));
}

} // namespace
