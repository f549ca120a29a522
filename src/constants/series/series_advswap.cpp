// The Advanced Swap merge of two ranges held as swap numbers: every product
// out of core, the sum streamed.
//
//   T = T1 Q2 + P1 T2      Q = Q1 Q2      P = P1 P2 (when asked for)
#include "bignum/bignum.h"
#include "constants/series/series.h"
#include "multiply/swap/swapmul.h"
#include "runtime/runtime.h"
#include "settings/settings.h"
#include "swapnum/swapnum.h"

namespace {

// The position just above x's top word: exponent -3 with 5 words gives 2. With non-zero top words,
// the number with the higher position has the larger magnitude, so the signed sum can often order
// two numbers without reading their words.
int64_t top_of(const SwapFloat* x) {
    return x->exponent + int64_t(x->length);
}

// x = x * y at precision p, x released and replaced; a zero y releases x.
void multiply_replace(Heap* heap, SwapFloat* x, const SwapFloat* y, uint64_t p, uint32_t t,
                      int32_t status) {
    // A zero x already is the product and is left as it stands.
    if (x->length == 0) return;
    if (y->length == 0) {
        swapnum_release_advswap(x);
        return;
    }
    // The product needs its own number because x is still being read. x's storage is released only
    // after the multiply, so both exist for a time, and the struct copy then hands the product to
    // x. y stays with the caller.
    SwapFloat r;
    swapmul_multiply_advswap(heap, x, y, &r, p, t, status);
    swapnum_release_advswap(x);
    *x = r;
}

} // namespace

SwapFloat swapfloat_zero() {
    SwapFloat x = {};
    x.sign = 1;
    return x;
}

// Adds by sign and magnitude and, once a sum is formed, releases both A and B, so callers must not
// use them afterwards.
void series_signed_sum_advswap(Heap* heap, SwapFloat* A, SwapFloat* B, SwapFloat* out,
                               uint64_t precision) {
    if (A->length == 0 || B->length == 0) {
        // Two zeros give zero, but exactly one zero operand is treated as a fatal error.
        if (A->length != 0 || B->length != 0) fatal_error(L"GFPs: Zero encountered.");
        *out = swapfloat_zero();
        return;
    }
    if (A->sign == B->sign) {
        swapnum_mag_add_advswap(heap, A, B, out, precision);
        out->sign = A->sign;
    } else if (top_of(A) > top_of(B)) {
        // Differing tops settle the order: exponent 2 with 5 words (top 7) outranks exponent 4
        // with 2 words (top 6), so A is the minuend and gives its sign.
        swapnum_mag_sub_advswap(heap, A, B, out, precision);
        out->sign = A->sign;
    } else if (top_of(A) < top_of(B)) {
        swapnum_mag_sub_advswap(heap, B, A, out, precision);
        out->sign = B->sign;
    } else if (swapnum_mag_sub_advswap(heap, A, B, out, precision)) {
        // |A| < |B|: the subtraction left no result behind; the other way.
        swapnum_mag_sub_advswap(heap, B, A, out, precision);
        out->sign = B->sign;
    } else {
        out->sign = A->sign;
    }
    // Equal magnitudes of opposite sign cancel to no words; the sign is then set to 1, as in
    // swapfloat_zero.
    if (out->length == 0) out->sign = 1;
    swapnum_release_advswap(A);
    swapnum_release_advswap(B);
}

// Consumes its inputs, each released after its last product, except that without P the merge
// neither reads nor releases P2.
void series_merge_advswap(Heap* heap, SwapFloat* T, SwapFloat* Q, SwapFloat* P, SwapFloat* T1,
                          SwapFloat* Q1, SwapFloat* P1, SwapFloat* T2, SwapFloat* Q2, SwapFloat* P2,
                          uint64_t precision, uint64_t cross_precision, uint32_t thread_levels,
                          int32_t status) {
    // The lower of the two limits wins: 5 levels under a run exponent of 3 give 3.
    const uint32_t t = thread_levels < run_thread_exponent ? thread_levels : run_thread_exponent;
    if (status >= 1) {
        uint64_t l = T1->length > T2->length ? T1->length : T2->length;
        // Three status pieces go up here; each later stage swaps only the last one, so three
        // remain for the final pop.
        status_push_text(L"  ", 'T', 0);
        status_push_number(series_status_digits(l), 'Y', 0);
        status_push_text(L" 0M", 'T', 2);
    }
    // This must come before P1 is released, and it alone uses cross_precision.
    if (T2->length != 0) multiply_replace(heap, T2, P1, cross_precision, t, status);
    // Without P this was P1's last use, so its storage is freed before the remaining products;
    // otherwise P1 is kept for P1 P2.
    if (!P) swapnum_release_advswap(P1);
    if (status >= 1) {
        status_pop();
        status_push_text(L" 1M", 'T', 1);
    }
    // Q2 is only read here, since Q1 Q2 still needs it.
    multiply_replace(heap, T1, Q2, precision, t, status);
    if (status >= 1) {
        status_pop();
        status_push_text(L" 2A", 'T', 1);
    }
    // The sum also releases T1 and T2, before the storage for Q is needed.
    series_signed_sum_advswap(heap, T1, T2, T, precision);
    if (status >= 1) {
        status_pop();
        status_push_text(L" 3M", 'T', 1);
    }
    swapmul_multiply_advswap(heap, Q1, Q2, Q, precision, t, status);
    swapnum_release_advswap(Q1);
    swapnum_release_advswap(Q2);
    if (P) {
        if (status >= 1) {
            status_pop();
            status_push_text(L" 4M", 'T', 1);
        }
        swapmul_multiply_advswap(heap, P1, P2, P, precision, t, status);
        swapnum_release_advswap(P1);
        swapnum_release_advswap(P2);
    }
    if (status >= 1) series_status_pop(3);
}

// Adds no arithmetic of its own: the shared merge has no subtract flag, so signs must come in with
// the operands.
void catalan_merge_advswap(Heap* heap, SwapFloat* T, SwapFloat* Q, SwapFloat* P, SwapFloat* T1,
                           SwapFloat* Q1, SwapFloat* P1, SwapFloat* T2, SwapFloat* Q2,
                           SwapFloat* P2, uint64_t precision, uint64_t cross_precision,
                           uint32_t thread_levels, int32_t status) {
    series_merge_advswap(heap, T, Q, P, T1, Q1, P1, T2, Q2, P2, precision, cross_precision,
                         thread_levels, status);
}
void zeta3_merge_advswap(Heap* heap, SwapFloat* T, SwapFloat* Q, SwapFloat* P, SwapFloat* T1,
                         SwapFloat* Q1, SwapFloat* P1, SwapFloat* T2, SwapFloat* Q2, SwapFloat* P2,
                         uint64_t precision, uint64_t cross_precision, uint32_t thread_levels,
                         int32_t status) {
    series_merge_advswap(heap, T, Q, P, T1, Q1, P1, T2, Q2, P2, precision, cross_precision,
                         thread_levels, status);
}
// The plain sum agrees with arccoth_merge, which passes 0 for subtract.
void arccoth_merge_advswap(Heap* heap, SwapFloat* T, SwapFloat* Q, SwapFloat* P, SwapFloat* T1,
                           SwapFloat* Q1, SwapFloat* P1, SwapFloat* T2, SwapFloat* Q2,
                           SwapFloat* P2, uint64_t precision, uint64_t cross_precision,
                           uint32_t thread_levels, int32_t status) {
    series_merge_advswap(heap, T, Q, P, T1, Q1, P1, T2, Q2, P2, precision, cross_precision,
                         thread_levels, status);
}
