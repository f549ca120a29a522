// Digit Viewer (main menu option 4): shows what a .txt or .tqz digit file
// holds, prints a range of its digits on a grid of 50 columns, or converts it
// (viewer_convert.cpp). Also the console prompts the digit tools share.
#include <cwchar>

#include "output/output_internal.h"

namespace {

// The text screen's own pool: a 10 MiB reader buffer and the compressor's writer.
constexpr uint64_t VIEWER_HEAP_BYTES = 20971520;
// Must stay a multiple of GRID_GROUP: grid_step does not reset the group count at the end of a
// row, so it has to reach 0 there by itself (50 = 5 groups of 10).
constexpr uint64_t GRID_COLUMNS = 50;
constexpr uint64_t GRID_GROUP = 10;

// The extension must be four characters long, dot included, and matches by exact case. A length of
// at least 5 leaves one character or more before it, so a bare ".txt" does not pass.
bool ends_with(const wchar_t* path, const wchar_t* ext) {
    size_t n = std::wcslen(path);
    return n >= 5 && std::wcscmp(path + n - 4, ext) == 0;
}

void print_title(const wchar_t* title) {
    console_set_attribute(13);
    console_print(title);
    console_color_normal();
    console_print(L"\n\n");
}

void print_green(const wchar_t* text) {
    console_set_attribute(10);
    console_print(text);
    console_color_normal();
}

void print_menu_line(const wchar_t* number, const wchar_t* text) {
    console_print(number);
    print_green(text);
    console_print(L"\n");
}

void print_first_digits(const char* text) {
    console_print(L"First Digits:\n");
    console_set_attribute(14);
    output_print_plain(text);
    console_color_normal();
    console_print(L"\n\n\n");
}

// The action menu of both screens; returns the choice (0 or 1).
uint32_t ask_action(const wchar_t* convert_text) {
    console_print(L"What would you like to do?\n\n");
    print_menu_line(L"  0     ", L"View a small range of digits.");
    print_menu_line(L"  1     ", convert_text);
    console_print(L"\nEnter your choice:\n");
    // Only the two offered actions are accepted.
    return console_read_option(L"option: ", 0, 1);
}

// Asks for start and count; returns the first index and the count.
void ask_range(uint64_t digits, const wchar_t* count_prompt, uint64_t* first, uint64_t* count) {
    uint64_t start = console_read_u64_range(L"Starting Digit: ", 1, digits);
    console_print(L"\n");
    uint64_t n = console_read_u64_range(count_prompt, 1, ~uint64_t(0));
    console_print(L"\n");
    // The start is 1-based and inclusive, hence the + 1. With 100 digits, start 91 and 50
    // requested, left is 10, so the count is cut to 10 and the first index is 90.
    uint64_t left = digits - start + 1;
    *count = n < left ? n : left;
    *first = start - 1;
    console_print(L"\n");
}

struct Grid {
    uint64_t group;
    uint64_t column;
};

// Call once after each cell, blank or digit, with that cell's zero-based index. The label closing
// a row is index + 1, the number of digits up to there: index 49 prints 50. A last row that is not
// full gets no label.
void grid_step(Grid* g, uint64_t index) {
    if (++g->group == GRID_GROUP) {
        console_print(L" ");
        g->group = 0;
    }
    if (++g->column == GRID_COLUMNS) {
        console_print(L" :  ");
        console_set_attribute(10);
        console_print_grouped(index + 1, 0);
        console_color_normal();
        console_print(L"\n");
        g->column = 0;
    }
}

// Calls next once per digit, in rising order, so the caller must have placed its reader at first
// beforehand. The sum first + count must not overflow; ask_range ensures this by cutting the count
// to the digits left.
template <typename NextChar>
void display_range(uint64_t first, uint64_t count, NextChar next) {
    Grid g{0, 0};
    // Blank cells keep digits under their true columns. For first = 73 the loop runs from 50 to
    // 72, giving 23 blanks plus two group gaps; a first that is a multiple of 50 needs none.
    for (uint64_t i = (first / GRID_COLUMNS) * GRID_COLUMNS; i < first; i++) {
        console_print(L" ");
        grid_step(&g, i);
    }
    for (uint64_t i = first; i < first + count; i++) {
        // Going through unsigned char keeps bytes from 0x80 up from turning into negative or huge
        // wide characters where char is signed.
        wchar_t text[2] = {wchar_t((unsigned char)next()), 0};
        // Control bytes, such as a line feed inside a text file, would break the grid, so they
        // take one cell as a question mark.
        if (text[0] < 0x20 || text[0] == 0x7F) text[0] = L'?';
        console_set_attribute(14);
        console_print(text);
        console_color_normal();
        grid_step(&g, i);
    }
    console_print(L"\n\n");
}

}  // namespace

