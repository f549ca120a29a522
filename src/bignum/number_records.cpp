// Construction, copy, release, shifts and small in-place changes of numbers.
#include <cstring>

#include "bignum/bignum.h"
#include "bignum/internal.h"
#include "swap/swap.h"

// Builds and edits numbers whose mantissa is 32-bit words, lowest first, with an exponent counted
// in whole words. The words may sit in RAM, in a swap store, or both. Setters and copies overwrite
// the destination without freeing it, so a record that still owns a block or store must be
// released first. Operations that need more room fill a new block, release the old one, then
// attach the new.
std::atomic<uint64_t> mul_error_count{0};

static void mantissa_set_zero(Mantissa* m) {
    m->length = 0;
    m->words = nullptr;
    m->capacity = 0;
    m->swap_store = nullptr;
}

void mantissa_set_u64(Heap* heap, Mantissa* m, uint64_t value) {
    m->swap_store = nullptr;
    if (value == 0) {
        m->length = 0;
        m->words = nullptr;
        m->capacity = 0;
        return;
    }
    // Two spare words let a later carry grow the number in place: 2^32 + 5 becomes {5, 1}, length
    // 2, capacity 4.
    const uint64_t len = value >> 32 ? 2 : 1;
    m->words = heap_alloc_words(heap, len + 2);
    m->words[0] = (uint32_t)value;
    if (len == 2) m->words[1] = (uint32_t)(value >> 32);
    m->length = len;
    m->capacity = len + 2;
}

void bigfloat_set_u64(Heap* heap, BigFloat* x, uint64_t value) {
    x->sign = 1;
    x->exponent = 0;
    mantissa_set_u64(heap, &x->mantissa, value);
}

void bigfloat_set_u32(Heap* heap, BigFloat* x, uint32_t value) {
    bigfloat_set_u64(heap, x, value);
}

// Leaves capacity and the swap store as they were, so a caller reusing a record must clear those
// itself.
void bigfloat_set_zero(BigFloat* x) {
    x->sign = 1;
    x->exponent = 0;
    x->mantissa.length = 0;
    x->mantissa.words = nullptr;
}

void mantissa_release(Mantissa* m) {
    if (m->words != nullptr && m->words != (uint32_t*)HEAP_EMPTY_BLOCK) heap_free(m->words);
    m->words = nullptr;
    m->capacity = 0;
    mantissa_drop_swap(m);
    // This is a marker, not zero, so callers that keep the record must set its length again.
    m->length = MANTISSA_RELEASED;
}

void mantissa_copy(Heap* heap, const Mantissa* src, Mantissa* dst) {
    if (src->length == 0) {
        mantissa_set_zero(dst);
        return;
    }
    // The cast is needed because a source held only in swap gets its words loaded here; flag 1
    // keeps its store.
    mantissa_make_resident(heap, (Mantissa*)src, 1);
    dst->words = heap_alloc_words(heap, src->length + 2);
    memcpy(dst->words, src->words, src->length * sizeof(uint32_t));
    dst->length = src->length;
    dst->capacity = src->length + 2;
    dst->swap_store = nullptr;
}

// The shifts change the words in place: a swap copy would go stale.
void mantissa_shift_right(Heap* heap, Mantissa* m, uint32_t s) {
    if (m->length == 0 || s == 0) return;
    mantissa_make_resident(heap, m, 0);
    uint32_t* w = m->words;
    const uint64_t n = m->length;
    for (uint64_t i = 0; i + 1 < n; i++) w[i] = (w[i] >> s) | (w[i + 1] << (32 - s));
    w[n - 1] >>= s;
    // With s from 1 to 31 at most the top word empties: {0, 1} shifted by 4 gives {0x10000000, 0},
    // length 1.
    if (w[n - 1] == 0) m->length--;
    if (m->length == 0) {
        mantissa_release(m);
        mantissa_set_zero(m);
    }
}

