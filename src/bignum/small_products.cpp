// Entries for products too short for the FFT: scratch from the caller's Heap,
// kernel by length, and truncated products that keep only the top words.
#include <cstring>

#include "bignum/bignum.h"
#include "bignum/internal.h"

uint64_t kernel_scratch_words(uint64_t x, uint64_t K, uint64_t T) {
    if (x < K) return 0;
    uint64_t y = x, s = 0;
    while (y >= T) {  // Toom-3 levels: 6q + 2 words, sub-products of q + 1
        uint64_t q = (y + 2) / 3;
        s += 6 * q + 2;
        y = q + 1;
    }
    while (y >= K) {  // Karatsuba levels: 2 ceil(y/2) words
        uint64_t e = y + (y & 1);
        s += e;
        y = e / 2;
    }
    return s;
}

static void multiply_kernel(const uint32_t* a, const uint32_t* b, uint64_t n, uint32_t* out,
                            uint32_t* scratch) {
    if (n < MUL_KARATSUBA_THRESHOLD)
        basecase_multiply(a, b, n, out);
    else if (n < MUL_TOOM3_THRESHOLD)
        karatsuba_multiply(a, b, n, out, scratch);
    else
        toom3_multiply(a, b, n, out, scratch);
}

static void square_kernel(const uint32_t* a, uint64_t n, uint32_t* out, uint32_t* scratch) {
    if (n < SQR_KARATSUBA_THRESHOLD)
        basecase_square(a, n, out);
    else if (n < SQR_TOOM3_THRESHOLD)
        karatsuba_square(a, n, out, scratch);
    else
        toom3_square(a, n, out, scratch);
}

static uint32_t* take_words(Heap* heap, uint64_t words) {
    return words ? heap_alloc_words(heap, words) : nullptr;
}

static void give_back(uint32_t* block) {
    if (block) heap_free(block);
}

// Truncation rule (cut > n): dropping the d = cut - n lowest words of both
// operands removes exactly the partial products a_i b_j with i < d or j < d,
// all at positions i + j <= cut - 2 and together below 2 B^cut, so the kept
// words are exact or 1 or 2 too small.
uint64_t mul_small(Heap* heap, const uint32_t* a, const uint32_t* b, uint64_t n, uint32_t* out,
                   uint64_t cut) {
    uint64_t nn = n, cc = cut;
    if (cut > n) {
        uint64_t d = cut - n;
        a += d;
        b += d;
        nn = n - d;
        cc = nn;
    }
    uint32_t* product = cut ? heap_alloc_words(heap, 2 * nn) : nullptr;
    uint32_t* scratch =
        take_words(heap, kernel_scratch_words(nn, MUL_KARATSUBA_THRESHOLD, MUL_TOOM3_THRESHOLD));
    multiply_kernel(a, b, nn, product ? product : out, scratch);
    give_back(scratch);
    if (product) {
        memcpy(out, product + cc, (2 * nn - cc) * sizeof(uint32_t));
        heap_free(product);
    }
    return 0;
}

uint64_t sqr_small(Heap* heap, const uint32_t* a, uint64_t n, uint32_t* out, uint64_t cut) {
    uint64_t nn = n, cc = cut;
    if (cut > n) {
        uint64_t d = cut - n;
        a += d;
        nn = n - d;
        cc = nn;
    }
    uint32_t* product = cut ? heap_alloc_words(heap, 2 * nn) : nullptr;
    // Sized for twice the length, as the square's pool plan assumes.
    uint32_t* scratch = take_words(
        heap, kernel_scratch_words(2 * nn, SQR_KARATSUBA_THRESHOLD, SQR_TOOM3_THRESHOLD));
    square_kernel(a, nn, product ? product : out, scratch);
    give_back(scratch);
    if (product) {
        memcpy(out, product + cc, (2 * nn - cc) * sizeof(uint32_t));
        heap_free(product);
    }
    return 0;
}

uint64_t mul_small_unbalanced(Heap* heap, const uint32_t* a, uint64_t la, const uint32_t* b,
                              uint64_t lb, uint32_t* out) {
    // Unequal lengths add one t-by-t block of the chunked product (2t words)
    // to the kernels' own scratch.
    const uint64_t t = la < lb ? la : lb;
    uint64_t words = kernel_scratch_words(t, MUL_KARATSUBA_THRESHOLD, MUL_TOOM3_THRESHOLD);
    if (la != lb && t >= MUL_KARATSUBA_THRESHOLD) words += 2 * t;
    uint32_t* scratch = take_words(heap, words);
    // Each kernel hands lengths below its threshold down to the next.
    toom3_multiply_unbalanced(a, la, b, lb, out, scratch);
    give_back(scratch);
    return 0;
}
