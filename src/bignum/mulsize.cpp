// Memory estimates of products: pure functions of a size, the switch points
// and the read-only FFT and Hybrid NTT tables. They mirror the dispatch:
// small kernels below MUL_FFT_THRESHOLD, the FFT length table below
// MUL_HNTT_THRESHOLD, the Hybrid NTT parameter tables above. An estimate is
// the largest need of any product size up to the size asked for.
#include "bignum/bignum.h"
#include "multiply/fft/fft.h"
#include "multiply/hntt/hntt.h"

// An operand of n words is costed as n + 100.
static constexpr uint64_t OPERAND_MARGIN_WORDS = 100;

[[noreturn]] static void size_exceeded() {
    fatal_error(L"Maximum supported multiplication size has been exceeded.");
}

static uint64_t small_scratch(uint64_t x) {
    return kernel_scratch_words(x, MUL_KARATSUBA_THRESHOLD, MUL_TOOM3_THRESHOLD);
}

// Operands, product and scratch of a small product of h words.
static uint64_t small_bytes(uint64_t h) {
    return h < MUL_KARATSUBA_THRESHOLD ? 2 * h : 16 * h + 4 * small_scratch(h);
}

// Points of the transform that multiplies h-word operands (never the first
// row of the table).
static uint64_t fft_points(uint64_t h) {
    int32_t row = fft_row_find(64 * h);
    if (row < 0) fatal_error(L"Maximum FFT size Exceeded.");
    if (row == 0) row = 1;
    return fft_code_length((uint32_t)FFT_SIZE_TABLE[row].code);
}

// Operands plus one complex double and one point per transform point.
static uint64_t fft_bytes(uint64_t h) { return 8 * h + 20 * fft_points(h); }

static uint64_t product_bytes(uint64_t h) {
    return h < MUL_FFT_THRESHOLD ? small_bytes(h) : fft_bytes(h);
}

// The row whose key equals S, else the first larger; below the first key the
// second row. rows when S lies beyond the table.
static uint32_t param_row(const HnttParamTable& t, uint64_t S) {
    uint32_t lo = 0, hi = t.rows;
    while (lo < hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        if (t.keys[mid] < S)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == 0 && t.rows > 1 && S < t.keys[0]) lo = 1;
    return lo;
}

static void params_search(uint64_t S, uint32_t* k, uint32_t* m) {
    if (hntt_params_compute(S, k, m) != 0) size_exceeded();
}

static void multiply_params(uint64_t S, uint32_t* k, uint32_t* m) {
    if (S <= HNTT_PRODUCT_LIMIT_WORDS) {
        uint32_t r = param_row(HNTT_MULTIPLY_PARAMS, S);
        if (r < HNTT_MULTIPLY_PARAMS.rows) {
            *k = HNTT_MULTIPLY_PARAMS.pairs[r].k;
            *m = HNTT_MULTIPLY_PARAMS.pairs[r].m;
            return;
        }
        r = param_row(HNTT_SQUARE_PARAMS, S);
        if (r < HNTT_SQUARE_PARAMS.rows) {
            *k = HNTT_SQUARE_PARAMS.pairs[r].k;
            *m = HNTT_SQUARE_PARAMS.pairs[r].m;
            return;
        }
    }
    params_search(S, k, m);
}

static void square_params(uint64_t S, uint32_t* k, uint32_t* m) {
    uint32_t r = param_row(HNTT_SQUARE_PARAMS, S);
    if (r < HNTT_SQUARE_PARAMS.rows) {
        *k = HNTT_SQUARE_PARAMS.pairs[r].k;
        *m = HNTT_SQUARE_PARAMS.pairs[r].m;
        return;
    }
    params_search(S, k, m);
}

// Element of (m 2^k) / 128 words.
static uint64_t element_words(uint32_t k, uint32_t m) { return ((uint64_t)m << k) >> 7; }

