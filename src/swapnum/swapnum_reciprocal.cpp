// The reciprocal of a Basic Swap number by Newton's iteration,
//
//   y' = y + y (1 - x y),   y = 1/x to h = p/2 + 1 words,
//
// the product x y kept to p + 6 words, the correction to h + 3 and the sum to
// p + 3. Only the two top levels hold large numbers: between their products
// x, y and the correction wait in their swap stores (a product reads back what
// it needs), so the pool is left to the multiplications. The level below them
// is the RAM reciprocal.
#include "bignum/bignum.h"
#include "swapnum/swapnum.h"

namespace {

// Newton levels with swap moves: the top one and the one at depth 1.
constexpr uint32_t SWAP_NEWTON_DEPTH = 2;
// Below this precision the reciprocal runs wholly in RAM (and shows no
// status segments).
constexpr uint64_t SWAP_NEWTON_MIN_WORDS = 1000;

// e = 1 - t at precision p (t's sign flipped around the sum); one and t are
// released.
void one_minus(Heap* heap, BigFloat* t, BigFloat* e, uint64_t p) {
    BigFloat one;
    one.sign = 1;
    one.exponent = 0;
    one.mantissa.words = heap_alloc_words(heap, 3);
    one.mantissa.words[0] = 1;
    one.mantissa.length = 1;
    one.mantissa.capacity = 3;
    one.mantissa.swap_store = nullptr;
    one.mantissa.swap_offset = 0;
    if (t->mantissa.length) t->sign ^= 1;
    bigfloat_add(heap, &one, t, e, p);
    if (t->mantissa.length) t->sign ^= 1;
    mantissa_release(&one.mantissa);
    mantissa_release(&t->mantissa);
}

} // namespace

// 9.632959861247397 = 32 log10(2), the decimal digits of one word.
void swapnum_status_step(uint64_t h) {
    status_pop();
    status_push_text(L"  ", 'Y', 0);
    status_push_number((int64_t)(9.632959861247397 * (double)h) + 1, 'Y', 1);
}

void swapnum_reciprocal_swap_rec(Heap* heap, BigFloat* x, BigFloat* y, uint64_t p, uint32_t depth,
                                 int32_t thread_levels, int32_t status_level) {
    const uint32_t threads = (uint32_t)thread_levels;
    if (p < SWAP_NEWTON_MIN_WORDS || depth >= SWAP_NEWTON_DEPTH) {
        if (status_level > 0) status_push_text(L":", 'G', 0);
        bigfloat_reciprocal(heap, x, y, p, threads, status_level);
        if (status_level > 0) status_pop();
        return;
    }
    const uint64_t h = p / 2 + 1;
    if (status_level > 0) status_push_text(L"0", 'G', 0);
    swapnum_reciprocal_swap_rec(heap, x, y, h, depth + 1, thread_levels, status_level);
    bigfloat_move_to_swap(x);
    bigfloat_move_to_swap(y);
    if (status_level > 0) swapnum_status_step(h);
    BigFloat t, e;
    bigfloat_multiply(heap, x, y, &t, p + 3, threads);
    bigfloat_move_to_swap(x);
    bigfloat_move_to_swap(y);
    one_minus(heap, &t, &e, p + 3);
    bigfloat_move_to_swap(&e);
    if (e.mantissa.length) bigfloat_multiply_in_place(heap, &e, y, h, threads);
    BigFloat z;
    bigfloat_add(heap, y, &e, &z, p + 3);
    mantissa_release(&y->mantissa);
    *y = z;
    mantissa_release(&e.mantissa);
    bigfloat_move_to_swap(y);
    if (status_level > 0) {
        status_pop();
        status_pop();
    }
}

void swapnum_reciprocal_swap(Heap* heap, BigFloat* x, uint64_t p, int32_t thread_levels,
                             int32_t status_level) {
    BigFloat y;
    if (p < SWAP_NEWTON_MIN_WORDS) {
        bigfloat_reciprocal(heap, x, &y, p, 0, 0);
        mantissa_release(&x->mantissa);
        *x = y;
        return;
    }
    const uint32_t threads = (uint32_t)thread_levels;
    const uint64_t h = p / 2 + 1;
    if (status_level > 0) status_push_text(L"0", 'G', 0);
    swapnum_reciprocal_swap_rec(heap, x, &y, h, 1, thread_levels, status_level);
    bigfloat_move_to_swap(x);
    bigfloat_move_to_swap(&y);
    if (status_level > 0) swapnum_status_step(h);
    bigfloat_multiply_in_place(heap, x, &y, p + 3, threads);
    bigfloat_move_to_swap(&y);
    BigFloat e;
    one_minus(heap, x, &e, p + 3);
    bigfloat_move_to_swap(&e);
    if (e.mantissa.length) bigfloat_multiply_in_place(heap, &e, &y, h, threads);
    bigfloat_add(heap, &y, &e, x, p + 3);
    mantissa_release(&y.mantissa);
    mantissa_release(&e.mantissa);
    if (status_level > 0) {
        status_pop();
        status_pop();
    }
}
