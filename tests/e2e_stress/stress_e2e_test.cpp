// The Stress Test through the console: its memory-limit menu, a run bounded
// by the test hook (both testers pass their first tests, within the limit),
// and the three ends that must report a failure: a product that fails its
// check, two formulas that disagree, and a limit beyond the machine's memory.
#include <gtest/gtest.h>

#include "e2e_frontend/console.h"

namespace {

bool has(const std::string& text, const std::string& what) {
    return text.find(what) != std::string::npos;
}

// The testers stop after their first comparison past the bound; small sizes
// keep every constant's pair well under a second.
const std::string BOUNDED = "TESSARY_TEST_STRESS_SECONDS=1 TESSARY_TEST_STRESS_DIGITS=20000";

TEST(E2eStress, MenuColumnsAndCustomLimits) {
    WorkDir d;
    // 19 is out of range; 255MB is refused; then the input ends.
    RunResult r = run_program(d, "2\n19\n0\n255MB\n");
    EXPECT_TRUE(has(r.out, "Stress Test\n\nThis option will perform a continuous stress test on "
                           "your system.\n\n\nSelect a memory limit:\n"))
        << r.out;
    EXPECT_TRUE(has(r.out, "Option:     Memory Limit:           Option:     Memory Limit:\n\n"));
#if defined(TQ_TARGET_IA32)
    // Three limits below 2 GiB: two rows, the second with no right column.
    EXPECT_TRUE(has(r.out, "  1             512 MB                  3            1.50 GB\n"
                           "  2            1.00 GB\n"
                           "                        0    Custom\n\noption: "))
        << r.out;
#else
    EXPECT_TRUE(has(r.out, "  1             512 MB                 10            16.0 GB\n"
                           "  2            1.00 GB                 11            22.0 GB\n"))
        << r.out;
    EXPECT_TRUE(has(r.out, "  9            14.0 GB                 18             136 GB\n"
                           "                        0    Custom\n\noption: "))
        << r.out;
#endif
    // The main menu's prompt, then the limit menu's twice.
    EXPECT_EQ(count_of(r.out, "option: "), 3);
    EXPECT_TRUE(has(r.out, "Enter a limit: (e.g. 768MB, 2.5GB, etc...)\nBytes: "
                           "\nYou must select at least 256MB.\n\nBytes: "))
        << r.out;
    EXPECT_FALSE(has(r.out, "Beginning continuous stress test..."));
    EXPECT_EQ(r.code, 1);
}

// The pools are committed whole and the tables built at their largest
// whatever the sizes, so even this short run reaches the process's full
// size: its peak stays within the limit it prints.
TEST(E2eStress, BoundedRunPassesOnBothTestersWithinTheLimit) {
    WorkDir d;
    uint64_t peak = 0;
    RunResult r = run_program_peak(d, "2\n0\n256MB\n", &peak, BOUNDED);
    EXPECT_TRUE(has(r.out, "Beginning continuous stress test...\n\nMemory Limit:  256 MB\n\n"))
        << r.out;
    // "Thread 0" (Pi first) starts at once; "Thread 1" (e first) a second later.
    const std::string first_line = "Thread 0: Computing 20,000 digits of Pi using Chudnovsky...\n";
    size_t first = r.out.find("Thread ");
    ASSERT_NE(first, std::string::npos) << r.out;
    EXPECT_EQ(r.out.compare(first, first_line.size(), first_line), 0) << r.out;
    EXPECT_TRUE(has(r.out, "Thread 0: Computing 20,000 digits of Pi using Ramanujan...\n"));
    EXPECT_TRUE(has(r.out, "Thread 1: Computing 20,000 digits of e using exp(1)...\n"));
    EXPECT_TRUE(has(r.out, "Thread 1: Computing 20,000 digits of e using 1/exp(-1)...\n"));
    EXPECT_TRUE(has(r.out, "\nThread 0: Test 1 passed.  Elapsed Time: ")) << r.out;
    EXPECT_TRUE(has(r.out, "\nThread 1: Test 1 passed.  Elapsed Time: ")) << r.out;
    EXPECT_FALSE(has(r.out, "ERROR"));
    // Level 0 computations leave the console to the testers' lines.
    EXPECT_FALSE(has(r.out, "\r")) << r.out;
    EXPECT_EQ(r.code, 0);
#if !defined(__SANITIZE_ADDRESS__)
    // Under an emulator the peak would be the emulator's.
    if (!getenv("TQ_EXE_WRAPPER")) {
        EXPECT_LE(peak, 256u << 20);
    }
#endif
}

TEST(E2eStress, FailuresEndWithExitCodeOne) {
    struct Case {
        const char* env;
        const char* input;
        const char* message;
    };
    const Case cases[] = {
        // The fifth checked product fails: error correction is off.
        {"TESSARY_TEST_PRODUCT_FAULT=5", "2\n0\n256MB\n",
         "HARDWARE ERROR DETECTED:\nAn error has been detected.\nNo attempt will made to correct "
         "it because ECC is disabled."},
        {"TESSARY_TEST_STRESS_MISMATCH=1", "2\n0\n256MB\n",
         ": Test 1 ERROR IN COMPUTATION!!!\nDigits from two formulas do not match. "
         "Please check your hardware.\n\nElapsed Time: "},
    };
    for (const Case& c : cases) {
        WorkDir d;
        RunResult r = run_program(d, c.input, BOUNDED + " " + c.env);
        EXPECT_TRUE(has(r.out, c.message)) << c.env << "\n" << r.out;
        EXPECT_FALSE(has(r.out, "passed.")) << c.env << "\n" << r.out;
        EXPECT_EQ(r.code, 1) << c.env;
    }
}

TEST(E2eStress, LimitBeyondTheMachineIsRefusedBeforeTheTesters) {
    WorkDir d;
    RunResult r = run_program(d, "2\n0\n1000000GB\n", BOUNDED);
    EXPECT_TRUE(has(r.out, "Insufficient Memory")) << r.out;
    EXPECT_FALSE(has(r.out, "Thread ")) << r.out;
    EXPECT_EQ(r.code, 1);
}

} // namespace
