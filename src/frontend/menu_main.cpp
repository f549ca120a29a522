// The main menu and its three small screens: About, Advanced Options and
// A Word of Warning. One start of the program runs one action.
#include "bench/bench.h"
#include "frontend/frontend.h"
#include "frontend/frontend_internal.h"
#include "frontend/frontend_params.h"
#include "output/output.h"
#include "runtime/runtime.h"

// Prints the program's menu screens and passes control to the one action chosen. The main menu
// draws the banner and a table of rows, reads a number and switches on it. Most choices enter
// other parts of the program, while the About, Advanced Options and warning screens are printed
// here. Screens set a console attribute before coloured text and put 7 back afterwards, so later
// output starts from the plain colour. Nothing loops back to the menu: when the action returns, so
// does the menu.
static const wchar_t* const PROJECT_ADDRESS = L"https://github.com/tessary/tessary";

// Writes the title line, the tagline and the build label, each in its own colour, and leaves
// attribute 7 set for the rows that follow. The version appears twice from two sources: the title
// uses the text macro, the lower line asks sysinfo_build_label.
void menu_print_banner() {
    console_set_attribute(2);
    console_print(L"tessary v");
    console_print(TQ_VERSION_TEXT);
    // The version and the blanks after it fill 32 characters.
    const wchar_t* version = TQ_VERSION_TEXT;
    // The length is counted at run time so that a new version text needs no change to the padding.
    size_t length = 0;
    while (version[length])
        length++;
    // The present text has 24 characters, so 8 blanks follow and the bracket opens in the same
    // column whatever the version. A text of 32 or more gets no blanks and the bracket touches it.
    for (size_t i = length; i < 32; i++)
        console_print(L" ");
    console_print(L"(");
    console_print(PROJECT_ADDRESS);
    console_print(L")\n");
    console_set_attribute(3);
    console_print(L"A multi-threaded benchmark and stress test computing constants to billions of "
                  L"digits.\n\n");
    console_set_attribute(7);
    console_print(L"");
    console_print(L"\n\n");
    console_print(L"Version: ");
    console_set_attribute(10);
    console_printf("%s", sysinfo_build_label());
    console_set_attribute(7);
    console_print(L"\n");
    console_set_attribute(5);
    console_print(L"                                                                     ");
    console_set_attribute(7);
    console_print(L"\n\n");
}

// One printed row of the main menu. The number is display text only and selects nothing: the
// switch in menu_main gives each choice its meaning, so a row added or moved here needs the
// matching case there.
struct MainMenuRow {
    const wchar_t* number;
    const wchar_t* label;
    uint32_t attribute;
    // Adds an empty line after the row, which divides the menu into groups.
    bool blank_after;
};

// Rows are printed in array order. The label of row 3 spans several lines and already ends in a
// newline, so with the row's own newline and blank_after it is followed by two empty lines.
static const MainMenuRow MAIN_MENU_ROWS[] = {
    {L"  0     ", L"    Benchmark Pi        (all in ram)", 11, false},
    {L"  1     ", L"    Batch Benchmark Pi  (run multiple benchmarks)", 11, false},
    {L"  2     ", L"    Stress Test", 11, true},
    {L"  3     ",
     L"    Custom Compute a Constant\n"
     L"                -   Compute other constants (e, Golden Ratio, etc...)\n"
     L"                -   Choose your own settings (use disk for large computations)\n",
     14, true},
    {L"  4     ", L"    Digit Viewer        (view digits from .txt and .tqz files)", 10, false},
    {L"  5     ", L"    Compare Digits      (compare digits from different runs)", 10, false},
    {L"  6     ", L"    Advanced Options", 10, true},
    {L"  7     ", L"    About", 3, false},
    {L"  8     ", L"    A Word of Warning...", 3, false},
};

void menu_main() {
    menu_print_banner();
    for (const MainMenuRow& row : MAIN_MENU_ROWS) {
        console_set_attribute(row.attribute);
        console_print(row.number);
        console_print(row.label);
        console_print(L"\n");
        if (row.blank_after) console_print(L"\n");
    }
    console_set_attribute(7);
    console_print(L"\n");
    console_print(L"Enter your choice:");
    console_print(L"\n");
    // The bounds 0 and 8 are the first and last row numbers, and must move with the table and the
    // switch.
    uint32_t choice = console_read_option(L"option: ", 0, 8);
    console_print(L"\n");
    switch (choice) {
    case 0:
        menu_benchmark_pi();
        break;
    case 1:
        bench_batch_menu();
        break;
    case 2:
        stress_menu();
        break;
    case 3:
        menu_custom_compute();
        break;
    case 4:
        viewer_menu();
        break;
    case 5:
        compare_digits_menu();
        break;
    case 6:
        menu_advanced_options();
        break;
    case 7:
        menu_about();
        break;
    // Within the range asked for above, only 8 has no case of its own, so the warning screen is
    // the default.
    default:
        menu_word_of_warning();
        break;
    }
}

