// Base conversion (binary words -> base-10^9 words, proved modulo 2^61-1) and
// digit output: plain text and compressed (.tqz) digit files, their readers,
// the Digit Viewer and Compare Digits.
#pragma once

#include <cstdint>
#include <cstdio>

#include "bignum/bignum.h"
#include "runtime/runtime.h"
#include "swap/swap.h"

struct ComputeSettings;

// ---------------------------------------------------------------------------
// Base conversion table
// ---------------------------------------------------------------------------

// Level i holds (10^9)^(b*2^i); 32 levels reach numbers of 15*2^32 decimal
// words (about 6.0e10 binary words); larger numbers are refused.
inline constexpr uint32_t BASETABLE_SLOTS = 32;

struct BaseConversionTable {
    uint64_t base_words;                   // b, 8 .. 15; 0 when the table has no level
    uint32_t ram_levels;                   // levels 0 .. ram_levels-1 are held as BigFloats
    BigFloat powers[BASETABLE_SLOTS];      // exact, low zero words in the exponent
    BigFloat reciprocals[BASETABLE_SLOTS]; // to exponent+length+4 words of the power
    uint32_t level_count;                  // set only by the Advanced Swap builder
    // Advanced Swap: levels ram_levels .. level_count-1 in swap files.
    SwapFloat swap_powers[BASETABLE_SLOTS];
    SwapFloat swap_reciprocals[BASETABLE_SLOTS];
};

// Level rule for an n-word number. Returns false (and sets nothing) when the
// number would need more than BASETABLE_SLOTS levels.
[[nodiscard]] bool basetable_levels(uint64_t n, uint64_t* b, uint32_t* levels);

// Builds the table for converting x in Ram Only mode. A size beyond the 32
// slots ends the program with a message.
void basetable_build_ram(Heap* heap, const BigFloat* x, BaseConversionTable* table, uint32_t k,
                         int32_t status_level);
void basetable_compute_ram(Heap* heap, uint64_t b, uint32_t levels, BaseConversionTable* table,
                           uint32_t k, int32_t status_level);
void basetable_invert_level(Heap* heap, const BigFloat* power, BigFloat* out, uint32_t k,
                            int32_t status_level);
// The same for a Basic Swap result: every level ends in a swap store of its
// own with no RAM words (users make them resident as they need them).
void basetable_compute_swap(Heap* heap, uint64_t b, uint32_t levels, BaseConversionTable* table,
                            uint32_t k, int32_t status_level);
void basetable_build_swap(Heap* heap, const BigFloat* x, BaseConversionTable* table, uint32_t k,
                          int32_t status_level);
// Either builder (swap: the Basic Swap one).
void basetable_build(Heap* heap, const BigFloat* x, BaseConversionTable* table, uint32_t k,
                     int32_t status_level, bool swap);
// Every level keeps (or gets) its swap copy and loses its RAM words.
void basetable_move_to_swap(BaseConversionTable* table);
// Releases every RAM level (powers and reciprocals), in reverse order of building.
void basetable_release_ram(BaseConversionTable* table);
// RAM bytes needed to build the table and convert an n-word number in RAM.
uint64_t basetable_memory_needed(uint64_t n, uint32_t k);

// ---------------------------------------------------------------------------
// Checksums modulo p = 2^61 - 1
// ---------------------------------------------------------------------------

inline constexpr uint64_t BASECONV_HASH_PRIME = (uint64_t(1) << 61) - 1;

uint64_t baseconv_mulmod(uint64_t a, uint64_t b);
uint64_t baseconv_pow_binary_mod(int64_t n);   // (2^32)^n mod p
uint64_t baseconv_pow_decimal_mod(uint64_t n); // (10^9)^n mod p
// Horner value of words[count-1..0] (most significant first) from seed.
uint64_t baseconv_hash_binary(const uint32_t* words, uint64_t count, uint64_t seed);
uint64_t baseconv_hash_decimal(const uint32_t* words, uint64_t count, uint64_t seed);

// ---------------------------------------------------------------------------
// Normalization, divide-and-modulus, recursion, driver
// ---------------------------------------------------------------------------

// x := trunc(x * 10^(9e)) as an integer (exponent 0); returns t = -e.
int64_t baseconv_normalize(Heap* heap, BigFloat* x, uint64_t precision, uint32_t k, int32_t status);
// The same for a Basic Swap x: x and the power wait in swap for their product.
int64_t baseconv_normalize_swap(Heap* heap, BigFloat* x, uint64_t precision, uint32_t k,
                                int32_t status);
void baseconv_power(Heap* heap, int64_t e, BigFloat* out, uint64_t precision, uint32_t k,
                    int32_t status);
