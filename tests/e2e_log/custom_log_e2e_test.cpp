// Custom Compute of Log(2) and Log(10) by each algorithm of the menu at
// uneven digit counts: decimal and hexadecimal files against the reference
// digits, the screens, the cutting parameters, the validation file; compute
// and verify with its verdict, and with a forced mismatch that must end
// without a validation file and with exit code 1; compressed output.
#include <gtest/gtest.h>

#include <fstream>

#include "harness/fixture.h"
#include "e2e_frontend/console.h"
#include "e2e_frontend/tqz_decode.h"

namespace {

// The 60 digits ending at digit n after the point, from log_tails.txt.
std::string tail(const std::string& constant, const std::string& base, uint64_t n) {
    return fixture_row("log_tails.txt", constant, base, n);
}

std::string grouped(uint64_t n) {
    std::string s = std::to_string(n);
    for (int i = (int)s.size() - 3; i > 0; i -= 3)
        s.insert((size_t)i, ",");
    return s;
}

// Custom Compute: constant id, menu algorithm (1-based), digits, extra settings.
std::string script(int id, int algorithm, uint64_t digits, const std::string& extra = "") {
    return "3\n1\n" + std::to_string(id) + "\n2\n" + std::to_string(algorithm) + "\n3\n" +
           std::to_string(digits) + "\n" + extra + "0\n";
}

struct Constant {
    int id;
    const char* name;  // short name, in file names
    const char* file;  // fixture prefix
    const char* whole; // integer part and point
};
const Constant LOG2 = {4, "Log(2)", "log2", "0."};
const Constant LOG10 = {5, "Log(10)", "log10", "2."};

// Decimal and hexadecimal files of one result against the reference.
void expect_digits(const WorkDir& d, const Constant& c, const std::string& ending,
                   uint64_t digits) {
    std::string dec = d.read(std::string(c.name) + " - Dec - " + ending + ".txt");
    std::string hex = d.read(std::string(c.name) + " - Hex - " + ending + ".txt");
    uint64_t h = (uint64_t)(digits * 0.8304820237218407) + 1;
    ASSERT_EQ(dec.size(), digits + 2) << ending;
    ASSERT_EQ(hex.size(), h + 2) << ending;
    EXPECT_EQ(dec.substr(0, 2), c.whole);
    EXPECT_TRUE(dec.substr(2) == fixture(std::string(c.file) + "_dec_12000.txt").substr(0, digits))
        << c.name << " " << ending << " decimal";
    EXPECT_EQ(hex.substr(0, 2), c.whole);
    EXPECT_TRUE(hex.substr(2) == fixture(std::string(c.file) + "_hex_10000.txt").substr(0, h))
        << c.name << " " << ending << " hex";
}

TEST(CustomLog, MachinFormulasDecimalAndHex) {
    struct Case {
        const Constant* c;
        int algorithm;
        uint64_t digits;
        const char* cutting;
        std::vector<std::string> screen; // in this order
    } cases[] = {
        {&LOG2,
         1,
         11987,
         "Primary",
         {"ArcCoth( 26 ):  ", " terms\n",
          "ArcCoth( 4801 ):  ", "ArcCoth( 8749 ):  ", "\nLog(2):  "}},
        {&LOG2,
         2,
         7001,
         "Secondary",
         {"ArcCoth( 251 ):  ", "ArcCoth( 449 ):  ", "ArcCoth( 4801 ):  ", "ArcCoth( 8749 ):  ",
          "\nLog(2):  "}},
        {&LOG10,
         1,
         4999,
         "Primary",
         {"ArcCoth( 251 ):  ", "ArcCoth( 449 ):  ", "ArcCoth( 4801 ):  ", "ArcCoth( 8749 ):  ",
          "\nLog(10):  "}},
        // Only this formula opens with a line break of its own.
        {&LOG10,
         2,
         10007,
         "Secondary",
         {"Begin Computation:\n\n\nArcCoth( 99 ):  ", "ArcCoth( 449 ):  ", "ArcCoth( 4801 ):  ",
          "ArcCoth( 8749 ):  ", "\nLog(10):  "}},
    };
    for (const Case& c : cases) {
        WorkDir d;
        RunResult r = run_program(d, script(c.c->id, c.algorithm, c.digits));
        EXPECT_EQ(r.code, 0) << r.out;
        size_t at = 0;
        for (const std::string& text : c.screen) {
            at = r.out.find(text, at);
            ASSERT_NE(at, std::string::npos) << text << "\n" << r.out;
        }
        EXPECT_NE(
            r.out.find(std::string("Base Converting (") + c.cutting + " Cutting Parameters):"),
            std::string::npos);
        std::string stem = "Machin " + std::to_string(c.algorithm);
        expect_digits(d, *c.c, stem, c.digits);
        std::string v =
            d.read(std::string("Validation - ") + c.c->name + " - " + grouped(c.digits) + ".txt");
        EXPECT_NE(v.find("Algorithm:           " + stem), std::string::npos) << v;
    }
}

TEST(CustomLog, ComputeAndVerify) {
    for (const Constant* c : {&LOG2, &LOG10}) {
        const uint64_t digits = c == &LOG2 ? 9001 : 6007;
        WorkDir d;
        RunResult r = run_program(d, script(c->id, 3, digits));
        EXPECT_EQ(r.code, 0) << r.out;
        size_t at = 0;
        for (const char* text :
             {"ArcCoth( 99 ):  ", "ArcCoth( 251 ):  ", "ArcCoth( 449 ):  ", "ArcCoth( 4801 ):  ",
              "ArcCoth( 8749 ):  ", "\nCompute + Verify:  ", "Primary Cutting Parameters",
              "Secondary Cutting Parameters",
              "The digits appear to match. Computation Successful.\n"}) {
            at = r.out.find(text, at);
            ASSERT_NE(at, std::string::npos) << text << "\n" << r.out;
        }
        expect_digits(d, *c, "Computation", digits);
        expect_digits(d, *c, "Verification", digits);
        EXPECT_TRUE(
            d.exists(std::string("Validation - ") + c->name + " - " + grouped(digits) + ".txt"));
    }
}

// A verification whose digits differ is no success: the red verdict, both
// digit files left for inspection, no validation file, exit code 1.
TEST(CustomLog, VerificationMismatchFails) {
    for (const Constant* c : {&LOG2, &LOG10}) {
        WorkDir d;
        RunResult r = run_program(d, script(c->id, 3, 3001), "TESSARY_TEST_VERIFY_FAULT=1");
        EXPECT_EQ(r.code, 1) << r.out;
        EXPECT_NE(r.out.find("The digits do not match. Computation Failed."), std::string::npos)
            << r.out;
        EXPECT_EQ(r.out.find("The digits appear to match"), std::string::npos);
        EXPECT_TRUE(d.exists(std::string(c->name) + " - Dec - Computation.txt"));
        EXPECT_TRUE(d.exists(std::string(c->name) + " - Dec - Verification.txt"));
        EXPECT_FALSE(d.exists(std::string("Validation - ") + c->name + " - 3,001.txt")) << r.out;
        std::string dec = d.read(std::string(c->name) + " - Dec - Computation.txt");
        EXPECT_TRUE(dec.substr(2) ==
                    fixture(std::string(c->file) + "_dec_12000.txt").substr(0, 3001))
            << "the computation itself is right";
    }
}

// A shipped executable takes no test switch from its environment: the same
// switch leaves its run a success.
TEST(CustomLog, ShippedProgramIgnoresTestSwitches) {
    WorkDir d;
    RunResult r = run_program(d, script(LOG2.id, 3, 3001),
                              "TESSARY_TEST_VERIFY_FAULT=1 TESSARY_TEST_PRODUCT_FAULT=1", TQ_EXE);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("The digits appear to match. Computation Successful."), std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("Multiplication Failure"), std::string::npos) << r.out;
}

// One compressed file past 2^20 digits: Log(10) keeps its integer digit.
TEST(CustomLog, CompressedDecimalOutput) {
    if (std::string(TQ_VARIANT) == "ia32" && getenv("TQ_EXE_WRAPPER"))
        GTEST_SKIP() << "minutes under the emulator; the output tests cover this build's writer";
    WorkDir d;
    RunResult r = run_program(d, script(5, 1, 1050000, "4\n0\n7\n1\n"));
    ASSERT_EQ(r.code, 0) << r.out;
    std::string f = d.read("Log(10) - Dec - Machin 1.tqz");
    ASSERT_FALSE(f.empty()) << r.out;
    const std::string ref = fixture("log10_dec_12000.txt");
    EXPECT_NE(f.find("FirstDigits:\t2." + ref.substr(0, 50) + "\r\n"), std::string::npos);
    EXPECT_NE(f.find("TotalDigits:\t1050000\r\n"), std::string::npos);
    std::string dec = tqz_decimal_digits(f, 1000000);
    ASSERT_GE(dec.size(), 1000000u);
    EXPECT_TRUE(dec.substr(0, 12000) == ref);
    EXPECT_EQ(dec.substr(1000000 - 60, 60), tail("log10", "dec", 1000000));
}

} // namespace
