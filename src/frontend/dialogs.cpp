// The constant, algorithm, digit-count, output-path and output-format dialogs
// of the Custom Compute screen. Each asks until the answer is acceptable.
#include <cstring>
#include <cwchar>

#include "frontend/frontend.h"
#include "frontend/frontend_internal.h"
#include "runtime/runtime.h"

// Asks for the constant, algorithm, digit counts, output path and output format, and stores the
// answers in the caller's ComputeSettings record. The constant menu is printed from three coloured
// row tables, and its answer goes to settings_set_constant. Both digit dialogs store a count
// through store_digit_count, which keeps the decimal, hexadecimal and precision fields in step.
// Where an answer changes the size or method of the computation, the record is normalized and then
// estimated before the dialog returns.
struct ConstantMenuRow {
    uint32_t id;
    const wchar_t* text;
};

// The id is both the number the user types and the value handed to settings_set_constant, so a
// row's id must match its constant. The three tables together hold the ids that the check in
// menu_select_constant accepts.
static const ConstantMenuRow CONSTANT_MENU_MAGENTA[] = {
    {0, L"Sqrt(n)                                  "},
    {1, L"Golden Ratio                = 1.618034..."},
};
static const ConstantMenuRow CONSTANT_MENU_GREEN[] = {
    {2, L"e                           = 2.718281..."},
    {3, L"Pi                          = 3.141592..."},
    {4, L"Log(2)                      = 0.693147..."},
    {5, L"Log(10)                     = 2.302585..."},
    {8, L"Zeta(3) (Apery's Constant)  = 1.202056..."},
};
static const ConstantMenuRow CONSTANT_MENU_BLUE[] = {
    {9, L"Catalan's Constant          = 0.915965..."},
    {10, L"Euler-Mascheroni Constant   = 0.577215..."},
};

// N is deduced from the array, so a row added to a table is printed without a count to update.
template <size_t N>
static void print_constant_rows(uint32_t attribute, const ConstantMenuRow (&rows)[N]) {
    console_set_attribute(attribute);
    for (const ConstantMenuRow& row : rows) {
        console_print_grouped(row.id, 3);
        console_print(L"         ");
        console_print(row.text);
        console_print(L"\n");
    }
    console_set_attribute(7);
}

void menu_select_constant(ComputeSettings* s) {
    console_print(L"Compute a Constant: (in ascending order of difficulty to compute)");
    console_print(L"\n\n");
    print_constant_rows(13, CONSTANT_MENU_MAGENTA);
    console_print(L"\n");
    print_constant_rows(10, CONSTANT_MENU_GREEN);
    console_print(L"\n");
    print_constant_rows(9, CONSTANT_MENU_BLUE);
    console_print(L"\n");
    console_print(L"Enter your choice:");
    console_print(L"\n");
    // Ids 6 and 7 name no constant: asked again like a number out of range.
    uint64_t id;
    for (;;) {
        console_print(L"option: ");
        // The read is tested first, so id is not examined when the line held no valid number.
        if (read_console_u64(&id) && id <= CONSTANT_EULER && id != 6 && id != 7) break;
    }
    console_print(L"\n");
    if (id == CONSTANT_SQRT) {
        for (;;) {
            console_print(L"\n");
            console_print(L"Square Root of n");
            console_print(L"\n");
            // The root of a perfect square is a whole number, 9 giving 3 for example, so such an n
            // is asked again. The accepted n is in the record before settings_set_constant is
            // called below.
            s->parameter = console_read_option(L"n = ", 2, 4294967295u);
            if (!settings_is_perfect_square(s->parameter)) break;
            console_print(L"This number is a perfect square.");
            console_print(L"\n");
            console_print(L"Please choose something more interesting :)");
            console_print(L"\n");
        }
    }
    settings_set_constant(nullptr, s, (uint32_t)id);
}

void menu_select_algorithm(ComputeSettings* s) {
    console_print(L"Select an Algorithm:");
    console_print(L"\n\n");
    uint32_t count = 0;
    console_set_attribute(11);
    // The menu is a list of strings ended by a null pointer, and a null list prints no rows.
    for (const wchar_t* const* line = s->algorithm_menu; line && *line; line++) {
        count++;
        console_print_grouped(count, 3);
        console_print(L"     ");
        console_print(*line);
        console_print(L"\n");
    }
    console_set_attribute(7);
    console_print(L"\n");
    console_print(L"Enter your choice:");
    console_print(L"\n");
    // With an empty menu the range becomes 1 to 1 rather than the impossible 1 to 0.
    uint32_t choice = console_read_option(L"option: ", 1, count > 0 ? count : 1);
    // Options are shown from 1 but stored from 0, so option 2 is stored as 1.
    s->algorithm = choice - 1;
    // The output names are rebuilt after the new algorithm is in the record, and the estimate
    // comes last so that it sees the normalized settings.
    settings_build_output_names(nullptr, s);
    settings_normalize(s);
    settings_estimate(s);
}

// A decimal count and what follows from it: hexadecimal output on again.
static void store_digit_count(ComputeSettings* s, uint64_t d) {
    // Does no range check; the callers compare the result with the limits.
    s->decimal_digits = d;
    s->hex_digits = settings_hex_digits_of(d);
    // Eight hexadecimal digits fill one 32-bit word, and two words are added: 1,000 hexadecimal
    // digits give 125 + 2 = 127 words.
    s->precision_words = s->hex_digits / 8 + 2;
}

