// Big-number core: the number records and their primitives, the exact products
// below the FFT range (basecase, Karatsuba, Toom-3), the size dispatch every
// product goes through, the checked products with their retry protocol, BigInt
// products, compaction in the pool, Newton reciprocal and inverse square root,
// and the memory estimates of products.
//
// Words are 32-bit, least significant first; lengths, precisions and exponents
// count words. B = 2^32.
#pragma once

#include <atomic>
#include <cstdint>

#include "bignum/params.h"
#include "runtime/runtime.h"

struct SwapStore;         // Basic Swap copy of a mantissa (swap module)
struct SwapDiskList;      // the run's swap disks (swap module)
struct FftTwiddleTables;  // twiddle set of the floating-point FFT

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

// length 0: the value 0; length all ones: released. The top word is non-zero.
// Blocks made here hold length + 2 words at least, so a carry fits in place.
struct Mantissa {
    uint64_t length;
    uint32_t* words;  // null when zero or held only in swap
    uint64_t capacity;
    SwapStore* swap_store;
    uint64_t swap_offset;
};

constexpr uint64_t MANTISSA_RELEASED = ~(uint64_t)0;

// value = (sign ? 1 : -1) * mantissa * B^exponent; zero has sign 1.
struct BigFloat {
    uint32_t sign;
    int64_t exponent;
    Mantissa mantissa;
};

// value = words * B^shift; no sign, no swap copy.
struct BigInt {
    int64_t shift;
    uint64_t length;
    uint32_t* words;
    uint32_t* block;  // heap data address of the block holding words
    uint64_t capacity;
};

// Detected and corrected product errors of the process; all ones switches
// correction off (the first fault is then a hardware error). Atomic because
// products on several threads may fail at once.
extern std::atomic<uint64_t> mul_error_count;
constexpr uint64_t MUL_ERROR_COUNT_OFF = ~(uint64_t)0;

// Product result codes of every kernel: 0 done, MUL_FAULT check failed, any
// other value the bytes a kernel failed to obtain.
constexpr int64_t MUL_FAULT = -1;

// ---------------------------------------------------------------------------
// Primitives (number_records.cpp, bigfloat_add.cpp, residency.cpp)
// ---------------------------------------------------------------------------

void mantissa_set_u64(Heap* heap, Mantissa* m, uint64_t value);
void bigfloat_set_u64(Heap* heap, BigFloat* x, uint64_t value);
void bigfloat_set_u32(Heap* heap, BigFloat* x, uint32_t value);
void bigfloat_set_zero(BigFloat* x);
void mantissa_release(Mantissa* m);
inline void bigfloat_release(BigFloat* x) { mantissa_release(&x->mantissa); }
void mantissa_copy(Heap* heap, const Mantissa* src, Mantissa* dst);
// out = x + y cut to the top p + 3 word positions (plus a carry word).
void bigfloat_add(Heap* heap, const BigFloat* x, const BigFloat* y, BigFloat* out, uint64_t p);
void bigfloat_add_in_place(Heap* heap, BigFloat* x, const BigFloat* y, uint64_t p);
// x = x - y; y is only read (it may be x, or shared with another thread).
void bigfloat_sub_in_place(Heap* heap, BigFloat* x, BigFloat* y, uint64_t p);
void bigfloat_shift_bits(Heap* heap, BigFloat* x, int64_t k);
// 1 <= s <= 31 bits.
void mantissa_shift_right(Heap* heap, Mantissa* m, uint32_t s);
void mantissa_shift_left(Heap* heap, Mantissa* m, uint32_t s);
void mantissa_drop_low_words(Heap* heap, Mantissa* m, uint64_t n);
void bigfloat_mul_u32_in_place(Heap* heap, BigFloat* x, uint32_t m, uint64_t p);

// Basic Swap residency (residency.cpp). A mantissa may keep a copy of its
// words in a swap store of its own and drop its RAM words meanwhile.
// After make_resident the words are in RAM (read from the store when needed);
// flag 1 keeps the store (the caller only reads), 0 drops it (the caller will
// change the words in place).
void mantissa_make_resident(Heap* heap, Mantissa* m, uint32_t flag);
// Closes and deletes the store; the RAM words stay.
void mantissa_drop_swap(Mantissa* m);
// Drops the RAM copy of a mantissa whose words its store holds: words null,
// capacity 0; length and store stay.
void swapnum_free_ram_words(Mantissa* m);
// Afterwards m is held only in swap: a new store (record and arrays from heap,
// null for the general-purpose allocator) on `disks` when it has none, then
// its RAM words are freed. An existing store is taken to be current.
void mantissa_move_to_swap(Heap* heap, Mantissa* m, const SwapDiskList* disks);
// The same for x's mantissa with the general-purpose allocator and the run's
// swap disks; null is ignored.
void bigfloat_move_to_swap(BigFloat* x);

