// Console output: byte-size texts, grouped numbers, the 2046-byte limit,
// colours on redirected output and the Windows error texts.
#include "helper.h"

#include "runtime/format.h"
#include "runtime/runtime.h"

#include <gtest/gtest.h>
#include <string>

// Checks the console layer at two levels. The number formatters are called directly and their
// returned length is used to cut the text out of a local buffer. The printing calls run inside
// HELPER_CASE bodies, which run_helper starts by name and whose whole output and exit code the
// TEST then compares. A helper case and the string naming it must therefore change together, and
// so must each printed text and its expected copy.
static std::string bytes_text(uint64_t b, int32_t mode, bool console) {
    char out[32];
    uint32_t n = format_bytes(out, b, mode, console);
    return std::string(out, n);
}

// Mode 0 cuts digits off: 1023 / 1024 = 0.999 shows as 0.99 KB. Mode 1 rounds up: 1025 / 1024 =
// 1.0009 becomes 1.01 KB. The unit is settled before that rounding, so 1023990 bytes (999.99 KB)
// ends as " 1000 KB" and does not move on to MB. Mode -1 first carries long runs of one bits, then
// cuts: 16 GB less 5 MB has eleven ones at the top and becomes 16.0 GB.
TEST(ConsoleBytes, ConsoleFormsByMode) {
    struct Case {
        uint64_t bytes;
        int32_t mode;
        const char* text;
    } cases[] = {
        {0, 0, "0 bytes"},
        {999, 0, "999 bytes"},
        {1000, 0, "0.97 KB"},
        {1000, 1, "0.97 KB"}, // below 1024 the mode does not matter
        {1023, 0, "0.99 KB"},
        {1024, 0, "1.00 KB"},
        {1536, 0, "1.50 KB"},
        {10239, 0, "9.99 KB"},
        {10240, 0, "10.0 KB"},
        {102399, 0, "99.9 KB"},
        {102400, 0, " 100 KB"},
        {1048575, 0, "0.99 MB"},
        {1048576, 0, "1.00 MB"},
        {1ull << 33, 0, "8.00 GB"},
        {1ull << 63, 0, "8.00 EB"},
        {~0ull, 0, "15.9 EB"},
        {1025, 1, "1.01 KB"},
        {1048576, 1, "1.00 MB"},
        {1040000, 1, "1.00 MB"},
        {10235, 1, "10.00 KB"},
        {1023990, 1, " 1000 KB"},
        {(1ull << 30) - 4096, -1, "1.00 GB"},
        {(1ull << 30) - 4096, 0, "0.99 GB"},
        {(1ull << 30) - 1, -1, "1.00 GB"},
        {(7ull << 30) / 2, -1, "3.50 GB"},
        {(16ull << 30) - (5ull << 20), -1, "16.0 GB"},
        {(16ull << 30) - (5ull << 20), 0, "15.9 GB"},
        {~0ull, -1, "15.9 EB"}, // a run through bit 63 cannot carry
    };
    for (const Case& c : cases)
        EXPECT_EQ(bytes_text(c.bytes, c.mode, true), c.text) << c.bytes << " mode " << c.mode;
}

// The carry of mode -1 applies to this form too, so 2^30 - 4096, eighteen ones in a row, still
// reads 1.00 GB.
TEST(ConsoleBytes, BufferFormsByMode) {
    struct Case {
        uint64_t bytes;
        int32_t mode;
        const char* text;
    } cases[] = {
        {999, 0, "999 bytes"},
        {1000, 0, "0.97 KB"},
        {1024, 0, "1.00 KB"},
        {102400, 0, "100 KB"}, // no blank in the buffer form
        {1048575, 0, "0.99 MB"},
        {1ull << 33, 0, "8.00 GB"},
        {(1ull << 30) - 4096, -1, "1.00 GB"},
        {(1ull << 30) - 4096, 0, "0.99 GB"},
        {(7ull << 30) / 2, -1, "3.50 GB"},
        {1025, 1, "1.00 KB"}, // no rounding up in the buffer form
    };
    for (const Case& c : cases)
        EXPECT_EQ(bytes_text(c.bytes, c.mode, false), c.text) << c.bytes << " mode " << c.mode;
}

