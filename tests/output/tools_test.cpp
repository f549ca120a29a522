// Digit Viewer, compressor and Compare Digits driven through their console
// dialogues with scripted input.
#include "output_test_util.h"

namespace {

std::string digits_text(size_t n, uint32_t seed, const char* alphabet, uint32_t radix) {
    std::string s;
    uint32_t x = seed;
    for (size_t i = 0; i < n; i++) {
        x = x * 1664525u + 1013904223u;
        s += alphabet[(x >> 20) % radix];
    }
    return s;
}

}  // namespace

TEST(CompareDigits, TextFilesAndExtensions) {
    std::string d = test_dir();
    write_file(d + "a.txt", "3.1415");
    write_file(d + "b.txt", "4.1415");
    write_file(d + "c.txt", "3.2415");
    write_file(d + "long.txt", "3.14159");
    write_file(d + "late.txt", "3.1405");
    // The count comes with what it means: full agreement, agreement up to the
    // end of the shorter file, or where the first difference lies.
    EXPECT_EXIT_OUTPUT(compare_digits_menu(), d + "a.txt\n" + d + "b.txt\n", 0,
                       "Comparing:  4  digits matched\nAll digits match.");
    EXPECT_EXIT_OUTPUT(compare_digits_menu(), d + "a.txt\n" + d + "c.txt\n", 0,
                       "Comparing:  0  digits matched\n"
                       "First mismatch at digit 1 after the decimal point.");
    EXPECT_EXIT_OUTPUT(compare_digits_menu(), d + "long.txt\n" + d + "a.txt\n", 0,
                       "Comparing:  4  digits matched\n"
                       "All digits of the shorter file match; the other file holds 5 digits.");
    EXPECT_EXIT_OUTPUT(compare_digits_menu(), d + "late.txt\n" + d + "long.txt\n", 0,
                       "Comparing:  2  digits matched\n"
                       "First mismatch at digit 3 after the decimal point.");
    EXPECT_EXIT_OUTPUT(compare_digits_menu(), d + "a.TXT\n" + d + "b.txt\n", 1,
                       "Unrecognized file extension.");
    EXPECT_EXIT_OUTPUT(compare_digits_menu(), ".txt\n" + d + "b.txt\n", 1,
                       "Unrecognized file extension.");
}

TEST(DigitViewer, CompressDecompressAndCompareRoundTrip) {
    std::string d = test_dir();
    std::string digits = digits_text(1000003, 1, "0123456789", 10);
    write_file(d + "big.txt", "2." + digits);
    // Compress 1,000,003 digits split 1,000,000 per file into a folder "ser".
    std::string script = d + "big.txt\n1\n1000003\n1000000\nBig Constant\nbad/name\nBig\n" + d +
                         "\nser\n0\n";
    EXPECT_EXIT_OUTPUT(viewer_menu(), script, 0, "Compressing:  1,000,003  digits written");
    std::string series = d + "ser/Big - Dec - 1.tqz";
    ASSERT_TRUE(std::filesystem::exists(d + "ser/Big - Dec - 0.tqz"));
    ASSERT_TRUE(std::filesystem::exists(series));
    std::string out = read_file(d + "stdout.txt");
    EXPECT_NE(out.find("may not contain"), std::string::npos) << "unsafe short name accepted";
    // Decompress everything from digit 1 (named by its second block file).
    EXPECT_EXIT_OUTPUT(viewer_menu(), series + "\n1\n1\n2000000\n" + d + "back\n", 0,
                       "Decompressing:  1,000,003  digits written");
    EXPECT_EQ(read_file(d + "back.txt"), "2." + digits);
    // Both orders of a text and a series agree on every digit.
    EXPECT_EXIT_OUTPUT(compare_digits_menu(), series + "\n" + d + "big.txt\n", 0,
                       "Comparing:  1,000,003  digits matched");
    // A series against a text that differs at the first digit.
    write_file(d + "other.txt", std::string("2.") + char('0' + (digits[0] - '0' + 1) % 10) +
                                    digits.substr(1, 200));
    EXPECT_EXIT_OUTPUT(compare_digits_menu(), d + "other.txt\n" + series + "\n", 0,
                       "Comparing:  0  digits matched");
    // A range that needs a missing block file is listed and refused.
    std::filesystem::remove(d + "ser/Big - Dec - 0.tqz");
    EXPECT_EXIT_OUTPUT(viewer_menu(), series + "\n0\n999990\n20\n", 1,
                       "The following missing file(s) are needed to access this range:");
}