// ---------------------------------------------------------------------------
// Compaction (compact.cpp): slide result blocks down into the gaps below them
// ---------------------------------------------------------------------------

void bigint_compact2(BigInt* a, BigInt* b);
void bigint_compact3(BigInt* a, BigInt* b, BigInt* c);
void bigint_compact4(BigInt* a, BigInt* b, BigInt* c, BigInt* d);
void bigfloat_compact1(BigFloat* a);
void bigfloat_compact2(BigFloat* a, BigFloat* b);
void bigfloat_compact3(BigFloat* a, BigFloat* b, BigFloat* c);
void bigfloat_compact4(BigFloat* a, BigFloat* b, BigFloat* c, BigFloat* d);

// ---------------------------------------------------------------------------
// Kernels: caller-owned output and scratch, no allocation. out, scratch and
// the operands are pairwise disjoint; lengths >= 1.
// ---------------------------------------------------------------------------

// out[0, 2n) = a * b.
void basecase_multiply(const uint32_t* a, const uint32_t* b, uint64_t n, uint32_t* out);
// 1 <= ls <= ll; out[0, ll + ls).
void basecase_multiply_unbalanced(const uint32_t* lng, uint64_t ll, const uint32_t* shrt,
                                  uint64_t ls, uint32_t* out);
void basecase_square(const uint32_t* a, uint64_t n, uint32_t* out);

// dst[0, n) += src[0, n); returns the carry out (0 or 1).
uint32_t words_add_in_place(uint32_t* dst, const uint32_t* src, uint64_t n);

// Scratch: kernel_scratch_words(n, MUL_KARATSUBA_THRESHOLD, n + 1) (squares
// with SQR_KARATSUBA_THRESHOLD); unbalanced: 2t + that of the shorter t.
void karatsuba_multiply(const uint32_t* a, const uint32_t* b, uint64_t n, uint32_t* out,
                        uint32_t* scratch);
void karatsuba_square(const uint32_t* a, uint64_t n, uint32_t* out, uint32_t* scratch);
void karatsuba_multiply_unbalanced(const uint32_t* a, uint64_t la, const uint32_t* b, uint64_t lb,
                                   uint32_t* out, uint32_t* scratch);

// Scratch: kernel_scratch_words(n, MUL_KARATSUBA_THRESHOLD, MUL_TOOM3_THRESHOLD)
// (squares with the SQR_ thresholds); unbalanced: 2t + that of the shorter t.
void toom3_multiply(const uint32_t* a, const uint32_t* b, uint64_t n, uint32_t* out,
                    uint32_t* scratch);
void toom3_square(const uint32_t* a, uint64_t n, uint32_t* out, uint32_t* scratch);
void toom3_multiply_unbalanced(const uint32_t* a, uint64_t la, const uint32_t* b, uint64_t lb,
                               uint32_t* out, uint32_t* scratch);
// tops = {word 2k of P2, of P1, of P3}. Ends the program when the exact
// division by 6 leaves a remainder.
void toom3_interpolate(uint32_t* out, uint32_t* scratch, uint64_t k, uint64_t m,
                       const uint32_t tops[3]);

// Scratch words of a product or square of x words by the kernels with
// Karatsuba threshold K and Toom-3 threshold T.
uint64_t kernel_scratch_words(uint64_t x, uint64_t K, uint64_t T);

// ---------------------------------------------------------------------------
// Small products with scratch from the pool (small_products.cpp)
// ---------------------------------------------------------------------------

// out[0, 2n - cut) = words cut .. 2n - 1 of a * b (when cut > n possibly 1 or
// 2 less than exact: the low partial products are not formed). Returns 0.
uint64_t mul_small(Heap* heap, const uint32_t* a, const uint32_t* b, uint64_t n, uint32_t* out,
                   uint64_t cut);
uint64_t sqr_small(Heap* heap, const uint32_t* a, uint64_t n, uint32_t* out, uint64_t cut);
// Full product into out[0, la + lb). Returns 0.
uint64_t mul_small_unbalanced(Heap* heap, const uint32_t* a, uint64_t la, const uint32_t* b,
                              uint64_t lb, uint32_t* out);

// ---------------------------------------------------------------------------
// Dispatch (mul_dispatch.cpp). Result: 0, MUL_FAULT or bytes lacking.
// out receives words cut .. la + lb - 1 of the product.
// ---------------------------------------------------------------------------