uint64_t console_read_u64_range(const wchar_t* prompt, uint64_t min, uint64_t max) {
    for (;;) {
        console_print(prompt);
        console_set_attribute(11);
        uint64_t v = 0;
        int ok = console_scan_u64(&v);
        console_color_normal();
        if (ok && v >= min && v <= max) return v;
    }
}

void console_read_line(wchar_t* buffer, uint64_t n) {
    console_set_attribute(11);
    console_read_text_line(buffer, n);
    console_color_normal();
}

void tqz_check_radix(const TqzReader* r) {
    if (r->base != 10 && r->base != 16) fatal_error(L"Unrecognized Radix");
}

uint64_t tqz_reader_next(TqzReader* r) {
    // Any base other than 10 is read as hex, so tqz_check_radix has to run before the first digit
    // is taken.
    return r->base == 10 ? tqz_reader_next_dec(r) : tqz_reader_next_hex(r);
}

char tqz_digit_char(uint64_t d) { return char(d < 10 ? '0' + d : 'a' + d - 10); }

void viewer_tqz_list_missing(TqzReader* r, uint64_t first, uint64_t count) {
    if (r->total_blocks == 1) return;
    // Both block numbers are inclusive, and count must be at least 1 for the - 1 to hold. With a
    // blocksize of 1000, first 990 and count 20 give blocks 0 and 1.
    uint64_t b1 = first / r->blocksize, b2 = (first + count - 1) / r->blocksize;
    size_t len = std::wcslen(r->path);
    wchar_t* copy = (wchar_t*)heap_alloc(nullptr, (len + 1) * sizeof(wchar_t), 8);
    std::wmemcpy(copy, r->path, len + 1);
    uint64_t v = b1;
    // Writes the block number from its last digit leftwards, filling the fixed width with zeros:
    // block 7 at width 3 becomes 007. number_end is the index just past the number.
    for (uint64_t i = 0; i < r->number_width; i++) {
        copy[r->number_end - 1 - i] = wchar_t(L'0' + v % 10);
        v /= 10;
    }
    bool missing = false;
    for (uint64_t b = b1; b <= b2; b++) {
        // A block that is there but no regular file (a named pipe would hold
        // the open up for ever) is refused, naming it.
        std::FILE* f = file_open_regular(copy);
        // The open is just a test of presence, so the file is closed at once and handles do not
        // pile up over a long range.
        if (f) {
            if (std::fclose(f) != 0) fatal_error(L"Unable to close file.");
        } else {
            if (!missing)
                console_print(L"The following missing file(s) are needed to access this range:\n");
            missing = true;
            std::string narrow = output_path_utf8(copy);
            output_print_plain(narrow.c_str());
            console_print(L"\n");
        }
        // Adds one to the number inside the name, turning trailing nines to zeros first: 199
        // becomes 200. The last block is left out, as no further name is needed and a number made
        // up of nines would carry into the characters before it.
        if (b != b2) {
            uint64_t i = r->number_end - 1;
            while (copy[i] == L'9') copy[i--] = L'0';
            copy[i]++;
        }
    }
    heap_free(copy);
    // Reached after the whole range has been tested, so the user sees the full list of absent
    // files at once.
    if (missing) {
        console_print(L"\n\n");
        fatal_pause_exit(1);
    }
}