// The tools move whole words and buffers at a time: a mismatch in the middle
// of a word, series whose block files end in part-filled words, a range that
// starts inside a word and crosses a block file, and a non-digit far into a
// text are found exactly where digit-by-digit walks would find them.
TEST(DigitViewer, WholeWordPathsAgreeDigitForDigit) {
    std::string d = test_dir();
    std::string digits = digits_text(2345678, 4, "0123456789", 10);
    write_file(d + "a.txt", "3." + digits);
    std::string changed = digits;
    changed[1500016] = char('0' + (changed[1500016] - '0' + 3) % 10);
    write_file(d + "b.txt", "3." + changed);
    // a: three block files of 1,000,000 digits (not a multiple of 19); b: one.
    EXPECT_EXIT_OUTPUT(viewer_menu(),
                       d + "a.txt\n1\n2345678\n1000000\nA\nA\n" + d + "\nsa\n0\n", 0,
                       "Compressing:  2,345,678  digits written");
    EXPECT_EXIT_OUTPUT(viewer_menu(), d + "b.txt\n1\n2345678\n0\nB\nB\n" + d + "\nsb\n0\n", 0,
                       "Compressing:  2,345,678  digits written");
    const std::string sa = d + "sa/A - Dec - 2.tqz", sb = d + "sb.tqz";
    const std::string at = "Comparing:  1,500,016  digits matched\n"
                           "First mismatch at digit 1,500,017 after the decimal point.";
    EXPECT_EXIT_OUTPUT(compare_digits_menu(), sa + "\n" + sb + "\n", 0, at);
    EXPECT_EXIT_OUTPUT(compare_digits_menu(), d + "b.txt\n" + sa + "\n", 0, at);
    EXPECT_EXIT_OUTPUT(compare_digits_menu(), d + "a.txt\n" + d + "b.txt\n", 0, at);
    EXPECT_EXIT_OUTPUT(compare_digits_menu(), d + "a.txt\n" + sa + "\n", 0,
                       "Comparing:  2,345,678  digits matched\nAll digits match.");
    // Digits 999,990 to 1,000,029: from inside a word across block files 0
    // and 1; then the last 25 digits, to the end of the series.
    EXPECT_EXIT_OUTPUT(viewer_menu(), sa + "\n1\n999990\n40\n" + d + "r1\n", 0,
                       "Decompressing:  40  digits written");
    EXPECT_EQ(read_file(d + "r1.txt"), digits.substr(999989, 40));
    EXPECT_EXIT_OUTPUT(viewer_menu(), sa + "\n1\n2345654\n1000\n" + d + "r2\n", 0,
                       "Decompressing:  25  digits written");
    EXPECT_EQ(read_file(d + "r2.txt"), digits.substr(2345653));
    std::string bad = digits;
    bad[1234567] = 'x';
    write_file(d + "bad.txt", "3." + bad);
    EXPECT_EXIT_OUTPUT(viewer_menu(), d + "bad.txt\n1\n2345678\n0\nX\nX\n" + d + "\nsx\n0\n",
                       1, "Invalid Digit");
}

TEST(DigitViewer, HexCompressionChecksItsDigits) {
    std::string d = test_dir();
    std::string hex = digits_text(1000000, 2, "0123456789abcdef", 16);
    write_file(d + "h.txt", "1." + hex);
    std::string script = d + "h.txt\n1\n1000000\nHex\nH\n" + d + "\nh1\n1\n";
    EXPECT_EXIT_OUTPUT(viewer_menu(), script, 0, "Compressing:  1,000,000  digits written");
    EXPECT_EXIT_OUTPUT(compare_digits_menu(), d + "h.txt\n" + d + "h1.tqz\n", 0,
                       "Comparing:  1,000,000  digits matched");
    EXPECT_EXIT_OUTPUT(viewer_menu(), d + "h1.tqz\n1\n1\n100\n" + d + "h1back.txt\n", 0,
                       "Decompressing:  100  digits written");
    EXPECT_EQ(read_file(d + "h1back.txt"), "1." + hex.substr(0, 100));
    hex[77] = 'g';
    write_file(d + "bad.txt", "1." + hex);
    EXPECT_EXIT_OUTPUT(viewer_menu(), d + "bad.txt\n1\n1000000\nHex\nH\n" + d + "\nh2\n1\n", 1,
                       "Invalid Digit");
    // A decimal series against a hexadecimal one.
    std::string dec = digits_text(1000000, 3, "0123456789", 10);
    write_file(d + "d.txt", "1." + dec);
    EXPECT_EXIT_OUTPUT(viewer_menu(), d + "d.txt\n1\n1000000\nDec\nD\n" + d + "\nd1\n0\n", 0,
                       "digits written");
    EXPECT_EXIT_OUTPUT(compare_digits_menu(), d + "d1.tqz\n" + d + "h1.tqz\n", 0,
                       "Mismatching Base");
    // Too few digits ends with exit code 0.
    write_file(d + "small.txt", "1." + dec.substr(0, 999999));
    EXPECT_EXIT_OUTPUT(viewer_menu(), d + "small.txt\n1\n", 0, "Too few digits to compress.");
}

TEST(DigitViewer, RangeGrid) {
    std::string d = test_dir();
    std::string digits = digits_text(200, 4, "0123456789", 10);
    write_file(d + "v.txt", "3." + digits);
    // Start 47, ten digits: 46 blanks (with the group blanks), digits 47-50
    // and " :  50", then digits 51-56.
    std::string line1 = std::string(10, ' ') + " " + std::string(10, ' ') + " " +
                        std::string(10, ' ') + " " + std::string(10, ' ') + " " +
                        std::string(6, ' ') + digits.substr(46, 4) + "  :  50\n";
    std::string line2 = digits.substr(50, 6) + "\n\n";
    EXPECT_EXIT_OUTPUT(viewer_menu(), d + "v.txt\n0\n47\n10\n", 0, line1 + line2);
    EXPECT_EXIT_OUTPUT(viewer_menu(), d + "v.txt\n0\n0\n201\n200\n1000\n", 0,
                       digits.substr(199, 1) + "  :  200\n\n\n");
    EXPECT_EXIT_OUTPUT(viewer_menu(), d + "v.tq\n", 1, "Unrecognized file extension.");
}
