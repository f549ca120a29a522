// Floating-point FFT multiplication: products and squares of 32-bit word
// arrays by a complex double-precision right-angle transform of length 2^k,
// 3*2^k or 5*2^k real points of b bits each, the process-wide twiddle set, and
// the element products modulo 2^(bN) + 1 that the Hybrid NTT builds on.
//
// One product: words -> b-bit points (H) -> forward transform into a complex
// array (T, and A for the second factor) -> pointwise product fused into the
// inverse transform -> scale 2/N, unweight, round, carry back into H -> words.
#pragma once

#include <cstdint>

#include "runtime/runtime.h"

// ---------------------------------------------------------------------------
// Length table (fft_table.cpp)
// ---------------------------------------------------------------------------

// A row serves operands of up to key/64 words: f points of b bits hold the
// 64*words bits of the product of two such operands (key = f*b exactly).
struct FftSizeRow {
    uint64_t key;
    uint64_t code; // length code, low 32 bits used
    uint64_t bits; // bits per point
};

constexpr uint32_t FFT_SIZE_ROWS = 73;
extern const FftSizeRow FFT_SIZE_TABLE[FFT_SIZE_ROWS];

// Length code c: c%4 == 0 -> 2^(c/4), 2 -> 3*2^(c/4-1), 1 -> 5*2^(c/4-2),
// 3 -> 7*2^(c/4-2) (no kernel). c + 4 names twice the length of the same kind.
uint64_t fft_code_length(uint32_t code);
// First row whose key is >= x, or -1 when x is beyond the last key.
int32_t fft_row_find(uint64_t x);

// ---------------------------------------------------------------------------
// Point packing (fft_points.cpp)
// ---------------------------------------------------------------------------

// points[j] = bits [j*b, (j+1)*b) of the n-word number for j < count (zero
// beyond the number). count*b >= 32n, 7 <= b <= 22, points 16-byte aligned.
void fft_words_to_points(uint32_t* points, uint64_t count, const uint32_t* words, uint64_t n,
                         uint32_t b);
uint32_t* fft_words_to_points_16(uint32_t* points, const uint32_t* words, uint64_t n);
// words[0, m) = sum of points[j] * 2^(j*b); reads at most ceil(32m/b) points,
// each below 2^b. f (the transform length) is not needed by the packing.
void fft_points_to_words(const uint32_t* points, uint64_t f, uint32_t* words, uint64_t m,
                         uint32_t b);
const uint32_t* fft_points_to_words_16(const uint32_t* points, uint32_t* words, uint64_t m);

// ---------------------------------------------------------------------------
// Twiddle set (fft_twiddles.cpp)
// ---------------------------------------------------------------------------

// One kind's quarter circles. Level l (3 <= l <= top) holds the q*2^(l-2)
// roots exp(2*pi*i*j/(q*2^l)) in groups [cos j, cos j+1, sin j, sin j+1].
// Starts with the {heap, data} pair that heap_buffer_reset replaces.
struct FftTwiddleSubtable {
    Heap* heap;
    double* block;
    double* level[64];
    uint32_t radix;
    uint32_t top;
};

struct FftTwiddleTables {
    uint32_t built_code; // code of the row built for, plus 4; 0 when empty
    FftTwiddleSubtable radix2;
    FftTwiddleSubtable radix3;
    FftTwiddleSubtable radix5;
    FftTwiddleSubtable radix7; // never built
};

// Operands the set is built for at most; the set then covers FFT_SIZE_TABLE
// up to the row of this size (row 43 in the x64 builds).
constexpr uint64_t FFT_TWIDDLE_CAP_WORDS = 500000;
// A top level of at least twice this many entries is evaluated on threads,
// at least this many each (about 3 ms of cos/sin: a thread start is far
// less), one per processor and at most FFT_TWIDDLE_MAX_THREADS.
constexpr uint64_t FFT_TWIDDLE_THREAD_ENTRIES = uint64_t(1) << 16;
constexpr uint32_t FFT_TWIDDLE_MAX_THREADS = 64;

// Null until the first fft_twiddles_ensure and after fft_twiddles_release.
extern FftTwiddleTables* fft_twiddles;

// Covers the square of min(words, FFT_TWIDDLE_CAP_WORDS) words.
void fft_twiddles_ensure(uint64_t words);
void fft_twiddles_build_pow2(FftTwiddleTables* tables, uint32_t level);
void fft_twiddles_build_3pow2(FftTwiddleTables* tables, uint32_t level);
void fft_twiddles_build_5pow2(FftTwiddleTables* tables, uint32_t level);
void fft_twiddles_release();
// Extends the set so that it serves transforms of length code `code`; every
// transform entry calls it before it reads a level, so a transform longer
// than the run's set covers (a Hybrid NTT element past its tables) never
// reads a missing level. Safe from any thread: growing takes a lock and keeps
// the blocks other threads may be reading until fft_twiddles_release. A code
// past the last row ends the program with "Maximum FFT size Exceeded.".
void fft_twiddles_cover(FftTwiddleTables* tables, uint32_t code);
// Bytes of the three sub-tables built for a square of `words` words (capped).
uint64_t fft_twiddles_bytes(uint64_t words);

// ---------------------------------------------------------------------------
// Transforms by length kind (fft_forward.cpp, fft_inverse.cpp)
// ---------------------------------------------------------------------------

