// Normalization of a binary fraction into an integer: N = trunc(x * 10^(9e)),
// e chosen from x's word exponent d so that every fraction word lands above
// the point; the caller learns t = -e, the point's place in base-10^9 words.
//
//   d < 0:  e = trunc(-d * 1.0703...) + 1
//   d = 0:  e = 0
//   d > 0:  e = -trunc(d * 1.0703...)
#include "output/output_internal.h"

namespace {

constexpr double LOG10_5 = 0.6989700043360186;
constexpr uint32_t TEN9 = 1000000000u;
// 32 / (9 * log2(5)) / 1.0703...: fraction words whose power 10^(9e) has an
// odd part of one word per word.
constexpr double MAX_FRACTION_PER_WORD = 1.4307;

void set_word(Heap* heap, BigFloat* out, uint32_t w) {
    out->sign = 1;
    out->exponent = 0;
    out->mantissa.length = 1;
    out->mantissa.words = heap_alloc_words(heap, 3);
    out->mantissa.words[0] = w;
    out->mantissa.capacity = 3;
    out->mantissa.swap_store = nullptr;
    out->mantissa.swap_offset = 0;
}

// m := words[cut ..) * 10^9, in place when there is room and nothing is cut.
void mul_ten9(Heap* heap, BigFloat* x, uint64_t precision) {
    Mantissa* m = &x->mantissa;
    uint64_t limit = precision + 13;
    uint64_t cut = m->length > limit ? m->length - limit : 0;
    x->exponent += int64_t(cut);
    uint64_t keep = m->length - cut;
    if (cut == 0 && keep < m->capacity) {
        uint64_t carry = 0;
        for (uint64_t i = 0; i < keep; i++) {
            uint64_t v = uint64_t(m->words[i]) * TEN9 + carry;
            m->words[i] = uint32_t(v);
            carry = v >> 32;
        }
        if (carry) m->words[m->length++] = uint32_t(carry);
        mantissa_drop_swap(m);
        return;
    }
    uint32_t* w = heap_alloc_words(heap, keep + 3);
    uint64_t carry = 0;
    for (uint64_t i = 0; i < keep; i++) {
        uint64_t v = uint64_t(m->words[cut + i]) * TEN9 + carry;
        w[i] = uint32_t(v);
        carry = v >> 32;
    }
    uint64_t len = keep;
    if (carry) w[len++] = uint32_t(carry);
    mantissa_release(m);
    m->words = w;
    m->length = len;
    m->capacity = keep + 3;
    m->swap_store = nullptr;
}

}  // namespace

void baseconv_power_checked(Heap* heap, uint64_t n, BigFloat* out, uint64_t precision, uint32_t k,
                            int32_t status) {
    if (n == 0) {
        set_word(heap, out, 1);
        return;
    }
    set_word(heap, out, TEN9);
    int top = 63;
    while (!((n >> top) & 1)) top--;
    uint64_t limit = precision + 13;
    for (int bit = top - 1; bit >= 0; bit--) {
        Mantissa* m = &out->mantissa;
        if (status > 0)
            status_push_number(int64_t(double(m->length) * DIGITS_PER_WORD) + 1, 'Y', 1);
        if (m->length > 0) {
            uint64_t cut = 2 * m->length > limit ? 2 * m->length - limit : 0;
            out->exponent = 2 * out->exponent + int64_t(cut);
            mantissa_square_in_place(heap, m, cut, k);
            out->sign = 1;
        }
        if (((n >> bit) & 1) && m->length > 0) mul_ten9(heap, out, precision);
        if (m->length > 0) {
            mantissa_make_resident(heap, m, 1);
            uint64_t z = 0;
            while (z < m->length && m->words[z] == 0) z++;
            if (z) {
                mantissa_drop_low_words(heap, m, z);
                out->exponent += int64_t(z);
            }
        }
        heap_block_slide_down(&m->words);
        if (status > 0) status_pop();
    }
    // Proof of the power by its residue, for the powers large enough to
    // matter (the size of 10^(9n) in words against the precision).
    if (double(n) * WORDS_PER_DEC_WORD > double(precision) * LOG10_5 + 2) {
        uint64_t h = baseconv_hash_binary(out->mantissa.words, out->mantissa.length, 0);
        if (out->exponent != 0) h = baseconv_mulmod(h, baseconv_pow_binary_mod(out->exponent));
        if (h != baseconv_pow_decimal_mod(n))
            fatal_error(L"Base Conversion Normalization: Checksum Mismatch");
    }
}

