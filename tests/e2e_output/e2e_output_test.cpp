// The real program through its console: Custom Compute of Sqrt(n) and the
// Golden Ratio, plain and compressed output, then Compare Digits on the files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/sha_hex.h"
#include "harness/scratch.h"

namespace {

std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary);
    f << bytes;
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

// A fresh scratch folder of this name; every folder made goes when the test
// process ends.
std::string fresh_folder(const std::string& name) {
    std::string dir = test_scratch_prefix("e2e_output") + name + "/";
    static struct Made {
        std::vector<std::string> paths;
        ~Made() {
            for (const auto& p : paths) std::filesystem::remove_all(p);
        }
    } made;
    made.paths.push_back(dir);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Runs the program in a fresh folder with the scripted input.
ProgramRun run_program(const std::string& name, const std::string& input) {
    ProgramRun r;
    r.dir = fresh_folder(name);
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

namespace {

// The names in a folder, sorted.
std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The Digit Viewer's decompression of a whole series into path + ".txt".
ProgramRun decompress(const std::string& name, const std::string& series, uint64_t digits,
                      const std::string& path) {
    return run_program(name, "4\n" + series + "\n1\n1\n" + std::to_string(digits) + "\n" + path + "\n");
}

std::string pi_hash_1000000() {
    std::string table = fixture("pi_dec_sha256.txt");
    size_t at = table.find("1000000 ");
    return at == std::string::npos ? "" : table.substr(at + 8, 64);
}

}  // namespace

// Two computations of Pi into one folder, the second with larger blocks (below
// the hexadecimal digit count, as the menu asks): the second series replaces
// the first whole, and a folder mixed by hand from the two runs is refused by
// the Viewer, its decompression and Compare Digits.
TEST(E2eOutput, PiSeriesRewrittenWithOtherBlocksReplacesTheEarlierOne) {
    std::string out = fresh_folder("pi_series_out");
    std::string dec = out + "Pi - Dec - Chudnovsky/";
    auto block = [&](int b) { return dec + "Pi - Dec - " + std::to_string(b) + ".tqz"; };
    ProgramRun first = run_program("pi_series1", custom("3\n", "2000017", "7\n2\n1000000\n6\n" + out + "\n"));
    ASSERT_EQ(first.code, 0) << first.out;
    ASSERT_EQ(names_in(dec).size(), 3u);
    std::string old2 = read_file(block(2));
    ProgramRun second = run_program("pi_series2", custom("3\n", "2000017", "7\n2\n1500000\n6\n" + out + "\n"));
    ASSERT_EQ(second.code, 0) << second.out;
    EXPECT_EQ(names_in(dec), (std::vector<std::string>{"Pi - Dec - 0.tqz", "Pi - Dec - 1.tqz"}));
    EXPECT_EQ(names_in(out + "Pi - Hex - Chudnovsky"),
              (std::vector<std::string>{"Pi - Hex - 0.tqz", "Pi - Hex - 1.tqz"}));
    for (int b = 0; b < 2; b++) {
        std::string f = read_file(block(b));
        EXPECT_NE(f.find("Blocksize:\t1500000\r\nTotalBlocks:\t2\r\n"), std::string::npos) << b;
    }
    // Named by its last block, the series decompresses to Pi.
    ProgramRun whole = decompress("pi_series_whole", block(1), 2000017, out + "whole");
    ASSERT_EQ(whole.code, 0) << whole.out;
    std::string text = read_file(out + "whole.txt");
    ASSERT_EQ(text.size(), 2 + 2000017u);
    EXPECT_EQ(sha_hex(text.substr(2, 1000000)), pi_hash_1000000());
    EXPECT_EQ(text.substr(2 + 1000000, 20), tail("pi_tails.txt", "dec", 1000020));
    // The folder the first run's block 2 made of it before: read by that
    // block's layout, digit 1,000,001 on would come from the second run's
    // block 1.
    write_file(block(2), old2);
    ProgramRun view = run_program("pi_mixed_view", "4\n" + block(2) + "\n0\n1000001\n20\n");
    EXPECT_EQ(view.code, 1) << view.out;
    // Block 0, checked at the opening, disagrees with block 2, the file named.
    EXPECT_NE(view.out.find("Mismatching Block File\nBlocksize: 1500000 in this file, 1000000 in block 2.\n"
                            "File: " + block(0) + "\nNamed file: " + block(2) + "\n"),
              std::string::npos)
        << view.out;
    ProgramRun mixed = decompress("pi_mixed_decompress", block(2), 2000017, out + "mixed");
    EXPECT_EQ(mixed.code, 1) << mixed.out;
    EXPECT_NE(mixed.out.find("Mismatching Block File"), std::string::npos) << mixed.out;
    EXPECT_FALSE(std::filesystem::exists(out + "mixed.txt"));
    ProgramRun compare = run_program("pi_mixed_compare", "5\n" + block(2) + "\n" + out + "whole.txt\n");
    EXPECT_EQ(compare.code, 1) << compare.out;
    EXPECT_NE(compare.out.find("Mismatching Block File"), std::string::npos) << compare.out;
    EXPECT_EQ(compare.out.find("First mismatch"), std::string::npos) << compare.out;
}

// The Digit Viewer's compressor publishes its series the same way: a second
// compression into the folder with larger blocks leaves only its own blocks.
TEST(E2eOutput, CompressedSeriesRewrittenWithOtherBlocksReplacesTheEarlierOne) {
    std::string out = fresh_folder("compress_series_out");
    auto digits = [](uint32_t seed) {
        std::string s(2500000, '0');
        uint32_t x = seed;
        for (char& c : s) {
            x = x * 1103515245u + 12345u;
            c = char('0' + (x >> 16) % 10);
        }
        return s;
    };
    std::string series = out + "D/";
    auto compress = [&](const std::string& name, const std::string& text, uint64_t per_file) {
        write_file(out + name + ".txt", "3." + text);
        return run_program(name, "4\n" + out + name + ".txt\n1\n2500000\n" + std::to_string(per_file) +
                                     "\nDigits\nD\n" + out + "\nD\n0\n");
    };
    ProgramRun first = compress("a", digits(1), 1000000);
    ASSERT_EQ(first.code, 0) << first.out;
    ASSERT_EQ(names_in(series).size(), 3u);
    std::string b = digits(2);
    ProgramRun second = compress("b", b, 2000000);
    ASSERT_EQ(second.code, 0) << second.out;
    EXPECT_EQ(names_in(series), (std::vector<std::string>{"D - Dec - 0.tqz", "D - Dec - 1.tqz"}));
    for (const char* named : {"D - Dec - 0.tqz", "D - Dec - 1.tqz"}) {
        ProgramRun whole = decompress("compress_whole", series + named, 2500000, out + "whole");
        ASSERT_EQ(whole.code, 0) << whole.out;
        EXPECT_EQ(read_file(out + "whole.txt"), "3." + b) << named;
    }
}
