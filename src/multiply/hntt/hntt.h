// Hybrid NTT: products of large numbers by number-theoretic transforms of
// length 2^k over the rings Z / (2^N + 1), N = 32n, whose roots of unity are
// powers of sqrt2 = 2^(3N/4) - 2^(N/4) (order 4N), so every twiddle is a word
// move, a bit shift or a sum of two shifted halves. Element products go to the
// floating-point FFT (28 words and more) or to the small kernels.
//
// A product with parameters (k, m) cuts its operands into pieces of
// p = m*2^k/256 - 1 words, transforms them as elements of n = 2p + 2 words
// (plus a top word), multiplies pointwise, transforms back and adds the
// coefficients p words apart. Every coefficient of a correct product is below
// 2^(32(n-1)) (2^k sums of products of two p-word pieces: 64p + k bits), so a
// coefficient with word n-1 or n set proves the product wrong: the product
// returns HNTT_PRODUCT_FAILED and the caller redoes it.
#pragma once

#include <cstdint>

#include "runtime/runtime.h"

struct FftTwiddleTables;

// ---------------------------------------------------------------------------
// Parameters (hntt_params.cpp, tables in hntt_params_data.cpp)
// ---------------------------------------------------------------------------

struct HnttParamPair {
    uint32_t k;
    uint32_t m;
};

// Row i serves product sizes in (keys[i-1], keys[i]]; keys[i] = 2^k * p exactly.
struct HnttParamTable {
    uint32_t rows;
    const uint64_t* keys;
    const HnttParamPair* pairs;
};

extern const HnttParamTable HNTT_SQUARE_PARAMS;
extern const HnttParamTable HNTT_MULTIPLY_PARAMS;

// {element bits = points * bits per point, FFT length code, bits per point}.
struct FntInnerFftRow {
    uint64_t element_bits;
    uint32_t length_code;
    uint64_t bits_per_point;
};
extern const FntInnerFftRow* const FNT_INNER_FFT_TABLE;
extern const uint32_t FNT_INNER_FFT_ROWS;

// Largest product the choosers accept, in words.
#if defined(TQ_TARGET_IA32)
constexpr uint64_t HNTT_PRODUCT_LIMIT_WORDS = 17777779776ull;
#else
constexpr uint64_t HNTT_PRODUCT_LIMIT_WORDS = 20000000000000ull;
#endif

// Result of a square or product whose recombination check failed (-1).
constexpr int64_t HNTT_PRODUCT_FAILED = -1;

// 0 with (k, m) written, 1 (nothing written) when refused.
[[nodiscard]] int hntt_params_square(uint64_t size, uint32_t* k, uint32_t* m);
[[nodiscard]] int hntt_params_multiply(uint64_t size, uint32_t* k, uint32_t* m);
// The search beyond the tables; no size limit of its own.
[[nodiscard]] int hntt_params_compute(uint64_t size, uint32_t* k, uint32_t* m);
// 0 when k <= 3, else min(k - 3, t).
uint32_t hntt_pointwise_thread_levels(uint32_t k, uint32_t t);
// Bytes of scratch of 2^t concurrent element products (product rule).
uint64_t hntt_pointwise_scratch_bytes(uint64_t n, uint32_t t);
// The most levels of concurrent element products, at most W, whose scratch
// (per level: `element_scratch_bytes` and a recombination row of 2n + 2
// words) fits the pool's free bytes. The swap routes run where the pool is
// short: fewer levels are slower, never wrong. A pool short of even one
// level's scratch ends the run with "Insufficient Memory to perform Swap
// Multiplication.".
uint32_t hntt_fit_thread_levels(Heap* heap, uint64_t n, uint64_t element_scratch_bytes, uint32_t W);

// ---------------------------------------------------------------------------
// Element product plans and pointwise products (fnt_pointwise.cpp)
// ---------------------------------------------------------------------------

struct FntProductPlan {
    int32_t mode;                     // 0 small element, 1 element FFT
    uint64_t element_words;           // n
    uint64_t scratch_words;           // 32-bit words of scratch per element product
    uint32_t length_code;             // mode 1
    uint64_t points;                  // mode 1: FFT length L
    uint32_t bits_per_point;          // mode 1
    const FftTwiddleTables* twiddles; // mode 1
};

void mulsize_element_plan_sqr(FntProductPlan* plan, const FftTwiddleTables* twiddles, uint64_t n);
void mulsize_element_plan_mul(FntProductPlan* plan, const FftTwiddleTables* twiddles, uint64_t n);
// Karatsuba scratch sum K(n, T) of the element plans.
uint64_t fnt_karatsuba_scratch(uint64_t n, uint64_t threshold);

// x := x^2 (x * y) mod 2^(32n)+1; inputs with top word 0, result normalised.
void fnt_element_square(uint32_t* x, uint64_t n, void* scratch, const FntProductPlan* plan);
void fnt_element_multiply(uint32_t* x, const uint32_t* y, uint64_t n, void* scratch,
                          const FntProductPlan* plan);
// Whole transforms, split over 2^t threads while n * 2^levels >= 10,000.
void fnt_pointwise_square_mt(uint32_t* buffer, uint64_t n, uint64_t stride, uint32_t levels,
                             void* scratch, const FntProductPlan* plan, uint32_t t);
