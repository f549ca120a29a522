// Pointwise element products modulo 2^(32n) + 1: by the floating-point FFT
// (a negacyclic transform of L points of b bits, L b = 32n, gives the product
// already reduced; with 16-bit points its first pass reads the element's
// words and its final pass packs them back, no points buffer filled) or, for
// short elements, by the full 2n-word product and the reduction lo - hi
// (2^(32n) = -1).
#include <cstring>

#include "bignum/bignum.h"
#include "multiply/fft/fft.h"
#include "multiply/hntt/fnt_internal.h"
#include "multiply/hntt/hntt_tuning.h"

// x := z[0, n) - z[n, 2n) mod 2^(32n) + 1, normal form.
static void reduce_product(uint32_t* x, const uint32_t* z, uint64_t n) {
    // acc carries the borrow between words. A word difference lies strictly between -2^32 and
    // 2^32, so after the shift acc is -1 or 0: z[i] = 0 and z[n + i] = 1 store 0xFFFFFFFF and pass
    // on -1.
    int64_t acc = 0;
    for (uint64_t i = 0; i < n; i++) {
        acc += (int64_t)z[i] - (int64_t)z[n + i];
        x[i] = (uint32_t)acc;
        acc >>= 32;
    }
    // The last borrow has weight 2^(32n), and fnt_normalize folds it back in and writes x[n],
    // which the loop leaves untouched.
    fnt_normalize(x, n, acc);
}

// The plan holds its twiddle set as const while the FFT routines take a mutable pointer.
static FftTwiddleTables* tables_of(const FntProductPlan* plan) {
    return const_cast<FftTwiddleTables*>(plan->twiddles);
}

// Squares x in place. The product is formed from the n low words, so x must not be the residue
// 2^(32n); pointwise_elements handles that value before calling.
void fnt_element_square(uint32_t* x, uint64_t n, void* scratch, const FntProductPlan* plan) {
    if (plan->mode == 1 && plan->bits_per_point == 16) {
        double* T = (double*)scratch;
        fft_forward_words16(x, T, plan->length_code, tables_of(plan));
        x[n] = (uint32_t)fft_fermat_square_inverse_words16(x, n, T, plan->length_code,
                                                           tables_of(plan));
        return;
    }
    if (plan->mode == 1) {
        uint64_t L = plan->points;
        double* T = (double*)scratch;
        // The integer points lie in scratch behind the L doubles of the spectrum. H serves twice,
        // first for the input points and then for the result's.
        uint32_t* H = (uint32_t*)(T + L);
        fft_words_to_points(H, L, x, n, plan->bits_per_point);
        fft_forward(H, T, plan->length_code, tables_of(plan));
        int32_t r = fft_fermat_square_inverse(H, T, plan->length_code, plan->bits_per_point,
                                              tables_of(plan));
        fft_points_to_words(H, L, x, n, plan->bits_per_point);
        x[n] = r ? 1 : 0;
        return;
    }
    uint32_t* z = (uint32_t*)scratch;
    // Karatsuba keeps its workspace at z + 2n, right behind the product, so it is chosen only when
    // the scratch comparison holds as well as the length threshold. The basecase needs z alone.
    if (n >= SQR_KARATSUBA_THRESHOLD && fnt_karatsuba_scratch(n, SQR_KARATSUBA_THRESHOLD) >=
                                            kernel_scratch_words(n, SQR_KARATSUBA_THRESHOLD, n + 1))
        karatsuba_square(x, n, z, z + 2 * n);
    else
        basecase_square(x, n, z);
    reduce_product(x, z, n);
}

// Replaces x by x y and leaves y unchanged. As for squares, neither operand may be 2^(32n).
void fnt_element_multiply(uint32_t* x, const uint32_t* y, uint64_t n, void* scratch,
                          const FntProductPlan* plan) {
    if (plan->mode == 1 && plan->bits_per_point == 16) {
        double* Tx = (double*)scratch;
        // Both spectra are alive at once, so a product needs 2L doubles of scratch where a square
        // needs L.
        double* Ty = Tx + plan->points;
        fft_forward_words16(x, Tx, plan->length_code, tables_of(plan));
        fft_forward_words16(y, Ty, plan->length_code, tables_of(plan));
        x[n] = (uint32_t)fft_fermat_multiply_inverse_words16(x, n, Tx, Ty, plan->length_code,
                                                             tables_of(plan));
        return;
    }
    if (plan->mode == 1) {
        uint64_t L = plan->points;
        double* Tx = (double*)scratch;
        double* Ty = Tx + L;
        uint32_t* H = (uint32_t*)(Ty + L);
        fft_words_to_points(H, L, x, n, plan->bits_per_point);
        fft_forward(H, Tx, plan->length_code, tables_of(plan));
        // H is refilled with the points of y, which is possible only because the spectrum of x is
        // already in Tx.
        fft_words_to_points(H, L, y, n, plan->bits_per_point);
        fft_forward(H, Ty, plan->length_code, tables_of(plan));
        int32_t r = fft_fermat_multiply_inverse(H, Tx, Ty, plan->length_code, plan->bits_per_point,
                                                tables_of(plan));
        fft_points_to_words(H, L, x, n, plan->bits_per_point);
        x[n] = r ? 1 : 0;
        return;
    }
    uint32_t* z = (uint32_t*)scratch;
    if (n >= MUL_KARATSUBA_THRESHOLD && fnt_karatsuba_scratch(n, MUL_KARATSUBA_THRESHOLD) >=
                                            kernel_scratch_words(n, MUL_KARATSUBA_THRESHOLD, n + 1))
        karatsuba_multiply(x, y, n, z, z + 2 * n);
    else
        basecase_multiply(x, y, n, z);
    reduce_product(x, z, n);
}

