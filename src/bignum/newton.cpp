// Newton reciprocal and inverse square root on a precision halved down to one
// word; each level doubles the correct words.
//   1/x:       y <- y + y (1 - x y)
//   1/sqrt(n): y <- y + y (1 - n y^2) / 2
// A level at p >= 3 starts from d = floor(p/2) + 1 words (p = 2 from d = 1):
// 1000 -> 501 -> 251 -> 126 -> 64 -> 33 -> 17 -> 9 -> 5 -> 3 -> 2 -> 1.
// The main product keeps p + 6 words, sums p + 3; the correction t y only
// needs d + 3 words because t is already below B^-d.
#include <cmath>
#include <cstring>

#include "bignum/bignum.h"

// Decimal digits of d words: 32 log10(2) d.
static int64_t digits_of_words(uint64_t d) { return (int64_t)(9.632959861247397 * (double)d) + 1; }

// Status segments are shown from this precision up.
static constexpr uint64_t NEWTON_STATUS_WORDS = 1000;

static uint64_t half_precision(uint64_t p) { return p == 2 ? 1 : p / 2 + 1; }

static void status_after_recursion(uint64_t d) {
    status_pop();
    status_push_text(L"  ", 'Y', 0);
    status_push_number(digits_of_words(d), 'Y', 1);
}

static void status_end_level() {
    status_pop();
    status_pop();
}

static void clear_float(BigFloat* x) {
    x->sign = 1;
    x->exponent = 0;
    x->mantissa.length = 0;
    x->mantissa.words = nullptr;
    x->mantissa.capacity = 0;
    x->mantissa.swap_store = nullptr;
}

// y = q exactly (q a finite double): the 53-bit significand times 2^(E - 1075).
void bigfloat_from_double(Heap* heap, double q, BigFloat* y) {
    uint64_t bits;
    memcpy(&bits, &q, sizeof bits);
    const uint64_t e = (bits >> 52) & 0x7FF;
    uint64_t significand = bits & ((1ull << 52) - 1);
    if (e != 0) significand |= 1ull << 52;
    clear_float(y);
    bigfloat_set_u64(heap, y, significand);
    y->sign = (bits >> 63) ? 0 : 1;
    if (significand == 0) {
        y->sign = 1;
        return;
    }
    bigfloat_shift_bits(heap, y, (int64_t)(e == 0 ? 1 : e) - 1075);
    uint64_t z = 0;
    while (z < y->mantissa.length && y->mantissa.words[z] == 0) z++;
    if (z) {
        mantissa_drop_low_words(heap, &y->mantissa, z);
        y->exponent += (int64_t)z;
    }
}

// x = 1 - x at precision p (x's sign flipped around the sum).
static void one_minus(Heap* heap, BigFloat* x, uint64_t p) {
    BigFloat one{}, t{};
    bigfloat_set_u32(heap, &one, 1);
    if (x->mantissa.length) x->sign ^= 1;
    bigfloat_add(heap, &one, x, &t, p);
    mantissa_release(&one.mantissa);
    mantissa_release(&x->mantissa);
    *x = t;
}

// x = y + t at precision p, then y and t are released.
static void sum_release(Heap* heap, BigFloat* y, BigFloat* t, BigFloat* out, uint64_t p) {
    BigFloat r{};
    bigfloat_add(heap, y, t, &r, p);
    mantissa_release(&t->mantissa);
    mantissa_release(&y->mantissa);
    *out = r;
}

// Exact t / 2.
static void halve(Heap* heap, BigFloat* t) {
    t->exponent -= 1;
    mantissa_make_resident(heap, &t->mantissa, 0);
    if ((t->mantissa.words[0] & 1) == 0) {
        mantissa_shift_right(heap, &t->mantissa, 1);
        t->exponent += 1;
    } else {
        mantissa_shift_left(heap, &t->mantissa, 31);
    }
}

// c = t y keeping keep words; t is released and replaced by c.
static void correct(Heap* heap, BigFloat* t, const BigFloat* y, uint64_t keep, uint32_t threads) {
    BigFloat c{};
    bigfloat_multiply(heap, t, y, &c, keep - 3, threads);
    mantissa_release(&t->mantissa);
    *t = c;
}