void fnt_pointwise_multiply_mt(uint32_t* x, const uint32_t* y, uint64_t n, uint64_t stride,
                               uint32_t levels, void* scratch, const FntProductPlan* plan,
                               uint32_t t);

// ---------------------------------------------------------------------------
// Ring elements: n + 1 words, n a multiple of 4, normal form value in
// [0, 2^N] (N = 32n) with top word 1 only for 2^N (= -1). Element kernels take
// their inputs, then n, then shifts, then outputs; they allocate nothing and
// cannot fail. Shifts s are bits, q and w whole words, e powers of sqrt2.
// ---------------------------------------------------------------------------

// Butterflies with the twiddle on the second input (fnt_butterfly.cpp):
// a := a + b, b := a - b.
void fnt_add_sub(uint32_t* a, uint32_t* b, uint64_t n);
// a := a + b, d := a - b.
void fnt_add_sub_out(uint32_t* a, const uint32_t* b, uint64_t n, uint32_t* d);
// a := a + b 2^(-32q), d := a - b 2^(-32q); q < n.
void fnt_add_sub_words_out(uint32_t* a, const uint32_t* b, uint64_t n, uint64_t q, uint32_t* d);
// c := a + b 2^(-32q), d := a - b 2^(-32q); q < n.
void fnt_add_sub_words_to(const uint32_t* a, const uint32_t* b, uint64_t n, uint64_t q, uint32_t* c,
                          uint32_t* d);
// a := a + b 2^(-s), d := a - b 2^(-s); 0 < s < N, s not a multiple of 32.
void fnt_add_sub_bits_out(uint32_t* a, const uint32_t* b, uint64_t n, uint64_t s, uint32_t* d);
// The same for any 0 <= s < N.
void fnt_add_sub_pow2_out(uint32_t* a, const uint32_t* b, uint64_t n, uint64_t s, uint32_t* d);

// sqrt2 pair butterflies: c := a sqrt2^(-e1) + b sqrt2^(-e2), d := the
// difference; e1 <= e2 of one parity; a, b, c, d distinct.
void fnt_add_sub_sqrt2_pair(const uint32_t* a, const uint32_t* b, uint64_t n, uint64_t e1,
                            uint64_t e2, uint32_t* c, uint32_t* d);
// c := a 2^(-32qa) + b 2^(-32qb), d := the difference; qa <= qb < n.
void fnt_add_sub_pair_words(const uint32_t* a, const uint32_t* b, uint64_t n, uint64_t qa,
                            uint64_t qb, uint32_t* c, uint32_t* d);
// The same for qa < n <= qb < 2n (b's term changes sign).
void fnt_add_sub_pair_words_wrap(const uint32_t* a, const uint32_t* b, uint64_t n, uint64_t qa,
                                 uint64_t qb, uint32_t* c, uint32_t* d);
// c := a 2^(-sa) + b 2^(-sb), d := the difference; sa <= sb < N.
void fnt_add_sub_pair_bits(const uint32_t* a, const uint32_t* b, uint64_t n, uint64_t sa,
                           uint64_t sb, uint32_t* c, uint32_t* d);
// The same for sa < N <= sb < 2N (b's term changes sign).
void fnt_add_sub_pair_bits_wrap(const uint32_t* a, const uint32_t* b, uint64_t n, uint64_t sa,
                                uint64_t sb, uint32_t* c, uint32_t* d);

// Powers of sqrt2 = 2^(3N/4) - 2^(N/4) (fnt_butterfly.cpp); src and dst
// distinct. dst := src 2^(-e/2), 0 <= e <= 4N; e = 0 and 4N copy.
void fnt_mul_pow2(const uint32_t* src, uint64_t n, uint64_t e, uint32_t* dst);
// dst := src 2^s sqrt2, 0 <= s < 2N.
void fnt_mul_sqrt2_shift(const uint32_t* src, uint64_t n, uint64_t s, uint32_t* dst);
// dst := src 2^j (1 + 2^(N/2)), 2^j (1 - 2^(N/2)), -2^j (1 + 2^(N/2)),
// 2^j (2^(N/2) - 1); 0 < j < N/2.
void fnt_sqrt2_shift_negsum(const uint32_t* src, uint64_t n, uint64_t j, uint32_t* dst);
void fnt_sqrt2_shift_diff(const uint32_t* src, uint64_t n, uint64_t j, uint32_t* dst);
void fnt_sqrt2_shift_sum(const uint32_t* src, uint64_t n, uint64_t j, uint32_t* dst);
void fnt_sqrt2_shift_rdiff(const uint32_t* src, uint64_t n, uint64_t j, uint32_t* dst);

// Forward butterflies, twiddles on the results (fnt_forward_butterfly.cpp):
// a := a + b, out := (a - b) 2^s; 0 <= s < N.
void fnt_forward_butterfly(uint32_t* a, const uint32_t* b, uint64_t n, uint64_t s, uint32_t* out);
void fnt_forward_butterfly_bits(uint32_t* a, const uint32_t* b, uint64_t n, uint64_t s,
                                uint32_t* out);
