// Custom Compute of e through the console: both formulas and compute and
// verify, decimal and hexadecimal files against the reference digits, the
// screens and the validation file; a forced mismatch of compute and verify
// fails the run (red verdict, no validation file, exit code 1).
#include <gtest/gtest.h>

#include <fstream>

#include "e2e_frontend/console.h"

namespace {

std::string fixture(const char* name) {
    std::ifstream in(std::string(TQ_FIXTURES) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The 60 digits ending at digit n after the point, from e_tails.txt.
std::string tail(const char* base, uint64_t n) {
    std::istringstream lines(fixture("e_tails.txt"));
    std::string b, d;
    uint64_t at;
    while (lines >> b >> at >> d)
        if (b == base && at == n) return d;
    return "missing";
}

// Custom Compute: constant e, algorithm (menu entry 1, 2 or 3), digits.
RunResult run_e(const WorkDir& d, int algorithm, uint64_t digits, const std::string& prefix = "") {
    return run_program(
        d, "3\n1\n2\n2\n" + std::to_string(algorithm) + "\n3\n" + std::to_string(digits) + "\n0\n",
        prefix);
}

// Phrases that must appear in this order.
void expect_in_order(const std::string& out, std::initializer_list<const char*> phrases) {
    size_t at = 0;
    for (const char* phrase : phrases) {
        at = out.find(phrase, at);
        ASSERT_NE(at, std::string::npos) << phrase << "\n" << out;
    }
}

TEST(CustomE, BothFormulasDecimalAndHex) {
    const std::string dec = fixture("e_dec_12000.txt"), hex = fixture("e_hex_10000.txt");
    struct Case {
        int algorithm;
        const char* stem;
        const char* name;
        const char* cutting;
        uint64_t digits, hex_digits;
        const char* terms;
        const char* validation;
    } cases[] = {
        {1, "exp(1)", "Taylor Series of exp(1)", "Primary", 11987, 9955,
         "Summing Series:  3,818 terms\n", "Validation - e - 11,987.txt"},
        {2, "exp(-1)", "Taylor Series of exp(-1)", "Secondary", 7001, 5815,
         "Summing Series:  2,388 terms\n", "Validation - e - 7,001.txt"},
    };
    for (const Case& c : cases) {
        WorkDir d;
        RunResult r = run_e(d, c.algorithm, c.digits);
        EXPECT_EQ(r.code, 0) << r.out;
        expect_in_order(r.out, {c.terms, "\ne:  ", "Base Converting (", c.cutting});
        std::string got_dec = d.read(std::string("e - Dec - ") + c.stem + ".txt");
        std::string got_hex = d.read(std::string("e - Hex - ") + c.stem + ".txt");
        ASSERT_EQ(got_dec.size(), c.digits + 2) << c.stem;
        ASSERT_EQ(got_hex.size(), c.hex_digits + 2) << c.stem;
        EXPECT_EQ(got_dec.substr(0, 2), "2.");
        EXPECT_EQ(got_hex.substr(0, 2), "2.");
        EXPECT_TRUE(got_dec.substr(2) == dec.substr(0, c.digits)) << c.stem << " decimal";
        EXPECT_TRUE(got_hex.substr(2) == hex.substr(0, c.hex_digits)) << c.stem << " hex";
        std::string v = d.read(c.validation);
        EXPECT_NE(v.find(std::string("Algorithm:           ") + c.name), std::string::npos) << v;
    }
}

TEST(CustomE, ComputeAndVerifyWritesBothAndPasses) {
    WorkDir d;
    const uint64_t digits = 54321, hex_digits = 45113;
    RunResult r = run_e(d, 3, digits);
    EXPECT_EQ(r.code, 0) << r.out;
    expect_in_order(r.out, {"Summing Series:  ", "Final Division - 1/exp(-1)...\n",
                            "Final Division - exp(1)...\n", "Compute + Verify:  ",
                            "Primary Cutting Parameters", "Secondary Cutting Parameters",
                            "The digits appear to match. Computation Successful.\n"});
    for (const char* name : {"Computation", "Verification"}) {
        std::string got_dec = d.read(std::string("e - Dec - ") + name + ".txt");
        std::string got_hex = d.read(std::string("e - Hex - ") + name + ".txt");
        ASSERT_EQ(got_dec.size(), digits + 2) << name;
        ASSERT_EQ(got_hex.size(), hex_digits + 2) << name;
        EXPECT_EQ(got_dec.substr(0, 2), "2.");
        EXPECT_EQ(got_dec.substr(got_dec.size() - 60), tail("dec", digits)) << name;
        EXPECT_EQ(got_hex.substr(got_hex.size() - 60), tail("hex", hex_digits)) << name;
    }
    std::string v = d.read("Validation - e - 54,321.txt");
    EXPECT_NE(v.find("Algorithm:           Compute and Verify"), std::string::npos) << v;
}

// The test hook corrupts one word of the verification result: the run says
// so in red, writes no validation file and ends with exit code 1, and the
// computation's digits are still right.
TEST(CustomE, ForcedMismatchFails) {
    WorkDir d;
    RunResult r = run_e(d, 3, 7001, "TESSARY_TEST_VERIFY_FAULT=1");
    EXPECT_NE(r.out.find("The digits do not match. Computation Failed.\n"), std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("Computation Successful"), std::string::npos);
    EXPECT_FALSE(d.exists("Validation - e - 7,001.txt"));
    EXPECT_EQ(r.code, 1);
    const std::string dec = fixture("e_dec_12000.txt");
    EXPECT_TRUE(d.read("e - Dec - Computation.txt").substr(2) == dec.substr(0, 7001));
    EXPECT_FALSE(d.read("e - Dec - Verification.txt").substr(2) == dec.substr(0, 7001));
}

} // namespace
