// Number texts shared by the console printers, the status line and the text
// buffers (internal to the runtime module).
#pragma once

#include <cstdint>

// Decimal digits of v into out (no terminator); returns the count (1..20).
uint32_t format_decimal(char* out, uint64_t v);
// Decimal with "," between groups of three from the right (at most 26).
uint32_t format_grouped(char* out, uint64_t v);
// A byte count with a unit of a power of 1024, zero-terminated (at most 24
// bytes). console: the console printer's form (mode 1 rounds up, only mode -1
// carries a run of ones, a blank before 100..999); otherwise the text
// buffers' form (any mode other than 0 carries, no rounding up, no blank).
uint32_t format_bytes(char* out, uint64_t bytes, int32_t mode, bool console);
// bytes with the first run of at least six one bits, from the top, carried
// into the bit above it and everything below cleared.
uint64_t format_carry_ones_run(uint64_t bytes);
