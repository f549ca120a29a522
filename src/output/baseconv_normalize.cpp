// Normalization of a binary fraction into an integer, in every memory mode:
// N = trunc(x * 10^(9e)), e chosen from x's word exponent d so that every
// fraction word lands above the point; the caller learns t = -e, the point's
// place in base-10^9 words.
//
//   d < 0:  e = trunc(-d * 1.0703...) + 1
//   d = 0:  e = 0
//   d > 0:  e = -trunc(d * 1.0703...)
//
// One body over the mode's numbers: a BigFloat in the pool (Ram Only), the
// same with x and the power parked in swap for their product (Basic Swap), or
// a SwapFloat in striped files (Advanced Swap, whose power is built in
// baseconv_power_advswap.cpp).
#include "output/output_internal.h"
#include "swapnum/swapnum.h"

namespace {

constexpr double LOG10_5 = 0.6989700043360186;
constexpr uint32_t TEN9 = 1000000000u;
// 32 / (9 * log2(5)) / 1.0703...: fraction words whose power 10^(9e) has an
// odd part of one word per word.
constexpr double MAX_FRACTION_PER_WORD = 1.4307;

int64_t digits_of(uint64_t words) {
    return int64_t(double(words) * DIGITS_PER_WORD) + 1;
}

// The words below the point of a scaled x, all of which are dropped: at
// least one word must stay above it.
uint64_t fraction_words(uint64_t length, int64_t exponent) {
    uint64_t f = uint64_t(-exponent);
    if (length <= f)
        fatal_assertion(L"Impossible Functional Result: ", L"Base Conversion",
                        L"Precision reduced to zero.");
    return f;
}

} // namespace

void baseconv_set_word(Heap* heap, BigFloat* out, uint32_t w) {
    out->sign = 1;
    out->exponent = 0;
    out->mantissa.length = 1;
    out->mantissa.words = heap_alloc_words(heap, 3);
    out->mantissa.words[0] = w;
    out->mantissa.capacity = 3;
    out->mantissa.swap_store = nullptr;
    out->mantissa.swap_offset = 0;
}

void baseconv_power_step(Heap* heap, BigFloat* R, bool times_ten9, uint64_t precision, uint32_t k,
                         int32_t status) {
    Mantissa* m = &R->mantissa;
    uint64_t limit = precision + 13;
    if (status > 0) status_push_number(digits_of(m->length), 'Y', 1);
    if (m->length > 0) {
        uint64_t cut = 2 * m->length > limit ? 2 * m->length - limit : 0;
        R->exponent = 2 * R->exponent + int64_t(cut);
        mantissa_square_in_place(heap, m, cut, k);
        R->sign = 1;
    }
    // Keeps the top `limit` words (one carry word more).
    if (times_ten9) bigfloat_mul_u32_in_place(heap, R, TEN9, limit - 3);
    if (m->length > 0) {
        mantissa_make_resident(heap, m, 1);
        uint64_t z = 0;
        while (z < m->length && m->words[z] == 0)
            z++;
        if (z) {
            mantissa_drop_low_words(heap, m, z);
            R->exponent += int64_t(z);
        }
    }
    heap_block_slide_down(&m->words);
    if (status > 0) status_pop();
}

// Proof of the power by its residue, for the powers large enough to matter
// (the size of 10^(9n) in words against the precision).
bool baseconv_power_needs_proof(uint64_t n, uint64_t precision) {
    return double(n) * WORDS_PER_DEC_WORD > double(precision) * LOG10_5 + 2;
}

void baseconv_power_prove(uint64_t h, int64_t exponent, uint64_t n) {
    if (exponent != 0) h = baseconv_mulmod(h, baseconv_pow_binary_mod(exponent));
    if (h != baseconv_pow_decimal_mod(n))
        fatal_error(L"Base Conversion Normalization: Checksum Mismatch");
}

void baseconv_power_checked(Heap* heap, uint64_t n, BigFloat* out, uint64_t precision, uint32_t k,
                            int32_t status) {
    if (n == 0) {
        baseconv_set_word(heap, out, 1);
        return;
    }
    baseconv_set_word(heap, out, TEN9);
    int top = 63;
    while (!((n >> top) & 1))
        top--;
    for (int bit = top - 1; bit >= 0; bit--)
        baseconv_power_step(heap, out, (n >> bit) & 1, precision, k, status);
    if (baseconv_power_needs_proof(n, precision))
        baseconv_power_prove(baseconv_hash_binary(out->mantissa.words, out->mantissa.length, 0),
                             out->exponent, n);
}

