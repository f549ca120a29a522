// Custom Compute: each dialog's accepted and refused values, the start
// refusals, and a whole small run.
#include <gtest/gtest.h>

#include <filesystem>

#include "console.h"

namespace {

// The text of the last settings screen of a session.
std::string last_screen(const std::string& out) {
    size_t at = out.rfind("Custom Compute a Constant\n\nCurrent Settings");
    return at == std::string::npos ? std::string() : out.substr(at);
}

bool has(const std::string& text, const std::string& what) {
    return text.find(what) != std::string::npos;
}

TEST(E2eCustomCompute, DefaultScreen) {
    WorkDir d;
    RunResult r = run_program(d, "3\n9\n");
    std::string s = last_screen(r.out);
    EXPECT_TRUE(has(
        s,
        "  1     Constant:    Pi\n  2     Algorithm:   Chudnovsky Formula\n\n"
        "  3     Decimal Digits:        50,000,000\n  4     Hexadecimal Digits:    41,524,102\n\n"))
        << s;
    EXPECT_TRUE(has(s, "  6     Write Digits To:   Default Path\n"
                       "  7     Compress Output:   No - Write digits to a text file.\n\n"
                       "  8     Computation Mode:    Ram Only\n"
                       "        Swap Disks:            N/A\n\n"
                       "        Memory Needed:    "));
    EXPECT_TRUE(has(s, "        Disk Needed:      0 bytes  +  "));
    EXPECT_TRUE(
        has(s, " for output\n\n  0     Start Computation!\n\noption: \noption: \nEnd of input."))
        << "Ram Only offers 0 to 8: 9 is asked again";
    EXPECT_EQ(r.code, 1);
}

TEST(E2eCustomCompute, DecimalDigits) {
    WorkDir d;
    RunResult r = run_program(d, "3\n3\n27\nabc\n28\n");
    EXPECT_TRUE(has(
        r.out,
        "Select the # of decimal digits to compute:\nDigits: \nError: # of digits is out of range\n"
        "Digits: \nDigits: \n"))
        << r.out;
    std::string s = last_screen(r.out);
    EXPECT_TRUE(has(s, "  3     Decimal Digits:        28\n  4     Hexadecimal Digits:    24\n"))
        << s;
}

TEST(E2eCustomCompute, HexadecimalDigits) {
    WorkDir d;
    RunResult r = run_program(d, "3\n4\n23\n1\n99999999999999999\n24\n");
    EXPECT_EQ(count_of(r.out, "Error: # of digits is out of range\n"), 3) << r.out;
    std::string s = last_screen(r.out);
    EXPECT_TRUE(has(s, "  3     Decimal Digits:        28\n  4     Hexadecimal Digits:    24\n"))
        << s;

    RunResult off = run_program(d, "3\n4\n0\n");
    s = last_screen(off.out);
    EXPECT_TRUE(has(
        s, "  3     Decimal Digits:        50,000,000\n  4     Hexadecimal Digits:    Disabled\n"));
    // A decimal count turns hexadecimal output on again.
    RunResult again = run_program(d, "3\n4\n0\n3\n1000\n");
    EXPECT_TRUE(has(last_screen(again.out), "  4     Hexadecimal Digits:    831\n"));
}

TEST(E2eCustomCompute, ConstantMenuAndSqrtRadicand) {
    WorkDir d;
    RunResult r = run_program(d, "3\n1\n6\n7\n11\n0\n1\n0\n4\n65536\n2\n");
    EXPECT_TRUE(has(r.out, "Enter your choice:\noption: \noption: \noption: \noption: \n")) << r.out;
    EXPECT_TRUE(has(r.out, "Square Root of n\nn = \nn = \nn = \n"));
    EXPECT_EQ(
        count_of(r.out,
                 "This number is a perfect square.\nPlease choose something more interesting :)\n"),
        2);
    std::string s = last_screen(r.out);
    EXPECT_TRUE(has(s, "  1     Constant:    Sqrt(2)\n  2     Algorithm:   Newton's Method\n"))
        << s;

    RunResult big = run_program(d, "3\n1\n0\n4294967295\n");
    EXPECT_TRUE(has(last_screen(big.out), "Constant:    Sqrt(4294967295)\n"));
}

TEST(E2eCustomCompute, EulerExponentsAndAlgorithmMenu) {
    WorkDir d;
    // 102 digits: H = 85, a = 5. Algorithm 0 shows 5, 1 shows 6, 2 both.
    RunResult r = run_program(d, "3\n1\n10\n3\n102\n2\n0\n4\n2\n2\n3\n");
    EXPECT_TRUE(has(r.out, "  2     Algorithm:   Brent-McMillan with Refinement  ( n = 2^5 )\n"))
        << r.out;
    EXPECT_TRUE(has(r.out, "  2     Algorithm:   Brent-McMillan  ( n = 2^6 )\n"));
    EXPECT_TRUE(has(r.out, "  2     Algorithm:   Compute and Verify  ( n = 2^5 , 2^6 )\n"));
    EXPECT_TRUE(
        has(r.out, "Select an Algorithm:\n\n  1     Brent-McMillan with Refinement      (fastest)\n"
                   "  2     Brent-McMillan (alone)              (~30% slower)\n"
                   "  3     Compute and Verify using both formulas\n\nEnter your choice:\noption: \n"
                   "option: \noption: \n"));
    // Compute and verify writes two sets of files: the output doubles.
    EXPECT_TRUE(has(last_screen(r.out), "  +  374 bytes for output")) << last_screen(r.out);
}

TEST(E2eCustomCompute, OutputPath) {
    WorkDir d;
    RunResult r = run_program(d, "3\n6\n\n/proc/tq_no_such_dir\n" + d.path + "\n");
    EXPECT_TRUE(has(r.out,
                    "Enter the path to write the digits to. (e.g. \"C:\" or \"C:/temp\" )\n\n"
                    "Path: \nError: Unable to write to path.\nPath: "))
        << r.out;
    EXPECT_TRUE(has(last_screen(r.out), "  6     Write Digits To:   " + d.path + "\n"));
    EXPECT_FALSE(d.exists("pathcheck.tqp"));
}

TEST(E2eCustomCompute, OutputFormat) {
    WorkDir d;
    // Too small with hexadecimal output off (1,048,575 digits): a key is awaited.
    RunResult small = run_program(d, "3\n4\n0\n3\n1048575\n4\n0\n7\nx\n");
    EXPECT_TRUE(
        has(small.out,
            "Computation is too small for compression.\n\nPress any key to continue . . . "));
    EXPECT_TRUE(has(last_screen(small.out), "No - Write digits to a text file."));

    // With hexadecimal output on, 1,262,610 digits are too small, 1,262,611 not.
    RunResult hex =
        run_program(d, "3\n3\n1262610\n7\nx\n3\n1262611\n7\n2\n999999\n1048576\n1000000\n");
    EXPECT_EQ(count_of(hex.out, "Computation is too small for compression."), 1);
    EXPECT_TRUE(has(hex.out, "Digits per file: \nDigits per file: \nDigits per file: \n")) << hex.out;
    EXPECT_TRUE(has(last_screen(hex.out),
                    "Yes - Compress digits and split them into multiple\n"
                    "                           files with  1,000,000  digits per file.\n"));

    RunResult one = run_program(d, "3\n7\n1\n");
    EXPECT_TRUE(has(last_screen(one.out), "Yes - Compress digits into one .tqz file."));
}

// The mode table offers every row the size allows, for every constant: the
// last row shown is accepted and the next asked again. A mode the constant
// cannot run is refused on the Start row with its own text, where 0 is then
// asked again.
TEST(E2eCustomCompute, ModeTableRowsBySize) {
    const std::string rows_text[] = {" 1      Ram Only                ",
                                     " 2      Basic Disk Swapping     ",
                                     " 3      Advanced Disk Swapping  "};
    const std::string modes[] = {"Ram Only", "Basic Swap", "Advanced Swap"};
    struct Case {
        std::string constant; // keys of option 1; empty: Pi
        const char* digits;
        int rows;
        std::string refusal;
    } cases[] = {
        {"", "49999999", 1, ""},
        {"", "50000000", 2, ""},
        {"", "99999999", 2, ""},
        {"", "100000000", 3, ""},
        {"1\n10\n", "100000000", 3, "Euler's Constant does not support Advanced Swap Mode yet."},
        {"1\n9\n2\n2\n", "100000000", 3,
         "Catalan Ramanujan does not support Advanced Swap Mode yet."},
    };
    WorkDir d;
    for (const Case& c : cases) {
        std::string rows = std::to_string(c.rows), beyond = std::to_string(c.rows + 1);
        RunResult r = run_program(d, "3\n" + c.constant + "3\n" + c.digits + "\n8\n" + beyond +
                                         "\n" + rows + "\n" + (c.refusal.empty() ? "" : "0\n"));
        std::string what = c.constant + c.digits;
        EXPECT_TRUE(has(r.out, "Select a Mode:\n\nOption      Mode                Memory    Disk "
                               "Memory\n\n" +
                                   rows_text[0]))
            << what;
        for (int row = 2; row <= 3; row++)
            EXPECT_EQ(has(r.out, rows_text[row - 1]), row <= c.rows) << what << " row " << row;
        EXPECT_EQ(has(r.out, "  (beta)\n\n*Memory usage in Advanced Swap Mode can be adjusted (up "
                             "or down).\n\noption: \noption: \n"),
                  c.rows == 3)
            << what;
        EXPECT_TRUE(has(r.out, "\n\noption: \noption: \n\n\nCustom Compute")) << what;
        std::string s = last_screen(r.out);
        EXPECT_TRUE(has(s, "  8     Computation Mode:    " + modes[c.rows - 1] + "\n")) << what;
        if (!c.refusal.empty()) {
            EXPECT_TRUE(has(s, "  0     " + c.refusal + "\n\noption: \noption: \nEnd of input."))
                << what << "\n"
                << s;
        }
        EXPECT_FALSE(has(r.out, "Allocating and Reserving Memory")) << what;
    }
}

// Advanced Swap chosen for Pi, then a constant or algorithm without it: the
// settings screen refuses to start.
TEST(E2eCustomCompute, AdvancedSwapRefusals) {
    WorkDir d;
    RunResult cat = run_program(d, "3\n3\n100000000\n8\n3\n1\n9\n2\n2\n0\n");
    std::string s = last_screen(cat.out);
    EXPECT_TRUE(has(
        s,
        "  0     Catalan Ramanujan does not support Advanced Swap Mode yet.\n\noption: \noption: \n"))
        << s;
    EXPECT_TRUE(has(s, " 10     I/O Buffer:       "));
    EXPECT_TRUE(has(s, " 12     Memory Needed:    "));
    EXPECT_TRUE(has(s, "  ( Minimum = "));
    EXPECT_EQ(cat.code, 1);

    RunResult euler = run_program(d, "3\n3\n100000000\n8\n3\n1\n10\n0\n");
    EXPECT_TRUE(has(
        last_screen(euler.out),
        "  0     Euler's Constant does not support Advanced Swap Mode yet.\n\noption: \noption: \n"));

    // Lowering the digits makes it Basic Swap, and startable again.
    RunResult back = run_program(d, "3\n3\n100000000\n8\n3\n1\n10\n3\n60000000\n");
    std::string b = last_screen(back.out);
    EXPECT_TRUE(has(
        b, "  8     Computation Mode:    Basic Swap\n  9     Swap Disks:          None Selected"));
    EXPECT_TRUE(has(b, "  0     Start Computation!"));
}

TEST(E2eCustomCompute, AdvancedSwapDialogs) {
    WorkDir d;
    std::string to_adv = "3\n3\n100000000\n8\n3\n";
    RunResult r = run_program(d, to_adv + "10\n262143\n256K\n11\n100KB\n12\n1K\n");
    EXPECT_TRUE(has(r.out, "Bytes: \nBelow Minimum\n\nBytes: ")) << r.out;
    std::string s = last_screen(r.out);
    EXPECT_TRUE(has(s, " 11     Min I/O Size:      256 KB\n")) << s;
    EXPECT_TRUE(has(s, " 10     I/O Buffer:        256 KB per disk\n")) << s;
    RunResult sized = run_program(d, to_adv + "11\n768MB\n10\n1.5 M\n");
    EXPECT_TRUE(has(last_screen(sized.out), " 11     Min I/O Size:      768 MB\n"));
    EXPECT_TRUE(has(last_screen(sized.out), " 10     I/O Buffer:       1.50 MB per disk\n"));
    // A cap below the minimum is raised to it.
    size_t need = s.find(" 12     Memory Needed:    ");
    size_t minimum = s.find("  ( Minimum = ");
    ASSERT_NE(need, std::string::npos);
    ASSERT_NE(minimum, std::string::npos);
    std::string a = s.substr(need + 26, minimum - need - 26);
    std::string b = s.substr(minimum + 14, s.find(" )", minimum) - minimum - 14);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(has(r.out, "Minimum     (5-step convolution):   "));
    EXPECT_TRUE(has(r.out, "Recommended (3-step convolution):   "));

    // 16 EB is 2^64 bytes: it must not wrap to 0 (and pass as the minimum).
    RunResult huge = run_program(d, to_adv + "12\n16E\n");
    EXPECT_TRUE(has(last_screen(huge.out),
                    "  0     Cannot Start: 64-bit is required to use more than 2GB of memory."))
        << last_screen(huge.out);
}

TEST(E2eCustomCompute, SwapDisks) {
    WorkDir d;
    std::string to_basic = "3\n3\n50000000\n8\n2\n";
    std::filesystem::create_directory(d.file("sw"));
    std::filesystem::create_directory(d.file("sw2"));
    std::filesystem::create_directory_symlink("sw", d.file("link"));
    // One folder in other spellings (a trailing "/", ".", "..", a link) is
    // refused as the disk it already is: two disks in one folder would give
    // every swap number's two files one path.
    RunResult r = run_program(d, to_basic + "9\n2\n/proc/tq_no_such_dir\n" + d.path +
                                     "/sw\nsw/\n./sw/.\nsw2/../sw\nlink\nsw2\n");
    EXPECT_TRUE(has(r.out, "Path 0: \nError: Unable to write to path.\nPath 0: \nPath 1: \n"
                           "Error: This folder is already Path 0.\nPath 1: \n"))
        << r.out;
    EXPECT_EQ(count_of(r.out, "Error: This folder is already Path 0.\n"), 4) << r.out;
    std::string s = last_screen(r.out);
    EXPECT_TRUE(has(s, "  9     Swap Disks:          2\n")) << s;
    EXPECT_TRUE(has(s, " per disk )"));

    RunResult none = run_program(d, to_basic + "9\n0\n");
    EXPECT_TRUE(has(
        none.out, "        3 - Ideally, (though not required), the disks should be empty.\n\n\n"));
    EXPECT_TRUE(has(last_screen(none.out),
                    "  9     Swap Disks:          None Selected - Use Default Path\n"));
}

TEST(E2eCustomCompute, ThreadingMode) {
    WorkDir d;
    RunResult r = run_program(d, "3\n5\n9\n3\n5\n0\n");
    EXPECT_TRUE(has(r.out, "Select a threading mode: \n\n k      Threads\n")) << r.out;
    EXPECT_TRUE(has(r.out, "\nk = \nk = \n"));
    EXPECT_TRUE(has(r.out, "  5     Threading Mode:    8 threads\n"));
    EXPECT_TRUE(has(last_screen(r.out), "  5     Threading Mode:    Multi-Threading Disabled\n"));
}

// Sqrt(2) to 130 digits, hexadecimal off: the whole road from the settings
// screen to the digit file, the summary and the validation file.
TEST(E2eCustomCompute, SmallRunEndToEnd) {
    WorkDir d;
    RunResult r = run_program(d, "3\n1\n0\n2\n3\n130\n4\n0\n0\n");
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(has(r.out, "Constant :  Sqrt(2)\nAlgorithm:  Newton's Method\n\n"
                           "Decimal Digits    :   130\nHexadecimal Digits:   Disabled\n\n"))
        << r.out;
    EXPECT_TRUE(has(r.out, "Mode   :    Ram Only\n\nStart Time: "));
    EXPECT_TRUE(has(r.out, "Allocating and Reserving Memory...      "));
    EXPECT_TRUE(has(r.out, "Begin Computation:\n\n"));
    // Digits 51 to 130 of Sqrt(2) (reference digits of the shared test data):
    // one full row ending at 100 and a partial row of 30.
    EXPECT_TRUE(has(r.out, "Last Digits:  Sqrt(2)\n"
                           "8073176679 7379907324 7846210703 8850387534 3276415727  :  100\n"
                           "3501384623 0912297024 9248360558 \n\n"));
    EXPECT_TRUE(has(r.out, "Total Computation Time:                 "));
    EXPECT_TRUE(has(r.out, "Result File: Validation - Sqrt(2) - 130.txt"));
    std::string digits = d.read("Sqrt(2) - Dec - Newton.txt");
    EXPECT_EQ(digits, "1.4142135623730950488016887242096980785696718753769480731766797379907324"
                      "784621070388503875343276415727350138462309122970249248360558");
    EXPECT_TRUE(d.exists("Validation - Sqrt(2) - 130.txt"));
    EXPECT_FALSE(d.exists("pathcheck.tqp"));

    // Advanced Options, choice 0: the Benchmark Validator accepts the file.
    RunResult v = run_program(d, "6\n0\nValidation - Sqrt(2) - 130.txt\n");
    EXPECT_TRUE(has(v.out, "Validation Passed!")) << v.out;
    EXPECT_EQ(v.code, 0);
}

// A pool the system cannot back ends the program with the allocation message
// before the run is timed; an earlier result in the folder stays as it was.
TEST(E2eCustomCompute, PoolThatCannotBeCommittedEndsBeforeTheRun) {
    WorkDir d;
    {
        std::ofstream earlier(d.file("Sqrt(2) - Dec - Newton.txt"), std::ios::binary);
        earlier << "1.41421356237309504880";
    }
    RunResult r = run_program(d, "3\n1\n0\n2\n3\n130\n4\n0\n0\n", "TESSARY_TEST_COMMIT_FAULT=1");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(has(r.out, "Allocating and Reserving Memory...      \n\nInsufficient Memory or "
                           "address space.\n\nPress any key to continue . . . "))
        << r.out;
    EXPECT_FALSE(has(r.out, "Begin Computation:"));
    EXPECT_EQ(d.read("Sqrt(2) - Dec - Newton.txt"), "1.41421356237309504880");
    EXPECT_FALSE(d.exists("Validation - Sqrt(2) - 130.txt"));
}

// The first 150 digits of Sqrt(2) after the point (shared reference digits).
const char* const SQRT2_150 =
    "4142135623730950488016887242096980785696718753769480731766797379907324"
    "7846210703885038753432764157273501384623091229702492483605585073721264"
    "4121497099";

// The last-digits block: rows start at multiples of 50 of the expansion.
TEST(E2eCustomCompute, LastDigitsBlockLayout) {
    struct Case {
        int digits;
        std::string block;
    } cases[] = {
        // Fewer than 100: every digit from the first; a partial row ends in "\n".
        {40, std::string(SQRT2_150, 10) + " " + std::string(SQRT2_150 + 10, 10) + " " +
                 std::string(SQRT2_150 + 20, 10) + " " + std::string(SQRT2_150 + 30, 10) + " \n\n"},
        // A multiple of 50: two full rows and no extra line end.
        {150, "8073176679 7379907324 7846210703 8850387534 3276415727  :  100\n"
              "3501384623 0912297024 9248360558 5073721264 4121497099  :  150\n\n"},
    };
    for (const Case& c : cases) {
        WorkDir d;
        RunResult r = run_program(d, "3\n1\n0\n2\n3\n" + std::to_string(c.digits) + "\n4\n0\n0\n");
        ASSERT_EQ(r.code, 0) << r.out;
        EXPECT_TRUE(has(r.out, "Last Digits:  Sqrt(2)\n" + c.block)) << c.digits << "\n" << r.out;
    }
}

} // namespace
