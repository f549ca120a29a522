// The leaf-level numbers of the series: plain word arrays with the few
// operations a term and a small range need, and their hand-over to BigInt and
// BigFloat without copying.
#include "bignum/bignum.h"
#include "constants/series/series.h"
#include "runtime/runtime.h"

// w[0, n) *= f in place; returns the new length (one carry word at most).
uint64_t words_mul_u32(uint32_t* w, uint64_t n, uint32_t f) {
    uint64_t carry = 0;
    for (uint64_t i = 0; i < n; i++) {
        uint64_t t = (uint64_t)w[i] * f + carry;
        w[i] = (uint32_t)t;
        carry = t >> 32;
    }
    if (carry) w[n++] = (uint32_t)carry;
    return n;
}

// w[0, n) += v; returns the new length (one carry word at most).
uint64_t words_add_u32(uint32_t* w, uint64_t n, uint32_t v) {
    uint64_t carry = v;
    for (uint64_t i = 0; carry && i < n; i++) {
        uint64_t t = (uint64_t)w[i] + carry;
        w[i] = (uint32_t)t;
        carry = t >> 32;
    }
    if (carry) w[n++] = (uint32_t)carry;
    return n;
}

// w *= f for a 64-bit f (n <= 30): schoolbook by f's two 32-bit digits into
// n + 2 words, then the zero top words dropped.
uint64_t words_mul_u64(uint32_t* w, uint64_t n, uint64_t f) {
    uint32_t lo = (uint32_t)f, hi = (uint32_t)(f >> 32);
    if (hi == 0) return words_mul_u32(w, n, lo);
    uint32_t r[32];
    r[0] = r[1] = 0;  // row i writes r[i + 2] before row i + 1 reads it
    for (uint64_t i = 0; i < n; i++) {
        uint64_t carry = 0;
        for (uint64_t j = 0; j < 2; j++) {
            uint64_t t = (uint64_t)w[i] * (j ? hi : lo) + r[i + j] + carry;
            r[i + j] = (uint32_t)t;
            carry = t >> 32;
        }
        r[i + 2] = (uint32_t)carry;
    }
    uint64_t len = n + 2;
    while (len > 0 && r[len - 1] == 0) len--;
    for (uint64_t i = 0; i < len; i++) w[i] = r[i];
    return len;
}

void wordarray_alloc(Heap* heap, WordArray* x, uint64_t capacity, uint64_t value) {
    x->words = heap_alloc_words(heap, capacity);
    x->capacity = capacity;
    x->words[0] = (uint32_t)value;
    x->words[1] = (uint32_t)(value >> 32);
    x->length = x->words[1] ? 2 : x->words[0] ? 1 : 0;
}

void wordarray_mul(WordArray* x, uint64_t f) {
    x->length = words_mul_u64(x->words, x->length, f);
}

void wordarray_copy(Heap* heap, WordArray* dst, const WordArray* src, uint64_t capacity) {
    dst->words = heap_alloc_words(heap, capacity);
    dst->capacity = capacity;
    dst->length = src->length;
    for (uint64_t i = 0; i < src->length; i++) dst->words[i] = src->words[i];
}

void wordarray_to_bigint(const WordArray* w, BigInt* x) {
    x->shift = 0;
    x->length = w->length;
    x->words = w->words;
    x->block = w->words;
    x->capacity = w->capacity;
    bigint_strip_low_zeros(x);
}

// out = a b in a new block of la + lb + 2 words.
void wordarray_product(Heap* heap, const WordArray* a, const WordArray* b, WordArray* out) {
    out->capacity = a->length + b->length + 2;
    out->words = heap_alloc_words(heap, out->capacity);
    out->length = mul_checked(heap, a->words, a->length, b->words, b->length, out->words, 0);
}

// t -= r (sub) or t += r, both from word 0; r < t (the left range dominates).
void wordarray_combine(WordArray* t, const WordArray* r, bool sub) {
    uint64_t carry = 0;
    uint64_t i = 0;
    if (sub) {
        for (; i < r->length; i++) {
            uint64_t x = (uint64_t)t->words[i] - r->words[i] - carry;
            t->words[i] = (uint32_t)x;
            carry = (x >> 32) & 1;
        }
        for (; carry && i < t->length; i++) {
            uint64_t x = (uint64_t)t->words[i] - carry;
            t->words[i] = (uint32_t)x;
            carry = (x >> 32) & 1;
        }
        while (t->length && t->words[t->length - 1] == 0) t->length--;
        if (t->length == 0) {
            heap_free(t->words);
            t->words = nullptr;
            t->capacity = 0;
        }
        return;
    }
    uint64_t top = t->length;
    t->words[top] = 0;
    for (; i < r->length; i++) {
        uint64_t x = (uint64_t)t->words[i] + r->words[i] + carry;
        t->words[i] = (uint32_t)x;
        carry = x >> 32;
    }
    for (; carry; i++) {
        uint64_t x = (uint64_t)t->words[i] + carry;
        t->words[i] = (uint32_t)x;
        carry = x >> 32;
    }
    if (t->words[top]) t->length = top + 1;
}

void wordarray_to_bigfloat(const WordArray* w, BigFloat* x, uint32_t sign) {
    x->sign = sign;
    x->exponent = 0;
    x->mantissa.length = w->length;
    x->mantissa.words = w->words;
    x->mantissa.capacity = w->capacity;
    x->mantissa.swap_store = nullptr;
    x->mantissa.swap_offset = 0;
}
