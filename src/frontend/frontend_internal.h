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

// Reads a path typed at the console (line ends before the first character
// skipped; at most OUTPUT_PATH_MAX_CHARS characters). Into a caller buffer of
// OUTPUT_PATH_MAX_CHARS + 1 characters.
void read_console_path(wchar_t* out);
// Reads an unsigned 64-bit decimal number typed in bright cyan (no prompt).
// False when the input is not a number that fits 64 bits (the rest of its
// line is dropped); the caller asks again. Ends the program at end of input.
bool read_console_u64(uint64_t* value);
