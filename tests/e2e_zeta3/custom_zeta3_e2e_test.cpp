// Custom Compute of Zeta(3) by both formulas through the console: decimal and
// hexadecimal files against the reference digits, the screens and cutting
// parameters of each formula, the validation file, one thread and all, and
// compressed output.
#include <gtest/gtest.h>

#include <fstream>

#include "bench/bench.h"
#include "bench/sha_hex.h"
#include "e2e_frontend/console.h"

namespace {

std::string fixture(const char* name) {
    std::ifstream in(std::string(TQ_FIXTURES) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The 60 digits ending at digit n after the point ("base n digits" lines).
std::string tail(const std::string& base, uint64_t n) {
    std::istringstream in(fixture("zeta3_tails.txt"));
    std::string b, digits;
    uint64_t at;
    while (in >> b >> at >> digits)
        if (b == base && at == n) return digits;
    ADD_FAILURE() << "no tail " << base << " " << n;
    return "";
}

// Custom Compute: constant 8 (Zeta(3)), the algorithm's menu entry, the
// digits, the thread exponent, then extra settings and start.
std::string custom(int algorithm, uint64_t digits, int k, const std::string& more = "") {
    return "3\n1\n8\n2\n" + std::to_string(algorithm) + "\n3\n" + std::to_string(digits) + "\n5\n" +
           std::to_string(k) + "\n" + more + "0\n";
}

TEST(CustomZeta3, BothFormulasDecimalAndHex) {
    const std::string dec = fixture("zeta3_dec_12000.txt"), hex = fixture("zeta3_hex_10000.txt");
    struct Case {
        int algorithm; // menu entry: 1 Formula 2, 2 Formula 1
        const char *stem, *name, *cutting, *terms;
        uint64_t digits, hex_digits;
        int k;
        const char* validation;
    } cases[] = {
        // N = floor(c (p + 2)) + 1 for p = hex digits / 8 + 2 words.
        {1, "Amdeberhan-Zeiberger 2", "Amdeberhan-Zeiberger Formula 2", "Primary",
         "Summing Series:  2,384 terms\n", 11987, 9955, 3, "Validation - Zeta(3) - 11,987.txt"},
        {2, "Amdeberhan-Zeiberger 1", "Amdeberhan-Zeiberger Formula 1", "Secondary",
         "Summing Series:  2,337 terms\n", 7001, 5815, 0, "Validation - Zeta(3) - 7,001.txt"},
    };
    for (const Case& c : cases) {
        WorkDir d;
        RunResult r = run_program(d, custom(c.algorithm, c.digits, c.k));
        EXPECT_EQ(r.code, 0) << r.out;
        EXPECT_NE(
            r.out.find(std::string("Base Converting (") + c.cutting + " Cutting Parameters):"),
            std::string::npos)
            << r.out;
        size_t at = 0;
        for (const char* phase : {c.terms, "Finalizing...", "\nZeta(3) - Apery's Constant:  "}) {
            at = r.out.find(phase, at);
            EXPECT_NE(at, std::string::npos) << phase << "\n" << r.out;
            if (at == std::string::npos) break;
        }
        std::string got_dec = d.read(std::string("Zeta(3) - Dec - ") + c.stem + ".txt");
        std::string got_hex = d.read(std::string("Zeta(3) - Hex - ") + c.stem + ".txt");
        ASSERT_EQ(got_dec.size(), c.digits + 2) << c.stem;
        ASSERT_EQ(got_hex.size(), c.hex_digits + 2) << c.stem;
        EXPECT_EQ(got_dec.substr(0, 2), "1.");
        EXPECT_EQ(got_hex.substr(0, 2), "1.");
        EXPECT_TRUE(got_dec.substr(2) == dec.substr(0, c.digits)) << c.stem << " decimal";
        EXPECT_TRUE(got_hex.substr(2) == hex.substr(0, c.hex_digits)) << c.stem << " hex";
        std::string v = d.read(c.validation);
        EXPECT_NE(v.find(std::string("Algorithm:           ") + c.name), std::string::npos) << v;
        EXPECT_NE(r.out.find("Last Digits:  Zeta(3)"), std::string::npos) << r.out;
    }
}

// 100,003 digits by Formula 1 in text files: their last digits.
TEST(CustomZeta3, LastDigitsOfText) {
    WorkDir t;
    RunResult r = run_program(t, custom(2, 100003, 2));
    ASSERT_EQ(r.code, 0) << r.out;
    std::string text = t.read("Zeta(3) - Dec - Amdeberhan-Zeiberger 1.txt");
    ASSERT_EQ(text.size(), 100005u);
    EXPECT_EQ(text.substr(text.size() - 60), tail("dec", 100003));
    std::string hex = t.read("Zeta(3) - Hex - Amdeberhan-Zeiberger 1.txt");
    ASSERT_EQ(hex.size(), 83053u);
    EXPECT_EQ(hex.substr(hex.size() - 60), tail("hex", 83051));
}

// The smallest compressed run (2^20 digits and a few) by Formula 2: the
// .tqz's digits (19 to a little-endian word after the header) against the
// reference's first 12,000 digits and the hash of its first 1,000,000.
TEST(CustomZeta3, CompressedDecimal) {
    // Two minutes under the emulator that runs the 32-bit deliverable here;
    // its compressed writer is the same code the Golden Ratio test drives.
    if (std::string(TQ_VARIANT) == "ia32" && getenv("TQ_EXE_WRAPPER"))
        GTEST_SKIP() << "1,048,583 digits under an emulator";
    WorkDir z;
    RunResult r = run_program(z, custom(1, 1048583, 3, "4\n0\n7\n1\n"));
    ASSERT_EQ(r.code, 0) << r.out;
    std::string f = z.read("Zeta(3) - Dec - Amdeberhan-Zeiberger 2.tqz");
    ASSERT_FALSE(f.empty()) << r.out;
    EXPECT_FALSE(z.exists("Zeta(3) - Hex - Amdeberhan-Zeiberger 2.tqz"));
    EXPECT_NE(f.find("TotalDigits:\t1048583\r\n"), std::string::npos);
    std::string dec;
    char buf[24];
    for (size_t at = f.find('\0') + 1; dec.size() < 1000000 && at + 8 <= f.size(); at += 8) {
        uint64_t w = 0;
        for (int i = 7; i >= 0; i--)
            w = (w << 8) | (unsigned char)f[at + i];
        std::snprintf(buf, sizeof buf, "%019llu", (unsigned long long)w);
        dec += buf;
    }
    ASSERT_GE(dec.size(), 1000000u);
    EXPECT_EQ(dec.substr(0, 12000), fixture("zeta3_dec_12000.txt"));
    EXPECT_EQ("1000000 " + sha_hex(dec.substr(0, 1000000)) + "\n", fixture("zeta3_dec_sha256.txt"));
}

} // namespace