TEST(ConsoleBytes, CarryOfOnesRuns) {
    // Six ones are the shortest run that carries: bits 3 to 8 clear and bit 9 is set, 504 to 512.
    EXPECT_EQ(format_carry_ones_run(0b111111000), 0b1000000000u);
    EXPECT_EQ(format_carry_ones_run(0b11111011111), 0b11111011111u); // runs of 5 pass
    // The seven ones in bits 2 to 8 carry into bit 9. The lone bit 0 below the run is dropped as
    // well, and the four ones that now stand at the top are too few to carry again.
    EXPECT_EQ(format_carry_ones_run(0b1110111111101), 0b1111000000000u);
    EXPECT_EQ(format_carry_ones_run(0b111111), 0b1000000u); // a run reaching bit 0
}

TEST(ConsoleGrouped, DigitsAndSeparators) {
    char out[32];
    struct Case {
        uint64_t v;
        const char* text;
    } cases[] = {{0, "0"},
                 {999, "999"},
                 {1000, "1,000"},
                 {1234567, "1,234,567"},
                 {50000000, "50,000,000"},
                 {~0ull, "18,446,744,073,709,551,615"}};
    // The call is an argument of the string constructor, so out is filled before the constructor
    // copies from it.
    for (const Case& c : cases)
        EXPECT_EQ(std::string(out, format_grouped(out, c.v)), c.text);
}

// The four return values are printed last, so that one output shows both the padded texts and the
// counts reported for them.
HELPER_CASE(print_grouped) {
    uint32_t a = console_print_grouped(0, 0);
    console_print(L"|");
    uint32_t b = console_print_grouped(1234567, 12);
    console_print(L"|");
    uint32_t c = console_print_grouped(5, 60);
    console_print(L"|");
    uint32_t d = console_print_grouped(~0ull, 0);
    console_printf("|%u %u %u %u", a, b, c, d);
}

TEST(ConsoleGrouped, FieldWidthsAndCounts) {
    HelperResult r = run_helper("print_grouped");
    EXPECT_EQ(r.code, 0);
    // Blanks go on the left and are part of the count: 1,234,567 has 9 characters, so width 12
    // adds 3 and returns 12. Width 0 adds none, and the largest value returns its own 26.
    std::string expect =
        "0|   1,234,567|" + std::string(59, ' ') + "5|" + "18,446,744,073,709,551,615|1 12 60 26";
    EXPECT_EQ(r.out, expect);
}

// A text of n bytes after conversion (n - 1 visible, one terminator): the
// multi-byte characters check that UTF-8 bytes are what is counted.
static std::wstring text_of_bytes(size_t n) {
    std::wstring s(L"\u00e9\u20ac"); // 2 + 3 bytes
    // n must be at least 6, or the unsigned count wraps. For 2046 this adds 2040 letters: 2 + 3 +
    // 2040 = 2045 bytes and the terminator.
    s.append(n - 1 - 5, L'x');
    return s;
}

HELPER_CASE(print_2046) {
    console_print(text_of_bytes(2046).c_str());
    console_print(L"|done");
}
HELPER_CASE(print_2047) {
    console_print(text_of_bytes(2047).c_str());
    console_print(L"|not reached");
}

TEST(ConsolePrint, LimitIs2046BytesWithTerminator) {
    HelperResult ok = run_helper("print_2046");
    EXPECT_EQ(ok.code, 0);
    EXPECT_EQ(ok.out.size(), 2045u + 5u);
    EXPECT_EQ(ok.out.substr(0, 5), "\xc3\xa9\xe2\x82\xac");
    EXPECT_EQ(ok.out.substr(ok.out.size() - 5), "|done");

    // The k is the key press that the closing prompt waits for.
    HelperResult bad = run_helper("print_2047", "k");
    EXPECT_EQ(bad.code, 1);
    // Equality on the whole output also shows that no part of the overlong text was written before
    // the error.
    EXPECT_EQ(bad.out, "Error Printing To Console"
                       "Press any key to continue . . . \n");
}

