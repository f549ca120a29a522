// Custom Compute of the Euler-Mascheroni constant by each algorithm of the
// menu at uneven digit counts: decimal and hexadecimal files against the
// reference digits, the screens (n = 2^a, the refinement or its absence),
// the validation file; compute and verify with its verdict, and with a
// forced mismatch that must end without a validation file and with exit
// code 1; compressed output past 2^20 digits.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include "harness/fixture.h"
#include "bench/bench.h"
#include "bench/sha_hex.h"
#include "e2e_frontend/console.h"
#include "e2e_frontend/tqz_decode.h"

namespace {

std::string grouped(uint64_t n) {
    std::string s = std::to_string(n);
    for (int i = (int)s.size() - 3; i > 0; i -= 3)
        s.insert((size_t)i, ",");
    return s;
}

// Custom Compute, Euler-Mascheroni: menu algorithm (1-based), digits, extra
// settings.
std::string script(int algorithm, uint64_t digits, const std::string& extra = "") {
    return "3\n1\n10\n2\n" + std::to_string(algorithm) + "\n3\n" + std::to_string(digits) + "\n" +
           extra + "0\n";
}

// The texts in this order on the screen.
void expect_in_order(const std::string& out, const std::vector<std::string>& texts) {
    size_t at = 0;
    for (const std::string& text : texts) {
        at = out.find(text, at);
        ASSERT_NE(at, std::string::npos) << text << "\n" << out;
    }
}

// Decimal and hexadecimal files of one result against the reference.
void expect_digits(const WorkDir& d, const std::string& ending, uint64_t digits) {
    std::string dec = d.read("Euler's Constant - Dec - " + ending + ".txt");
    std::string hex = d.read("Euler's Constant - Hex - " + ending + ".txt");
    uint64_t h = (uint64_t)(digits * 0.8304820237218407) + 1;
    ASSERT_EQ(dec.size(), digits + 2) << ending;
    ASSERT_EQ(hex.size(), h + 2) << ending;
    EXPECT_EQ(dec.substr(0, 2), "0.");
    EXPECT_EQ(hex.substr(0, 2), "0.");
    EXPECT_TRUE(dec.substr(2) == fixture("euler_dec_12000.txt").substr(0, digits))
        << ending << " decimal";
    EXPECT_TRUE(hex.substr(2) == fixture("euler_hex_12000.txt").substr(0, h)) << ending << " hex";
}

TEST(CustomEuler, BothFormulasDecimalAndHex) {
    struct Case {
        int algorithm;
        uint64_t digits;
        const char* stem;
        std::vector<std::string> screen;
    } cases[] = {
        {1,
         4999,
         "Brent-McMillan (Refined)",
         {"Brent-McMillan with Refinement  ( n = 2^11 )", "Series A and B:  ", " terms\n",
          "Finalizing...", "Series C:  ", " terms\n", "Computing: Log(2)\n",
          "\nEuler-Mascheroni Constant:  "}},
        // n = 2^(a + 1) without the refinement.
        {2,
         3001,
         "Brent-McMillan",
         {"Brent-McMillan  ( n = 2^11 )", "Series A and B:  ", "Finalizing...",
          "Computing: Log(2)\n", "\nEuler-Mascheroni Constant:  "}},
        // Up to 46 digits Cn / B^2 lies below the precision.
        {1,
         40,
         "Brent-McMillan (Refined)",
         {"( n = 2^5 )", "Series A and B:  144 terms\n", "Series C not needed\n\n",
          "Computing: Log(2)\n"}},
    };
    for (const Case& c : cases) {
        WorkDir d;
        RunResult r = run_program(d, script(c.algorithm, c.digits));
        EXPECT_EQ(r.code, 0) << r.out;
        expect_in_order(r.out, c.screen);
        if (c.algorithm == 2) {
            EXPECT_EQ(r.out.find("Series C"), std::string::npos);
        }
        expect_digits(d, c.stem, c.digits);
        std::string v = d.read("Validation - Euler's Constant - " + grouped(c.digits) + ".txt");
        EXPECT_NE(v.find(std::string("Algorithm:           ") +
                         (c.algorithm == 1 ? "Brent-McMillan with Refinement" : "Brent-McMillan")),
                  std::string::npos)
            << v;
    }
}

TEST(CustomEuler, ComputeAndVerify) {
    // 102 digits: a = 5 for the run with refinement, 6 for the other.
    for (uint64_t digits : {102ull, 6007ull}) {
        WorkDir d;
        RunResult r = run_program(d, script(3, digits));
        EXPECT_EQ(r.code, 0) << r.out;
        std::vector<std::string> screen = {"Series A and B:  ",
                                           "Series C:  ",
                                           "Computing: Log(2)\n",
                                           "\nCompute:  ",
                                           "Writing Decimal Digits:",
                                           "\n\nBegin Verification:\n\n",
                                           "Series A and B:  ",
                                           "\nVerify:  ",
                                           "The digits appear to match. Computation Successful.\n"};
        if (digits == 102) screen.insert(screen.begin(), "Compute and Verify  ( n = 2^5 , 2^6 )");
        expect_in_order(r.out, screen);
        expect_digits(d, "Computation", digits);
        expect_digits(d, "Verification", digits);
        EXPECT_TRUE(d.exists("Validation - Euler's Constant - " + grouped(digits) + ".txt"));
    }
}

// A verification whose digits differ is no success: the red verdict, both
// digit files left for inspection, no validation file, exit code 1.
TEST(CustomEuler, VerificationMismatchFails) {
    WorkDir d;
    RunResult r = run_program(d, script(3, 2003), "TESSARY_TEST_VERIFY_FAULT=1");
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("The digits do not match. Computation Failed."), std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("The digits appear to match"), std::string::npos);
    EXPECT_TRUE(d.exists("Euler's Constant - Dec - Verification.txt"));
    EXPECT_FALSE(d.exists("Validation - Euler's Constant - 2,003.txt")) << r.out;
    std::string dec = d.read("Euler's Constant - Dec - Computation.txt");
    EXPECT_TRUE(dec.substr(2) == fixture("euler_dec_12000.txt").substr(0, 2003))
        << "the computation itself is right";
}

// One compressed decimal file past 2^20 digits, hexadecimal output off; the
// first million digits against the SHA-256 of the reference.
TEST(CustomEuler, CompressedDecimalOutput) {
    if (std::string(TQ_VARIANT) == "ia32" && getenv("TQ_EXE_WRAPPER"))
        GTEST_SKIP() << "minutes under the emulator; the output tests cover this build's writer";
    WorkDir d;
    RunResult r = run_program(d, script(1, 1050000, "4\n0\n7\n1\n"));
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_FALSE(d.exists("Euler's Constant - Hex - Brent-McMillan (Refined).tqz"));
    std::string f = d.read("Euler's Constant - Dec - Brent-McMillan (Refined).tqz");
    ASSERT_FALSE(f.empty()) << r.out;
    EXPECT_NE(f.find("FirstDigits:\t0." + fixture("euler_dec_12000.txt").substr(0, 50) + "\r\n"),
              std::string::npos);
    EXPECT_NE(f.find("TotalDigits:\t1050000\r\n"), std::string::npos);
    std::string dec = tqz_decimal_digits(f, 1000000);
    ASSERT_GE(dec.size(), 1000000u);
    std::string hash = sha_hex(dec.substr(0, 1000000));
    EXPECT_NE(fixture("euler_dec_sha256.txt").find("1000000 " + hash), std::string::npos) << hash;
}

} // namespace
