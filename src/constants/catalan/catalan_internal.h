// Private to the Catalan module: the thread argument record of the four-number
// splits and the small helpers the recursions share.
#pragma once

#include <cstdint>

#include "bignum/bignum.h"
#include "constants/catalan/catalan.h"
#include "constants/catalan/catalan_params.h"

// The left half of a parallel split: the child Heap, the range, the four
// results (BigInt or BigFloat by the routine), the precision of a truncated
// split and the thread levels left.
struct CatalanSplitArgs {
    Heap* heap;
    uint64_t first;
    uint64_t last;
    void* T;
    void* P;
    void* Q;
    void* B;
    uint64_t precision;
    uint32_t levels;
};

// Thread levels of one merge product: min(levels, the run's exponent), none
// below the shared threaded-product size.
uint32_t catalan_product_threads(uint32_t levels, uint64_t la, uint64_t lb);
// Moves each number given (null: none) to its swap store.
void catalan_bigfloat_to_swap4(BigFloat* T, BigFloat* P, BigFloat* Q, BigFloat* B);
// Frees x's block; x holds nothing afterwards.
void catalan_bigint_free(BigInt* x);
// x += y, both from word 0, len(y) <= len(x); the sum fits x's block.
void catalan_words_add(WordArray* x, const WordArray* y);
