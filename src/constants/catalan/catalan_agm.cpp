// The arithmetic-geometric mean of the log term, on a precision of V = p + 8
// words:
//
//   a' = (a + b) / 2        b' = sqrt(a b) = (a b) (a b)^(-1/2)
//
// until the pair agrees in V/2 + 5 top words; quadratic convergence then
// leaves the arithmetic mean right to about V words. The geometric mean uses
// a Newton inverse square root of a general number:
//
//   y <- y + y (1 - x y^2) / 2
//
// started from a double at one word; each level doubles the correct words
// (n from floor(n/2) + 1, and 2 from 1). In Basic Swap mode the numbers wait
// in swap between the products; the products and their words are the same.
#include <bit>
#include <cmath>
#include <cwchar>

#include "constants/catalan/catalan_internal.h"
#include "runtime/runtime.h"

namespace {

// Word position of the top of x: exponent + length.
int64_t top_of(const BigFloat* x) {
    return x->exponent + (int64_t)x->mantissa.length;
}

uint32_t word_at(const BigFloat* x, int64_t position) {
    int64_t i = position - x->exponent;
    if (i < 0 || (uint64_t)i >= x->mantissa.length) return 0;
    return x->mantissa.words[i];
}

void copy_float(Heap* heap, const BigFloat* src, BigFloat* dst) {
    *dst = bigfloat_empty();
    dst->sign = src->sign;
    dst->exponent = src->exponent;
    mantissa_copy(heap, &src->mantissa, &dst->mantissa);
}

// t = (1 - t) / 2 at precision n, exactly halved.
void one_minus_half(Heap* heap, BigFloat* t, uint64_t n) {
    BigFloat one, r;
    bigfloat_set_u32(heap, &one, 1);
    if (t->mantissa.length) t->sign ^= 1;
    bigfloat_add(heap, &one, t, &r, n);
    bigfloat_release(&one);
    bigfloat_release(t);
    *t = r;
    if (t->mantissa.length) bigfloat_shift_bits(heap, t, -1);
}

// Basic Swap: x held only in swap until a product reads it back. Moving a
// number to swap leaves its value as it is, so a read-only operand may go.
void park(const BigFloat* x, bool swap) {
    if (swap) bigfloat_move_to_swap(const_cast<BigFloat*>(x));
}

// One Newton step from y (at m words) to n words: y <- y + y (1 - x y^2) / 2;
// swap moves x, y and the temporaries to swap between the products.
void newton_step(Heap* heap, const BigFloat* x, BigFloat* y, uint64_t n, uint64_t m, uint32_t k,
                 bool swap = false) {
    BigFloat q, r;
    park(x, swap);
    park(y, swap);
    bigfloat_square(heap, y, &q, n + 3, k);
    park(y, swap);
    park(&q, swap);
    bigfloat_multiply_in_place(heap, &q, x, n + 3, k);
    park(x, swap);
    one_minus_half(heap, &q, n + 3);
    park(&q, swap);
    if (q.mantissa.length) bigfloat_multiply_in_place(heap, &q, y, m, k);
    bigfloat_add(heap, y, &q, &r, n + 3);
    bigfloat_release(&q);
    bigfloat_release(y);
    *y = r;
}

// x = h B^c with h its top one or two words: 1/sqrt(x) = h^(-1/2) 2^(-16c).
void invsqrt_base(Heap* heap, const BigFloat* x, BigFloat* y) {
    // Read only: a copy held in swap stays current.
    mantissa_make_resident(heap, const_cast<Mantissa*>(&x->mantissa), 1);
    uint64_t n = x->mantissa.length;
    const uint32_t* w = x->mantissa.words;
    uint64_t h = n == 1 ? w[0] : ((uint64_t)w[n - 1] << 32) | w[n - 2];
    int64_t c = n == 1 ? x->exponent : x->exponent + (int64_t)n - 2;
    double y0 = (double)(1.0L / sqrtl((long double)h));
    bigfloat_from_double(heap, y0, y);
    y->exponent -= c >> 1; // arithmetic: floor(c / 2)
    if (c & 1) bigfloat_shift_bits(heap, y, -16);
    newton_step(heap, x, y, 4, 4, 0);
}

} // namespace

int64_t catalan_agm_sum(Heap* heap, const BigFloat* a, const BigFloat* b, BigFloat* sum,
                        uint64_t V) {
    mantissa_make_resident(heap, (Mantissa*)&a->mantissa, 1);
    mantissa_make_resident(heap, (Mantissa*)&b->mantissa, 1);
    *sum = bigfloat_empty();
    if (a->mantissa.length == 0 && b->mantissa.length == 0) return 0;
    if (b->mantissa.length == 0) {
        copy_float(heap, a, sum);
        return top_of(a);
    }
    if (a->mantissa.length == 0) {
        copy_float(heap, b, sum);
        return top_of(b);
    }
    int64_t top = top_of(a) > top_of(b) ? top_of(a) : top_of(b);
    int64_t low = top - (int64_t)V - 3;
    if (a->exponent > low && b->exponent > low)
        low = a->exponent < b->exponent ? a->exponent : b->exponent;
    uint64_t count = (uint64_t)(top - low);
    uint32_t* out = heap_alloc_words(heap, count + 3);
    int64_t differ = low;
    uint64_t carry = 0;
    for (int64_t pos = low; pos < top; pos++) {
        uint32_t wa = word_at(a, pos), wb = word_at(b, pos);
        if (wa != wb) differ = pos;
        uint64_t s = (uint64_t)wa + wb + carry;
        out[pos - low] = (uint32_t)s;
        carry = s >> 32;
    }
    out[count] = (uint32_t)carry;
    sum->exponent = low;
    sum->mantissa.words = out;
    sum->mantissa.capacity = count + 3;
    sum->mantissa.length = count + (carry ? 1 : 0);
    return differ;
}