void fnt_forward_butterfly_words(uint32_t* a, const uint32_t* b, uint64_t n, uint64_t w,
                                 uint32_t* out);
// sum := a + b, diff := (a - b) 2^(32w).
void fnt_forward_butterfly_words_out(const uint32_t* a, const uint32_t* b, uint64_t n, uint64_t w,
                                     uint32_t* sum, uint32_t* diff);
// sum := (a + b) 2^s1, diff := (a - b) 2^s2: bits (s1, s2 not whole words,
// s2 < N), bits_wrap (s1 < N <= s2 < 2N), words (w1 <= w2 < n), words_wrap
// (w1 < n <= w2 < 2n).
void fnt_forward_butterfly_twiddled_bits(const uint32_t* a, const uint32_t* b, uint64_t n,
                                         uint64_t s1, uint64_t s2, uint32_t* sum, uint32_t* diff);
void fnt_forward_butterfly_twiddled_bits_wrap(const uint32_t* a, const uint32_t* b, uint64_t n,
                                              uint64_t s1, uint64_t s2, uint32_t* sum,
                                              uint32_t* diff);
void fnt_forward_butterfly_twiddled_words(const uint32_t* a, const uint32_t* b, uint64_t n,
                                          uint64_t w1, uint64_t w2, uint32_t* sum, uint32_t* diff);
void fnt_forward_butterfly_twiddled_words_wrap(const uint32_t* a, const uint32_t* b, uint64_t n,
                                               uint64_t w1, uint64_t w2, uint32_t* sum,
                                               uint32_t* diff);
// sum := (a + b) sqrt2^e1, diff := (a - b) sqrt2^e2, e1 and e2 of one parity;
// odd exponents leave a := a + b, b := a - b.
void fnt_forward_butterfly_twiddled(uint32_t* a, uint32_t* b, uint64_t n, uint64_t e1, uint64_t e2,
                                    uint32_t* sum, uint32_t* diff);

// What the first pass reads: the operand, cut into pieces of p words.
struct HnttOperand {
    const uint32_t* words;
    uint64_t length;
    uint64_t p;
    uint32_t k;
    uint64_t n;
};
// element := piece i, zero-extended through word n.
void fnt_load_piece(const HnttOperand* operand, uint32_t* element, uint64_t i);

// ---------------------------------------------------------------------------
// Pass groups (fnt_forward_groups.cpp, fnt_inverse_kernels.cpp): 2^L elements
// at stride s, two scratch elements (2n + 2 words).
// ---------------------------------------------------------------------------

// Forward: position r := theta^f X_f, f = bitrev_L(r), theta = sqrt2^a,
// X_f = sum_j x_j w^(jf), w = sqrt2^(128n / 2^L); a < 128n / 2^L.
void fnt_forward_kernel(uint32_t* x, uint64_t n, uint64_t s, uint32_t L, uint64_t a,
                        uint32_t* scratch);
void fnt_forward_kernel_unit(uint32_t* x, uint64_t n, uint64_t s, uint32_t L, uint32_t* scratch);
void fnt_forward_radix4(uint32_t* x, uint64_t n, uint64_t s, uint64_t a, uint32_t* scratch);
void fnt_forward_radix8(uint32_t* x, uint64_t n, uint64_t s, uint64_t a, uint32_t* scratch);
void fnt_forward_radix16(uint32_t* x, uint64_t n, uint64_t s, uint64_t a, uint32_t* scratch);
void fnt_forward_radix8_unit(uint32_t* x, uint64_t n, uint64_t s, uint32_t* scratch);
void fnt_forward_radix16_unit(uint32_t* x, uint64_t n, uint64_t s, uint32_t* scratch);
// The first three levels of an L-level unit group (L >= 4).
void fnt_forward_radix8_stage(uint32_t* x, uint64_t n, uint64_t s, uint32_t L, uint32_t* scratch);

// Inverse: position i holding input rev_L(i) becomes
// Y_k = sum_j y_j sqrt2^(-(e + E k) j), E = 128n / 2^L, e < E; unscaled.
void fnt_inverse_kernel(uint32_t* x, uint64_t n, uint64_t s, uint32_t L, uint64_t e,
                        uint32_t* scratch);
void fnt_inverse_kernel_unit(uint32_t* x, uint64_t n, uint64_t s, uint32_t L, uint32_t* scratch);
void fnt_inverse_radix4(uint32_t* x, uint64_t n, uint64_t s, uint64_t e, uint32_t* scratch);
void fnt_inverse_radix8(uint32_t* x, uint64_t n, uint64_t s, uint64_t e, uint32_t* scratch);
void fnt_inverse_radix16(uint32_t* x, uint64_t n, uint64_t s, uint64_t e, uint32_t* scratch);
void fnt_inverse_radix8_unit(uint32_t* x, uint64_t n, uint64_t s, uint32_t* scratch);
void fnt_inverse_radix16_unit(uint32_t* x, uint64_t n, uint64_t s, uint32_t* scratch);
// Radix-8 columns c < 2^(L-3) of an L-level unit group, offsets c E.
void fnt_inverse_radix8_columns(uint32_t* x, uint64_t n, uint64_t s, uint32_t L, uint32_t* scratch);

