// The real program through its console: Custom Compute of Sqrt(n) and the
// Golden Ratio, plain and compressed output, then Compare Digits on the files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness/scratch.h"

namespace {

std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string fixture(const std::string& name) { return read_file(std::string(TQ_FIXTURES) + "/" + name); }

std::string tail(const std::string& file, const std::string& base, uint64_t n) {
    std::istringstream in(fixture(file));
    std::string b, digits;
    uint64_t at;
    while (in >> b >> at >> digits)
        if (b == base && at == n) return digits;
    ADD_FAILURE() << "no tail " << n;
    return "";
}

struct ProgramRun {
    std::string dir, out;
    int code;
};

// Runs the program in a fresh folder with the scripted input.
ProgramRun run_program(const std::string& name, const std::string& input) {
    ProgramRun r;
    r.dir = test_scratch_prefix("e2e_output") + name + "/";
    // Every folder made goes when the test process ends.
    static struct Made {
        std::vector<std::string> paths;
        ~Made() {
            for (const auto& p : paths) std::filesystem::remove_all(p);
        }
    } made;
    made.paths.push_back(r.dir);
    std::filesystem::remove_all(r.dir);
    std::filesystem::create_directories(r.dir);
    std::ofstream(r.dir + "in.txt") << input;
    // TQ_EXE_WRAPPER: the emulator of a deliverable this kernel cannot run.
    const char* wrapper = std::getenv("TQ_EXE_WRAPPER");
    std::string cmd = "cd '" + r.dir + "' && " + (wrapper ? wrapper : "") + " '" + TQ_EXE +
                      "' < in.txt > out.txt 2>&1";
    int status = std::system(cmd.c_str());
    r.code = (status >> 8) & 0xFF;
    r.out = read_file(r.dir + "out.txt");
    return r;
}

// Custom Compute: constant, (n), decimal digits, extra settings, start.
std::string custom(const std::string& constant, const std::string& digits,
                   const std::string& extra = "") {
    return "3\n1\n" + constant + "3\n" + digits + "\n" + extra + "0\n";
}

}  // namespace

TEST(E2eOutput, Sqrt2TextFilesMatchReference) {
    ProgramRun r = run_program("sqrt2", custom("0\n2\n", "250007"));
    ASSERT_EQ(r.code, 0) << r.out;
    std::string dec = read_file(r.dir + "Sqrt(2) - Dec - Newton.txt");
    ASSERT_EQ(dec.size(), 2 + 250007u);
    EXPECT_EQ(dec.substr(0, 2), "1.");
    EXPECT_EQ(dec.substr(2, 12000), fixture("sqrt2_dec_12000.txt"));
    EXPECT_EQ(dec.substr(dec.size() - 60), tail("sqrt2_tails.txt", "dec", 250007));
    std::string hex = read_file(r.dir + "Sqrt(2) - Hex - Newton.txt");
    EXPECT_EQ(hex.substr(2, 10000), fixture("sqrt2_hex_10000.txt"));
    EXPECT_EQ(hex.substr(2 + 43210 - 60, 60), tail("sqrt2_tails.txt", "hex", 43210));
    EXPECT_NE(r.out.find("Base Converting (Primary Cutting Parameters):"), std::string::npos);
    // The writers count the integer digit too.
    EXPECT_NE(r.out.find("Writing Decimal Digits:   250,008  digits written"), std::string::npos);
    // The summary shows the last digits read back from the file.
    std::string last = dec.substr(2 + 250000 - 10, 10);
    EXPECT_NE(r.out.find(last + "  :  250,000"), std::string::npos) << r.out;
    // Main menu option 4 shows a range of the file just written.
    ProgramRun v = run_program("sqrt2_view", "4\n" + r.dir + "Sqrt(2) - Dec - Newton.txt\n0\n101\n20\n");
    EXPECT_EQ(v.code, 0) << v.out;
    EXPECT_NE(v.out.find("Total Digits after decimal place: 250,007"), std::string::npos) << v.out;
    EXPECT_NE(v.out.find(dec.substr(2 + 100, 10) + " " + dec.substr(2 + 110, 10)), std::string::npos)
        << v.out;
}