void catalan_agm_invsqrt(Heap* heap, const BigFloat* x, BigFloat* y, uint64_t n, uint32_t k,
                         int32_t status) {
    if (n <= 1) {
        invsqrt_base(heap, x, y);
        return;
    }
    uint64_t m = n == 2 ? 1 : n / 2 + 1;
    bool show = status > 0 && n >= 1000;
    if (show) status_push_text(L"0", 'G', 0);
    catalan_agm_invsqrt(heap, x, y, m, k, status);
    if (show) {
        status_pop();
        status_push_text(L"  ", 'Y', 0);
        status_push_number(series_status_digits(m), 'Y', 1);
    }
    newton_step(heap, x, y, n, m, k);
    if (show) {
        status_pop();
        status_pop();
    }
}

void catalan_agm_invsqrt_swap(Heap* heap, BigFloat* x, BigFloat* y, uint64_t n, uint32_t depth,
                              uint32_t k) {
    if (n < CATALAN_AGM_SWAP_MIN_WORDS || depth >= CATALAN_AGM_SWAP_LEVELS) {
        catalan_agm_invsqrt(heap, x, y, n, k, 0);
        return;
    }
    const uint64_t m = n / 2 + 1;
    catalan_agm_invsqrt_swap(heap, x, y, m, depth + 1, k);
    newton_step(heap, x, y, n, m, k, true);
}

uint64_t catalan_agm_max_passes = 0;

// The passes of the AGM; swap parks the pair and the means in swap between
// the products.
static uint64_t agm_log(Heap* heap, BigFloat* a, BigFloat* b, uint64_t p, uint32_t k,
                        int32_t status_level, bool swap) {
    const uint64_t V = p + CATALAN_AGM_GUARD_WORDS;
    const uint64_t enough = V / 2 + 5;
    const bool show = status_level >= 1;
    int64_t top_agreed = (int64_t)V; // B: the lower top of the pair
    int64_t W = 0;
    // AGM(s, 4) with log2(s) below 2^7 V bits closes the gap between the pair
    // in about log2 log2(s) passes and then doubles the agreed words with
    // each pass: about 2 log2(32 V) in all. Wrong products (a fault of the
    // hardware) never let the pair agree; three times that ends such a run
    // instead of letting it spin.
    const uint64_t pass_limit = catalan_agm_max_passes
                                    ? catalan_agm_max_passes
                                    : 3 * (uint64_t)std::bit_width(32 * V) + 32;
    for (uint64_t pass = 0;; pass++) {
        if (pass == pass_limit)
            fatal_assertion(L"Critical Algorithmic Failure: ", L"Catalan's Constant",
                            L"The AGM does not converge.");
        if (show) {
            wchar_t text[48];
            std::swprintf(text, 48, L"( %llu )", (unsigned long long)pass);
            status_push_text(text, 'P', 0);
            status_push_text(L"  ", 'P', 0);
            if (pass == 0) {
                status_push_text(L" ", 'P', 1);
            } else {
                // The words the last pair agreed in (none while they differ
                // on top).
                int64_t agreed = top_agreed > W ? top_agreed - W : 0;
                std::swprintf(text, 48, L"( %lld )",
                              (long long)series_status_digits((uint64_t)agreed));
                status_push_text(text, 'Y', 0);
                status_redraw();
            }
        }
        BigFloat S;
        W = catalan_agm_sum(heap, a, b, &S, V);
        bigfloat_shift_bits(heap, &S, -1);
        park(&S, swap);
        park(a, swap);
        park(b, swap);
        if (a->mantissa.length) bigfloat_multiply_in_place(heap, a, b, V, k);
        park(a, swap);
        bigfloat_release(b);
        if (swap)
            catalan_agm_invsqrt_swap(heap, a, b, V, 0, k);
        else
            catalan_agm_invsqrt(heap, a, b, V, k, 0);
        park(a, swap);
        park(b, swap);
        if (b->mantissa.length) bigfloat_multiply_in_place(heap, b, a, V, k);
        bigfloat_release(a);
        *a = S;
        bigfloat_compact2(a, b);
        if (show) {
            status_pop();
            status_pop();
            status_pop();
        }
        int64_t ta = top_of(a), tb = top_of(b);
        int64_t agree = (ta > tb ? ta : tb) - W;
        if (agree >= (int64_t)enough) return (uint64_t)agree;
        top_agreed = ta < tb ? ta : tb;
    }
}

uint64_t catalan_agm_log_ram(Heap* heap, BigFloat* a, BigFloat* b, uint64_t p, uint32_t k,
                             int32_t status_level) {
    return agm_log(heap, a, b, p, k, status_level, false);
}

uint64_t catalan_agm_log_swap(Heap* heap, BigFloat* a, BigFloat* b, uint64_t p, uint32_t k,
                              int32_t status_level) {
    return agm_log(heap, a, b, p, k, status_level, true);
}