// y + t (t y) to precision p + 3 words: the last step of a level, the
// correction kept to d + 3 words.
static void finish_level(Heap* heap, BigFloat* y, BigFloat* t, BigFloat* out, uint64_t p,
                         uint64_t d, uint32_t threads) {
    if (t->mantissa.length) correct(heap, t, y, d + 3, threads);
    sum_release(heap, y, t, out, p + 3);
}

// The start of a level: y at d words by the routine's own recursion, with
// "0" on the status line while it runs and the digits of d afterwards.
// Returns whether the level shows status (its two segments are popped by
// status_end_level).
typedef void (*NewtonStart)(Heap* heap, const void* arg, BigFloat* y, uint64_t d,
                            uint32_t threads, int32_t status);

static bool start_level(Heap* heap, NewtonStart start, const void* arg, BigFloat* y, uint64_t p,
                        uint32_t threads, int32_t status) {
    const bool show = status > 0 && p >= NEWTON_STATUS_WORDS;
    const uint64_t d = half_precision(p);
    if (show) status_push_text(L"0", 'G', 0);
    start(heap, arg, y, d, threads, show ? status : 0);
    if (show) status_after_recursion(d);
    return show;
}

static void reciprocal_start(Heap* heap, const void* x, BigFloat* y, uint64_t d, uint32_t threads,
                             int32_t status) {
    bigfloat_reciprocal(heap, (const BigFloat*)x, y, d, threads, status);
}

static void invsqrt_start(Heap* heap, const void* n, BigFloat* y, uint64_t d, uint32_t threads,
                          int32_t status) {
    bigfloat_invsqrt_u32_core(heap, *(const uint32_t*)n, y, d, threads, status);
}

// 1/0 and 1/sqrt(0) have no double start (it would be infinite): a caller
// fault, ended here rather than turned into a wrong number.
static void require_nonzero(bool nonzero, const wchar_t* what) {
    if (!nonzero) fatal_assertion(L"Critical Algorithmic Failure: ", L"Newton Iteration", what);
}

static void reciprocal_base(Heap* heap, const BigFloat* x, BigFloat* y) {
    require_nonzero(x->mantissa.length != 0, L"Reciprocal of zero.");
    mantissa_make_resident(heap, (Mantissa*)&x->mantissa, 1);
    const uint64_t n = x->mantissa.length;
    const uint32_t* w = x->mantissa.words;
    uint64_t top = n == 1 ? w[0] : ((uint64_t)w[n - 1] << 32) | w[n - 2];
    int64_t b = n == 1 ? x->exponent : x->exponent + (int64_t)n - 2;
    double q = (double)(1.0L / (long double)top);
    if (x->sign == 0) q = -q;
    bigfloat_from_double(heap, q, y);
    y->exponent -= b;
    // One step at precision 4 on one thread.
    BigFloat t{};
    bigfloat_multiply(heap, x, y, &t, 4, 0);
    one_minus(heap, &t, 4);
    finish_level(heap, y, &t, y, 1, 4, 0);
}

void bigfloat_reciprocal(Heap* heap, const BigFloat* x, BigFloat* out, uint64_t p,
                         uint32_t threads, int32_t status) {
    if (p <= 1) {
        reciprocal_base(heap, x, out);
        return;
    }
    BigFloat y{};
    const bool show = start_level(heap, reciprocal_start, x, &y, p, threads, status);
    bigfloat_reciprocal_step(heap, x, &y, out, p, threads, false);
    if (show) status_end_level();
}

void bigfloat_reciprocal_step(Heap* heap, const BigFloat* x, BigFloat* y, BigFloat* out, uint64_t p,
                              uint32_t threads, bool near) {
    // x y is 1 to about d words: the near form reads it from a product
    // modulo B^M +- 1 about d words shorter than the full one (with three
    // words to spare on the start's accuracy). Its words are exact where the
    // truncated product's lowest ones may be off by a unit, so the result can
    // differ from the plain step in its last words.
    BigFloat t{};
    const uint64_t d = half_precision(p);
    if (!near || d < 8 || !bigfloat_multiply_near_one(heap, x, y, &t, p + 3, d - 3, threads))
        bigfloat_multiply(heap, x, y, &t, p + 3, threads);
    one_minus(heap, &t, p + 3);
    bigfloat_compact2(&t, y);
    finish_level(heap, y, &t, out, p, half_precision(p), threads);
    bigfloat_compact2(out, out);
}

