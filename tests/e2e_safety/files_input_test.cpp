// The real program with hostile conditions: a file size limit that works as
// a full disk, a folder where a digit file should go, answers typed the way
// the program prints numbers, a broken UTF-8 byte, and a 1,023-character
// path of three-byte characters.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e_frontend/console.h"

namespace {

// Staged files and folders ("." name ".<pid>-<n>.tmp") anywhere below dir.
int staged_leftovers(const WorkDir& dir) {
    int n = 0;
    for (auto& e : std::filesystem::recursive_directory_iterator(dir.path)) {
        std::string name = e.path().filename().string();
        if (name.size() > 5 && name[0] == '.' && name.substr(name.size() - 4) == ".tmp") n++;
    }
    return n;
}

// Custom Compute of Sqrt(2) with the given decimal digits, then start.
std::string sqrt2(const std::string& digits) {
    return "3\n1\n0\n2\n3\n" + digits + "\n0\n";
}

} // namespace

TEST(Files, FullDiskLeavesNoPartialFileNamesTheFileAndExits1) {
    WorkDir dir;
    {
        std::ofstream old(dir.file("Sqrt(2) - Hex - Newton.txt"));
        old << "1.6a09e667f3bcc908b2fb1366ea957d3e3adec175";
    }
    // 40 blocks of 512 bytes: room for the screen text, not for the 83,000
    // hexadecimal digits; writes past it fail with EFBIG as on a full disk.
    RunResult r = run_program(dir, sqrt2("100000"), "trap '' XFSZ; ulimit -f 40;");
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("Writing Hexadecimal Digits:   \nError Writing File.\n"
                         "File: Sqrt(2) - Hex - Newton.txt\n\n"
                         "System Error Code: 27    File too large\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(dir.read("Sqrt(2) - Hex - Newton.txt"), "1.6a09e667f3bcc908b2fb1366ea957d3e3adec175");
    EXPECT_FALSE(dir.exists("Sqrt(2) - Dec - Newton.txt"));
    EXPECT_EQ(staged_leftovers(dir), 0);
}

TEST(Files, RetryAtEndOfInputPrintsTheFailureBeforeExiting) {
    WorkDir dir;
    // A folder holds the name: the finished file cannot take it.
    std::filesystem::create_directory(dir.file("Sqrt(2) - Hex - Newton.txt"));
    RunResult r = run_program(dir, sqrt2("1000"));
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("\nUnable to open or create file.\nFile: Sqrt(2) - Hex - Newton.txt\n\n"
                         "System Error Code: 21    Is a directory\n"),
              std::string::npos)
        << r.out;
    // The key wait of the retry met the end of input: the failure is said
    // again as the program's last words.
    const std::string last = "Re-attempting...\nPress any key to continue . . . \n\n\n"
                             "Unable to open or create file.\n\nPress any key to continue . . . \n";
    ASSERT_GE(r.out.size(), last.size());
    EXPECT_EQ(r.out.substr(r.out.size() - last.size()), last);
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("Sqrt(2) - Hex - Newton.txt")));
    EXPECT_EQ(staged_leftovers(dir), 0);
}

// Every answer is one line: a broken byte does not swallow the line end, a
// count may be typed with separators, "1e6" is refused whole, and a path too
// long for one console write is shown shortened and used.
TEST(Input, LinesAnswerOneQuestionEach) {
    WorkDir dir;
    std::string part;
    for (int i = 0; i < 84; i++)
        part += "\xe2\x82\xac"; // 84 x U+20AC: 252 bytes
    std::string path;
    for (int i = 0; i < 12; i++)
        path += part + "/";
    path += "\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac"; // 12 * 85 + 3 = 1,023 characters
    std::filesystem::create_directories(dir.file(path));
    std::string input = "3\xc3\n3\n3\n1e6\n1,000\n6\n" + path + "\n0\n";
    RunResult r = run_program(dir, input);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("option: \noption: \n"), std::string::npos);
    EXPECT_NE(r.out.find("Digits: \nDigits: \n"), std::string::npos);
    EXPECT_NE(r.out.find("Decimal Digits:        1,000\n"), std::string::npos);
    EXPECT_EQ(r.out.find("Error Printing To Console"), std::string::npos);
    size_t shown = r.out.rfind("Write Digits To:   " + part.substr(0, 30));
    ASSERT_NE(shown, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\xe2\x82\xac...\xe2\x82\xac", shown), std::string::npos);
    std::string digits = dir.read(path + "/Pi - Dec - Chudnovsky.txt");
    EXPECT_EQ(digits.size(), 1002u);
    EXPECT_EQ(digits.substr(0, 12), "3.1415926535");
    // The program's own Digit Viewer opens the file it wrote there (a path
    // of 1,049 characters), and Compare Digits takes it twice.
    const std::string file = path + "/Pi - Dec - Chudnovsky.txt";
    RunResult view = run_program(dir, "4\n" + file + "\n0\n1\n10\n");
    EXPECT_EQ(view.code, 0) << view.out;
    EXPECT_NE(view.out.find("Total Digits after decimal place: 1,000"), std::string::npos)
        << view.out;
    RunResult same = run_program(dir, "5\n" + file + "\n" + file + "\n");
    EXPECT_NE(same.out.find("All digits match."), std::string::npos) << same.out;
}
