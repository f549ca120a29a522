// Helpers shared by the files of the output module; not part of its interface.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "output/output.h"
#include "output/output_config.h"
#include "platform/platform.h"

// UTF-8 form of a wide path, for the standard library's file calls.
std::string output_path_utf8(const wchar_t* path);
// Prints a text taken from a file as plain text: each byte as one character,
// control characters shown as '?', in pieces the console buffer accepts.
void output_print_plain(const char* text);
// In bright red: "\n", the text, "\n", the file line, "\n", the last error
// line; then colour 7.
void output_print_file_error(const wchar_t* text, const wchar_t* path);
// The text for path with the error, "Re-attempting...", and the wait for a
// key before the caller tries again.
void output_report_failure(const wchar_t* text, const wchar_t* path);
// The same while a series replaces an earlier one: kept, when not null, is
// the folder that holds the earlier blocks meanwhile, named so that a user
// whose run ends here can find them.
void output_report_failure_keeping(const wchar_t* text, const wchar_t* path, const wchar_t* kept);
// output_report_failure with "Unable to open or create file.".
void output_report_open_failure(const wchar_t* path);
// The wait for a key of a retry loop; at end of input the program ends with
// the failure message (fatal_error) instead of trying again.
void output_retry_wait(const wchar_t* failure);
// Decimal digits of v (at least one), written most significant first.
int output_u64_to_text(uint64_t v, char* out);
// Number of decimal digits of v, at least 1.
uint32_t output_decimal_width(uint64_t v);
// Prints "label", the grouped count and "  digits written"/suffix after
// erasing the status line.
void output_print_progress(const wchar_t* label, uint64_t count, const wchar_t* suffix);
// Series helpers shared by the viewer, the converters and Compare Digits.
void tqz_check_radix(const TqzReader* r);  // "Unrecognized Radix" unless 10 or 16
uint64_t tqz_reader_next(TqzReader* r);     // the next digit in the series' radix
char tqz_digit_char(uint64_t d);            // '0'..'9', 'a'..'f'

// Digits [p, p + n) of a word array (top word first, D digits per word: 9 in
// radix 10, 8 in radix 16; 0 digits past the lowest word) as characters,
// formatted on threads when the slice is long: one per processor of the
// affinity mask, each given at least DIGITS_FORMAT_THREAD_BYTES.
void digits_format(char* out, const uint32_t* words, uint64_t length, int32_t radix, uint64_t p,
                   uint64_t n);
// The same on exactly `parts` threads (1 to DIGITS_FORMAT_MAX_THREADS), the
// calling one among them: part i writes bytes [n*i/parts, n*(i+1)/parts).
void digits_format_parts(char* out, const uint32_t* words, uint64_t length, int32_t radix,
                         uint64_t p, uint64_t n, uint32_t parts);
// The free tail of a file's buffer (room >= 1 between calls), and the bytes
// written there becoming part of the file: a full buffer is written at once,
// exactly as the puts would.
uint8_t* digits_file_room(BufferedOutFile* f, uint64_t* room);
void digits_file_advance(BufferedOutFile* f, uint64_t n);

// "Name" + ("Computation" | "Verification" when the algorithm has no stem),
// and the output folder + "/" + name + ".txt"; general-purpose texts.
void digits_output_name(const ComputeSettings* s, const wchar_t* base, uint32_t verify,
                        WideTextBuffer* name);
void digits_output_path(const ComputeSettings* s, const wchar_t* name, WideTextBuffer* path);
// One block of all free pool memory (less a block's overhead), in whole
// words; a pool without room for one word ends the program.
uint32_t* baseconv_take_free_words(Heap* heap, uint64_t* words);
// The heading of a conversion ("Base Converting (Primary|Secondary Cutting
// Parameters):" and a timed phase, status > 0 only); returns its precision:
// the words of `digits` digits + verify + 3.
uint64_t baseconv_begin(uint64_t digits, uint32_t verify, int32_t status);

// Left-to-right powering of 10^9, one bit: R = R^2 cut to its top
// precision + 13 words, times 10^9 when the bit is set, its low zero words
// folded into its exponent and its block slid down the pool (the status line
// shows R's digits meanwhile).
void baseconv_power_step(Heap* heap, BigFloat* R, bool times_ten9, uint64_t precision, uint32_t k,
                         int32_t status);