// ---------------------------------------------------------------------------
// Blocked and threaded transforms (hntt_forward.cpp, hntt_first_pass.cpp,
// hntt_inverse.cpp). Elements at stride s words; scratch (2n + 2) 2^T words
// for T thread levels, each split handing its second half the upper slice.
// ---------------------------------------------------------------------------

// Row-pass levels of a block of L levels: the largest i in [3, L/2] whose
// 2^i elements and two scratch elements stay under HNTT_BLOCK_BYTES; 2 when
// even i = 3 does not fit.
uint32_t hntt_block_levels(uint32_t L, uint64_t n);

// One block with exponent a, on this thread (any L >= 2).
void hntt_forward_block(uint32_t* x, uint64_t n, uint64_t s, uint32_t L, uint64_t a,
                        uint32_t* scratch);
// count groups of B levels: group j at x + j s, elements gs apart, exponent a + j w.
void hntt_forward_rows(uint32_t* x, uint64_t n, uint64_t s, uint64_t gs, uint32_t B, uint64_t a,
                       uint64_t w, uint64_t count, uint32_t* scratch);
// count unit blocks of L levels one after another.
void hntt_forward_unit(uint32_t* x, uint64_t n, uint64_t s, uint32_t L, uint32_t* scratch,
                       uint64_t count);
// The group list of hntt_forward_rows over T thread levels.
void hntt_forward_block_mt(uint32_t* x, uint64_t n, uint64_t s, uint64_t gs, uint32_t B, uint64_t a,
                           uint64_t w, uint64_t count, uint32_t* scratch, uint32_t T);
// Address-space limit check, then count unit blocks over t thread levels.
void hntt_forward_transform(uint32_t* x, uint64_t n, uint64_t s, uint32_t L, uint32_t* scratch,
                            uint64_t count, uint32_t t);

struct HnttForwardUnitArgs {
    uint32_t* data;
    uint64_t n;
    uint64_t stride;
    uint32_t levels;
    uint32_t* scratch;
    uint64_t count;
    uint32_t thread_levels;
};
struct HnttForwardBlockArgs {
    uint32_t* data;
    uint64_t n;
    uint64_t stride;
    uint32_t levels;
    uint64_t a;
    uint32_t* scratch;
    uint64_t count;
    uint32_t thread_levels;
};
struct HnttForwardRowsArgs {
    uint32_t* data;
    uint64_t n;
    uint64_t step;   // words from one group to the next
    uint64_t stride; // words between the elements of a group
    uint32_t levels;
    uint64_t a;
    uint64_t w;
    uint64_t count;
    uint32_t* scratch;
    uint32_t thread_levels;
};
uint32_t hntt_forward_thread(void* args);       // HnttForwardUnitArgs*
uint32_t hntt_forward_block_thread(void* args); // HnttForwardBlockArgs*
uint32_t hntt_forward_rows_thread(void* args);  // HnttForwardRowsArgs*

// The first pass: levels 1..L of column j (slots r hold pieces j + c r,
// column_stride words apart) with exponent tw, reading the pieces itself.
void fnt_forward_first_pass(const HnttOperand* operand, uint64_t j, uint64_t c, uint32_t* out,
                            uint64_t n, uint64_t column_stride, uint32_t L, uint64_t tw,
                            uint32_t* scratch);
void fnt_forward_first_radix4(const HnttOperand* operand, uint64_t j, uint64_t c, uint32_t* out,
                              uint64_t n, uint64_t column_stride, uint64_t tw, uint32_t* scratch);
void fnt_forward_first_radix8(const HnttOperand* operand, uint64_t j, uint64_t c, uint32_t* out,
                              uint64_t n, uint64_t column_stride, uint64_t tw, uint32_t* scratch);
void fnt_forward_first_radix16(const HnttOperand* operand, uint64_t j, uint64_t c, uint32_t* out,
                               uint64_t n, uint64_t column_stride, uint64_t tw, uint32_t* scratch);
void fnt_forward_first_radix8_unit(const HnttOperand* operand, uint32_t* out, uint64_t n,
                                   uint64_t stride, uint32_t* scratch);
void fnt_forward_first_radix16_unit(const HnttOperand* operand, uint32_t* out, uint64_t n,
                                    uint64_t stride, uint32_t* scratch);
// The whole transform of 2^k elements, 1 <= k <= 4, read from the operand.
void fnt_forward_first_pass_unit(const HnttOperand* operand, uint32_t* out, uint64_t n,
                                 uint64_t stride, uint32_t k, uint32_t* scratch);
struct HnttFirstPassArgs {
    const HnttOperand* operand;
    uint32_t* buffer;
    uint64_t n;
    uint64_t stride;
    uint32_t k;
    uint32_t L;
    uint32_t* scratch;
    uint64_t lo;
    uint64_t hi;
    uint32_t thread_levels;
};
uint32_t hntt_first_pass_thread(void* args); // HnttFirstPassArgs*: columns [lo, hi)

struct HnttForwardArgs {
    const uint32_t* operand;
    uint64_t length;
    uint64_t p;
    uint32_t* buffer;
    uint64_t n;
    uint64_t stride;
    uint32_t k;
    uint32_t* scratch;
    uint32_t thread_levels;
};