void viewer_tqz_view(TqzReader* r) {
    console_print(L"\n");
    uint64_t first, count;
    ask_range(r->total_digits, L"Digits to View: ", &first, &count);
    // Done before seeking, so absent blocks are reported together before any digit is printed.
    viewer_tqz_list_missing(r, first, count);
    tqz_check_radix(r);
    if (r->base == 10) tqz_reader_seek_dec(r, first);
    else tqz_reader_seek_hex(r, first);
    display_range(first, count, [&] { return tqz_digit_char(tqz_reader_next(r)); });
}

void viewer_txt_view(TxtDigitReader* r) {
    uint64_t first, count;
    ask_range(r->digit_count, L"Digits to View: ", &first, &count);
    digits_txt_reader_seek(r, first);
    display_range(first, count, [&] { return digits_txt_reader_next(r); });
}

void viewer_tqz_menu(const wchar_t* path) {
    console_print(L"Compressed Digit File\n\n");
    TqzReader r;
    tqz_reader_open(nullptr, &r, path);
    if (!r.name_long) fatal_error(L"Invalid File");
    output_print_plain(r.name_long);
    console_print(L"\n\n");
    console_print(L"Total Digits after decimal place: ");
    // With no digits, ask_range would have no valid start to accept.
    if (r.total_digits == 0) fatal_error(L"Invalid File");
    console_set_attribute(10);
    console_print_grouped(r.total_digits, 0);
    console_color_normal();
    console_print(L"\n\n\n");
    if (!r.first_digits) fatal_error(L"Invalid File");
    print_first_digits(r.first_digits);
    console_print(L"Compressed by: ");
    console_set_attribute(2);
    // Program and version may be null and are then skipped, while a null name or null first digits
    // ends the run.
    if (r.program) output_print_plain(r.program);
    console_print(L" ");
    if (r.version) output_print_plain(r.version);
    console_color_normal();
    console_print(L"\n\n");
    uint32_t choice = ask_action(L"Decompress a range of digits to a text file.");
    if (choice == 0) viewer_tqz_view(&r);
    else viewer_tqz_decompress(&r);
    tqz_reader_destroy(&r);
}

void viewer_txt_menu(const wchar_t* path) {
    console_print(L"Text File\n\n");
    Heap heap;
    // The reader's buffer takes half of this pool; the rest stays free for viewer_txt_compress,
    // which gets the same heap.
    heap_init(nullptr, &heap, VIEWER_HEAP_BYTES);
    TxtDigitReader r;
    digits_txt_reader_open(&heap, &r, path);
    console_print(L"Total Digits after decimal place: ");
    console_set_attribute(10);
    console_print_grouped(r.digit_count, 0);
    console_color_normal();
    console_print(L"\n\n");
    print_first_digits(r.head);
    uint32_t choice = ask_action(L"Compress the digits into one or more .tqz file.");
    console_print(L"\n");
    if (choice == 0) viewer_txt_view(&r);
    else viewer_txt_compress(&heap, &r);
    // The reader's buffer lives in the heap, so it is freed before the heap is destroyed.
    digits_txt_reader_close(&r);
    heap_destroy(&heap);
}

void viewer_menu() {
    print_title(L"tessary Digit Viewer v1.1 (fix 1)");
    console_print(L"Enter the path of the file (include .txt or .tqz extensions):\n");
    wchar_t path[OUTPUT_TOOL_PATH_CHARS];
    console_read_line(path, OUTPUT_TOOL_PATH_CHARS);
    console_print(L"\n\n");
    if (ends_with(path, L".txt")) viewer_txt_menu(path);
    else if (ends_with(path, L".tqz")) viewer_tqz_menu(path);
    else fatal_error(L"Unrecognized file extension.");
}