void baseconv_power_checked(Heap* heap, uint64_t n, BigFloat* out, uint64_t precision, uint32_t k,
                            int32_t status);

// x = q*P_i + r: x becomes r, q (an empty record) the quotient.
void baseconv_divmod(Heap* heap, Mantissa* x, Mantissa* q, uint32_t level,
                     const BaseConversionTable* table, uint32_t k);
// The same with x, the reciprocal and the quotient estimate moved to swap
// between the products.
void baseconv_divmod_swap(Heap* heap, Mantissa* x, Mantissa* q, uint32_t level,
                          const BaseConversionTable* table, uint32_t k);
void bigfloat_integer_part(Heap* heap, BigFloat* v);

struct ConversionThreadArgs {
    Heap* heap;
    Mantissa number;
    uint32_t* out;
    uint64_t count;
    const BaseConversionTable* table;
    int32_t level;
    uint32_t thread_levels;
};

// Converts N (consumed) into exactly n base-10^9 words out[0..n-1].
void baseconv_convert(Heap* heap, Mantissa* N, uint32_t* out, uint64_t n,
                      const BaseConversionTable* table, uint32_t k, int32_t status);
void baseconv_recurse(Heap* heap, Mantissa* x, uint32_t* out, uint64_t n,
                      const BaseConversionTable* table, int32_t level, uint32_t cut_levels,
                      uint32_t thread_levels, int32_t status);
void baseconv_recurse_mt(Heap* heap, Mantissa* x, uint32_t* out, uint64_t n,
                         const BaseConversionTable* table, int32_t level, uint32_t thread_levels);
uint32_t baseconv_recurse_thread(void* args); // ConversionThreadArgs*
void baseconv_recurse_serial(Heap* heap, Mantissa* x, uint32_t* out, uint64_t n,
                             const BaseConversionTable* table, int32_t level);
// Basic Swap conversion of N (consumed): three swap levels for pieces of at
// least 64 words, each step's operands in swap between its products, then
// the Ram Only recursion with the table levels it can use read back.
void baseconv_convert_swap(Heap* heap, Mantissa* N, uint32_t* out, uint64_t n,
                           const BaseConversionTable* table, uint32_t k, int32_t status);
void baseconv_recurse_swap(Heap* heap, Mantissa* x, uint32_t* out, uint64_t n,
                           const BaseConversionTable* table, int32_t level, uint32_t cut_levels,
                           uint32_t thread_levels, int32_t status);
// Cut levels (2 or 3) of a conversion of an n32-word integer with 2^k threads.
uint32_t baseconv_cut_levels(uint64_t n32, uint32_t k);

// Base-10^9 result: value = sum words[i] * 10^(9*(i + exponent)).
struct DecimalWords {
    uint32_t* words; // least significant first, each < 10^9; released with text_release
    int64_t exponent;
    uint64_t length; // without zero words at the top
};

// Test hook: when set, it sees the decimal words of every conversion before
// they are hashed, so a corrupted word can be injected.
extern void (*baseconv_fault_hook)(uint32_t* words, uint64_t count);

// Converts a Ram Only result into decimal words, proved by residues. x's
// mantissa is consumed (released); digits = digits after the point + integer digits.
void baseconv_to_decimal_ram(Heap* heap, DecimalWords* out, BigFloat* x, uint64_t digits,
                             const BaseConversionTable* table, uint32_t verify, uint32_t k,
                             int32_t status);
// The same for a Basic Swap result (held in swap or in RAM), with the table
// of basetable_build_swap; the same decimal words.
void baseconv_to_decimal_swap(Heap* heap, DecimalWords* out, BigFloat* x, uint64_t digits,
                              const BaseConversionTable* table, uint32_t verify, uint32_t k,
                              int32_t status);

// ---------------------------------------------------------------------------
// Buffered output file
// ---------------------------------------------------------------------------

struct BufferedOutFile {
    wchar_t* path;     // the final name; the bytes go to staged until close
    std::FILE* handle; // staged.stream
    StagedFile staged;
    uint8_t* buffer;
    uint64_t capacity;
    uint64_t fill;
};

void digits_file_create(Heap* heap, BufferedOutFile* file, const wchar_t* path);
void digits_file_put_bytes(BufferedOutFile* file, const void* bytes, uint64_t n);
void digits_file_put_string(BufferedOutFile* file, const char* text);
void digits_file_put_byte(BufferedOutFile* file, uint8_t byte);
void digits_file_put_int(BufferedOutFile* file, int64_t value);
void digits_file_close(BufferedOutFile* file);

