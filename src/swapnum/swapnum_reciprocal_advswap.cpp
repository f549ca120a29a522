// The reciprocal of an Advanced Swap number by Newton's iteration with
// precision doubling:
//
//   y = 1/x to h = p/2 + 1 words,   x' = y - y (x y - 1)
//
// x y and the differences kept to p + 3 words, the correction e = x y - 1 (of
// about h words) multiplied at precision h. A level whose precision is below
// 1000 words, or whose RAM reciprocal fits the free pool, reads the top p + 3
// words of x into the pool and inverts them there. A zero correction (x y = 1
// exactly) leaves y as it is.
#include "bignum/bignum.h"
#include "multiply/swap/swapmul.h"
#include "runtime/run_state.h"
#include "swapnum/swapnum.h"

namespace {

// Below this precision a level always runs in RAM.
constexpr uint64_t RAM_RECIPROCAL_WORDS = 1000;
// Pool left over a RAM level's numbers and product scratch.
constexpr uint64_t RAM_RECIPROCAL_SLACK_BYTES = 1048576;
// Bytes per word of precision of a RAM level's numbers.
constexpr uint64_t RAM_RECIPROCAL_BYTES_PER_WORD = 12;

bool fits_in_ram(Heap* heap, uint64_t p, int32_t thread_levels) {
    if (p < RAM_RECIPROCAL_WORDS) return true;
    return RAM_RECIPROCAL_BYTES_PER_WORD * p + mulsize_multiply_memory(p, (uint32_t)thread_levels) +
               RAM_RECIPROCAL_SLACK_BYTES <
           heap_free_bytes(heap);
}

// R = |x| cut to its top p + 3 words, in the pool.
void ram_copy(Heap* heap, const SwapFloat* x, uint64_t p, BigFloat* R) {
    const uint64_t L = x->length, c = L > p + 3 ? L - (p + 3) : 0;
    R->sign = 1;
    R->exponent = x->exponent + (int64_t)c;
    R->mantissa = Mantissa{};
    R->mantissa.length = L - c;
    R->mantissa.capacity = L - c + 2;
    R->mantissa.words = heap_alloc_words(heap, L - c + 2);
    raidfile_read(x->pointer.file, x->pointer.offset + 4 * c, R->mantissa.words, 4 * (L - c),
                  run_io_buffer, run_io_buffer_bytes);
}

void status_wait(int32_t status_level) {
    if (status_level > 0) status_push_text(L"0", 'G', 0);
}

void status_done(int32_t status_level) {
    if (status_level <= 0) return;
    status_pop();
    status_pop();
}

} // namespace

void swapnum_mul_inplace_advswap(Heap* heap, SwapFloat* a, const SwapFloat* b, uint64_t p,
                                 int32_t thread_levels, int32_t status_level) {
    if (a->length == 0) return;
    if (b->length == 0) {
        swapnum_release_advswap(a);
        return;
    }
    SwapFloat t;
    swapmul_multiply_advswap(heap, a, b, &t, p, thread_levels, status_level);
    swapnum_release_advswap(a);
    *a = t;
}

void swapnum_reciprocal_advswap_rec(Heap* heap, const SwapFloat* x, SwapFloat* y, uint64_t p,
                                    int32_t thread_levels, int32_t status_level) {
    if (fits_in_ram(heap, p, thread_levels)) {
        if (status_level > 0) status_push_text(L":", 'G', 0);
        BigFloat R, inverse;
        ram_copy(heap, x, p, &R);
        bigfloat_reciprocal(heap, &R, &inverse, p + 3, (uint32_t)thread_levels, status_level);
        mantissa_release(&R.mantissa);
        swapnum_move_from_ram_advswap(heap, y, &inverse);
        if (status_level > 0) status_pop();
        return;
    }
    const uint64_t h = p / 2 + 1;
    status_wait(status_level);
    swapnum_reciprocal_advswap_rec(heap, x, y, h, thread_levels, status_level);
    if (status_level > 0) swapnum_status_step(h);
    SwapFloat t, one, e;
    swapmul_multiply_advswap(heap, x, y, &t, p + 3, thread_levels, status_level);
    swapnum_set_one_advswap(&one);
    swapnum_sub_new_advswap(heap, &t, &one, &e, p + 3);
    swapnum_release_advswap(&one);
    swapnum_release_advswap(&t);
    if (e.length != 0) {
        swapnum_mul_inplace_advswap(heap, &e, y, h, thread_levels, status_level);
        swapnum_sub_advswap(heap, y, &e, p + 3);
    }
    swapnum_release_advswap(&e);
    status_done(status_level);
}

void swapnum_reciprocal_advswap(Heap* heap, SwapFloat* x, uint64_t p, int32_t thread_levels,
                                int32_t status_level) {
    if (fits_in_ram(heap, p, thread_levels)) {
        BigFloat R;
        ram_copy(heap, x, p, &R);
        bigfloat_reciprocal_in_place(heap, &R, p + 3, (uint32_t)thread_levels, status_level);
        swapnum_release_advswap(x);
        swapnum_move_from_ram_advswap(heap, x, &R);
        return;
    }
    const uint64_t h = p / 2 + 1;
    status_wait(status_level);
    SwapFloat y, one, e;
    swapnum_reciprocal_advswap_rec(heap, x, &y, h, thread_levels, status_level);
    if (status_level > 0) swapnum_status_step(h);
    swapnum_mul_inplace_advswap(heap, x, &y, p + 3, thread_levels, status_level);
    swapnum_set_one_advswap(&one);
    swapnum_sub_new_advswap(heap, x, &one, &e, p + 3);
    swapnum_release_advswap(&one);
    swapnum_release_advswap(x);
    if (e.length == 0) {
        *x = y; // x y = 1 exactly: y is the reciprocal
    } else {
        swapnum_mul_inplace_advswap(heap, &e, &y, h, thread_levels, status_level);
        swapnum_sub_new_advswap(heap, &y, &e, x, p + 3);
        swapnum_release_advswap(&y);
    }
    swapnum_release_advswap(&e);
    status_done(status_level);
}