// Operand pieces of p words into 2^k elements, transformed (bit-reversed
// order). Scratch: (2n + 2) 2^T words.
void hntt_forward(const uint32_t* operand, uint64_t length, uint64_t p, uint32_t* buffer,
                  uint64_t n, uint64_t stride, uint32_t k, uint32_t* scratch);
void hntt_forward_mt(const uint32_t* operand, uint64_t length, uint64_t p, uint32_t* buffer,
                     uint64_t n, uint64_t stride, uint32_t k, uint32_t* scratch, uint32_t T);
uint32_t hntt_forward_mt_thread(void* args); // HnttForwardArgs*

// Inverse: the mirror of the forward blocking (natural order out, times 2^L).
void hntt_inverse_block(uint32_t* x, uint64_t n, uint64_t s, uint32_t L, uint64_t e,
                        uint32_t* scratch);
// rows blocks of L levels: row i at x + i row_increment, offset e0 + i step.
void hntt_inverse_rows(uint32_t* x, uint64_t n, uint64_t row_increment, uint64_t s, uint32_t L,
                       uint64_t e0, uint64_t step, uint64_t rows, uint32_t* scratch);
void hntt_inverse_unit(uint32_t* x, uint64_t n, uint64_t s, uint32_t L, uint32_t* scratch,
                       uint64_t count);
void hntt_inverse_block_mt(uint32_t* x, uint64_t n, uint64_t row_increment, uint64_t s, uint32_t L,
                           uint64_t e0, uint64_t step, uint64_t rows, uint32_t* scratch,
                           uint32_t T);
// Address-space limit check, then count unit blocks over T thread levels.
void hntt_inverse_transform(uint32_t* data, uint64_t n, uint64_t stride, uint32_t L,
                            uint32_t* scratch, uint64_t count, uint32_t T);
struct HnttInverseThreadArgs {
    uint32_t* data;
    uint64_t n;
    uint64_t stride;
    uint32_t levels;
    uint32_t* scratch;
    uint64_t count;
    uint32_t thread_levels;
};
struct HnttInverseBlockThreadArgs {
    uint32_t* data;
    uint64_t n;
    uint64_t stride;
    uint32_t levels;
    uint64_t e;
    uint32_t* scratch;
    uint64_t count;
    uint32_t thread_levels;
};
struct HnttInverseRowsThreadArgs {
    uint32_t* data;
    uint64_t n;
    uint64_t row_increment;
    uint64_t stride;
    uint32_t levels;
    uint64_t e0;
    uint64_t step;
    uint64_t rows;
    uint32_t* scratch;
    uint32_t thread_levels;
};
uint32_t hntt_inverse_thread(void* args);       // HnttInverseThreadArgs*
uint32_t hntt_inverse_block_thread(void* args); // HnttInverseBlockThreadArgs*
uint32_t hntt_inverse_rows_thread(void* args);  // HnttInverseRowsThreadArgs*

// ---------------------------------------------------------------------------
// Recombination (hntt_recombine.cpp, fnt_inverse_kernels.cpp)
// ---------------------------------------------------------------------------

struct HnttRecombineContext {
    uint32_t* out;
    uint64_t end;   // P: product words
    uint64_t start; // D: dropped low words
    uint64_t p;
    uint32_t k;
    uint64_t n;
    uint64_t link; // words from a slot to the slot of the preceding coefficient
};

// Scale, check and store coefficient a (0, or 1 when it fails the check).
uint32_t fnt_element_finish(const HnttRecombineContext* context, uint32_t* element, uint64_t a,
                            uint64_t link, uint32_t* scratch);
// The radix kernels with offset e whose outputs k go to the element finish
// as coefficients first + k step (linked to their predecessors when flag).
uint32_t fnt_inverse_radix4_finish(const HnttRecombineContext* context, uint64_t first,
                                   uint64_t step, uint32_t flag, uint32_t* x, uint64_t n,
                                   uint64_t s, uint64_t e, uint32_t* scratch);
uint32_t fnt_inverse_radix8_finish(const HnttRecombineContext* context, uint64_t first,
                                   uint64_t step, uint32_t flag, uint32_t* x, uint64_t n,
                                   uint64_t s, uint64_t e, uint32_t* scratch);
uint32_t fnt_inverse_radix16_finish(const HnttRecombineContext* context, uint64_t first,
                                    uint64_t step, uint32_t flag, uint32_t* x, uint64_t n,
                                    uint64_t s, uint64_t e, uint32_t* scratch);
// Row 0: outputs m are coefficients m step, unlinked.
uint32_t fnt_inverse_radix8_unit_finish(const HnttRecombineContext* context, uint64_t step,
                                        uint32_t* x, uint64_t n, uint64_t s, uint32_t* scratch);
uint32_t fnt_inverse_radix16_unit_finish(const HnttRecombineContext* context, uint64_t step,
                                         uint32_t* x, uint64_t n, uint64_t s, uint32_t* scratch);
// The last c levels of row j (2^c elements rs apart, offset t) and the
// finish of coefficients j + m R.
uint32_t hntt_recombine_block(const HnttRecombineContext* context, uint64_t j, uint64_t R,
                              uint32_t flag, uint32_t* row, uint64_t n, uint64_t rs, uint32_t c,
                              uint64_t t, uint32_t* scratch);