namespace {

// A BigFloat in the pool; the Basic Swap form parks x and the power in swap
// before their product, which reads them back as it needs them.
template <bool PARK> struct InPool {
    using Number = BigFloat;
    static constexpr auto power_checked = baseconv_power_checked;

    static void set_one(Heap* heap, BigFloat* x) { baseconv_set_word(heap, x, 1); }
    static void invert(Heap* heap, BigFloat* x, uint64_t P, uint32_t k) {
        bigfloat_reciprocal_in_place(heap, x, P, k, 0);
    }
    static void park(BigFloat* x) {
        if (PARK) bigfloat_move_to_swap(x);
    }
    // The power 10^(9e) is exact (and provable by its residue) only while its
    // odd part 5^(9e), 0.653*e words (plus up to 31 bits of 2^(9e) and a
    // carry), fits the P + 13 words the power keeps.
    // Fraction words beyond that cannot reach the P + 3 words of the product:
    // they are dropped first, so a result longer than the digits need never
    // meets a truncated power.
    static void drop_unreachable_fraction(Heap* heap, BigFloat* x, uint64_t P) {
        if (x->exponent >= 0 || x->mantissa.length == 0) return;
        int64_t max_fraction = int64_t(double(P + 8) * MAX_FRACTION_PER_WORD) - 2;
        int64_t excess = -x->exponent - max_fraction;
        if (excess <= 0) return;
        uint64_t drop = uint64_t(excess);
        if (drop >= x->mantissa.length) drop = x->mantissa.length - 1;
        mantissa_drop_low_words(heap, &x->mantissa, drop);
        x->exponent += int64_t(drop);
    }
    static void multiply(Heap* heap, BigFloat* x, BigFloat* pw, uint64_t P, uint32_t k, int32_t) {
        bigfloat_multiply_in_place(heap, x, pw, P, k);
    }
    static void release(BigFloat* x) { mantissa_release(&x->mantissa); }
    // Exponent 0: zero words written out below a positive exponent.
    static void to_integer(Heap* heap, BigFloat* x) {
        Mantissa* m = &x->mantissa;
        if (m->length != 0 && x->exponent < 0)
            mantissa_drop_low_words(heap, m, fraction_words(m->length, x->exponent));
        baseconv_write_out_exponent(heap, x);
    }
};

// A SwapFloat in striped files: the fraction words are dropped by moving the
// file offset, and a positive exponent stays (the driver folds it into its
// residue and word count).
struct InSwapFiles {
    using Number = SwapFloat;
    static constexpr auto power_checked = baseconv_power_checked_advswap;

    static void set_one(Heap*, SwapFloat* x) { swapnum_set_one_advswap(x); }
    static void invert(Heap* heap, SwapFloat* x, uint64_t P, uint32_t k) {
        swapnum_reciprocal_advswap(heap, x, P, k, 0);
    }
    static void park(SwapFloat*) {}
    static void drop_unreachable_fraction(Heap*, SwapFloat*, uint64_t) {}
    static void multiply(Heap* heap, SwapFloat* x, SwapFloat* pw, uint64_t P, uint32_t k,
                         int32_t status) {
        if (x->length != 0) swapnum_mul_inplace_advswap(heap, x, pw, P, k, status);
    }
    static void release(SwapFloat* x) { swapnum_release_advswap(x); }
    static void to_integer(Heap*, SwapFloat* x) {
        if (x->exponent >= 0) return;
        uint64_t drop = fraction_words(x->length, x->exponent);
        x->pointer.offset += 4 * drop;
        x->length -= drop;
        x->exponent = 0;
    }
};

// out = 10^(9e) to precision P: the exact (checked) power, or its reciprocal.
template <class Mode>
void power(Heap* heap, int64_t e, typename Mode::Number* out, uint64_t P, uint32_t k,
           int32_t status) {
    if (e > 0) {
        Mode::power_checked(heap, uint64_t(e), out, P, k, status);
    } else if (e < 0) {
        Mode::power_checked(heap, uint64_t(-e), out, P, k, status);
        Mode::invert(heap, out, P, k);
    } else {
        Mode::set_one(heap, out);
    }
}

template <class Mode>
int64_t normalize(Heap* heap, typename Mode::Number* x, uint64_t P, uint32_t k, int32_t status) {
    if (status > 0) status_push_text(L"Normalizing...  ", 'W', 1);
    Mode::drop_unreachable_fraction(heap, x, P);
    int64_t d = x->exponent;
    int64_t e = 0;
    if (d < 0)
        e = int64_t(double(-d) * DEC_WORDS_PER_WORD) + 1;
    else if (d > 0)
        e = -int64_t(double(d) * DEC_WORDS_PER_WORD);
    typename Mode::Number pw;
    Mode::park(x);
    power<Mode>(heap, e, &pw, P, k, status);
    Mode::park(&pw);
    if (status > 0) status_push_number(digits_of(P), 'Y', 1);
    Mode::multiply(heap, x, &pw, P, k, status);
    Mode::release(&pw);
    if (status > 0) status_pop();
    Mode::to_integer(heap, x);
    if (status > 0) status_pop();
    return -e;
}

} // namespace

void baseconv_power(Heap* heap, int64_t e, BigFloat* out, uint64_t precision, uint32_t k,
                    int32_t status) {
    power<InPool<false>>(heap, e, out, precision, k, status);
}

void baseconv_power_advswap(Heap* heap, int64_t e, SwapFloat* out, uint64_t P, uint32_t k,
                            int32_t status) {
    power<InSwapFiles>(heap, e, out, P, k, status);
}

int64_t baseconv_normalize(Heap* heap, BigFloat* x, uint64_t precision, uint32_t k,
                           int32_t status) {
    return normalize<InPool<false>>(heap, x, precision, k, status);
}

int64_t baseconv_normalize_swap(Heap* heap, BigFloat* x, uint64_t precision, uint32_t k,
                                int32_t status) {
    return normalize<InPool<true>>(heap, x, precision, k, status);
}

int64_t baseconv_normalize_advswap(Heap* heap, SwapFloat* x, uint64_t P, uint32_t k,
                                   int32_t status) {
    return normalize<InSwapFiles>(heap, x, P, k, status);
}