// ---------------------------------------------------------------------------
// Digit output entry points and plain text writers
// ---------------------------------------------------------------------------

void digits_write_hex(ComputeSettings* settings, BigFloat* x, uint64_t integer_digits,
                      uint32_t verify, int32_t status_level);
// Consumes x's words (the conversion releases them).
void digits_write_dec(ComputeSettings* settings, BigFloat* x, uint64_t integer_digits,
                      const BaseConversionTable* table, uint32_t verify, int32_t status_level);

struct HexDigitSource {
    const uint32_t* words;
    uint64_t words_left;
    uint32_t current;
    uint32_t nibbles_left;
};
struct DecDigitSource {
    const uint32_t* words;
    uint64_t words_left;
    uint8_t digits[9]; // least significant first
    uint32_t digits_left;
};
uint32_t digit_source_hex_next(HexDigitSource* src);
uint32_t digit_source_dec_next(DecDigitSource* src);

void digits_write_hex_txt(Heap* heap, BigFloat* x, uint64_t total, const wchar_t* path,
                          int32_t status_level);
// last_digits: at least 101 bytes.
void digits_write_dec_txt(Heap* heap, const DecimalWords* d, uint64_t total, const wchar_t* path,
                          char* last_digits, int32_t status_level);

// ---------------------------------------------------------------------------
// Plain text digit reader
// ---------------------------------------------------------------------------

struct TxtDigitReader {
    std::FILE* file;
    uint64_t digit_count;
    char head[64];
    uint64_t data_offset;
    uint8_t* buffer;
    uint64_t buffer_size;
    uint64_t bytes_buffered;
    uint64_t buffer_index;
    uint64_t position;
};

void digits_txt_reader_open(Heap* heap, TxtDigitReader* reader, const wchar_t* path);
char digits_txt_reader_next(TxtDigitReader* reader);
// The buffered characters from the next one on, at most n (n >= 1: at least
// one, refilled as next does), consumed as if next had served them; their
// count is returned in n.
const char* digits_txt_reader_take(TxtDigitReader* reader, uint64_t* n);
void digits_txt_reader_seek(TxtDigitReader* reader, uint64_t index);
void digits_txt_reader_close(TxtDigitReader* reader);

// ---------------------------------------------------------------------------
// Compressed digit files (.tqz)
// ---------------------------------------------------------------------------

struct TqzWriter {
    Heap* heap;
    char* name_long;
    char* name_short;
    int32_t radix;
    char* first_digits;
    uint64_t total_digits;
    uint64_t blocksize;
    uint64_t total_blocks;
    wchar_t* folder;       // where the block files are made (the staged folder of a series)
    wchar_t* final_folder; // a series' own folder; null for one file
    StagedFolder staging;
    wchar_t* file_path;
    uint64_t number_end;
    uint64_t digits_written;
    uint64_t block_digits;
    BufferedOutFile file;
    uint64_t block_id;
    uint64_t word;
    uint64_t word_digits;
};

void tqz_writer_open(Heap* heap, TqzWriter* w, const char* name_long, const char* name_short,
                     int32_t radix, const char* first_digits, uint64_t total_digits,
                     uint64_t blocksize, const wchar_t* folder, const wchar_t* name);
void tqz_put_dec_digit(TqzWriter* w, uint32_t digit);
void tqz_put_hex_digit(TqzWriter* w, uint32_t digit);
// Digit characters ('0'..'9', and 'a'..'f' in radix 16), as the digit puts
// would take them one by one; false at the first character that is no digit
// of the radix (the ones before it are taken).
bool tqz_put_digit_chars(TqzWriter* w, const char* text, uint64_t n);
void tqz_finish(TqzWriter* w);
void tqz_finish_dec(TqzWriter* w);
void tqz_writer_close(TqzWriter* w);
void tqz_write_header(TqzWriter* w);
void tqz_first_digits_hex(char* out, const BigFloat* x);
void tqz_first_digits_dec(char* out, const uint32_t* words, int64_t exponent, uint64_t length);
void tqz_write_hex(Heap* heap, BigFloat* x, const char* name_long, const char* name_short,
                   uint64_t digits, uint64_t digits_per_file, const wchar_t* folder,
                   const wchar_t* name);
void tqz_write_dec(Heap* heap, const DecimalWords* d, const char* name_long, const char* name_short,
                   uint64_t digits, uint64_t digits_per_file, const wchar_t* folder,
                   const wchar_t* name, char* last_digits, int32_t status_level);