// The same for row 0 (offset 0, unlinked); base and link are not read.
uint32_t hntt_recombine_first_block(const HnttRecombineContext* context, uint64_t base, uint64_t a,
                                    uint32_t link, uint32_t* block, uint64_t n, uint64_t S,
                                    uint32_t L, uint32_t* scratch);
struct HnttRecombineThreadArgs {
    const HnttRecombineContext* context;
    uint32_t* data;
    uint64_t n;
    uint64_t s;
    uint32_t k;
    uint32_t c;
    uint32_t* scratch;
    uint64_t first;
    uint64_t end;
    uint32_t thread_levels;
    uint32_t result;
};
uint32_t hntt_recombine_thread(void* args); // HnttRecombineThreadArgs*
// Inverse levels fused with the finishing of the coefficients: the cache
// bound, less one per thread level, at least 2 (all k levels below 5).
uint32_t hntt_recombine_levels(uint32_t k, uint64_t n, uint32_t T);
// Inverse transform of the 2^k pointwise results and recombination of words
// [D, P) of the product into out[0, P - D). 0, or nonzero when a coefficient
// failed its check. Scratch: (2n + 2) 2^T words.
uint32_t hntt_inverse_recombine(uint32_t* out, uint64_t P, uint64_t D, uint64_t p, uint32_t* data,
                                uint64_t n, uint64_t stride, uint32_t k, uint32_t* scratch,
                                uint32_t T);
// k < 5, one thread, with the address-space limit check.
uint32_t hntt_inverse_recombine_small(uint32_t* out, uint64_t P, uint64_t D, uint64_t p,
                                      uint32_t* data, uint64_t n, uint64_t stride, uint32_t k,
                                      uint32_t* scratch);

// Test hook: when set, called once per square or product on the pointwise
// results (2^k elements at stride n + 1) before the inverse transform.
typedef void (*HnttFaultHook)(uint32_t* transform, uint64_t n, uint32_t k);
extern HnttFaultHook hntt_fault_hook;

// Ends the program with the address-space limit report when stride * 2^c
// words cannot be counted.
void hntt_check_address_limit(uint64_t stride, uint32_t c);
[[noreturn]] void fatal_limit_exceeded();

// ---------------------------------------------------------------------------
// Squares and products in RAM (hntt_square.cpp, hntt_multiply.cpp,
// hntt_unbalanced.cpp). Result: 0 done, HNTT_PRODUCT_FAILED (-1) when the
// check failed (redo), or the bytes of a block not obtained. t: thread levels.
// ---------------------------------------------------------------------------

[[nodiscard]] int64_t hntt_square(Heap* heap, const uint32_t* x, uint64_t len, uint32_t* out,
                                  const FftTwiddleTables* twiddles, uint32_t t);
// out receives words [cut, 2 len) of the square.
[[nodiscard]] int64_t hntt_square_truncated(Heap* heap, const uint32_t* x, uint64_t len,
                                            uint32_t* out, uint64_t cut,
                                            const FftTwiddleTables* twiddles, uint32_t t);
[[nodiscard]] int64_t hntt_multiply(Heap* heap, const uint32_t* a, const uint32_t* b, uint64_t len,
                                    uint32_t* out, const FftTwiddleTables* twiddles, uint32_t t);
// out receives words [cut, 2 len) of a * b.
[[nodiscard]] int64_t hntt_multiply_truncated(Heap* heap, const uint32_t* a, const uint32_t* b,
                                              uint64_t len, uint32_t* out, uint64_t cut,
                                              const FftTwiddleTables* twiddles, uint32_t t);
// (k, m) from hntt_params_multiply for at least lenA + lenB words.
[[nodiscard]] int64_t hntt_multiply_core(Heap* heap, const uint32_t* a, uint64_t lenA,
                                         const uint32_t* b, uint64_t lenB, uint32_t* out,
                                         const FftTwiddleTables* twiddles, uint32_t k, uint32_t m,
                                         uint32_t t);
[[nodiscard]] int64_t hntt_multiply_truncated_core(Heap* heap, const uint32_t* a, uint64_t lenA,
                                                   const uint32_t* b, uint64_t lenB, uint32_t* out,
                                                   uint64_t cut, const FftTwiddleTables* twiddles,
                                                   uint32_t k, uint32_t m, uint32_t t);
// Either operand may be the longer; out receives words [cut, lenA + lenB).
[[nodiscard]] int64_t hntt_multiply_unbalanced(Heap* heap, const uint32_t* a, uint64_t lenA,
                                               const uint32_t* b, uint64_t lenB, uint32_t* out,
                                               uint64_t cut, const FftTwiddleTables* twiddles,
                                               uint32_t t);
[[nodiscard]] int64_t hntt_multiply_unbalanced_chunks(Heap* heap, const uint32_t* a, uint64_t lenA,
                                                      const uint32_t* b, uint64_t lenB,
                                                      uint32_t* out,
                                                      const FftTwiddleTables* twiddles, uint32_t t);