// A power (10^9)^n proved by its residue only where it is large enough to
// matter against the precision; the proof takes the binary hash h of its
// words and their word exponent, and ends the program on a mismatch.
bool baseconv_power_needs_proof(uint64_t n, uint64_t precision);
void baseconv_power_prove(uint64_t h, int64_t exponent, uint64_t n);
// out = w, one word in a block of three.
void baseconv_set_word(Heap* heap, BigFloat* out, uint32_t w);
// A positive word exponent written out as zero words below the mantissa
// (made resident); the exponent becomes 0.
void baseconv_write_out_exponent(Heap* heap, BigFloat* x);

// One level of the conversion table, in every mode: P_i from P_{i-1} under
// "Squaring..." by the mode's square, then, where the mode inverts a level as
// soon as it is made, R_i under "Inverting..." and the mode's settling of it
// (null steps are skipped).
using BasetableLevelFn = void (*)(Heap* heap, BaseConversionTable* t, uint32_t i, uint32_t k,
                                  int32_t status_level);
struct BasetableLevelOps {
    BasetableLevelFn square;
    BasetableLevelFn invert;
    void (*settle)(BaseConversionTable* t, uint32_t i);
};
void basetable_make_level(Heap* heap, BaseConversionTable* t, uint32_t i,
                          const BasetableLevelOps* ops, uint32_t k, int32_t status_level);

// A table builder of any mode: "Constructing Base Conversion Table:" and a
// timed phase (status > 0 only) around the mode's compute of the levels the
// level rule gives an n-word number; a number beyond the 32 slots ends the
// program.
using BasetableComputeFn = void (*)(Heap* heap, uint64_t b, uint32_t levels, BaseConversionTable* t,
                                    uint32_t k, int32_t status_level);
void basetable_build_levels(Heap* heap, uint64_t n, BaseConversionTable* t, uint32_t k,
                            int32_t status_level, BasetableComputeFn compute_levels);

// The corrections of a split's quotient estimate, in every mode: with the
// remainder r = x - P q in (-P, 3P), at most two steps up (q += 1, r -= P) or
// one step down (q -= 1, r += P) bring it into [0, P); needing more ends the
// program. The step record has overloads of divmod_negative (r < 0),
// divmod_not_below (r >= P), divmod_step_up and divmod_step_down.
template <class Step> void baseconv_divmod_correct(Step& s) {
    if (divmod_negative(s)) {
        divmod_step_down(s);
        if (divmod_negative(s))
            fatal_assertion(L"Critical Algorithmic Failure: ", L"Divide and Modulus",
                            L"More than 1 add-back is needed.");
        return;
    }
    for (int corrections = 0; divmod_not_below(s); corrections++) {
        if (corrections == 2)
            fatal_assertion(L"Critical Algorithmic Failure: ", L"Divide and Modulus",
                            L"More than 2 corrections are needed.");
        divmod_step_up(s);
    }
}

// The exact remainder X - P Q of a split (Q the quotient estimate, so the
// remainder lies in (-P, 3P)) from a product modulo B^M - 1, into X (sign and
// words, exponent 0). False, with nothing changed, where that product does not
// pay or the operands are not plain resident integers: the caller then takes
// the full product.
bool baseconv_remainder_wrapped(Heap* heap, BigFloat* X, const BigFloat* P, BigFloat* Q,
                                uint32_t k);

// Eight decimal digits of n < 10^8 as characters, most significant first, in
// the bytes of one word from the lowest up: split in 4-digit halves, then
// 2-digit and 1-digit lanes, each division by 100 or 10 a multiply and shift
// exact for the lane's range (x * 10486 >> 20 = x / 100 for x < 10^4,
// x * 103 >> 10 = x / 10 for x < 180).
inline uint64_t output_eight_digit_chars(uint32_t n) {
    uint64_t v = uint64_t(n / 10000) | (uint64_t(n % 10000) << 32);
    uint64_t q = ((v * 10486) >> 20) & 0x0000007F0000007Full;
    v = q | ((v - q * 100) << 16);
    q = ((v * 103) >> 10) & 0x000F000F000F000Full;
    v = q | ((v - q * 10) << 8);
    return v + 0x3030303030303030ull;
}

// The value of eight decimal digit characters (most significant first), or
// false when one of them is no digit: pairs, then quads, then the halves, as
// sums of lanes times 10, 100 and 10^4.
inline bool output_parse_eight_digits(const char* text, uint32_t* value) {
    uint64_t v;
    std::memcpy(&v, text, 8);
    if (((v + 0x4646464646464646ull) | (v - 0x3030303030303030ull)) & 0x8080808080808080ull)
        return false;
    v -= 0x3030303030303030ull;
    v = v * 10 + (v >> 8);
    v = ((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32)) +
         ((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32))) >>
        32;
    *value = uint32_t(v);
    return true;
}
