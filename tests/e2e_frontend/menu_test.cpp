// The main menu and its small screens, driven through the real program.
#include <gtest/gtest.h>

#include <cstring>

#include "console.h"

namespace {

// The label on the menu's Version line depends on the build: sse41 has a fixed text of its own,
// while any other variant is put together from its name, so ia32 gives "tessary-ia32 - Windows".
std::string build_label() {
    if (std::strcmp(TQ_VARIANT, "sse41") == 0) return "x64 SSE4.1 - Windows ~ Vireth";
    return std::string("tessary-") + TQ_VARIANT + " - Windows";
}

// The text stops right after "option: ", before anything that depends on the answer, so it can be
// compared as a prefix of a run with any input. Only the label varies between builds; the spaces
// and blank lines count as well, so a change to the program's menu has to be repeated here.
std::string expected_menu() {
    return "tessary v0.5.2 Build 9040 Alpha 2        (https://github.com/tessary/tessary)\n"
           "A multi-threaded benchmark and stress test computing constants to billions of "
           "digits.\n\n"
           "\n\n"
           "Version: " +
           build_label() + "\n" + std::string(69, ' ') +
           "\n\n"
           "  0         Benchmark Pi        (all in ram)\n"
           "  1         Batch Benchmark Pi  (run multiple benchmarks)\n"
           "  2         Stress Test\n"
           "\n"
           "  3         Custom Compute a Constant\n"
           "                -   Compute other constants (e, Golden Ratio, etc...)\n"
           "                -   Choose your own settings (use disk for large computations)\n"
           "\n"
           "\n"
           "  4         Digit Viewer        (view digits from .txt and .tqz files)\n"
           "  5         Compare Digits      (compare digits from different runs)\n"
           "  6         Advanced Options\n"
           "\n"
           "  7         About\n"
           "  8         A Word of Warning...\n"
           "\n"
           "Enter your choice:\n"
           "option: ";
}

TEST(E2eMainMenu, LayoutByteForByte) {
    WorkDir d;
    RunResult r = run_program(d, "7\n");
    // Fatal, so that output cut short stops here instead of going on to a comparison of the whole
    // menu.
    ASSERT_GE(r.out.size(), expected_menu().size());
    EXPECT_EQ(r.out.substr(0, expected_menu().size()), expected_menu());
    EXPECT_EQ(r.code, 0);
}

// Three answers give three prompts: 9 and 12 lie outside 0 to 8 and each bring back the option
// line alone, without the menu, then 8 is accepted.
TEST(E2eMainMenu, OutOfRangeChoiceIsAskedAgain) {
    WorkDir d;
    RunResult r = run_program(d, "9\n12\n8\n");
    EXPECT_NE(r.out.find("Enter your choice:\noption: \noption: \noption: \n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("A Word of Warning...\n"), std::string::npos);
    EXPECT_EQ(r.code, 0);
}

// {input, text that must appear, exit code}
struct Screen {
    const char* input;
    const char* text;
    int code;
};

// The last two rows run out of input at different depths, "" at the main menu and "6\n" inside
// Advanced Options; both must end with code 1 instead of asking forever.
TEST(E2eMainMenu, ScreensEndAsSpecified) {
    const Screen screens[] = {
        {"7\n", "For all overclockers:\n", 0},
        {"8\n",
         "A Word of Warning...\n\nPerforming large multi-threaded computations using this program "
         "may\n"
         "subject your computer to extremely high levels of stress for extended\n"
         "periods of time. To protect your computer, MAKE SURE that your hardware\n"
         "is stable and fit before performing large computations. I will take\n"
         "absolutely no responsibility for any damage that may be caused by this\n"
         "program.\n\n\nDisclaimer:\n",
         0},
        {"6\n3\n", "This option is not available in this version.", 1},
        {"6\n1\n", "This option is not available in this version.", 1},
        {"6\n8\n", "This feature has not been implemented yet.", 1},
        {"6\n7\n", "This feature has not been implemented yet.", 1},
        {"", "End of input.", 1},
        {"6\n", "End of input.", 1},
    };
    for (const Screen& s : screens) {
        // A new folder for each row.
        WorkDir d;
        RunResult r = run_program(d, s.input);
        // Non-fatal checks let the remaining rows run after a failure, and the printed input tells
        // which row failed.
        EXPECT_NE(r.out.find(s.text), std::string::npos) << "input " << s.input << "\n" << r.out;
        EXPECT_EQ(r.code, s.code) << "input " << s.input;
    }
}

// The submenu rejects 9 with a bare second prompt, then takes 3, which ends the run with code 1.
TEST(E2eMainMenu, AdvancedOptionsScreen) {
    WorkDir d;
    RunResult r = run_program(d, "6\n9\n3\n");
    EXPECT_NE(r.out.find("Advanced Options\n\n  0         Validate a Benchmark\n\n"
                         "That's it for now... The rest are internals.\n\n\nEnter your choice:\n"
                         "option: \noption: \n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.code, 1);
}

TEST(E2eMainMenu, NormalEndWaitsForAKey) {
    WorkDir d;
    // The input holds no key for the pause.
    RunResult r = run_program(d, "7\n");
    const std::string tail = "\n\nPress any key to continue . . . ";
    ASSERT_GE(r.out.size(), tail.size());
    EXPECT_NE(r.out.rfind(tail), std::string::npos);
}

} // namespace