void baseconv_power(Heap* heap, int64_t e, BigFloat* out, uint64_t precision, uint32_t k,
                    int32_t status) {
    if (e > 0) {
        baseconv_power_checked(heap, uint64_t(e), out, precision, k, status);
    } else if (e < 0) {
        baseconv_power_checked(heap, uint64_t(-e), out, precision, k, status);
        bigfloat_reciprocal_in_place(heap, out, precision, k, 0);
    } else {
        set_word(heap, out, 1);
    }
}

// The Basic Swap form moves x and the power to swap before their product.
static int64_t normalize(Heap* heap, BigFloat* x, uint64_t precision, uint32_t k, int32_t status,
                         bool swap) {
    if (status > 0) status_push_text(L"Normalizing...  ", 'W', 1);
    // The power 10^(9e) is exact (and provable by its residue) only while its
    // odd part 5^(9e), 0.653*e words (plus up to 31 bits of 2^(9e) and a
    // carry), fits the P + 13 words the power keeps.
    // Fraction words beyond that cannot reach the P + 3 words of the product:
    // they are dropped first, so a result longer than the digits need never
    // meets a truncated power.
    if (x->exponent < 0 && x->mantissa.length > 0) {
        int64_t max_fraction = int64_t(double(precision + 8) * MAX_FRACTION_PER_WORD) - 2;
        int64_t excess = -x->exponent - max_fraction;
        if (excess > 0) {
            uint64_t drop = uint64_t(excess);
            if (drop >= x->mantissa.length) drop = x->mantissa.length - 1;
            mantissa_drop_low_words(heap, &x->mantissa, drop);
            x->exponent += int64_t(drop);
        }
    }
    int64_t d = x->exponent;
    int64_t e = 0;
    if (d < 0) e = int64_t(double(-d) * DEC_WORDS_PER_WORD) + 1;
    else if (d > 0) e = -int64_t(double(d) * DEC_WORDS_PER_WORD);
    BigFloat pw;
    if (swap) bigfloat_move_to_swap(x);
    baseconv_power(heap, e, &pw, precision, k, status);
    if (swap) bigfloat_move_to_swap(&pw);
    if (status > 0)
        status_push_number(int64_t(double(precision) * DIGITS_PER_WORD) + 1, 'Y', 1);
    bigfloat_multiply_in_place(heap, x, &pw, precision, k);
    mantissa_release(&pw.mantissa);
    if (status > 0) status_pop();
    int64_t f = x->exponent;
    Mantissa* m = &x->mantissa;
    if (m->length == 0) {
        // zero stays zero
    } else if (f > 0) {
        mantissa_make_resident(heap, m, 1);
        uint64_t len = m->length;
        uint32_t* w = heap_alloc_words(heap, uint64_t(f) + len + 2);
        for (int64_t i = 0; i < f; i++) w[i] = 0;
        for (uint64_t i = 0; i < len; i++) w[uint64_t(f) + i] = m->words[i];
        mantissa_release(m);
        m->words = w;
        m->length = uint64_t(f) + len;
        m->capacity = uint64_t(f) + len + 2;
        m->swap_store = nullptr;
    } else if (f < 0) {
        if (m->length <= uint64_t(-f))
            fatal_assertion(L"Impossible Functional Result: ", L"Base Conversion",
                            L"Precision reduced to zero.");
        mantissa_drop_low_words(heap, m, uint64_t(-f));
    }
    x->exponent = 0;
    if (status > 0) status_pop();
    return -e;
}

int64_t baseconv_normalize(Heap* heap, BigFloat* x, uint64_t precision, uint32_t k,
                           int32_t status) {
    return normalize(heap, x, precision, k, status, false);
}

int64_t baseconv_normalize_swap(Heap* heap, BigFloat* x, uint64_t precision, uint32_t k,
                                int32_t status) {
    return normalize(heap, x, precision, k, status, true);
}