// Products modulo B^M - 1 (hntt_wrapped.cpp), for callers that know the
// result lies in a range of fewer than B^M values. hntt_wrapped_words gives M,
// the smallest product size of the parameter tables at least bound (0 when
// refused); the product takes operands of at most M words each and writes
// the M words of a * b modulo B^M - 1 (B^M - 1 itself may stand for 0).
// Result: 0, HNTT_PRODUCT_FAILED (redo) or the bytes of a block not obtained.
uint64_t hntt_wrapped_words(uint64_t bound);
[[nodiscard]] int64_t hntt_multiply_wrapped(Heap* heap, const uint32_t* a, uint64_t lenA,
                                            const uint32_t* b, uint64_t lenB, uint32_t* out,
                                            uint64_t M, const FftTwiddleTables* twiddles,
                                            uint32_t t);

// ---------------------------------------------------------------------------
// Products of operands held only in Basic Swap stores (hntt_from_swap.cpp,
// hntt_out_of_core.cpp). src, srcA, srcB and dst are swap locations; an
// operand's location is advanced past the low words it skips (callers pass a
// copy). The kept words [cut, full length) go to dst, their count less the
// zero words at the top to *out_len. Result: 0, HNTT_PRODUCT_FAILED (the
// check failed: redo) or the bytes of a block not obtained.
// ---------------------------------------------------------------------------

struct SwapStoreLocation;

// With a RAM working set: the operands are read in one request each, the
// product is made as in RAM and written in one request; nothing is written
// when the check fails.
[[nodiscard]] int64_t hntt_square_from_swap(Heap* heap, SwapStoreLocation* src, uint64_t len,
                                            SwapStoreLocation* dst, uint64_t* out_len, uint64_t cut,
                                            const FftTwiddleTables* twiddles, uint32_t t);
// 1. lenA >= lenB.
[[nodiscard]] int64_t hntt_multiply_from_swap(Heap* heap, SwapStoreLocation* srcA, uint64_t lenA,
                                              SwapStoreLocation* srcB, uint64_t lenB,
                                              SwapStoreLocation* dst, uint64_t* out_len,
                                              uint64_t cut, const FftTwiddleTables* twiddles,
                                              uint32_t t);
// The same with the transfers of another kind of swap-resident number: io
// reads an operand's words from a location of its own kind and writes the
// product's there. The operands come trimmed (cut <= lenA, lenB; a square's
// cut <= len).
struct HnttSwapIo {
    void (*read)(void* context, const void* location, void* words, uint64_t bytes);
    void (*write)(void* context, const void* location, const void* words, uint64_t bytes);
    void* context;
};
[[nodiscard]] int64_t hntt_square_swap_io(Heap* heap, const HnttSwapIo* io, const void* src,
                                          uint64_t len, const void* dst, uint64_t* out_len,
                                          uint64_t cut, const FftTwiddleTables* twiddles,
                                          uint32_t t);
[[nodiscard]] int64_t hntt_multiply_swap_io(Heap* heap, const HnttSwapIo* io, const void* srcA,
                                            uint64_t lenA, const void* srcB, uint64_t lenB,
                                            const void* dst, uint64_t* out_len, uint64_t cut,
                                            const FftTwiddleTables* twiddles, uint32_t t);
// In one buffer, when the pool cannot hold the working set above: the square
// transforms back in place and recombines into its operand buffer or its own
// transform buffer; the product runs hntt_multiply_in_place. 1. lenA >= lenB.
[[nodiscard]] int64_t hntt_square_out_of_core(Heap* heap, SwapStoreLocation* src, uint64_t len,
                                              SwapStoreLocation* dst, uint64_t* out_len,
                                              uint64_t cut, const FftTwiddleTables* twiddles,
                                              uint32_t t);
[[nodiscard]] int64_t hntt_multiply_out_of_core(Heap* heap, SwapStoreLocation* srcA, uint64_t lenA,
                                                SwapStoreLocation* srcB, uint64_t lenB,
                                                SwapStoreLocation* dst, uint64_t* out_len,
                                                uint64_t cut, const FftTwiddleTables* twiddles,
                                                uint32_t t);
// The pool bytes the two routines with a RAM working set take (their blocks
// and the blocks' overhead), for len-word operands and t thread levels.
uint64_t swapmul_square_ram_bytes(uint64_t len, uint64_t cut, uint32_t t);
uint64_t swapmul_multiply_ram_bytes(uint64_t lenA, uint64_t lenB, uint64_t cut, uint32_t t);

// ---------------------------------------------------------------------------
// In-place forms of the out-of-core products
// ---------------------------------------------------------------------------

// The 2^k inverse-transformed elements at stride S (element i: 2^k times
// coefficient i, n = 2p + 2) scaled and added p words apart into the L product
// words at out, which may be the buffer itself (p <= L <= 2^k p). Returns 0, or
// 1 when a coefficient other than the first and the last has word n-1 or n
// set (the product is wrong). Scratch: 2n + 2 words. The checked form first
// makes the address-space limit check on S 2^k.
uint32_t hntt_recombine_in_place(uint32_t* buffer, uint64_t n, uint64_t S, uint32_t k,
                                 uint32_t* out, uint64_t L, uint64_t p, uint32_t* scratch);