[[nodiscard]] int64_t mul_dispatch(Heap* heap, const uint32_t* a, uint64_t la, const uint32_t* b,
                                   uint64_t lb, uint32_t* out, uint64_t cut,
                                   FftTwiddleTables* twiddles, uint32_t threads);
[[nodiscard]] int64_t mul_unbalanced_fft(Heap* heap, const uint32_t* a, uint64_t la,
                                         const uint32_t* b, uint64_t lb, uint32_t* out,
                                         uint64_t cut, FftTwiddleTables* twiddles);
// The square twin: sqr_small, FFT or Hybrid NTT by the squaring thresholds.
[[nodiscard]] int64_t sqr_dispatch(Heap* heap, const uint32_t* a, uint64_t n, uint32_t* out,
                                   uint64_t cut, FftTwiddleTables* twiddles, uint32_t threads);

// ---------------------------------------------------------------------------
// Checked squares and products with retry (checked_products.cpp)
// ---------------------------------------------------------------------------

// Precision p: products keep p + 3 words; the dropped low words go to the
// exponent. out is a record other than the operands; its old contents are
// ignored (not released).
void bigfloat_square(Heap* heap, const BigFloat* x, BigFloat* out, uint64_t p, uint32_t threads);
void bigfloat_multiply(Heap* heap, const BigFloat* a, const BigFloat* b, BigFloat* out, uint64_t p,
                       uint32_t threads);
void bigfloat_multiply_in_place(Heap* heap, BigFloat* x, const BigFloat* y, uint64_t p,
                                uint32_t threads);
void bigfloat_square_in_place(Heap* heap, BigFloat* x, uint64_t p, uint32_t threads);
void mantissa_square_in_place(Heap* heap, Mantissa* m, uint64_t cut, uint32_t threads);
// One try of a square (attempt 0, 1 or 2) into a cleared dst. Returns the
// kernel's code; attempt 2 works on a doubled copy of src and divides by 4.
[[nodiscard]] int64_t mantissa_square_attempt(Heap* heap, const Mantissa* src, Mantissa* dst,
                                              uint64_t cut, uint32_t attempt, uint32_t threads);
// a, b and out are three distinct records; out's old contents are ignored.
void mantissa_multiply(Heap* heap, const Mantissa* a, const Mantissa* b, Mantissa* out,
                       uint64_t cut, uint32_t threads);
[[nodiscard]] int64_t mantissa_multiply_attempt(Heap* heap, const Mantissa* a, const Mantissa* b,
                                                Mantissa* out, uint64_t cut, uint32_t attempt,
                                                uint32_t threads);
void mul_report_retry_success(uint32_t attempt);
// Full product into out (room for la + lb words), retried once, not counted.
// Returns la + lb less the zero top words.
uint64_t mul_checked(Heap* heap, const uint32_t* a, uint64_t la, const uint32_t* b, uint64_t lb,
                     uint32_t* out, uint32_t threads);

// Lengths from which squares and products of mantissas held only in swap are
// made from their stores (the Hybrid NTT switch points). Only tests change
// them, to reach the swap routes with numbers of a few thousand words.
extern uint64_t mul_swap_square_min_words;
extern uint64_t mul_swap_multiply_min_words;

// The twiddle set the checked products pass to the FFT and Hybrid NTT kernels.
FftTwiddleTables* bignum_twiddles();

// Test hook: when set, every kernel result of the checked products passes
// through it (attempt number in, code out), so a fault can be injected.
typedef int64_t (*MulFaultHook)(uint32_t attempt, int64_t code);
extern MulFaultHook mul_fault_hook;
// The same for the counted products alone (mantissa squares and products,
// whose failures mul_error_count counts), after mul_fault_hook.
extern MulFaultHook mul_counted_fault_hook;

// ---------------------------------------------------------------------------
// Products needed only modulo B^M + sign (wrapped_products.cpp), for results
// known to lie in a range of fewer than B^M / 2 values either side of 0: half
// the transform of the full product.
// ---------------------------------------------------------------------------

struct MulWrappedSize {
    uint64_t words;  // M; 0 when the wrapped product does not pay
    int32_t sign;    // -1 (Hybrid NTT sizes) or +1 (FFT sizes)
};
// M >= bound and the modulus for operands of la and lb words: where the full
// product would take the Hybrid NTT or the FFT, and both operands fit M words.
MulWrappedSize mul_wrapped_size(uint64_t la, uint64_t lb, uint64_t bound, uint32_t threads);
// out[0, M) and out[M] := a b modulo B^M + sign (out[M] = 1 only for B^M;
// B^M - 1 may stand for 0 when sign = -1). The Hybrid NTT form is checked,
// counted and redone as mantissa_multiply is.
void mantissa_multiply_wrapped(Heap* heap, const Mantissa* a, const Mantissa* b, uint32_t* out,
                               const MulWrappedSize* size, uint32_t threads);

