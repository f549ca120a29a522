// Exact products of BigInts: nothing is cut, a faulty product is redone once
// and never counted in mul_error_count.
#include "bignum/bignum.h"
#include "bignum/internal.h"

// Exact squares and products of BigInts, with no low words cut. Squares run through sqr_dispatch
// and are repeated once on MUL_FAULT, while products leave the retry to mul_checked. Results go
// into a newly allocated block, and the old contents of out are overwritten without being freed.
uint64_t bigint_square_words(Heap* heap, const uint32_t* w, uint64_t n, uint32_t* out,
                             uint32_t threads) {
    // The kernels need lengths of at least 1; out stays unwritten here.
    if (n == 0) return 0;
    FftTwiddleTables* tw = bignum_twiddles();
    int64_t code = mul_hook(0, sqr_dispatch(heap, w, n, out, 0, tw, threads));
    if (code == MUL_FAULT) {
        mul_single_retry_begin();
        code = mul_hook(1, sqr_dispatch(heap, w, n, out, 0, tw, threads));
        mul_single_retry_end(code);
    } else if (code != 0) {
        // The code is a count of bytes lacking, so no retry is made.
        fatal_allocation_failure();
    }
    return words_normalized_length(out, 2 * n);
}

uint64_t bigint_square(Heap* heap, const BigInt* x, BigInt* out, uint32_t threads) {
    const uint64_t cap = 2 * x->length + 2;
    uint32_t* block = heap_alloc_words(heap, cap);
    uint64_t len = bigint_square_words(heap, x->words, x->length, block, threads);
    // (w * B^s)^2 = w^2 * B^(2s): shift -3 becomes -6.
    out->shift = 2 * x->shift;
    out->length = len;
    out->words = block;
    out->block = block;
    out->capacity = cap;
    return len;
}

uint64_t bigint_multiply(Heap* heap, const BigInt* x, const BigInt* y, BigInt* out,
                         uint32_t threads) {
    const uint64_t cap = x->length + y->length + 2;
    uint32_t* block = heap_alloc_words(heap, cap);
    uint64_t len = mul_checked(heap, x->words, x->length, y->words, y->length, block, threads);
    out->shift = x->shift + y->shift;
    out->length = len;
    out->words = block;
    out->block = block;
    out->capacity = cap;
    return len;
}

void bigint_multiply_in_place(Heap* heap, BigInt* x, const BigInt* y, uint32_t threads) {
    BigInt r;
    bigint_multiply(heap, x, y, &r, threads);
    // Freed only after the product is formed, since x's words are an operand and y may be x.
    if (x->block) heap_free(x->block);
    *x = r;
}