HELPER_CASE(print_mixed_paths) {
    console_print(L"a");
    console_print_double(0.5);
    console_print(L"b");
    console_print_bytes(1536, 0);
    printf("c"); // plain stdio elsewhere keeps its place too
    console_print(L"d");
    // The colour call must leave no bytes in the redirected output, so the expected text has no
    // escape sequence.
    console_color_red(1);
    console_print_warning(L"warn");
    console_print(L"e");
}

TEST(ConsolePrint, PathsKeepOrderAndNoColourWhenRedirected) {
    HelperResult r = run_helper("print_mixed_paths");
    EXPECT_EQ(r.code, 0);
    // The line break before warn is in none of the helper's own strings. None follows warn, so e
    // stands directly after it.
    EXPECT_EQ(r.out, "a0.5b1.50 KBcd\nwarne");
}

HELPER_CASE(winerr_codes) {
    // 0x20000002 and 0x2000001B carry ENOENT and EFBIG; 0x20000FA0 an errno
    // value (4000) the system has no text for.
    const uint32_t codes[] = {112, 5, 8, 14, 23, 29, 30, 39, 87, 0, 0x20000002, 0x2000001B, 0x20000FA0};
    for (uint32_t c : codes) {
        // The code is set anew before each print, because winerr_print_last takes no argument and
        // reads the stored value.
        winerr_set_last(c);
        winerr_print_last();
    }
}

TEST(WindowsErrors, TextsByCode) {
    HelperResult r = run_helper("winerr_codes");
    const std::string unknown =
        "Unknown Error, See:\nhttps://man7.org/linux/man-pages/man3/errno.3.html\n";
    // With 0x20000000 set, the label changes to System Error Code and only the low part is shown:
    // 0x2000001B prints 27. Plain codes without a text, here 87 and 0, keep the Windows label and
    // get the unknown text.
    EXPECT_EQ(r.out, "Windows Error Code: 112    Disk is Full\n"
                     "Windows Error Code: 5    Access Denied\n"
                     "Windows Error Code: 8    Not Enough Memory\n"
                     "Windows Error Code: 14    Not Enough Memory\n"
                     "Windows Error Code: 23    Cyclic Redundancy Check - Possible Hardware "
                     "Failure\n"
                     "Windows Error Code: 29    Write Fault\n"
                     "Windows Error Code: 30    Read Fault\n"
                     "Windows Error Code: 39    Disk is Full\n"
                     "Windows Error Code: 87    " +
                         unknown + "Windows Error Code: 0    " + unknown +
                         "System Error Code: 2    No such file or directory\n"
                         "System Error Code: 27    File too large\n"
                         "System Error Code: 4000    " + unknown);
}

HELPER_CASE(print_paths) {
    std::wstring ascii(1023, L'a');
    console_print_path(ascii.c_str());
    console_print(L"|");
    // 1,023 characters of 3 bytes: 3,069 bytes, more than one console write takes.
    std::wstring wide = L"b" + std::wstring(1021, L'\x20ac') + L"z";
    console_print_path(wide.c_str());
}

TEST(ConsolePrint, PathsTooLongForOneWriteAreShortenedInTheMiddle) {
    HelperResult r = run_helper("print_paths");
    EXPECT_EQ(r.code, 0) << r.out;
    std::string ascii(1023, 'a');
    // An ASSERT, since the checks below cut the output at byte 1,024, just after the 1,023 letters
    // and the bar.
    ASSERT_EQ(r.out.substr(0, 1024), ascii + "|");
    std::string shown = r.out.substr(1024);
    // 2045 visible bytes and the terminator make up the 2046 that one write takes.
    EXPECT_LE(shown.size(), 2045u);
    EXPECT_EQ(shown.substr(0, 4), "b\xe2\x82\xac");
    EXPECT_EQ(shown.substr(shown.size() - 4), "\xe2\x82\xac"
                                              "z");
    // Whole three-byte characters on both sides of the dots show that the cut never splits a UTF-8
    // sequence.
    EXPECT_NE(shown.find("\xe2\x82\xac...\xe2\x82\xac"), std::string::npos);
}