// The "Version:" text of this deliverable.
const char* tqz_version_text();
// Test hook: when set, called after each rename and deletion by which a
// finished series replaces an earlier one in its folder (a test ends the
// process there, as a power cut would).
typedef void (*TqzPublishStepHook)();
extern TqzPublishStepHook tqz_publish_step_hook;

struct TqzReader {
    Heap* heap;
    std::FILE* stream;
    char* file_version;
    char* name_long;
    char* name_short;
    int32_t base;
    char* first_digits;
    uint64_t total_digits;
    char* program;
    char* version;
    uint64_t blocksize;
    uint64_t total_blocks;
    uint64_t current_block;
    uint64_t opened_block;  // the named file's block: the others must agree with it
    uint64_t data_offset;
    wchar_t* path;
    wchar_t* named_path;  // the path as opened, named beside a block that disagrees with it
    uint64_t number_end;
    uint64_t number_width;
    uint64_t position;
    uint64_t word;
    uint64_t digits_left;
};

void tqz_reader_open(Heap* heap, TqzReader* reader, const wchar_t* path);
uint64_t tqz_reader_select_file(TqzReader* reader, uint64_t block);
void tqz_reader_skip_header(std::FILE* stream);
void tqz_reader_destroy(TqzReader* reader);
void tqz_reader_seek_dec(TqzReader* reader, uint64_t index);
void tqz_reader_seek_hex(TqzReader* reader, uint64_t index);
uint64_t tqz_reader_next_dec(TqzReader* reader);
uint64_t tqz_reader_next_hex(TqzReader* reader);
// The next n digits as characters ('0'..'9', 'a'..'f'), exactly as n calls of
// the next-digit step in the series' radix would give them (the radix checked
// by the caller), whole words decoded at once; returns n.
uint64_t tqz_reader_take_chars(TqzReader* reader, char* out, uint64_t n);

// ---------------------------------------------------------------------------
// Digit Viewer and Compare Digits (main menu options 4 and 5)
// ---------------------------------------------------------------------------

void viewer_menu();
void viewer_tqz_menu(const wchar_t* path);
void viewer_txt_menu(const wchar_t* path);
void viewer_tqz_view(TqzReader* reader);
void viewer_txt_view(TxtDigitReader* reader);
void viewer_tqz_list_missing(TqzReader* reader, uint64_t first, uint64_t count);
void viewer_tqz_decompress(TqzReader* reader);
void viewer_txt_compress(Heap* heap, TxtDigitReader* reader);

// Console prompts of the digit tools. A number prompt asks again (prompt
// included) until min <= value <= max; a line keeps at most n-1 characters
// (the rest of a longer line is dropped).
uint64_t console_read_u64_range(const wchar_t* prompt, uint64_t min, uint64_t max);
void console_read_line(wchar_t* buffer, uint64_t n);

uint64_t compare_digits_menu();
uint64_t compare_txt_txt(const wchar_t* path1, const wchar_t* path2);
uint64_t compare_txt_tqz(const wchar_t* txt_path, const wchar_t* tqz_path);
uint64_t compare_tqz_tqz(const wchar_t* path1, const wchar_t* path2);

// ---------------------------------------------------------------------------
// Advanced Swap conversion and digit output
// ---------------------------------------------------------------------------

// The Advanced Swap table: the levels the free pool holds (at least one) in
// RAM, each moved to a swap store once the next is made; the larger ones as
// SwapFloats. n is the result's length in words.
void basetable_build_advswap(Heap* heap, uint64_t n, BaseConversionTable* table, uint32_t k,
                             int32_t status_level);
void basetable_compute_advswap(Heap* heap, uint64_t b, uint32_t levels, BaseConversionTable* table,
                               uint32_t k, int32_t status_level);
// RAM levels (1 .. L) that a pool of F free bytes holds for a table of L
// levels of base b.
uint32_t basetable_ram_levels_advswap(uint64_t F, uint64_t b, uint32_t L, uint32_t k);
// Releases every level of an Advanced Swap table (swap files deleted).
void basetable_destroy(BaseConversionTable* table);

// Residues of n words held in swap at `at`, read from the top down through a
// buffer of `capacity` words (at least 1 when n > 0).
uint64_t baseconv_hash_binary_advswap(SwapPointer at, uint64_t n, uint32_t* buffer,
                                      uint64_t capacity, void* staging, uint64_t staging_bytes);
uint64_t baseconv_hash_decimal_advswap(SwapPointer at, uint64_t n, uint32_t* buffer,
                                       uint64_t capacity, void* staging, uint64_t staging_bytes);

// x := trunc(x * 10^(9e)) as an integer of at most P + 3 words in a new
// swap file; returns -e.
int64_t baseconv_normalize_advswap(Heap* heap, SwapFloat* x, uint64_t P, uint32_t k,
                                   int32_t status);
