// One split of the recursive conversion: x = q*P + r, 0 <= r < P, with
// P = (10^9)^(b*2^i) from the table. The quotient is estimated by one product
// with the table's reciprocal and cut to an integer, then corrected: at most
// two steps up or one step down.
//
//   w = words of P + 5
//   Q = trunc(R * X')           (w-word product; X' = X without the words
//                                more than six below P's top)
//   X = X - P*Q                 (2w-word product, exact: X < P^2; or, in
//                                RAM, P*Q modulo B^M - 1, M >= words of P + 2)
//   X >= P: Q += 1, X -= P      (twice at most)
//   X <  0: Q -= 1, X += P      (once at most)
#include "output/output_internal.h"

namespace {

constexpr int64_t QUOTIENT_GUARD_WORDS = 6;

// -1, 0, 1 for a < b, a = b, a > b; both non-negative integers (exponent >= 0).
int compare_integers(Heap* heap, BigFloat* a, BigFloat* b) {
    uint64_t la = a->mantissa.length, lb = b->mantissa.length;
    if (la == 0 || lb == 0) return la == lb ? 0 : (la == 0 ? -1 : 1);
    mantissa_make_resident(heap, &a->mantissa, 1);
    mantissa_make_resident(heap, &b->mantissa, 1);
    int64_t ta = a->exponent + int64_t(la), tb = b->exponent + int64_t(lb);
    if (ta != tb) return ta < tb ? -1 : 1;
    int64_t bottom = a->exponent < b->exponent ? a->exponent : b->exponent;
    for (int64_t pos = ta - 1; pos >= bottom; pos--) {
        int64_t ia = pos - a->exponent, ib = pos - b->exponent;
        uint32_t wa = ia >= 0 && ia < int64_t(la) ? a->mantissa.words[ia] : 0;
        uint32_t wb = ib >= 0 && ib < int64_t(lb) ? b->mantissa.words[ib] : 0;
        if (wa != wb) return wa < wb ? -1 : 1;
    }
    return 0;
}

// The words of X that can reach the integer part of R*X: with P's top word
// at position t, P >= B^(t-1) and R <= B^(1-t), so the words below t - 6
// add less than B^-5 to R*X. Dropping them lowers the estimate by at most
// one (only when R*X lies within B^-5 of an integer), which the corrections
// absorb; q and r are unchanged. The view shares X's words: the quotient
// product costs m x m words instead of m x 2m (and a third less memory).
BigFloat quotient_operand(const BigFloat* X, const BigFloat* P) {
    BigFloat top = *X;
    int64_t j = P->exponent + int64_t(P->mantissa.length) - QUOTIENT_GUARD_WORDS;
    if (j > 0 && X->exponent == 0 && uint64_t(j) < X->mantissa.length) {
        top.exponent = j;
        top.mantissa.words = X->mantissa.words + j;
        top.mantissa.length = X->mantissa.length - uint64_t(j);
        top.mantissa.capacity = top.mantissa.length;
        top.mantissa.swap_store = nullptr;
        top.mantissa.swap_offset = 0;
    }
    return top;
}

}  // namespace

void baseconv_write_out_exponent(Heap* heap, BigFloat* x) {
    Mantissa* m = &x->mantissa;
    int64_t f = x->exponent;
    if (f > 0 && m->length > 0) {
        mantissa_make_resident(heap, m, 1);
        uint64_t len = m->length;
        uint32_t* w = heap_alloc_words(heap, len + uint64_t(f) + 2);
        for (int64_t i = 0; i < f; i++)
            w[i] = 0;
        for (uint64_t i = 0; i < len; i++)
            w[uint64_t(f) + i] = m->words[i];
        mantissa_release(m);
        m->words = w;
        m->length = len + uint64_t(f);
        m->capacity = len + uint64_t(f) + 2;
        m->swap_store = nullptr;
        m->swap_offset = 0;
    }
    x->exponent = 0;
}

void bigfloat_integer_part(Heap* heap, BigFloat* v) {
    Mantissa* m = &v->mantissa;
    if (m->length == 0 || v->exponent >= 0) return;
    if (int64_t(m->length) + v->exponent <= 0) {
        mantissa_release(m);
        bigfloat_set_zero(v);
        m->capacity = 0;
        m->swap_store = nullptr;
        return;
    }
    mantissa_drop_low_words(heap, m, uint64_t(-v->exponent));
    v->exponent = 0;
}

