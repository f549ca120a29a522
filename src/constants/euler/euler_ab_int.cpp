// Integer operations of the exact series A and B merges. The terms of a sum
// are products placed on one common shift (the lowest of their natural
// shifts, with zero words below), so a sum is a word-aligned addition into
// whichever operand's block has room for it.
#include <algorithm>
#include <cstring>

#include "constants/euler/euler_internal.h"

namespace {

// Words the block holds from x's first word on.
uint64_t room(const BigInt* x) {
    return (uint64_t)(x->block + x->capacity - x->words);
}

int64_t top(const BigInt* x) {
    return x->shift + (int64_t)x->length;
}

// r += y in r's block: y.shift >= r.shift and y's top, plus a carry word,
// lies within room(r).
void add_into(BigInt* r, const BigInt* y) {
    uint64_t o = (uint64_t)(y->shift - r->shift);
    uint64_t t = std::max(r->length, o + y->length);
    std::memset(r->words + r->length, 0, (size_t)(t + 1 - r->length) * sizeof(uint32_t));
    uint32_t* w = r->words + o;
    uint64_t carry = 0, i = 0;
    for (; i < y->length; i++) {
        carry += (uint64_t)w[i] + y->words[i];
        w[i] = (uint32_t)carry;
        carry >>= 32;
    }
    for (i += o; carry; i++) {
        carry += r->words[i];
        r->words[i] = (uint32_t)carry;
        carry >>= 32;
    }
    r->length = t + (r->words[t] != 0 ? 1 : 0);
}

bool fits_into(const BigInt* r, const BigInt* y) {
    return y->shift >= r->shift && (uint64_t)(top(y) - r->shift) + 1 <= room(r) &&
           r->length + 1 <= room(r);
}

} // namespace

void euler_bigint_release(BigInt* x) {
    heap_free(x->block);
    x->block = nullptr;
    x->words = nullptr;
    x->length = 0;
    x->capacity = 0;
}

uint64_t euler_series_ab_int_mul_aligned(Heap* heap, const BigInt* x, const BigInt* y, BigInt* out,
                                         int64_t target, uint32_t threads) {
    int64_t c = x->shift + y->shift;
    uint64_t d = target < c ? (uint64_t)(c - target) : 0;
    uint64_t e = x->length + y->length + d + 2;
    uint32_t* block = heap_alloc_words(heap, e);
    std::memset(block, 0, (size_t)d * sizeof(uint32_t));
    uint64_t n = mul_checked(heap, x->words, x->length, y->words, y->length, block + d,
                             series_product_threads(threads, x->length, y->length));
    out->shift = c - (int64_t)d;
    out->length = n ? d + n : 0;
    out->words = block;
    out->block = block;
    out->capacity = e;
    return n;
}

void euler_series_ab_int_add(Heap* heap, const BigInt* x, const BigInt* y, BigInt* out) {
    if (y->shift < x->shift) std::swap(x, y);
    uint64_t h = (uint64_t)(std::max(top(x), top(y)) - x->shift);
    uint32_t* block = heap_alloc_words(heap, h + 2);
    std::memcpy(block, x->words, (size_t)x->length * sizeof(uint32_t));
    out->shift = x->shift;
    out->length = x->length;
    out->words = block;
    out->block = block;
    out->capacity = h + 2;
    add_into(out, y);
}

void euler_ab_int_sum(Heap* heap, BigInt* x, BigInt* y) {
    if (y->length == 0) {
        euler_bigint_release(y);
        return;
    }
    if (x->length == 0) {
        euler_bigint_release(x);
        *x = *y;
        *y = BigInt{};
        return;
    }
    // The longer operand keeps its block when the other fits into it.
    bool x_first = top(x) - x->shift >= top(y) - y->shift;
    BigInt* order[2] = {x_first ? x : y, x_first ? y : x};
    for (BigInt* r : order) {
        BigInt* other = r == x ? y : x;
        if (!fits_into(r, other)) continue;
        add_into(r, other);
        euler_bigint_release(other);
        if (r != x) {
            *x = *r;
            *r = BigInt{};
        }
        return;
    }
    BigInt s;
    euler_series_ab_int_add(heap, x, y, &s);
    euler_bigint_release(x);
    euler_bigint_release(y);
    *x = s;
}