// Product memory of one element of f words: small kernels below the element
// FFT size, else the inner FFT's points.
static uint64_t element_bytes(uint64_t f) {
    if (f < HNTT_ELEMENT_FFT_WORDS) return 8 * f + 4 * small_scratch(f);
    const uint64_t key = 32 * f;
    uint32_t lo = 0, hi = FNT_INNER_FFT_ROWS;
    while (lo < hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        if (FNT_INNER_FFT_TABLE[mid].element_bits < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo == FNT_INNER_FFT_ROWS || FNT_INNER_FFT_TABLE[lo].element_bits != key) size_exceeded();
    return 20 * fft_code_length(FNT_INNER_FFT_TABLE[lo].length_code);
}

static uint32_t min_u32(uint32_t a, uint32_t b) { return a < b ? a : b; }

// Transforms of 8 or fewer elements run on one thread; beyond, up to
// min(k_t - 3, k) doublings of threads work on elements.
static uint32_t working_set_threads(uint32_t kt, uint32_t k) { return kt <= 3 ? 0 : min_u32(kt - 3, k); }

uint64_t mulsize_hntt_memory_at(uint64_t S, uint32_t k) {
    uint32_t kt, m;
    multiply_params(S, &kt, &m);
    const uint64_t f = element_words(kt, m);
    const uint32_t t = min_u32(kt, k);
    return 8 * (f + 1) * (1ull << kt) + 4 * (2 * f + 2) * (1ull << t) + element_bytes(f) * (1ull << t);
}

// Capacity of the pair that the parameter search gives for S, scaled by 2^shift.
static uint64_t searched_capacity(uint64_t S, uint32_t halve) {
    uint32_t ks, m;
    params_search(S, &ks, &m);
    return (1ull << (ks - halve)) * ((((uint64_t)m << ks) >> 8) - 1);
}

uint64_t mulsize_hntt_memory(uint64_t S, uint32_t k) {
    uint64_t R = 0;
    for (const HnttParamTable* t : {&HNTT_SQUARE_PARAMS, &HNTT_MULTIPLY_PARAMS}) {
        uint32_t r = param_row(*t, S);
        if (r == 0 || r >= t->rows) continue;
        for (; r >= 1; r--) {
            uint64_t v = mulsize_hntt_memory_at(t->keys[r], k);
            if (v > R) R = v;
        }
    }
    uint64_t v = mulsize_hntt_memory_at(searched_capacity(S, 0), k);
    return v > R ? v : R;
}

uint64_t mulsize_multiply_memory(uint64_t n, uint32_t k) {
    const uint64_t h = n + OPERAND_MARGIN_WORDS;
    if (h < MUL_FFT_THRESHOLD) return small_bytes(h);
    if (h < MUL_HNTT_THRESHOLD) return fft_bytes(h);
    uint64_t R = mulsize_hntt_memory(2 * h, k);
    // The largest FFT products the run still meets below the switch points.
    uint64_t a = product_bytes(MUL_HNTT_THRESHOLD - 1), b = product_bytes(SQR_HNTT_THRESHOLD - 1);
    if (a > R) R = a;
    if (b > R) R = b;
    return R;
}

static uint64_t halve_operand(uint64_t x) { return x / 2 + 10; }

uint64_t mulsize_multiply_memory_mt(uint64_t n, uint32_t k, uint32_t c, uint32_t d) {
    uint64_t R = mulsize_multiply_memory(n, k);
    if (k == 0) return R;
    const uint64_t G =
        2 * (MUL_HNTT_THRESHOLD > SQR_HNTT_THRESHOLD ? MUL_HNTT_THRESHOLD : SQR_HNTT_THRESHOLD);
    uint64_t x = n + OPERAND_MARGIN_WORDS;
    for (uint32_t i = 0; i < d; i++) x = halve_operand(x);
    if (x >= G && k + 2 * c > 0) {
        for (uint32_t i = 0; i < k + 2 * c; i++) x = halve_operand(x);
        if (x < G) d++;
    }
    uint64_t a = n;
    for (uint32_t i = 0; i < d; i++) a = halve_operand(a);
    for (uint32_t j = 1; j <= k + c; j++) {
        a = halve_operand(a);
        uint64_t v = mulsize_multiply_memory(a, k + c - j) << j;
        if (v > R) R = v;
    }
    return R;
}

uint64_t mulsize_hntt_bytes_part(uint64_t len, uint64_t trunc, uint32_t k) {
    const uint64_t D = trunc <= len ? len : 2 * len - trunc;
    const uint64_t S = 2 * D;
    if (S > HNTT_PRODUCT_LIMIT_WORDS) size_exceeded();
    uint32_t kt, m;
    square_params(S, &kt, &m);
    const uint64_t f = element_words(kt, m);
    const uint32_t t = working_set_threads(kt, k);
    return 4 * D + 4 * (f + 1) * (1ull << kt) + 4 * (2 * f + 2) * (1ull << t) +
           element_bytes(f) * (1ull << t) + 424;
}

uint64_t swapmul_multiply_reduced_bytes(uint64_t a, uint64_t b, uint64_t trunc, uint32_t k) {
    (void)trunc;  // the transform holds the whole product either way
    // Each operand is padded to half the transform's capacity, so the
    // transform is sized for twice the longer one.
    const uint64_t S = 2 * (a > b ? a : b);
    if (S > HNTT_PRODUCT_LIMIT_WORDS) size_exceeded();
    uint32_t kt, m;
    multiply_params(S, &kt, &m);
    const uint64_t f = element_words(kt, m);
    const uint32_t t = working_set_threads(kt, k);
    return element_bytes(f) * (1ull << t) + 4 * (2 * f + 2) * (1ull << t) +
           20 * (((f + 1) << kt) / 4) + 352;
}

uint64_t mulsize_hntt_bytes(uint64_t n, uint32_t k) {
    if (n == 0) return 0;
    const uint64_t S = 2 * n;
    uint64_t R = 0;
    uint32_t r = param_row(HNTT_SQUARE_PARAMS, S);
    if (r != 0 && r < HNTT_SQUARE_PARAMS.rows)
        for (; r >= 1; r--) {
            uint64_t v = mulsize_hntt_bytes_part(HNTT_SQUARE_PARAMS.keys[r] / 2, 0, k);
            if (v > R) R = v;
        }
    r = param_row(HNTT_MULTIPLY_PARAMS, S);
    if (r != 0 && r < HNTT_MULTIPLY_PARAMS.rows)
        for (; r >= 1; r--) {
            uint64_t h = HNTT_MULTIPLY_PARAMS.keys[r] / 2;
            uint64_t v = swapmul_multiply_reduced_bytes(h, h, 0, k);
            if (v > R) R = v;
        }
    const uint64_t W = searched_capacity(S, 1);
    uint64_t v1 = mulsize_hntt_bytes_part(W, 0, k), v2 = swapmul_multiply_reduced_bytes(W, W, 0, k);
    if (v1 > R) R = v1;
    if (v2 > R) R = v2;
    return R;
}
