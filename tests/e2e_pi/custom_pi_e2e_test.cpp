// Custom Compute of Pi by either formula at uneven digit counts: decimal and
// hexadecimal files against the reference digits, the Ramanujan run's
// secondary cutting parameters, and its validation file.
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

TEST(CustomPi, BothFormulasDecimalAndHex) {
    const std::string dec = fixture("pi_dec_12000.txt"), hex = fixture("pi_hex_12000.txt");
    struct Case {
        int algorithm;  // menu entry: 1 Chudnovsky, 2 Ramanujan
        const char* stem;
        const char* cutting;
        uint64_t digits, hex_digits;
        const char* terms;  // floor((p + 2) / w) + 1 for p = hex digits / 8 + 2 words
    } cases[] = {
        {1, "Chudnovsky", "Primary", 11987, 9955, "Summing Series:  848 terms\n"},
        {2, "Ramanujan", "Secondary", 7001, 5815, "Summing Series:  881 terms\n"},
    };
    for (const Case& c : cases) {
        WorkDir d;
        RunResult r = run_program(d, "3\n2\n" + std::to_string(c.algorithm) + "\n3\n" +
                                         std::to_string(c.digits) + "\n0\n");
        EXPECT_EQ(r.code, 0) << r.out;
        EXPECT_NE(r.out.find(std::string("Base Converting (") + c.cutting + " Cutting Parameters):"),
                  std::string::npos);
        // The phases in order, each closed by its time line.
        size_t at = 0;
        for (const char* phase : {c.terms, "Finalizing...", "InvSqrt...\n", "Final Multiply...\n",
                                  "\nPi:  "}) {
            at = r.out.find(phase, at);
            EXPECT_NE(at, std::string::npos) << phase << "\n" << r.out;
            if (at == std::string::npos) break;
        }
        std::string got_dec = d.read(std::string("Pi - Dec - ") + c.stem + ".txt");
        std::string got_hex = d.read(std::string("Pi - Hex - ") + c.stem + ".txt");
        ASSERT_EQ(got_dec.size(), c.digits + 2) << c.stem;
        ASSERT_EQ(got_hex.size(), c.hex_digits + 2) << c.stem;
        EXPECT_EQ(got_dec.substr(0, 2), "3.");
        EXPECT_EQ(got_hex.substr(0, 2), "3.");
        EXPECT_TRUE(got_dec.substr(2) == dec.substr(0, c.digits)) << c.stem << " decimal";
        EXPECT_TRUE(got_hex.substr(2) == hex.substr(0, c.hex_digits)) << c.stem << " hex";
        std::string v = d.read("Validation - Pi - " + std::string(c.digits == 11987 ? "11,987" : "7,001") + ".txt");
        EXPECT_NE(v.find(std::string("Algorithm:           ") + (c.algorithm == 1 ? "Chudnovsky" : "Ramanujan")),
                  std::string::npos)
            << v;
    }
}

}  // namespace
