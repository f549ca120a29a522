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

// ---------------------------------------------------------------------------
// Element product plans and pointwise products (fnt_pointwise.cpp)
// ---------------------------------------------------------------------------

struct FntProductPlan {
    int32_t mode;              // 0 small element, 1 element FFT
    uint64_t element_words;    // n
    uint64_t scratch_words;    // 32-bit words of scratch per element product
    uint32_t length_code;      // mode 1
    uint64_t points;           // mode 1: FFT length L
    uint32_t bits_per_point;   // mode 1
    const FftTwiddleTables* twiddles;  // mode 1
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
// Ring elements (fnt_element.cpp): n + 1 words, n a multiple of 4, normal
// form value in [0, 2^N] with top word 1 only for 2^N (= -1).
// ---------------------------------------------------------------------------

// a := a + b, b := a - b.
void fnt_add_sub(uint32_t* a, uint32_t* b, uint64_t n);
// a := a + b, d := a - b; b only read.
void fnt_add_sub_out(uint32_t* a, const uint32_t* b, uint64_t n, uint32_t* d);
// dst := src * 2^(-e/2) = src * sqrt2^(4N - e), 0 <= e <= 4N; e = 0 and 4N copy.
void fnt_mul_pow2(const uint32_t* src, uint64_t n, uint64_t e, uint32_t* dst);
// dst := src * 2^s * sqrt2, 0 <= s < 2N.
void fnt_mul_sqrt2_shift(const uint32_t* src, uint64_t n, uint64_t s, uint32_t* dst);
// dst := src * sqrt2^e for any e (reduced modulo 4N); tmp: n + 1 words.
void fnt_mul_sqrt2_pow(const uint32_t* src, uint64_t n, uint64_t e, uint32_t* dst, uint32_t* tmp);
// Forward (decimation in frequency) butterfly: a := a + b, b := (a - b) * sqrt2^e.
// scratch: 2n + 2 words.
void fnt_forward_butterfly(uint32_t* a, uint32_t* b, uint64_t n, uint64_t e, uint32_t* scratch);
// Inverse butterfly: with u = b * sqrt2^(-e): a := a + u, b := a - u.
void fnt_inverse_butterfly(uint32_t* a, uint32_t* b, uint64_t n, uint64_t e, uint32_t* scratch);

// ---------------------------------------------------------------------------
// Transforms (hntt_forward.cpp, hntt_inverse.cpp)
// ---------------------------------------------------------------------------

// Largest i in [3, L/2] whose 2^i elements and two scratch elements stay
// under HNTT_BLOCK_BYTES; 2 when even i = 3 does not fit.
uint32_t hntt_block_levels(uint32_t L, uint64_t n);

// In-cache forward group of 2^L elements at stride s with twiddle exponent a:
// the decimation-in-frequency transform, output f (bit-reversed place)
// multiplied by sqrt2^(a f).
void fnt_forward_kernel(uint32_t* x, uint64_t n, uint64_t s, uint32_t L, uint64_t a,
                        uint32_t* scratch);
// The exact inverse of fnt_forward_kernel times 2^L.
void fnt_inverse_kernel(uint32_t* x, uint64_t n, uint64_t s, uint32_t L, uint64_t a,
                        uint32_t* scratch);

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
// order). Scratch: (2n + 2) * 2^T words.
void hntt_forward(const uint32_t* operand, uint64_t length, uint64_t p, uint32_t* buffer,
                  uint64_t n, uint64_t stride, uint32_t k, uint32_t* scratch);
void hntt_forward_mt(const uint32_t* operand, uint64_t length, uint64_t p, uint32_t* buffer,
                     uint64_t n, uint64_t stride, uint32_t k, uint32_t* scratch, uint32_t T);
uint32_t hntt_forward_mt_thread(void* args);  // HnttForwardArgs*

// Inverse of a list of count unit blocks of 2^L elements: natural order, times
// 2^L. Address-space limit check first.
void hntt_inverse_transform(uint32_t* data, uint64_t n, uint64_t stride, uint32_t L,
                            uint32_t* scratch, uint64_t count, uint32_t T);

struct HnttRecombineContext {
    uint32_t* out;
    uint64_t end;    // P: product words
    uint64_t start;  // D: dropped low words
    uint64_t p;
    uint32_t k;
    uint64_t n;
    uint64_t link;   // words from a slot to the slot of the preceding coefficient
};

// Scale, check and store coefficient a (0, or 1 when it fails the check).
uint32_t fnt_element_finish(const HnttRecombineContext* context, uint32_t* element, uint64_t a,
                            uint64_t link, uint32_t* scratch);
// Inverse levels fused with the finishing of the coefficients: the cache
// bound, less one per thread level, at least 2 (all k levels below 5).
uint32_t hntt_recombine_levels(uint32_t k, uint64_t n, uint32_t T);
// Inverse transform of the 2^k pointwise results and recombination of words
// [D, P) of the product into out[0, P - D). 0, or nonzero when a coefficient
// failed its check. Scratch: (2n + 2) * 2^T words.
uint32_t hntt_inverse_recombine(uint32_t* out, uint64_t P, uint64_t D, uint64_t p, uint32_t* data,
                                uint64_t n, uint64_t stride, uint32_t k, uint32_t* scratch,
                                uint32_t T);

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
                                                      const FftTwiddleTables* twiddles,
                                                      uint32_t t);
