// Fatal ends: exact texts, colours (none when redirected) and exit codes.
#include "helper.h"

#include "platform/platform.h"
#include "runtime/runtime.h"

#include <gtest/gtest.h>
#include <cerrno>
#include <cstdio>

// Checks how the program ends on fatal errors. Since such a call does not return, each one sits in
// its own helper case, and the test compares the exit code and the complete output, which closes
// with the PAUSE prompt. Where a "not reached" print follows the call, its text would spoil the
// comparison if the call came back. The errno mapping does not end the process and is tested
// directly.
static const std::string PAUSE = "Press any key to continue . . . \n";

HELPER_CASE(fatal_error_case) {
    fatal_error(L"Something failed.");
}
HELPER_CASE(fatal_allocation_case) {
    fatal_allocation_failure();
}
// The exit code is the argument, so a pause can also end a successful run, and no blank line comes
// before the prompt.
HELPER_CASE(fatal_pause_exit_0) {
    console_print(L"x");
    fatal_pause_exit(0);
}
HELPER_CASE(fatal_assertion_case) {
    fatal_assertion(L"Critical Algorithmic Failure: ", L"Status Printing", L"Stack Overflow");
}
// Empty parts keep their line breaks: the two after the second part and the three after the third
// become five in a row.
HELPER_CASE(fatal_assertion_empty) {
    fatal_assertion(L"Invalid Data Alignment: ", L"", L"");
}
HELPER_CASE(fatal_hardware_case) {
    fatal_hardware_error();
}
// Attempts 1, 2 and 4 return, and 4 prints just two line breaks, as the bar after it shows.
// Attempt 3 ends the program.
HELPER_CASE(attempts_1_2_4_then_3) {
    fatal_report_attempt(1);
    fatal_report_attempt(2);
    fatal_report_attempt(4);
    console_print(L"|");
    fatal_report_attempt(3);
    console_print(L"not reached");
}
HELPER_CASE(close_fails) {
    FILE* f = fopen("/dev/full", "w");
    fputs("data", f); // the buffered write fails when the close flushes it
    file_close_checked(f);
    console_print(L"not reached");
}
HELPER_CASE(seek_fails) {
    FILE* f = fopen("/dev/null", "r");
    // 2^64 - 1 is beyond the largest signed 64-bit file offset, so the seek fails whatever the
    // file is.
    file_seek_checked(f, ~0ull);
    console_print(L"not reached");
}

// Compared byte for byte, spelling included, so the program's wording and this copy must change
// together.
static const std::string ADVICE = "If this error shows up consistantly with the current options,\n"
                                  "please report it as a bug.\n"
                                  "\n"
                                  "If this error comes and goes with the current options,\n"
                                  "please check your hardware for reliability issues.\n"
                                  "Are you overclocking?\n"
                                  "\n"
                                  "Terminating Program...\n";

TEST(Fatal, TextsAndExitCodes) {
    struct Case {
        const char* name;
        int code;
        std::string out;
    } cases[] = {
        {"fatal_error_case", 1, "\n\nSomething failed.\n\n" + PAUSE},
        {"fatal_allocation_case", 1, "\n\nMemory Allocation Failure.\n\n" + PAUSE},
        {"fatal_pause_exit_0", 0, "x" + PAUSE},
        {"fatal_assertion_case", 1,
         "\n\nFATAL ERROR: Assertion Failure\n\nCritical Algorithmic Failure: Status "
         "Printing\n\nStack Overflow\n\n\n" +
             ADVICE + PAUSE},
        {"fatal_assertion_empty", 1,
         "\n\nFATAL ERROR: Assertion Failure\n\nInvalid Data Alignment: \n\n\n\n\n" + ADVICE +
             PAUSE},
        {"fatal_hardware_case", 1,
         "\n\n\n\nHARDWARE ERROR DETECTED:\nAn error has been detected.\nNo attempt will made to "
         "correct it because ECC is disabled.\n\nPlease check your hardware. :)\n\n" +
             PAUSE},
        {"attempts_1_2_4_then_3", 1,
         "\n\nMultiplication Failure:\nRe-attempting with same parameters...\n"
         "\n\nSecond Attempt Failed: Possible Software Bug.\nRe-attempting with different "
         "parameters...\n"
         "\n\n|\n\nThird Attempt Failed: Unable to determine cause of error.\nTerminating "
         "Program...\n" +
             PAUSE},
        {"close_fails", 1, "\n\nUnable to close file.\n\n" + PAUSE},
        {"seek_fails", 1, "\n\nError Reading File.\n\n" + PAUSE},
    };
    for (const Case& c : cases) {
        // One key is supplied to each case, enough for the single prompt at its end.
        HelperResult r = run_helper(c.name, "k");
        EXPECT_EQ(r.code, c.code) << c.name;
        EXPECT_EQ(r.out, c.out) << c.name;
    }
    // The wait for a key returns at end of input: the end is the same.
    HelperResult eof = run_helper("fatal_error_case", "");
    EXPECT_EQ(eof.code, 1);
    EXPECT_EQ(eof.out, "\n\nSomething failed.\n\n" + PAUSE);
}

TEST(Fatal, ErrnoMapsToWindowsCodes) {
    EXPECT_EQ(platform_error_from_errno(EACCES, false), 5u);
    EXPECT_EQ(platform_error_from_errno(EPERM, true), 5u);
    EXPECT_EQ(platform_error_from_errno(ENOMEM, false), 8u);
    // The flag tells a write from a read: the same EIO gives 30 for a read and 29 for a write.
    EXPECT_EQ(platform_error_from_errno(EIO, false), 30u);
    EXPECT_EQ(platform_error_from_errno(EIO, true), 29u);
    EXPECT_EQ(platform_error_from_errno(ENOSPC, true), 112u);
    EXPECT_EQ(platform_error_from_errno(EDQUOT, true), 112u);
    // An errno without a Windows code of its own is kept in the low bits: ENOENT, 2, becomes
    // 0x20000002.
    EXPECT_EQ(platform_error_from_errno(ENOENT, false), 0x20000000u | ENOENT);
    // A failed open sets the calling thread's last error.
    EXPECT_LT(platform_file_open(L"/nonexistent-dir/x", PLATFORM_OPEN_READ), 0);
    EXPECT_EQ(winerr_last(), 0x20000000u | ENOENT);
    // rfind with position 0 can match only at the start, so this is a prefix test. winerr_text
    // gives the unknown text for this code, although winerr_print_last prints the system's own
    // message for it.
    EXPECT_EQ(std::wstring(winerr_text(winerr_last())).rfind(L"Unknown Error, See:\n", 0), 0u);
}