// The remainder X and quotient Q of a split in the pool, against P.
struct DivmodStep {
    Heap* heap;
    BigFloat* X;
    BigFloat* Q;
    BigFloat* P;
    uint64_t w;
};

static bool divmod_negative(DivmodStep& s) {
    return s.X->sign == 0 && s.X->mantissa.length != 0;
}

static bool divmod_not_below(DivmodStep& s) {
    return compare_integers(s.heap, s.X, s.P) >= 0;
}

static void divmod_step_up(DivmodStep& s) {
    BigFloat one;
    bigfloat_set_u32(s.heap, &one, 1);
    bigfloat_add_in_place(s.heap, s.Q, &one, s.w);
    mantissa_release(&one.mantissa);
    // A negated view of P: the subtraction must not flip the sign of the
    // shared table entry while other halves read it.
    BigFloat minus_p = *s.P;
    minus_p.sign = 0;
    bigfloat_add_in_place(s.heap, s.X, &minus_p, s.w);
}

static void divmod_step_down(DivmodStep& s) {
    BigFloat one;
    bigfloat_set_u32(s.heap, &one, 1);
    bigfloat_sub_in_place(s.heap, s.Q, &one, s.w);
    mantissa_release(&one.mantissa);
    bigfloat_add_in_place(s.heap, s.X, s.P, s.w);
}

// The Basic Swap form keeps x, the reciprocal and the quotient estimate in
// swap between the products that read them.
static void divmod(Heap* heap, Mantissa* x, Mantissa* q, uint32_t level,
                   const BaseConversionTable* table, uint32_t k, bool swap) {
    BigFloat X;
    X.sign = 1;
    X.exponent = 0;
    X.mantissa = *x;
    x->length = MANTISSA_RELEASED;
    x->words = nullptr;
    x->capacity = 0;
    x->swap_store = nullptr;
    // The table is read-only for the conversion; the products only read it.
    BigFloat* P = const_cast<BigFloat*>(&table->powers[level]);  // only read
    const BigFloat* R = &table->reciprocals[level];
    uint64_t w = uint64_t(P->exponent) + P->mantissa.length + 5;

    if (swap) bigfloat_move_to_swap(&X);
    BigFloat Q;
    if (swap) {
        bigfloat_multiply(heap, R, &X, &Q, w, k);
    } else {
        BigFloat top = quotient_operand(&X, P);
        bigfloat_multiply(heap, R, &top, &Q, w, k);
    }
    if (swap) {
        bigfloat_move_to_swap(const_cast<BigFloat*>(R));
        bigfloat_move_to_swap(&X);
    }
    bigfloat_integer_part(heap, &Q);
    if (swap) bigfloat_move_to_swap(&Q);
    // X - T lies in (-P, 3P): the Ram Only form reads it from T modulo
    // B^M - 1, M a few words above P.
    if (swap || !baseconv_remainder_wrapped(heap, &X, P, &Q, k)) {
        BigFloat T;
        bigfloat_multiply(heap, P, &Q, &T, 2 * w, k);
        bigfloat_sub_in_place(heap, &X, &T, 2 * w);
        mantissa_release(&T.mantissa);
    }

    DivmodStep step{heap, &X, &Q, P, w};
    baseconv_divmod_correct(step);
    if (X.exponent < 0 && X.mantissa.length != 0)
        fatal_assertion(L"Impossible Functional Result: ", L"Divide and Modulus",
                        L"Result is not an integer.");
    baseconv_write_out_exponent(heap, &X);
    *x = X.mantissa;
    baseconv_write_out_exponent(heap, &Q);
    *q = Q.mantissa;
}

void baseconv_divmod(Heap* heap, Mantissa* x, Mantissa* q, uint32_t level,
                     const BaseConversionTable* table, uint32_t k) {
    divmod(heap, x, q, level, table, k, false);
}

void baseconv_divmod_swap(Heap* heap, Mantissa* x, Mantissa* q, uint32_t level,
                          const BaseConversionTable* table, uint32_t k) {
    divmod(heap, x, q, level, table, k, true);
}
