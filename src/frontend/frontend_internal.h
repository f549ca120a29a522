// Helpers shared by the front end's own files.
#pragma once

#include <cstdint>

#include "frontend/frontend.h"

// Console colour of a constant: magenta for Sqrt(n) and the Golden Ratio,
// green for e .. Zeta(3), blue for Catalan and Euler-Mascheroni.
uint32_t constant_color(uint32_t id);
// Prints the Euler-Mascheroni "  ( n = 2^a ... )" suffix in the current colour.
void print_euler_exponents(const ComputeSettings* s);
// The algorithm's display name in bright yellow (with the Euler-Mascheroni
// exponents), then attribute 7.
void print_algorithm_line(const ComputeSettings* s);
// A digit count in bright green with thousands separators; 0 is "Disabled".
void print_digit_count(uint64_t digits);
// Prints a coloured text then returns to attribute 7.
void print_colored(uint32_t attribute, const wchar_t* text);

// Reads a directory path typed at the console in bright cyan (line ends
// before the first character skipped) into a caller buffer of
// OUTPUT_PATH_MAX_CHARS + 1 characters and tests it with settings_test_path.
// A path that cannot be written to, or a line of more than
// OUTPUT_PATH_MAX_CHARS characters, prints "Error: Unable to write to path."
// and gives false; the caller asks again. So does a line whose bytes are not
// UTF-8, with its own message (console_refuse_not_utf8).
bool read_writable_path(wchar_t* out);
// Reads one line typed in bright cyan (no prompt) as an unsigned 64-bit
// decimal number, thousands separators allowed (console_scan_u64). False
// when the line holds anything else or the number does not fit 64 bits; the
// caller asks again. Ends the program at end of input.
bool read_console_u64(uint64_t* value);

// The text of the threading-mode choice (Custom Compute, Batch Benchmark Pi).
extern const wchar_t* const THREADING_TEXT;
// "Multi-Threading Disabled" or 2^k and " threads", in bright cyan.
void print_threading_mode(uint32_t k);
// Sets the record's digit fields for d digits as settings_set_digits does,
// without its range check, and re-estimates: a size list's memory column.
void estimate_for_digits(ComputeSettings* s, uint64_t d);
// The end of a size list's row: twelve blanks, the bytes in bright yellow
// (console_print_bytes mode 0), "\n".
void print_memory_column(uint64_t bytes);
// tessary-ia32 lists only sizes whose pool fits in 2^31 bytes.
bool size_listed(const ComputeSettings* s);