// Signed carries on words modulo B^M: w[i, M) += c, and r[0, count) += sign
// w[0, count) (sign +1 or -1) with the carry on through r[count, M); both
// return the signed carry out of the top.
int64_t words_add_at(uint32_t* w, uint64_t M, uint64_t i, int64_t c);
int64_t words_add_signed(uint32_t* r, uint64_t M, const uint32_t* w, uint64_t count, int sign);
// v = r + t B^M modulo B^M + e folded to its representative of absolute value
// below B^M / 2: r[0, M) its magnitude, the sign returned (1 or 0); false when
// that magnitude does not fit M - 1 words.
bool words_fold_signed(uint32_t* r, uint64_t M, int64_t t, int e, uint32_t* sign);
// out = a b to precision p, the same words as bigfloat_multiply gives, where
// |a b - 1| < B^-g is known: a b - 1 is small enough to be read from a b
// modulo B^M + e with M about g words below the full product's length. False
// (out untouched) where that does not pay or a b is not that close to 1.
bool bigfloat_multiply_near_one(Heap* heap, const BigFloat* a, const BigFloat* b, BigFloat* out,
                                uint64_t p, uint64_t g, uint32_t threads);

// ---------------------------------------------------------------------------
// BigInt products (bigint_products.cpp): exact, retried once, not counted
// ---------------------------------------------------------------------------

uint64_t bigint_square(Heap* heap, const BigInt* x, BigInt* out, uint32_t threads);
uint64_t bigint_square_words(Heap* heap, const uint32_t* w, uint64_t n, uint32_t* out,
                             uint32_t threads);
uint64_t bigint_multiply(Heap* heap, const BigInt* x, const BigInt* y, BigInt* out,
                         uint32_t threads);
void bigint_multiply_in_place(Heap* heap, BigInt* x, const BigInt* y, uint32_t threads);

// ---------------------------------------------------------------------------
// Newton reciprocal and inverse square root (newton.cpp)
// ---------------------------------------------------------------------------

// y = q exactly (q a finite double), its low zero words dropped; y's old
// contents are ignored.
void bigfloat_from_double(Heap* heap, double q, BigFloat* y);
// status > 0 shows progress on the status line from 1000 words.
void bigfloat_reciprocal(Heap* heap, const BigFloat* x, BigFloat* out, uint64_t p,
                         uint32_t threads, int32_t status);
// out = 1/x to p >= 2 words by one Newton step y + y (1 - x y) from a start y
// good to floor(p/2) + 1 words (|1 - x y| below about B^-(p/2)); y is released.
// near: x y from bigfloat_multiply_near_one where it pays (exact words, so the
// last words may differ from those of bigfloat_reciprocal's own step).
void bigfloat_reciprocal_step(Heap* heap, const BigFloat* x, BigFloat* y, BigFloat* out, uint64_t p,
                              uint32_t threads, bool near);
void bigfloat_reciprocal_in_place(Heap* heap, BigFloat* x, uint64_t p, uint32_t threads,
                                  int32_t status);
// out = 1/sqrt(n), n != 0.
void bigfloat_invsqrt_u32_core(Heap* heap, uint32_t n, BigFloat* out, uint64_t p,
                               uint32_t threads, int32_t status);
void bigfloat_invsqrt_u32(Heap* heap, uint32_t n, BigFloat* out, uint64_t p, uint32_t threads,
                          int32_t status);

// ---------------------------------------------------------------------------
// Memory estimates of products (mulsize.cpp): pure, byte counts
// ---------------------------------------------------------------------------

uint64_t mulsize_multiply_memory(uint64_t n, uint32_t k);
uint64_t mulsize_multiply_memory_mt(uint64_t n, uint32_t k, uint32_t c, uint32_t d);
uint64_t mulsize_hntt_memory(uint64_t S, uint32_t k);
uint64_t mulsize_hntt_memory_at(uint64_t S, uint32_t k);
uint64_t mulsize_hntt_bytes(uint64_t n, uint32_t k);
uint64_t mulsize_hntt_bytes_part(uint64_t len, uint64_t trunc, uint32_t k);
// In-place Hybrid NTT product of two operands (one buffer of 1.25 transforms).
uint64_t swapmul_multiply_reduced_bytes(uint64_t a, uint64_t b, uint64_t trunc, uint32_t k);