// T[0, N/2) complex (pair layout) := right-angle transform of the N points of
// H (full form) or of its lower N/2 points with the upper half zero (lower).
void fft_forward(const uint32_t* H, double* T, uint32_t code, FftTwiddleTables* tables);
void fft_forward_lower(const uint32_t* H, double* T, uint32_t code, FftTwiddleTables* tables);
// H := the N b-bit points of the square (product) of the transformed numbers;
// the product must fit N points. T is destroyed, A only read.
void fft_square_inverse(uint32_t* H, double* T, uint32_t code, uint32_t b,
                        FftTwiddleTables* tables);
void fft_multiply_inverse(uint32_t* H, double* T, const double* A, uint32_t code, uint32_t b,
                          FftTwiddleTables* tables);
// The same modulo 2^(bN) + 1: returns 1 when the result is 2^(bN) (all points
// 0; the caller sets the element's top word), else 0.
[[nodiscard]] int32_t fft_fermat_square_inverse(uint32_t* H, double* T, uint32_t code, uint32_t b,
                                                FftTwiddleTables* tables);
[[nodiscard]] int32_t fft_fermat_multiply_inverse(uint32_t* H, double* T, const double* A,
                                                  uint32_t code, uint32_t b,
                                                  FftTwiddleTables* tables);

// The element forms of 16-bit points, without a points buffer: the forward
// reads the points straight from the n = N / 2 words of the element, the
// inverse packs the carried points straight into them and returns 1 when
// the element is 2^(16N) (words all 0; the caller sets the top word). Two
// points to a word make this cheaper than cutting and packing; other widths
// go through the points buffer. n is a multiple of 4.
void fft_forward_words16(const uint32_t* words, double* T, uint32_t code, FftTwiddleTables* tables);
[[nodiscard]] int32_t fft_fermat_square_inverse_words16(uint32_t* words, uint64_t n, double* T,
                                                        uint32_t code, FftTwiddleTables* tables);
[[nodiscard]] int32_t fft_fermat_multiply_inverse_words16(uint32_t* words, uint64_t n, double* T,
                                                          const double* A, uint32_t code,
                                                          FftTwiddleTables* tables);

// Subtracts a carry (+1 or -1) that passed the top of an element at its
// bottom; 1 when the element is 2^(bN) (all points left 0), else 0.
int32_t fft_fermat_wrap_carry(uint32_t* first, uint32_t* end, int64_t carry, uint32_t b,
                              uint32_t mask);

// Round-off probe: the largest distance of a value from its integer seen by
// the final passes of the calling thread since fft_round_probe_begin. Always
// on in debug builds (no NDEBUG), where an error of FFT_ROUND_FATAL or more
// ends the program: such a point is one step from rounding the wrong way.
void fft_round_probe_begin();
double fft_round_probe_end();
constexpr double FFT_ROUND_FATAL = 0.375;

// ---------------------------------------------------------------------------
// Products (fft_multiply.cpp, fft_unbalanced.cpp). Status always 0: memory
// that cannot be had ends the program inside heap_alloc.
// ---------------------------------------------------------------------------

// out[0, 2n) = a^2.
uint64_t fft_square(Heap* heap, const uint32_t* a, uint64_t n, uint32_t* out,
                    FftTwiddleTables* tables);
// out[0, 2n - cut) = words cut .. 2n-1 of a^2. When cut > n the low cut - n
// words of a are left out and the upper words of that shorter square are
// delivered.
uint64_t fft_square_truncated(Heap* heap, const uint32_t* a, uint64_t n, uint32_t* out,
                              uint64_t cut, FftTwiddleTables* tables);
uint64_t fft_multiply(Heap* heap, const uint32_t* a, const uint32_t* b, uint64_t n, uint32_t* out,
                      FftTwiddleTables* tables);
uint64_t fft_multiply_truncated(Heap* heap, const uint32_t* a, const uint32_t* b, uint64_t n,
                                uint32_t* out, uint64_t cut, FftTwiddleTables* tables);
// One transform of length code `code`, `bits` per point; f*bits >= 32(na+nb).
uint64_t fft_multiply_core(Heap* heap, const uint32_t* a, uint64_t na, const uint32_t* b,
                           uint64_t nb, uint32_t* out, FftTwiddleTables* tables, uint32_t code,
                           uint32_t bits);
// As fft_multiply_core, delivering words [skip, na + nb) to out.
uint64_t fft_multiply_truncated_core(Heap* heap, const uint32_t* a, uint64_t na, const uint32_t* b,
                                     uint64_t nb, uint32_t* out, uint64_t skip,
                                     FftTwiddleTables* tables, uint32_t code, uint32_t bits);
// Products modulo B^M + 1 (fft_wrapped.cpp) for results known to lie in a
// range of fewer than B^M values: half the transform of the full product.
// fft_wrapped_words gives M, the operand size of the first row of at least
// bound words whose half length is a row's length too (0 when there is none);
// the product takes operands of at most M words, writes out[0, M) and returns
// the top word (1 only for B^M).
uint64_t fft_wrapped_words(uint64_t bound);
uint32_t fft_multiply_negacyclic(Heap* heap, const uint32_t* a, uint64_t na, const uint32_t* b,
                                 uint64_t nb, uint32_t* out, uint64_t M, FftTwiddleTables* tables);
// out[0, la + lb) = a * b, either order, chunked on the longer operand.
uint64_t fft_multiply_unbalanced(Heap* heap, const uint32_t* a, uint64_t la, const uint32_t* b,
                                 uint64_t lb, uint32_t* out, FftTwiddleTables* tables);