// a := -b (normal form), b in normal form.
static void negate_into(uint32_t* a, const uint32_t* b, uint64_t n) {
    // a may be b itself: each word is read before it is overwritten, and b[n] is read before
    // fnt_normalize writes a[n].
    int64_t acc = 0;
    for (uint64_t i = 0; i < n; i++) {
        acc -= (int64_t)b[i];
        a[i] = (uint32_t)acc;
        acc >>= 32;
    }
    // b[n] has the same weight as the borrow, so both go into one top coefficient. For b = 2^(32n)
    // the words are 0 and the coefficient is -1, giving -2^(32n) = 1.
    fnt_normalize(a, n, acc - (int64_t)b[n]);
}

static void set_one(uint32_t* a, uint64_t n) {
    memset(a, 0, 4 * (n + 1));
    a[0] = 1;
}

// One walk is shared by all leaves of a range split, which only read it; they write to separate
// elements of x.
struct PointwiseWalk {
    uint32_t* x;
    const uint32_t* y; // null for squares
    uint64_t n;
    uint64_t stride;
    const FntProductPlan* plan;
};

static uint32_t pointwise_elements(void* context, uint64_t lo, uint64_t hi, void* scratch) {
    const PointwiseWalk* w = (const PointwiseWalk*)context;
    uint64_t n = w->n;
    for (uint64_t i = lo; i < hi; i++) {
        uint32_t* a = w->x + i * w->stride;
        if (!w->y) {
            // In normal form a nonzero top word means the element is exactly 2^(32n) = -1, so its
            // square needs no product.
            if (a[n])
                set_one(a, n); // (-1)^2
            else
                fnt_element_square(a, n, scratch, w->plan);
            continue;
        }
        const uint32_t* b = w->y + i * w->stride;
        // A factor of -1 reduces the product to a sign change: two of them give 1, one gives the
        // negated other operand. Only the remaining case has both values within n words.
        if (a[n] && b[n])
            set_one(a, n);
        else if (a[n])
            negate_into(a, b, n);
        else if (b[n])
            negate_into(a, a, n);
        else
            fnt_element_multiply(a, b, n, scratch, w->plan);
    }
    return 0;
}

static uint64_t slice_bytes(const FntProductPlan* plan) {
    return 4 * plan->scratch_words;
}

void fnt_pointwise_square_mt(uint32_t* buffer, uint64_t n, uint64_t stride, uint32_t levels,
                             void* scratch, const FntProductPlan* plan, uint32_t t) {
    // scratch must hold slice << t bytes: with t = 2 the four possible leaves start 0, 1, 2 and 3
    // slices in.
    PointwiseWalk w = {buffer, nullptr, n, stride, plan};
    hntt_range_run(pointwise_elements, &w, 0, 1ull << levels, scratch, slice_bytes(plan), t, n,
                   FNT_POINTWISE_THREAD_WORDS);
}

void fnt_pointwise_multiply_mt(uint32_t* x, const uint32_t* y, uint64_t n, uint64_t stride,
                               uint32_t levels, void* scratch, const FntProductPlan* plan,
                               uint32_t t) {
    PointwiseWalk w = {x, y, n, stride, plan};
    hntt_range_run(pointwise_elements, &w, 0, 1ull << levels, scratch, slice_bytes(plan), t, n,
                   FNT_POINTWISE_THREAD_WORDS);
}

FftTwiddleTables* hntt_cover_twiddles(const FftTwiddleTables* twiddles,
                                      const FntProductPlan* plan) {
    FftTwiddleTables* tw = const_cast<FftTwiddleTables*>(twiddles);
    if (!tw) {
        if (!fft_twiddles) fft_twiddles_ensure(0);
        tw = fft_twiddles;
    }
    // Only the FFT mode reads twiddles, so a plan using the full word product leaves the set as it
    // is.
    if (plan->mode == 1) fft_twiddles_cover(tw, plan->length_code);
    return tw;
}

void hntt_shape(HnttShape* shape, uint32_t k, uint32_t m, uint32_t t,
                const FftTwiddleTables* twiddles, bool square) {
    // For k = 10, m = 4: n = 4096 / 128 = 32, p = 4096 / 256 - 1 = 15, and the transform takes 33
    // * 1024 = 33792 words, each element having its extra top word.
    shape->n = hntt_element_words(k, m);
    shape->p = hntt_piece_words(k, m);
    shape->W = hntt_pointwise_thread_levels(k, t);
    shape->transform_words = (shape->n + 1) << k;
    if (square)
        mulsize_element_plan_sqr(&shape->plan, twiddles, shape->n);
    else
        mulsize_element_plan_mul(&shape->plan, twiddles, shape->n);
    // This comes after the plan is chosen, since the mode and length code decide what to extend.
    // Storing the result also replaces a null set by the process-wide one.
    shape->plan.twiddles = hntt_cover_twiddles(twiddles, &shape->plan);
}
