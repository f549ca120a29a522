// Console input: the size parser, option reading, and end of input.
#include "helper.h"

#include "runtime/runtime.h"

#include <gtest/gtest.h>

HELPER_CASE(read_sizes) {
    for (int i = 0; i < 12; ++i)
        console_printf("%llu;", (unsigned long long)console_read_size());
}

TEST(ConsoleInput, SizeParser) {
    // One line per case; the empty line between is skipped.
    HelperResult r = run_helper("read_sizes", "768MB\n2.5GB\n1.5 k\n0.1K\n100\n1.5\n4096 bytes\n"
                                              "  2G\r\n\r\n3e\n99999999999999999999\n"
                                              "1.999999999999T\n16E\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "805306368;2684354560;1536;103;100;1;4096;0;3458764513820540928;"
                     "18446744073709551615;2199023255551;18446744073709551615;");
}

HELPER_CASE(read_size_long_line) {
    console_printf("%llu;", (unsigned long long)console_read_size());
    console_printf("%llu;", (unsigned long long)console_read_size());
}

TEST(ConsoleInput, LongLineIsCutAfter255) {
    std::string line = std::string(255, '1').replace(0, 1, "0");
    HelperResult r = run_helper("read_size_long_line", line + "77K\n");
    EXPECT_EQ(r.code, 0);
    // The first 255 characters saturate at 2^64 - 1; the rest is the next line.
    EXPECT_EQ(r.out, "18446744073709551615;78848;");
}

HELPER_CASE(read_option_0_8) {
    uint32_t v = console_read_option(L"option: ", 0, 8);
    console_printf("=%u", v);
}

TEST(ConsoleInput, OptionAsksAgainUntilInRange) {
    HelperResult r = run_helper("read_option_0_8", "9\nabc\n-1\n99999999999999999999999\n 3\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "option: option: option: option: option: \n=3");
}

TEST(ConsoleInput, EndOfInputAtAPromptEndsWithExit1) {
    for (const char* input : {"", "9\n", "abc"}) {
        HelperResult r = run_helper("read_option_0_8", input);
        EXPECT_EQ(r.code, 1) << input;
        EXPECT_EQ(r.out.substr(r.out.size() - 15), "\nEnd of input.\n") << input;
    }
    HelperResult size = run_helper("read_sizes", "\n\n");
    EXPECT_EQ(size.code, 1);
    EXPECT_EQ(size.out, "\nEnd of input.\n");
}

HELPER_CASE(wait_keys) {
    bool a = console_wait_key();
    bool b = console_wait_key();
    console_printf("%d%d", a, b);
}

TEST(ConsoleInput, WaitForAKeyReturnsAtEndOfInput) {
    HelperResult r = run_helper("wait_keys", "x");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "Press any key to continue . . . \nPress any key to continue . . . \n10");
}

HELPER_CASE(getc_utf8) {
    wchar_t c;
    while (console_getc(&c))
        console_printf("%x,", (unsigned)c);
}

TEST(ConsoleInput, CharactersAreDecodedFromUtf8) {
    HelperResult r = run_helper("getc_utf8", "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xff");
    EXPECT_EQ(r.out, "61,e9,20ac,1f600,fffd,");
}