void bigfloat_reciprocal_in_place(Heap* heap, BigFloat* x, uint64_t p, uint32_t threads,
                                  int32_t status) {
    if (p < 3) {
        BigFloat r{};
        bigfloat_reciprocal(heap, x, &r, p, 0, 0);
        mantissa_release(&x->mantissa);
        *x = r;
        return;
    }
    const uint64_t d = half_precision(p);
    BigFloat y{}, t{};
    const bool show = start_level(heap, reciprocal_start, x, &y, p, threads, status);
    bigfloat_multiply_in_place(heap, x, &y, p + 3, threads);
    // t = 1 - x y; x's old value is no longer needed.
    t = *x;
    clear_float(x);
    one_minus(heap, &t, p + 3);
    if (t.mantissa.length) bigfloat_multiply_in_place(heap, &t, &y, d, threads);
    sum_release(heap, &y, &t, x, p + 3);
    bigfloat_compact2(x, x);
    if (show) status_end_level();
}

// s = n y^2 at precision p, then t = (1 - s) / 2 exactly.
static void invsqrt_residual(Heap* heap, uint32_t n, const BigFloat* y, BigFloat* t, uint64_t p,
                             uint32_t threads) {
    bigfloat_square(heap, y, t, p, threads);
    if (t->mantissa.length) {
        BigFloat nf{};
        bigfloat_set_u32(heap, &nf, n);
        bigfloat_multiply_in_place(heap, t, &nf, p, threads);
        mantissa_release(&nf.mantissa);
    }
    one_minus(heap, t, p);
    if (t->mantissa.length) halve(heap, t);
}

static void invsqrt_base(Heap* heap, uint32_t n, BigFloat* y) {
    require_nonzero(n != 0, L"Inverse square root of zero.");
    double q = 1.0 / std::sqrt((double)n);
    bigfloat_from_double(heap, q, y);
    BigFloat t{};
    invsqrt_residual(heap, n, y, &t, 4, 0);
    finish_level(heap, y, &t, y, 1, 4, 0);
}

void bigfloat_invsqrt_u32_core(Heap* heap, uint32_t n, BigFloat* out, uint64_t p,
                               uint32_t threads, int32_t status) {
    if (p <= 1) {
        invsqrt_base(heap, n, out);
        return;
    }
    BigFloat y{}, t{};
    const bool show = start_level(heap, invsqrt_start, &n, &y, p, threads, status);
    invsqrt_residual(heap, n, &y, &t, p + 3, threads);
    finish_level(heap, &y, &t, out, p, half_precision(p), threads);
    if (show) status_end_level();
}

void bigfloat_invsqrt_u32(Heap* heap, uint32_t n, BigFloat* out, uint64_t p, uint32_t threads,
                          int32_t status) {
    if (p < NEWTON_STATUS_WORDS) {
        if (status > 0) status_push_text(L":", 'G', 0);
        bigfloat_invsqrt_u32_core(heap, n, out, p, threads, 0);
        if (status > 0) status_pop();
        return;
    }
    const uint64_t d = half_precision(p);
    BigFloat y{}, t{};
    if (status > 0) status_push_text(L"0:", 'G', 0);
    bigfloat_invsqrt_u32_core(heap, n, &y, d, threads, status);
    if (status > 0) status_after_recursion(d);
    bigfloat_move_to_swap(&y);
    invsqrt_residual(heap, n, &y, &t, p + 3, threads);
    bigfloat_move_to_swap(&t);
    if (t.mantissa.length) bigfloat_multiply_in_place(heap, &t, &y, d, threads);
    bigfloat_add_in_place(heap, &y, &t, p + 3);
    mantissa_release(&t.mantissa);
    *out = y;
    if (status > 0) status_end_level();
}
