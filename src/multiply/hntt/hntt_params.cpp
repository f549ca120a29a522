// Choice of the transform parameters (k, m) of a product size, the thread
// levels of a product and the element product plans.
//
// (k, m) gives pieces of p = m 2^k / 256 - 1 words, elements of
// n = m 2^k / 128 = 2p + 2 words and capacity C(k, m) = 2^k p words.
#include "multiply/fft/fft.h"
#include "multiply/hntt/hntt.h"
#include "multiply/hntt/hntt_tuning.h"

static uint64_t capacity(uint32_t k, uint64_t m) {
    return (((m << k) >> 8) - 1) << k;
}

// The row of the element FFT table for an element of n words, or null.
static const FntInnerFftRow* inner_row(uint64_t n) {
    uint64_t bits = 32 * n;
    uint32_t lo = 0, hi = FNT_INNER_FFT_ROWS;
    while (lo < hi) {
        uint32_t mid = (lo + hi) / 2;
        if (FNT_INNER_FFT_TABLE[mid].element_bits < bits)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < FNT_INNER_FFT_ROWS && FNT_INNER_FFT_TABLE[lo].element_bits == bits)
        return &FNT_INNER_FFT_TABLE[lo];
    return nullptr;
}

// 0 with the row's pair, 1 past the last row.
static int table_lookup(const HnttParamTable* t, uint64_t size, uint32_t* k, uint32_t* m) {
    uint32_t lo = 0, hi = t->rows;
    while (lo < hi) {
        uint32_t mid = (lo + hi) / 2;
        if (t->keys[mid] < size)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == t->rows) return 1;
    *k = t->pairs[lo].k;
    *m = t->pairs[lo].m;
    return 0;
}

int hntt_params_square(uint64_t size, uint32_t* k, uint32_t* m) {
    if (size > HNTT_PRODUCT_LIMIT_WORDS) return 1;
    if (table_lookup(&HNTT_SQUARE_PARAMS, size, k, m) == 0) return 0;
    return hntt_params_compute(size, k, m);
}

int hntt_params_multiply(uint64_t size, uint32_t* k, uint32_t* m) {
    if (size > HNTT_PRODUCT_LIMIT_WORDS) return 1;
    if (table_lookup(&HNTT_MULTIPLY_PARAMS, size, k, m) == 0) return 0;
    if (table_lookup(&HNTT_SQUARE_PARAMS, size, k, m) == 0) return 0;
    return hntt_params_compute(size, k, m);
}

// Length code of the element FFT of n words: 0 for a small element, all ones
// when no row exists (never chosen).
static uint32_t element_code(uint64_t n) {
    if (n < FNT_SMALL_SEARCH_WORDS) return 0;
    const FntInnerFftRow* row = inner_row(n);
    return row ? row->length_code : ~0u;
}

int hntt_params_compute(uint64_t size, uint32_t* k_out, uint32_t* m_out) {
    uint32_t k0 = 0;
    for (uint32_t k = 9; k <= 31; k++) {
        if (capacity(k, 1) >= size) {
            k0 = k;
            break;
        }
    }
    if (k0 == 0) return 1;
    bool found = false;
    uint32_t best_k = 0, best_m = 0;
    uint64_t best_cost = 0;
    uint32_t k_low = k0 >= 12 ? k0 - 3 : 9;
    for (uint32_t k = k0; k >= k_low; k--) {
        for (uint32_t m = 1; m <= 31; m++) {
            if (capacity(k, m) < size) continue;
            uint64_t n = ((uint64_t)m << k) >> 7;
            if (element_code(n) == ~0u) continue;
            uint64_t cost = ((uint64_t)m << (2 * k)) - k;
            if (!found || cost < best_cost) {
                found = true;
                best_cost = cost;
                best_k = k;
                best_m = m;
            }
            break; // larger m at this k are not tried
        }
    }
    if (!found) return 1;
    // A slightly longer element can have a shorter inner FFT.
    uint32_t m = best_m;
    uint32_t code = element_code(((uint64_t)m << best_k) >> 7);
    for (uint32_t mm = best_m + 1; mm <= best_m + best_m / 8; mm++) {
        uint32_t c = element_code(((uint64_t)mm << best_k) >> 7);
        if (c < code) {
            code = c;
            m = mm;
        }
    }
    *k_out = best_k;
    *m_out = m;
    return 0;
}

uint32_t hntt_pointwise_thread_levels(uint32_t k, uint32_t t) {
    if (k <= 3) return 0;
    return k - 3 < t ? k - 3 : t;
}

uint64_t fnt_karatsuba_scratch(uint64_t n, uint64_t threshold) {
    if (n < threshold) return 0;
    uint64_t sum = 0;
    for (uint64_t t = n;;) {
        t += t & 1;
        sum += t;
        t /= 2;
        if (t < threshold) break;
    }
    return sum;
}

static void element_plan(FntProductPlan* plan, const FftTwiddleTables* twiddles, uint64_t n,
                         bool square) {
    uint64_t small = square ? FNT_SMALL_SQUARE_WORDS : FNT_SMALL_ELEMENT_WORDS;
    plan->element_words = n;
    if (n < small) {
        uint64_t T = square ? SQR_KARATSUBA_THRESHOLD : MUL_KARATSUBA_THRESHOLD;
        plan->mode = 0;
        plan->scratch_words = 2 * n + fnt_karatsuba_scratch(n, T);
        return;
    }
    const FntInnerFftRow* row = inner_row(n);
    plan->mode = 1;
    plan->length_code = row ? row->length_code : 0;
    plan->points = row ? fft_code_length(row->length_code) : 0;
    plan->bits_per_point = row ? (uint32_t)row->bits_per_point : 0;
    plan->twiddles = twiddles;
    plan->scratch_words = (square ? 3 : 5) * plan->points;
}

void mulsize_element_plan_sqr(FntProductPlan* plan, const FftTwiddleTables* twiddles, uint64_t n) {
    element_plan(plan, twiddles, n, true);
}

void mulsize_element_plan_mul(FntProductPlan* plan, const FftTwiddleTables* twiddles, uint64_t n) {
    element_plan(plan, twiddles, n, false);
}

uint64_t hntt_pointwise_scratch_bytes(uint64_t n, uint32_t t) {
    FntProductPlan plan;
    element_plan(&plan, nullptr, n, false);
    return (4 * plan.scratch_words) << t;
}
