// The real program on an uneven processor count: its digit text is formatted
// in one part per processor, so a run pinned to 7 (else 5 or 3) processors
// must write the files and "Last Digits" of a run pinned to one.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e_frontend/console.h"
#include "harness/processors.h"

namespace {

std::string last_digits_block(const std::string& out) {
    size_t at = out.find("Last Digits:");
    if (at == std::string::npos) return "";
    return out.substr(at, out.find("\n\n", at) - at);
}

} // namespace

// Sqrt(2) to 10,000,000 decimal digits and its hexadecimal digits: bodies of
// about 10 MB, so every processor formats a part of more than 1 MiB and the
// count does not divide the body.
TEST(E2eUnevenProcessors, Sqrt2FilesOnAnUnevenCountAreThoseOfOneProcessor) {
    if (getenv("TQ_EXE_WRAPPER"))
        GTEST_SKIP() << "minutes under the emulator; the output tests cover this build's writer";
    std::string uneven;
    for (int count : {7, 5, 3})
        if (!(uneven = test_pin_prefix(count)).empty()) break;
    if (uneven.empty()) GTEST_SKIP() << test_pin_shortfall(3);
    const std::string input = "3\n1\n0\n2\n3\n10000000\n0\n";
    WorkDir many, one;
    RunResult a = run_program(many, input, uneven);
    RunResult b = run_program(one, input, test_pin_prefix(1));
    ASSERT_EQ(a.code, 0) << a.out;
    ASSERT_EQ(b.code, 0) << b.out;
    for (const char* name : {"Sqrt(2) - Dec - Newton.txt", "Sqrt(2) - Hex - Newton.txt"}) {
        std::string fa = many.read(name), fb = one.read(name);
        ASSERT_FALSE(fb.empty()) << name;
        ASSERT_EQ(fa.size(), fb.size()) << name;
        size_t at = size_t(std::mismatch(fa.begin(), fa.end(), fb.begin()).first - fa.begin());
        EXPECT_EQ(at, fa.size()) << name << " on processors " << uneven
                                 << ": first difference at byte " << at;
    }
    std::ifstream f(std::string(TQ_FIXTURES) + "/sqrt2_dec_12000.txt", std::ios::binary);
    std::stringstream reference;
    reference << f.rdbuf();
    std::string dec = one.read("Sqrt(2) - Dec - Newton.txt");
    EXPECT_EQ(dec.size(), 2 + 10000000u);
    EXPECT_EQ(dec.substr(0, 2 + 12000), "1." + reference.str());
    EXPECT_NE(last_digits_block(b.out), "");
    EXPECT_EQ(last_digits_block(a.out), last_digits_block(b.out));
}