void mantissa_shift_left(Heap* heap, Mantissa* m, uint32_t s) {
    if (m->length == 0 || s == 0) return;
    mantissa_make_resident(heap, m, 0);
    uint32_t* w = m->words;
    const uint64_t n = m->length;
    const uint32_t carry = w[n - 1] >> (32 - s);
    if (n < m->capacity) {
        w[n] = carry;
        // Going from the top down, each word still reads its lower neighbour's old bits.
        for (uint64_t i = n - 1; i > 0; i--) w[i] = (w[i] << s) | (w[i - 1] >> (32 - s));
        w[0] <<= s;
        if (carry) m->length++;
        return;
    }
    uint32_t* d = heap_alloc_words(heap, n + 3);
    d[n] = carry;
    for (uint64_t i = n - 1; i > 0; i--) d[i] = (w[i] << s) | (w[i - 1] >> (32 - s));
    d[0] = w[0] << s;
    mantissa_release(m);
    m->words = d;
    m->capacity = n + 3;
    m->length = n + (carry ? 1 : 0);
}

void mantissa_drop_low_words(Heap* heap, Mantissa* m, uint64_t n) {
    if (m->length == 0 || n == 0) return;
    if (n >= m->length) {
        mantissa_release(m);
        mantissa_set_zero(m);
        return;
    }
    const uint64_t len = m->length - n;
    uint32_t* d = heap_alloc_words(heap, len + 2);
    // A number held only in swap is read from its store without the dropped words.
    if (m->words)
        memcpy(d, m->words + n, len * sizeof(uint32_t));
    else
        swapio_store_read({m->swap_store, m->swap_offset + 4 * n}, d, 4 * len);
    // Released only now, since the old block or store was the source of the copy above.
    mantissa_release(m);
    m->words = d;
    m->length = len;
    m->capacity = len + 2;
}

void bigfloat_shift_bits(Heap* heap, BigFloat* x, int64_t k) {
    if (x->mantissa.length == 0) return;
    // The shift rounds down, so r stays 0 to 31: k = -3 adds -1 and leaves r = 29. If the low
    // three bits are zero, the mantissa then moves right by 3 and the exponent gets its 1 back.
    x->exponent += k >> 5;
    const uint32_t r = (uint32_t)(k & 31);
    if (r == 0) return;
    mantissa_make_resident(heap, &x->mantissa, 0);
    // Multiply by 2^r, or by 2^(r - 32) and one word up, whichever keeps the
    // low word's bits: both are exact.
    if ((x->mantissa.words[0] & ((1u << (32 - r)) - 1)) == 0) {
        mantissa_shift_right(heap, &x->mantissa, 32 - r);
        x->exponent += 1;
    } else {
        mantissa_shift_left(heap, &x->mantissa, r);
    }
}

void bigfloat_mul_u32_in_place(Heap* heap, BigFloat* x, uint32_t m, uint64_t p) {
    Mantissa* mt = &x->mantissa;
    if (mt->length == 0 || m == 1) return;
    if (m == 0) {
        mantissa_release(mt);
        bigfloat_set_zero(x);
        mt->capacity = 0;
        mt->swap_store = nullptr;
        return;
    }
    // Only the top p + 3 words are kept and the exponent absorbs the rest: length 10 with p = 4
    // drops d = 3.
    const uint64_t d = mt->length > p + 3 ? mt->length - (p + 3) : 0;
    x->exponent += (int64_t)d;
    mantissa_make_resident(heap, mt, 1);
    const uint64_t c = mt->length - d;
    const uint32_t* src = mt->words + d;
    // Working in place needs a spare word for the final carry.
    if (d == 0 && c < mt->capacity) {
        uint64_t carry = 0;
        for (uint64_t i = 0; i < c; i++) {
            // (2^32 - 1)^2 plus a carry below 2^32 still fits in 64 bits.
            carry += (uint64_t)mt->words[i] * m;
            mt->words[i] = (uint32_t)carry;
            carry >>= 32;
        }
        if (carry) mt->words[mt->length++] = (uint32_t)carry;
        mantissa_drop_swap(mt);
        return;
    }
    uint32_t* w = heap_alloc_words(heap, c + 3);
    uint64_t carry = 0;
    for (uint64_t i = 0; i < c; i++) {
        carry += (uint64_t)src[i] * m;
        w[i] = (uint32_t)carry;
        carry >>= 32;
    }
    uint64_t len = c;
    if (carry) w[len++] = (uint32_t)carry;
    mantissa_release(mt);
    mt->words = w;
    mt->length = len;
    mt->capacity = c + 3;
}
