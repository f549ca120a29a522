// Custom Compute of Catalan's constant by each formula at uneven digit
// counts: the decimal and hexadecimal files against the reference digits,
// the phases on the screen, the validation file and the exit code.
#include <gtest/gtest.h>

#include <fstream>

#include "e2e_frontend/console.h"

namespace {

// A file that cannot be opened gives an empty string, which the digit comparisons below then
// reject.
std::string fixture(const char* name) {
    std::ifstream in(std::string(TQ_FIXTURES) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(CustomCatalan, BothFormulasDecimalAndHex) {
    const std::string dec = fixture("catalan_dec_12000.txt"),
                      hex = fixture("catalan_hex_12000.txt");
    struct Case {
        int algorithm; // menu entry: 1 Lupas, 2 Ramanujan
        const char* stem;
        const char* threads; // Threading Mode dialog: the exponent k
        // Hex digits are the decimal count times log 10 / log 16, rounded up: 7,001 gives 5,814.2,
        // so 5,815.
        uint64_t digits, hex_digits;
        const char* grouped;
        std::vector<const char*> phases;
    } cases[] = {
        {1,
         "Lupas",
         "3",
         11987,
         9955,
         "11,987",
         {"Summing Series:  19,969 terms\n", "Finalizing...", "\nCatalan's Constant:  "}},
        {2,
         "Ramanujan",
         "0",
         11987,
         9955,
         "11,987",
         {"Summing Series:  ", "Finalizing...", "Computing: Pi\n", "Computing: 2 + sqrt(3)\n",
          "Computing: Log-Term\n", "\nPi & Log-Term:  ", "\nCatalan's Constant:  "}},
        {2,
         "Ramanujan",
         "3",
         7001,
         5815,
         "7,001",
         {"Summing Series:  11,682 terms\n", "Finalizing...", "\nCatalan's Constant:  "}},
    };
    for (const Case& c : cases) {
        WorkDir d;
        // All input is fixed before the run, so the answers must stand in the order the program
        // asks for them.
        RunResult r = run_program(d, "3\n1\n9\n2\n" + std::to_string(c.algorithm) + "\n3\n" +
                                         std::to_string(c.digits) + "\n5\n" + c.threads + "\n0\n");
        EXPECT_EQ(r.code, 0) << r.out;
        // Each search starts where the previous phase matched, so the phases must appear in the
        // listed order. It starts at the match, not behind it, which lets one newline both end
        // "Computing: Log-Term\n" and begin "\nPi & Log-Term:  ".
        size_t at = 0;
        for (const char* phase : c.phases) {
            at = r.out.find(phase, at);
            EXPECT_NE(at, std::string::npos) << phase << "\n" << r.out;
            // Leaves the phase loop only; the file checks below still run.
            if (at == std::string::npos) break;
        }
        std::string got_dec = d.read(std::string("Catalan - Dec - ") + c.stem + ".txt");
        std::string got_hex = d.read(std::string("Catalan - Hex - ") + c.stem + ".txt");
        // The two extra characters are the leading "0.", so even a trailing newline would fail.
        // Stopping here also keeps substr(2) from throwing on a shorter string.
        ASSERT_EQ(got_dec.size(), c.digits + 2) << c.stem;
        ASSERT_EQ(got_hex.size(), c.hex_digits + 2) << c.stem;
        EXPECT_EQ(got_dec.substr(0, 2), "0.");
        EXPECT_EQ(got_hex.substr(0, 2), "0.");
        // Compared inside EXPECT_TRUE, so a failure prints the formula's name instead of thousands
        // of digits.
        EXPECT_TRUE(got_dec.substr(2) == dec.substr(0, c.digits)) << c.stem << " decimal";
        EXPECT_TRUE(got_hex.substr(2) == hex.substr(0, c.hex_digits)) << c.stem << " hex";
        std::string v = d.read(std::string("Validation - Catalan - ") + c.grouped + ".txt");
        EXPECT_NE(v.find(std::string("Algorithm:           ") + c.stem), std::string::npos) << v;
    }
}

} // namespace
