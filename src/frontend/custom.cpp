// Custom Compute a Constant: the "Current Settings" screen, its settings loop
// and the run that follows it.
#include "bench/bench.h"
#include "frontend/frontend.h"
#include "frontend/frontend_internal.h"
#include "runtime/runtime.h"

// Lets the user adjust a computation on a settings screen, then runs it and writes its validation
// text. One ComputeSettings record on the stack of menu_custom_compute is shared by pointer with
// the settings loop, the dialogs and the run. A pass of the loop normalizes the record, estimates
// it and prints it, in that order, so the screen shows figures that follow from the latest
// answers. The chosen option then leads to a dialog that edits the record, or, for option 0, ends
// the loop and lets the run begin.
static const wchar_t* const THREADING_TEXT =
    L"Select a threading mode: \n"
    L"\n"
    L" k      Threads\n"
    L"\n"
    L" 0            1  (no multi-threading)\n"
    L" 1            2\n"
    L" 2            4\n"
    L" 3            8\n"
    L" 4           16\n"
    L"...         ...\n"
    L"\n"
    L"For maximum efficiency, you should use at least as many threads as\n"
    L"\n"
    L"your system can simultaneously process.\n"
    L"Note that if the threading mode is at least k = 1 (2 or more threads),\n"
    L"tessary will create and use MORE threads than what is specified.\n"
    L"\n"
    L"If you wish to obtain benchmarks using fewer threads than your system\n"
    L"can support (e.g. 2 threads on a quad-core), you will need to go to\n"
    L"Task Manager -> Processor Affinity, and uncheck the cores that you do\n"
    L"not want tessary to use.\n"
    L"\n"
    L"Otherwise, tessary will end up using more cores than what you specify.\n";

// The record must outlive the run, because the validation text is built from it afterwards;
// settings_destroy therefore comes last. The settings loop returns by option 0 alone, so reaching
// run_computation means the user chose to start.
void menu_custom_compute() {
    ComputeSettings s;
    settings_init(nullptr, &s);
    menu_custom_settings_loop(&s);
    run_computation(&s);
    // A failed verification is no result to validate: it leaves its two digit
    // files for inspection and the program ends with exit code 1.
    if (!s.verification_failed) {
        ValidationText text;
        // Builds the text from the finished record, writes it, then frees it. It has to happen
        // before settings_destroy.
        validate_build_text(&text, &s);
        validate_write_file(&text);
        validate_text_free(&text);
    }
    console_print(L"\n\n\n");
    settings_destroy(&s);
}

// Gives the last row number that menu_print_settings shows for the mode: 8 without swapping, 9
// with the swap-disk row, 12 with the three Advanced Swap rows. A new row has to be added in both
// places and in the switch below.
static uint32_t highest_option(const ComputeSettings* s) {
    if (s->mode == MODE_ADVANCED_SWAP) return 12;
    if (s->mode == MODE_BASIC_SWAP) return 9;
    return 8;
}

void menu_custom_settings_loop(ComputeSettings* s) {
    for (;;) {
        console_print(L"\n\n");
        // Some dialogs, such as those for the swap disks, the I/O buffer and Min I/O Size, return
        // without re-estimating. They rely on these two calls to bring the memory and disk figures
        // up to date before the next print.
        settings_normalize(s);
        settings_estimate(s);
        menu_print_settings(s);
        // While there is a reason not to start, the range begins at 1, so 0 is not an accepted
        // answer. The reason itself is shown on row 0 by menu_print_settings.
        uint32_t lowest = settings_start_refusal(s) ? 1 : 0;
        console_print(L"\n\n");
        uint32_t option = console_read_option(L"option: ", lowest, highest_option(s));
        switch (option) {
        case 0:
            return;
        case 1:
            menu_select_constant(s);
            break;
        case 2:
            menu_select_algorithm(s);
            break;
        case 3:
            menu_enter_digits(s);
            break;
        case 4:
            menu_enter_hex_digits(s);
            break;
        case 5:
            print_colored(11, THREADING_TEXT);
            // The answer is the exponent k, not a thread count: k = 3 stands for 2^3 = 8 threads.
            s->thread_exponent = menu_read_thread_exponent();
            settings_normalize(s);
            settings_estimate(s);
            break;
        case 6:
            menu_enter_output_path(s);
            break;
        case 7:
            menu_select_output_format(s);
            break;
        case 8:
            menu_select_mode(s);
            break;
        case 9:
            menu_enter_swap_disks(s);
            break;
        case 10:
            menu_advswap_io_buffer(s);
            break;
        case 11:
            menu_advswap_min_io_size(s);
            break;
        // Reached by option 12, since 0 to 11 have their own cases and highest_option caps the
        // range at 12. That cap applies in Advanced Swap mode alone.
        default:
            menu_advswap_memory_cap(s);
            break;
        }
    }
}

// Ends with attribute 7, so a caller that continues in another colour must set it again.
static void print_bytes_colored(uint32_t attribute, uint64_t bytes) {
    console_set_attribute(attribute);
    console_print_bytes(bytes, 0);
    console_set_attribute(7);
}

// Bytes of the digit files: text holds a byte per digit; .tqz packs two
// hexadecimal digits per byte and 19 decimal digits per 8-byte word.
static uint64_t output_bytes(const ComputeSettings* s) {
    // For .tqz the decimal count is divided before it is multiplied, which drops a partial word
    // and keeps the product from overflowing: 100 digits give 100 / 19 = 5 words, or 40 bytes. The
    // sums saturate, so huge counts stop at the maximum instead of wrapping to a small size.
    uint64_t bytes = s->output_format == OUTPUT_FORMAT_TEXT
                         ? saturating_add(s->decimal_digits, s->hex_digits)
                         : saturating_add(s->hex_digits / 2, s->decimal_digits / 19 * 8);
    // A compute-and-verify run writes two sets of files.
    if (!settings_algorithm_stem(s)) bytes = saturating_add(bytes, bytes);
    return bytes;
}