TEST(E2eOutput, Sqrt200IntegerPart) {
    ProgramRun r = run_program("sqrt200", custom("0\n200\n", "1000"));
    ASSERT_EQ(r.code, 0) << r.out;
    std::string dec = read_file(r.dir + "Sqrt(200) - Dec - Newton.txt");
    ASSERT_EQ(dec.size(), 3 + 1000u);
    // sqrt(200) = 10 sqrt(2): the digits of sqrt(2) moved by one place.
    EXPECT_EQ(dec.substr(0, 3), "14.");
    EXPECT_EQ(dec.substr(3), fixture("sqrt2_dec_12000.txt").substr(1, 1000));
    std::string hex = read_file(r.dir + "Sqrt(200) - Hex - Newton.txt");
    EXPECT_EQ(hex.substr(0, 6), "e.2463");
}

TEST(E2eOutput, GoldenRatioCompressedAgreesWithText) {
    // 1,050,000 digits, hexadecimal off, two compressed files of 1,000,000.
    ProgramRun z = run_program("phi_tqz", custom("1\n", "1050000", "4\n0\n7\n2\n1000000\n"));
    ASSERT_EQ(z.code, 0) << z.out;
    std::string series = z.dir + "Golden Ratio - Dec - Newton/Golden Ratio - Dec - 1.tqz";
    ASSERT_TRUE(std::filesystem::exists(series)) << z.out;
    ProgramRun t = run_program("phi_txt", custom("1\n", "1050000", "4\n0\n"));
    ASSERT_EQ(t.code, 0) << t.out;
    std::string text = t.dir + "Golden Ratio - Dec - Newton.txt";
    std::string dec = read_file(text);
    EXPECT_EQ(dec.substr(2, 12000), fixture("phi_dec_12000.txt"));
    EXPECT_EQ(dec.substr(2 + 1000000 - 60, 60), tail("phi_tails.txt", "dec", 1000000));
    ProgramRun c = run_program("phi_compare", "5\n" + series + "\n" + text + "\n");
    EXPECT_EQ(c.code, 0) << c.out;
    EXPECT_NE(c.out.find("Comparing:  1,050,000  digits matched"), std::string::npos) << c.out;
    // Both runs leave the same last digits in their summaries.
    std::string last = dec.substr(dec.size() - 10);
    EXPECT_NE(z.out.find(last + "  :  1,050,000"), std::string::npos) << z.out;
}

TEST(E2eOutput, GoldenRatioCompressedHexadecimal) {
    // 1,300,000 decimal digits give 1,079,627 hexadecimal ones: enough for
    // compressed output with hexadecimal on; one .tqz file per radix.
    ProgramRun r = run_program("phi_hex", custom("1\n", "1300000", "7\n1\n"));
    ASSERT_EQ(r.code, 0) << r.out;
    std::string f = read_file(r.dir + "Golden Ratio - Hex - Newton.tqz");
    ASSERT_FALSE(f.empty()) << r.out;
    EXPECT_NE(f.find("FirstDigits:\t1.9e3779b97f4a7c15f39cc0605cedc8341082276bf3a27251f8\r\n"),
              std::string::npos);
    EXPECT_NE(f.find("TotalDigits:\t1079627\r\n"), std::string::npos);
    size_t body = f.find('\0') + 1;
    std::string hex;
    static const char* X = "0123456789abcdef";
    for (size_t at = body; hex.size() < 10000; at += 8) {
        uint64_t w = 0;
        for (int i = 7; i >= 0; i--) w = (w << 8) | (unsigned char)f[at + i];
        for (int s = 60; s >= 0; s -= 4) hex += X[(w >> s) & 15];
    }
    EXPECT_EQ(hex.substr(0, 10000), fixture("phi_hex_10000.txt"));
    EXPECT_TRUE(std::filesystem::exists(r.dir + "Golden Ratio - Dec - Newton.tqz"));
}
