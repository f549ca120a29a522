// Signed sums of BigFloats cut to the top p + 3 word positions.
//
// Truncation, no rounding: positions below bottom = top - (p + 3) are
// ignored. For a difference |x| > |y| the truncated values keep that order
// (floor is monotone), so the word-wise subtraction never goes negative.
#include <cstring>

#include "bignum/bignum.h"

static int64_t top_of(const BigFloat* x) { return x->exponent + (int64_t)x->mantissa.length; }

static uint32_t word_at(const BigFloat* x, int64_t pos) {
    int64_t i = pos - x->exponent;
    return (i >= 0 && i < (int64_t)x->mantissa.length) ? x->mantissa.words[i] : 0;
}

// -1, 0, 1 as |x| <, =, > |y|.
static int compare_magnitudes(const BigFloat* x, const BigFloat* y) {
    int64_t tx = top_of(x), ty = top_of(y);
    if (tx != ty) return tx > ty ? 1 : -1;
    int64_t low = x->exponent < y->exponent ? x->exponent : y->exponent;
    for (int64_t pos = tx - 1; pos >= low; pos--) {
        uint32_t a = word_at(x, pos), b = word_at(y, pos);
        if (a != b) return a > b ? 1 : -1;
    }
    return 0;
}

static void copy_number(Heap* heap, const BigFloat* x, BigFloat* out) {
    out->sign = x->sign;
    out->exponent = x->exponent;
    mantissa_copy(heap, &x->mantissa, &out->mantissa);
}

static void set_zero_number(BigFloat* out) {
    bigfloat_set_zero(out);
    out->mantissa.capacity = 0;
    out->mantissa.swap_store = nullptr;
}

// The overlap of y with the window [bottom, top): y's words from index i0,
// landing at window position j0, n of them.
static uint64_t window_overlap(const BigFloat* y, int64_t bottom, int64_t top, uint64_t* i0,
                               uint64_t* j0) {
    int64_t lo = y->exponent > bottom ? y->exponent : bottom;
    int64_t hi = top_of(y) < top ? top_of(y) : top;
    if (hi <= lo) return 0;
    *i0 = (uint64_t)(lo - y->exponent);
    *j0 = (uint64_t)(lo - bottom);
    return (uint64_t)(hi - lo);
}

void bigfloat_add(Heap* heap, const BigFloat* x, const BigFloat* y, BigFloat* out, uint64_t p) {
    mantissa_make_resident(heap, (Mantissa*)&x->mantissa, 1);
    mantissa_make_resident(heap, (Mantissa*)&y->mantissa, 1);
    if (x->mantissa.length == 0) {
        if (y->mantissa.length == 0)
            set_zero_number(out);
        else
            copy_number(heap, y, out);
        return;
    }
    if (y->mantissa.length == 0) {
        copy_number(heap, x, out);
        return;
    }
    const bool same = x->sign == y->sign;
    if (!same) {
        int c = compare_magnitudes(x, y);
        if (c == 0) {
            set_zero_number(out);
            return;
        }
        if (c < 0) {
            const BigFloat* t = x;
            x = y;
            y = t;
        }
    }
    const uint32_t sign = x->sign;
    int64_t top = top_of(x) > top_of(y) ? top_of(x) : top_of(y);
    int64_t bottom = top - (int64_t)(p + 3);
    int64_t low = x->exponent < y->exponent ? x->exponent : y->exponent;
    if (bottom < low) bottom = low;
    const uint64_t count = (uint64_t)(top - bottom);
    uint32_t* w = heap_alloc_words(heap, count + 3);
    memset(w, 0, count * sizeof(uint32_t));
    uint64_t i0 = 0, j0 = 0;
    uint64_t nx = window_overlap(x, bottom, top, &i0, &j0);
    memcpy(w + j0, x->mantissa.words + i0, nx * sizeof(uint32_t));
    uint64_t ny = window_overlap(y, bottom, top, &i0, &j0);
    const uint32_t* yw = y->mantissa.words + i0;
    uint64_t len = count;
    if (same) {
        uint64_t carry = 0, j = j0;
        for (uint64_t i = 0; i < ny; i++, j++) {
            carry += (uint64_t)w[j] + yw[i];
            w[j] = (uint32_t)carry;
            carry >>= 32;
        }
        for (; carry && j < count; j++) {
            carry += w[j];
            w[j] = (uint32_t)carry;
            carry >>= 32;
        }
        w[count] = (uint32_t)carry;
        if (carry) len = count + 1;
    } else {
        uint64_t borrow = 0, j = j0;
        for (uint64_t i = 0; i < ny; i++, j++) {
            uint64_t t = (uint64_t)w[j] - yw[i] - borrow;
            w[j] = (uint32_t)t;
            borrow = (t >> 32) & 1;
        }
        for (; borrow && j < count; j++) {
            uint64_t t = (uint64_t)w[j] - borrow;
            w[j] = (uint32_t)t;
            borrow = (t >> 32) & 1;
        }
    }
    while (len > 0 && w[len - 1] == 0) len--;
    if (len == 0) {
        heap_free(w);
        set_zero_number(out);
        return;
    }
    out->sign = sign;
    out->exponent = bottom;
    out->mantissa.length = len;
    out->mantissa.words = w;
    out->mantissa.capacity = count + 3;
    out->mantissa.swap_store = nullptr;
}

void bigfloat_add_in_place(Heap* heap, BigFloat* x, const BigFloat* y, uint64_t p) {
    BigFloat r{};
    bigfloat_add(heap, x, y, &r, p);
    mantissa_release(&x->mantissa);
    x->sign = r.sign;
    x->exponent = r.exponent;
    x->mantissa = r.mantissa;
}

// The sign is flipped on a copy of y's record, so y itself is never written:
// another thread may read it meanwhile, and y may even be x.
void bigfloat_sub_in_place(Heap* heap, BigFloat* x, BigFloat* y, uint64_t p) {
    // The copy must not take the RAM words of a number held only in swap:
    // y gets them, so they are freed with y.
    mantissa_make_resident(heap, &y->mantissa, 1);
    BigFloat negated = *y;
    if (negated.mantissa.length != 0) negated.sign ^= 1;
    bigfloat_add_in_place(heap, x, &negated, p);
}