// Reads the record without changing it, so the memory and disk figures are as current as the last
// settings_estimate. The row numbers must agree with the cases in menu_custom_settings_loop.
void menu_print_settings(const ComputeSettings* s) {
    print_colored(13, L"Custom Compute a Constant");
    console_print(L"\n\n");
    console_print(L"Current Settings: (select option # to change setting)");
    console_print(L"\n\n");

    console_print(L"  1     Constant:    ");
    print_colored(constant_color(s->constant_id), s->name_wide ? s->name_wide : L"");
    console_print(L"\n");
    console_print(L"  2     Algorithm:   ");
    print_algorithm_line(s);
    console_print(L"\n\n");

    console_print(L"  3     Decimal Digits:        ");
    print_digit_count(s->decimal_digits);
    console_print(L"\n");
    console_print(L"  4     Hexadecimal Digits:    ");
    print_digit_count(s->hex_digits);
    console_print(L"\n\n");

    console_print(L"  5     Threading Mode:    ");
    console_set_attribute(11);
    // Exponent 0 means a single thread and is shown as words. Other values are expanded to a
    // count, so 4 prints as 16.
    if (s->thread_exponent == 0) {
        console_print(L"Multi-Threading Disabled");
    } else {
        console_print_grouped((uint64_t)1 << s->thread_exponent, 0);
        console_print(L" threads");
    }
    console_set_attribute(7);
    console_print(L"\n");
    console_print(L"  6     Write Digits To:   ");
    // A path of many-byte characters may be longer than one console write.
    console_set_attribute(11);
    // A null path stands for the default location.
    console_print_path(s->output_path ? s->output_path : L"Default Path");
    console_set_attribute(7);
    console_print(L"\n");
    console_print(L"  7     Compress Output:   ");
    console_set_attribute(11);
    if (s->output_format == OUTPUT_FORMAT_TEXT) {
        console_print(L"No - Write digits to a text file.");
    } else if (s->output_format == OUTPUT_FORMAT_ONE_FILE) {
        console_print(L"Yes - Compress digits into one .tqz file.");
    } else {
        console_print(L"Yes - Compress digits and split them into multiple");
        console_print(L"\n");
        console_print(L"                           files with  ");
        console_set_attribute(14);
        // Apart from the two marker values tested above, output_format is itself the number of
        // digits per file, so it can be printed directly.
        console_print_grouped(s->output_format, 0);
        console_set_attribute(11);
        console_print(L"  digits per file.");
    }
    console_set_attribute(7);
    console_print(L"\n\n");

    bool swap = s->mode == MODE_BASIC_SWAP || s->mode == MODE_ADVANCED_SWAP;
    bool advanced = s->mode == MODE_ADVANCED_SWAP;
    console_print(L"  8     Computation Mode:    ");
    // A mode outside 0 to 3 falls back to entry 1, which keeps the index inside the table.
    print_colored(11, MODE_NAMES[s->mode < 4 ? s->mode : 1]);
    console_print(L"\n");
    // Without swapping the row carries no number, matching highest_option, which then stops at 8.
    if (!swap) {
        console_print(L"        Swap Disks:          ");
        print_colored(3, L"  N/A");
    } else {
        console_print(L"  9     Swap Disks:          ");
        console_set_attribute(11);
        if (s->swap_disk_count == 0)
            console_print(L"None Selected - Use Default Path");
        else
            console_print_grouped(s->swap_disk_count, 0);
        console_set_attribute(7);
    }
    console_print(L"\n");
    if (advanced) {
        console_print(L"\n");
        console_print(L" 10     I/O Buffer:       ");
        print_bytes_colored(10, s->io_buffer_per_disk);
        console_print(L" per disk");
        console_print(L"\n");
        console_print(L" 11     Min I/O Size:     ");
        print_bytes_colored(10, s->min_io_size);
        console_print(L"\n");
    }

    console_print(L"\n");
    // Memory becomes a selectable row in Advanced Swap mode. Both prefixes are eight characters
    // wide, so the column stays aligned.
    console_print(advanced ? L" 12     " : L"        ");
    console_print(L"Memory Needed:    ");
    print_bytes_colored(14, s->memory_needed);
    if (advanced) {
        console_print(L"  ( Minimum = ");
        print_bytes_colored(14, advswap_minimum_total(s));
        console_print(L" )");
    }
    console_print(L"\n");
    console_print(L"        Disk Needed:      ");
    if (!swap) {
        print_colored(6, L"0 bytes");
    } else {
        print_bytes_colored(14, s->disk_needed);
        // The share per disk is a whole-number division, 100 bytes over 3 disks giving 33. Testing
        // for more than one disk also keeps the divisor from being zero.
        if (s->swap_disk_count > 1) {
            console_print(L"  ( ");
            print_bytes_colored(14, s->disk_needed / s->swap_disk_count);
            console_print(L" per disk )");
        }
    }
    console_print(L"  +  ");
    print_bytes_colored(13, output_bytes(s));
    console_print(L" for output");
    console_print(L"\n\n");

    console_print(L"  0     ");
    // This is the same test that sets the lowest option in the settings loop, so a refusal shown
    // here goes with 0 being unavailable.
    if (const wchar_t* refusal = settings_start_refusal(s))
        print_colored(12, refusal);
    else
        console_print(L"Start Computation!");
}