void baseconv_power_advswap(Heap* heap, int64_t e, SwapFloat* out, uint64_t P, uint32_t k,
                            int32_t status);
void baseconv_power_checked_advswap(Heap* heap, uint64_t n, SwapFloat* out, uint64_t P, uint32_t k,
                                    int32_t status);

// 1, 0, -1 as a > b, a = b, a < b (both non-negative).
int32_t swapnum_compare_advswap(Heap* heap, const SwapFloat* a, const SwapFloat* b);
// A non-negative v cut to its integer part in place (offset moved).
void swapnum_integer_part_advswap(SwapFloat* v);
// x = q*P_i + r: x becomes r, q (an empty record) the quotient.
void baseconv_divmod_advswap(Heap* heap, SwapFloat* x, SwapFloat* q, uint32_t level,
                             BaseConversionTable* table, uint32_t k, int32_t status);
// Converts x (consumed) into exactly D base-10^9 words at out.
void baseconv_convert_advswap(Heap* heap, SwapFloat* x, const SwapPointer* out, uint64_t D,
                              BaseConversionTable* table, uint32_t k, int32_t status);
void baseconv_recurse_advswap(Heap* heap, SwapFloat* x, SwapPointer* out, uint64_t D,
                              BaseConversionTable* table, uint32_t level, uint32_t marker,
                              uint32_t thread_levels, int32_t status);

// Base-10^9 words of an Advanced Swap result in a swap file of their own:
// value = sum words[i] * 10^(9*(i + exponent)).
struct SwapDecimalNumber {
    SwapPointer words;
    int64_t exponent;
    uint64_t length;
};

// Test hook: sees the decimal words in swap before they are hashed.
extern void (*baseconv_fault_hook_advswap)(SwapPointer words, uint64_t count);

// Converts an Advanced Swap result (consumed) into proved decimal words.
void baseconv_to_decimal_advswap(Heap* heap, SwapDecimalNumber* out, SwapFloat* x, uint64_t digits,
                                 BaseConversionTable* table, uint32_t verify, uint32_t k,
                                 int32_t status);
// Deletes the swap files of the decimal words.
void swapdec_release_advswap(SwapDecimalNumber* d);

// A descending stream of the digits of words in swap.
struct SwapDigitReader {
    SwapPointer source;
    uint64_t words_left; // stored words 0 .. words_left-1 not yet served
    uint32_t* word_buffer;
    uint64_t buffer_words;
    uint64_t buffered; // word_buffer[buffered-1] is served next
    uint32_t current_word;
    uint8_t current_digits[9]; // least significant first
    uint64_t digits_left;
};
// Opens a reader over `length` words for a plain text writer: all free pool
// memory (at least 4168 bytes) as its buffer.
void digits_swap_reader_open_txt(Heap* heap, SwapDigitReader* r, SwapPointer words,
                                 uint64_t length);
uint32_t digits_swap_reader_next_word(SwapDigitReader* r);
uint32_t digits_swap_reader_next_hex(SwapDigitReader* r);
uint32_t digits_swap_reader_next_dec(SwapDigitReader* r);

void digits_write_hex_advswap(ComputeSettings* s, const SwapFloat* x, uint64_t integer_digits,
                              uint32_t verify, int32_t status_level);
// Consumes x (the conversion releases it).
void digits_write_dec_advswap(ComputeSettings* s, SwapFloat* x, uint64_t integer_digits,
                              BaseConversionTable* table, uint32_t verify, int32_t status_level);
void digits_write_hex_txt_advswap(Heap* heap, const SwapFloat* x, uint64_t total,
                                  const wchar_t* path, int32_t status_level);
void digits_write_dec_txt_advswap(Heap* heap, const SwapDecimalNumber* d, uint64_t total,
                                  const wchar_t* path, char* last_digits, int32_t status_level);
void tqz_write_hex_advswap(Heap* heap, const SwapFloat* x, const char* name_long,
                           const char* name_short, uint64_t digits, uint64_t digits_per_file,
                           const wchar_t* folder, const wchar_t* name);
void tqz_write_dec_advswap(Heap* heap, const SwapDecimalNumber* d, const char* name_long,
                           const char* name_short, uint64_t digits, uint64_t digits_per_file,
                           const wchar_t* folder, const wchar_t* name, char* last_digits,
                           int32_t status_level);
void tqz_first_digits_hex_advswap(char* out, const SwapFloat* x);
void tqz_first_digits_dec_advswap(char* out, const SwapDecimalNumber* d);