// Offers a single entry, validation of a benchmark, and returns to its caller once that is done.
// Every other answer ends in fatal_error.
void menu_advanced_options() {
    print_colored(13, L"Advanced Options");
    console_print(L"\n\n");
    console_set_attribute(11);
    console_print(L"  0     ");
    console_print(L"    Validate a Benchmark");
    console_print(L"\n");
    console_print(L"\n");
    console_set_attribute(7);
    console_print(L"That's it for now... The rest are internals.\n\n");
    console_print(L"\n");
    console_print(L"Enter your choice:");
    console_print(L"\n");
    // The range is wider than the one entry listed: 1 to 8 are accepted as input too and are told
    // apart below by their message.
    uint32_t choice = console_read_option(L"option: ", 0, 8);
    console_print(L"\n");
    if (choice == 0) {
        validate_benchmark();
        return;
    }
    // Answers 1 to 6 report an option this version does not have, and 7 and 8 fall through to the
    // message about an unimplemented feature.
    if (choice <= 6) fatal_error(L"This option is not available in this version.");
    fatal_error(L"This feature has not been implemented yet.");
}

// Shared by the About and warning screens, so both show the same terms. It sets no colour and
// appears in whichever attribute the caller left, which is 11 in both.
static void print_disclaimer() {
    console_printf("%s",
                   "Disclaimer:\n"
                   "This program is provided as it is, without warranty of any kind. Results\n"
                   "and benchmark figures are offered in good faith; verify anything that\n"
                   "matters by independent means. You run it at your own risk, and the\n"
                   "authors accept no liability for damage or loss of data it may cause.\n");
}

// Purely informational: it prints its text and returns without reading input. The version here
// comes from sysinfo_version_text, not from the macro used in the banner.
void menu_about() {
    console_print(L"\n\n");
    console_set_attribute(10);
    console_printf("%s", "tessary - Multi-Threaded Constant Computation and Benchmark\n");
    console_set_attribute(7);
    console_print(L"\n");
    console_set_attribute(2);
    console_printf("Version: %s\n", sysinfo_version_text());
    console_printf(
        "%s",
        "A multi-threaded benchmark and stress test computing constants to billions of digits.\n");
    console_set_attribute(7);
    console_print(L"\n");
    console_set_attribute(11);
    console_printf("%s",
                   "tessary is a number crunching program that computes various mathematical\n"
                   "constants to as many digits as your memory and disks allow.\n"
                   "\n"
                   "It began as a small program for the Euler-Mascheroni constant and has since\n"
                   "gained Pi, e, the square roots, the logarithms, Zeta(3) and Catalan's\n"
                   "constant, each with its own fast multi-threaded arithmetic.\n"
                   "\n"
                   "For all overclockers:\n"
                   "Benchmark Pi is a multi-threaded Pi benchmark written by an enthusiast. It\n"
                   "checks its own digits, so a fast but unstable machine cannot pass it.\n"
                   "\n");
    print_disclaimer();
    console_set_attribute(7);
}

// Prints the hardware stress warning followed by the common disclaimer, then restores attribute 7.
// It asks for no confirmation.
void menu_word_of_warning() {
    console_print(L"\n\n");
    console_set_attribute(14);
    console_printf("%s", "A Word of Warning...\n");
    console_set_attribute(7);
    console_print(L"\n");
    console_set_attribute(11);
    console_printf("%s", "Performing large multi-threaded computations using this program may\n"
                         "subject your computer to extremely high levels of stress for extended\n"
                         "periods of time. To protect your computer, MAKE SURE that your hardware\n"
                         "is stable and fit before performing large computations. I will take\n"
                         "absolutely no responsibility for any damage that may be caused by this\n"
                         "program.\n");
    console_printf("%s", "\n\n");
    print_disclaimer();
    console_set_attribute(7);
}
