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
    // Input from a file is not echoed: each value printed after an answer
    // starts a line of its own, as it would below a typed line.
    EXPECT_EQ(r.out, "\n805306368;\n2684354560;\n1536;\n103;\n100;\n1;\n4096;\n0;\n3458764513820540928;"
                     "\n18446744073709551615;\n2199023255551;\n18446744073709551615;");
}

HELPER_CASE(read_size_long_line) {
    console_printf("%llu;", (unsigned long long)console_read_size());
    console_printf("%llu;", (unsigned long long)console_read_size());
}

TEST(ConsoleInput, LongLineIsCutAfter255AndItsRestDropped) {
    std::string line = std::string(255, '1').replace(0, 1, "0");
    HelperResult r = run_helper("read_size_long_line", line + "77K\n2K\n");
    EXPECT_EQ(r.code, 0);
    // The first 255 characters saturate at 2^64 - 1; the rest of that line
    // never answers the next question.
    EXPECT_EQ(r.out, "\n18446744073709551615;\n2048;");
}

HELPER_CASE(read_option_0_8) {
    uint32_t v = console_read_option(L"option: ", 0, 8);
    console_printf("=%u", v);
}

TEST(ConsoleInput, OptionAsksAgainUntilInRange) {
    HelperResult r = run_helper("read_option_0_8", "9\nabc\n-1\n99999999999999999999999\n 3\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "option: \noption: \noption: \noption: \noption: \n=3");
}

HELPER_CASE(ask_digits_twice) {
    console_print(L"Digits: ");
    console_read_size();
    console_print(L"Digits: ");
    console_read_size();
    console_print(L"\nDone.\n");
}

// Input that is not a terminal echoes no line end: a prompt asked again after
// a refused answer still starts its own line, and text that begins with its
// own line break gets no second one.
TEST(ConsoleInput, PromptAfterAnAnswerFromAFileStartsItsOwnLine) {
    HelperResult r = run_helper("ask_digits_twice", "1e999\n100\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "Digits: \nDigits: \nDone.\n");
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
    struct Case {
        const char* bytes;
        const char* chars;
    } cases[] = {
        {"a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xff", "61,e9,20ac,1f600,fffd,"},
        // A broken sequence is one U+FFFD and the byte that broke it is read
        // again: the line end after a lone lead byte stays a line end.
        {"3\xc3\n1\n", "33,fffd,a,31,a,"},
        {"\xe2\x82z", "fffd,7a,"},
        // Overlong forms, surrogates and values past U+10FFFF are malformed.
        {"\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80", "fffd,fffd,fffd,fffd,fffd,fffd,fffd,fffd,fffd,"},
        {"\xf0\x9f\x98", "fffd,"},
    };
    for (const Case& c : cases) {
        HelperResult r = run_helper("getc_utf8", c.bytes);
        EXPECT_EQ(r.out, c.chars) << c.bytes;
    }
}

HELPER_CASE(lines_utf8) {
    for (;;) {
        wchar_t line[16];
        bool malformed = true;
        uint64_t n = console_read_text_line(line, 16, &malformed);
        console_printf("%llu%s;", (unsigned long long)n, malformed ? "!" : "");
    }
}

// A line says whether its bytes were UTF-8: a broken byte anywhere in it,
// also past the characters kept, marks it; a typed U+FFFD does not.
TEST(ConsoleInput, LinesTellWhetherTheyWereUtf8) {
    HelperResult r = run_helper("lines_utf8", "ab\n\xef\xbf\xbd\nd\xff\n\xe2\x82\n" +
                                                  std::string(20, 'x') + "\xc3\nok\n");
    EXPECT_EQ(r.out, "\n2;\n1;\n2!;\n1!;\n21!;\n2;\nEnd of input.\n");
}

HELPER_CASE(scan_numbers) {
    for (;;) {
        uint64_t v = 0;
        if (console_scan_u64(&v))
            console_printf("%llu;", (unsigned long long)v);
        else
            console_printf("no;");
    }
}

// Each answer is one whole line: what a line holds beyond a number never
// answers the next question, and numbers may be typed as they are printed.
TEST(ConsoleInput, NumbersAreReadOneLineAtATime) {
    struct Case {
        const char* input;
        const char* read;
    } cases[] = {
        {"3\xc3\n1\n", "\nno;\n1;"},
        {"1,000,000\n7\n", "\n1000000;\n7;"},
        {"1e6\n7\n", "\nno;\n7;"},
        {"3 4\n5\n", "\nno;\n5;"},
        {" 42\t\n\n   \n8\n", "\n42;\n8;"},
        {"18,446,744,073,709,551,615\n", "\n18446744073709551615;"},
        {"18446744073709551616\n", "\nno;"},
        {"1,00\n1000,000\n,100\n100,\n12,345\n", "\nno;\nno;\nno;\nno;\n12345;"},
        {"-1\n+1\n", "\nno;\nno;"},
    };
    for (const Case& c : cases) {
        HelperResult r = run_helper("scan_numbers", c.input);
        EXPECT_EQ(r.code, 1) << c.input;
        EXPECT_EQ(r.out, std::string(c.read) + "\nEnd of input.\n") << c.input;
    }
}