static void digits_out_of_range(uint32_t attribute) {
    console_print(L"Error: ");
    console_set_attribute(attribute);
    console_print(L"# of digits is out of range");
    console_print(L"\n");
    console_set_attribute(7);
}

void menu_enter_digits(ComputeSettings* s) {
    console_print(L"Select the # of decimal digits to compute:");
    console_print(L"\n");
    for (;;) {
        console_print(L"Digits: ");
        uint64_t d;
        if (!read_console_u64(&d)) continue;
        // Stored before it is checked because the lower limit is tested on precision_words, which
        // is derived here. A refused count stays in the record just until the next number
        // overwrites it, as the loop ends on an accepted one.
        store_digit_count(s, d);
        console_print(L"\n");
        if (s->precision_words >= PRECISION_MIN_WORDS && d <= s->digit_limit) break;
        digits_out_of_range(14);
    }
    // A newly accepted digit count discards earlier I/O buffer and Min I/O Size choices.
    s->io_buffer_per_disk = IO_BUFFER_DEFAULT;
    s->min_io_size = MIN_IO_SIZE_DEFAULT;
    settings_normalize(s);
    settings_estimate(s);
}

void menu_enter_hex_digits(ComputeSettings* s) {
    console_print(L"Select the # of hexadecimal digits to compute: (0 = disable)");
    console_print(L"\n");
    for (;;) {
        console_print(L"Digits: ");
        uint64_t n;
        if (!read_console_u64(&n)) continue;
        console_print(L"\n");
        // Zero turns off the hexadecimal output alone; the decimal count and the precision stay as
        // they were.
        if (n == 0) {
            s->hex_digits = 0;
            break;
        }
        // Checked before converting: a count whose decimal equivalent passes
        // the limit (or 2^64) is refused instead of overflowing.
        if (n >= 24 && (double)n <= (double)s->digit_limit / HEX_TO_DIGITS) {
            // The fraction is dropped, and store_digit_count then derives the hexadecimal count
            // afresh from d, so the stored count can differ from the one typed.
            uint64_t d = (uint64_t)((double)n * HEX_TO_DIGITS);
            // The earlier comparison is in floating point, which cannot hold every integer above
            // 2^53 exactly, so the converted count is checked again as an integer.
            if (d <= s->digit_limit) {
                store_digit_count(s, d);
                s->io_buffer_per_disk = IO_BUFFER_DEFAULT;
                s->min_io_size = MIN_IO_SIZE_DEFAULT;
                break;
            }
        }
        digits_out_of_range(12);
    }
    settings_normalize(s);
    settings_estimate(s);
}

void menu_enter_output_path(ComputeSettings* s) {
    console_print(L"Enter the path to write the digits to. (e.g. \"C:\" or \"C:/temp\" )");
    console_print(L"\n\n");
    // The extra character is for the terminator, the size read_writable_path requires of its
    // caller.
    wchar_t path[OUTPUT_PATH_MAX_CHARS + 1];
    for (;;) {
        console_print(L"Path: ");
        if (read_writable_path(path)) break;
    }
    // The old path is released after a writable one has been read. The record needs a heap copy of
    // its own because the buffer ends with this function.
    heap_free(s->output_path);
    size_t n = std::wcslen(path);
    s->output_path = (wchar_t*)heap_alloc(nullptr, (n + 1) * sizeof(wchar_t), 8);
    std::memcpy(s->output_path, path, (n + 1) * sizeof(wchar_t));
}

void menu_select_output_format(ComputeSettings* s) {
    // Both outputs must be large enough to compress, but a hexadecimal count of 0 means that
    // output is off and is left out of the test. A failed test also resets an earlier compressed
    // choice to text.
    if (s->decimal_digits < COMPRESSION_MIN_DIGITS ||
        (s->hex_digits != 0 && s->hex_digits < COMPRESSION_MIN_DIGITS)) {
        s->output_format = OUTPUT_FORMAT_TEXT;
        console_print(L"Computation is too small for compression.");
        console_print(L"\n\n");
        console_wait_key();
        console_print(L"\n");
        return;
    }
    console_print(L"Select an Output Format:");
    console_print(L"\n\n");
    console_set_attribute(10);
    console_print(L"  0     Write to a text file. Do not compress.\n");
    console_print(L"  1     Compress digits into a single .tqz file.\n");
    console_print(L"  2     Compress digits into multiple .tqz files with a user-specified\n"
                  L"        number of digits per file.");
    console_set_attribute(7);
    console_print(L"\n\n");
    uint32_t choice = console_read_option(L"option: ", 0, 2);
    if (choice == 0) {
        s->output_format = OUTPUT_FORMAT_TEXT;
        return;
    }
    if (choice == 1) {
        s->output_format = OUTPUT_FORMAT_ONE_FILE;
        return;
    }
    for (;;) {
        console_print(L"Digits per file: ");
        uint64_t n;
        if (!read_console_u64(&n)) continue;
        if (n < DIGITS_PER_FILE_MINIMUM) continue;
        // At most one digit fewer than the hexadecimal count is accepted, so that output spans at
        // least two files: with 1,000,000 digits the largest answer is 999,999.
        if (s->hex_digits != 0 && n > s->hex_digits - 1) continue;
        // The digit count itself becomes the format value, which menu_print_settings prints back
        // as digits per file.
        s->output_format = n;
        console_print(L"\n");
        return;
    }
}