uint32_t hntt_recombine_in_place_checked(uint32_t* buffer, uint64_t n, uint64_t S, uint32_t k,
                                         uint32_t* out, uint64_t L, uint64_t p, uint32_t* scratch);

// The in-place transforms of one buffer of 2^c elements already in element
// form (every caller passes s = n + 1): the forward leaves the bit-reversed
// order of the forward transforms, the inverse takes it back to natural order
// times 2^c, unscaled. Up to min(c, t) thread levels; scratch (2n + 2) 2^t
// words. The threaded forms make the address-space limit check.
void hntt_forward_in_place(uint32_t* x, uint64_t n, uint64_t s, uint32_t c, uint32_t* scratch,
                           uint32_t t);
void hntt_forward_in_place_serial(uint32_t* x, uint64_t n, uint64_t s, uint32_t c,
                                  uint32_t* scratch);
void hntt_inverse_in_place(uint32_t* x, uint64_t n, uint64_t s, uint32_t c, uint32_t* scratch,
                           uint32_t t);
void hntt_inverse_in_place_serial(uint32_t* x, uint64_t n, uint64_t s, uint32_t c,
                                  uint32_t* scratch);

// Passes between packed R-word pieces and elements inside one buffer. The
// spread writes 2^c zero-extended pieces; the weighting multiplies element i
// by theta^i (theta = sqrt2^(N / 2^(c-1)), theta^(2^c) = -1), ascending or
// descending (see hntt_in_place_passes.cpp for the overlaps each allows).
// The spread and the checked forms make the address-space limit check.
void hntt_spread_pieces(uint32_t* dst, uint64_t n, uint64_t s, uint32_t c, const uint32_t* src,
                        uint64_t R);
void hntt_weight_pieces(uint32_t* dst, uint64_t n, uint64_t s, uint32_t c, const uint32_t* src,
                        uint64_t R, uint32_t* scratch);
void hntt_weight_pieces_down(uint32_t* dst, uint64_t n, uint64_t s, uint32_t c, const uint32_t* src,
                             uint64_t R, uint32_t* scratch);
void hntt_weight_pieces_checked(uint32_t* dst, uint64_t n, uint64_t s, uint32_t c,
                                const uint32_t* src, uint64_t R, uint32_t* scratch);
void hntt_weight_pieces_down_checked(uint32_t* dst, uint64_t n, uint64_t s, uint32_t c,
                                     const uint32_t* src, uint64_t R, uint32_t* scratch);
// An inverse cyclic transform of 2^c elements into its R 2^c result words
// modulo B^(R 2^c) - 1 at the start of buf. 0, or 1 when a coefficient from the
// second on does not fit n - 1 words. Scratch: 2n + 2 words.
uint32_t hntt_recombine_cyclic_in_place(uint32_t* buf, uint64_t n, uint64_t s, uint32_t c,
                                        uint64_t R, uint32_t* scratch);
uint32_t hntt_recombine_cyclic_in_place_checked(uint32_t* buf, uint64_t n, uint64_t s, uint32_t c,
                                                uint64_t R, uint32_t* scratch);
// An inverse negacyclic transform of 2^k weighted elements into the product
// modulo B^P + 1 (P = p 2^k words and a top word at buffer[P], normal form).
// 0, or 1 when a coefficient from the second on is out of range.
uint32_t hntt_recombine_negacyclic_in_place(uint32_t* buffer, uint64_t n, uint64_t S, uint32_t k,
                                            uint64_t p, uint32_t* scratch);
uint32_t hntt_recombine_negacyclic_in_place_checked(uint32_t* buffer, uint64_t n, uint64_t S,
                                                    uint32_t k, uint64_t p, uint32_t* scratch);
// dst words 0..top-1 with dst[top] a signed top word, plus the count words of
// src with src[count] as sign word (0 or all ones); count <= top.
void hntt_add_signed_words(uint32_t* dst, uint64_t top, const uint32_t* src, uint64_t count);
// words 0..top (top + 1 words) := their two's complement negation.
void hntt_negate_signed_words(uint32_t* words, uint64_t top);

// The 2h words at source folded into h words of lo + hi (modulo B^h - 1) and
// h words of lo - hi (modulo B^h + 1) at destination; 1 when the difference
// is B^h (= -1, its words then zero).
uint32_t fnt_split_add_sub(const uint32_t* source, uint64_t h, uint32_t* destination);
// x holds U (h words) and V (h words, top word t): x becomes the value modulo
// B^(2h) - 1 that is U modulo B^h - 1 and V + t B^h modulo B^h + 1.
void fnt_halve_butterfly(uint32_t* x, uint64_t h, uint32_t t);

// The product of A (at word 0, at most H words, zero up to H) and B (at word
// T/4, the same) in one buffer of 5T/4 words, T = (n + 1) 2^k, H = p 2^(k-1),
// (n, p) from (k, m): A B at words [T/2, T/2 + 2H) on return 0; every other
// word is overwritten. HNTT_PRODUCT_FAILED when a check failed. Takes its
// transform and element scratch from heap.
[[nodiscard]] int64_t hntt_multiply_in_place(Heap* heap, uint32_t* buffer, uint32_t k, uint32_t m,
                                             const FftTwiddleTables* twiddles, uint32_t cap);
