// Base conversion table: the ladder of exact powers (10^9)^(b*2^i) and their
// reciprocals, so that every division of the conversion is one product.
//
//   level 0:  P_0 = (10^9)^b,  8 <= b <= 15
//   level i:  P_i = P_{i-1}^2 = (10^9)^(b*2^i)
//   R_i = 1/P_i to (exponent + length + 4) words of P_i
#include "output/output_internal.h"

namespace {

// A precision no product reaches: squares and powers are kept exact.
constexpr uint64_t EXACT_PRECISION = uint64_t(1) << 63;

uint64_t digits_of_words(uint64_t words) {
    return uint64_t(double(words) * DIGITS_PER_WORD) + 1;
}

void strip_low_zero_words(Heap* heap, BigFloat* x) {
    if (x->mantissa.length == 0) return;
    mantissa_make_resident(heap, &x->mantissa, 1);
    uint64_t z = 0;
    while (z < x->mantissa.length && x->mantissa.words[z] == 0) z++;
    if (z) {
        mantissa_drop_low_words(heap, &x->mantissa, z);
        x->exponent += int64_t(z);
    }
}

}  // namespace

bool basetable_levels(uint64_t n, uint64_t* b, uint32_t* levels) {
    double d = double(n) * DEC_WORDS_PER_WORD;
    if (d >= 1.8e19) return false;
    uint64_t d0 = uint64_t(d) + 2;
    uint32_t l = 0;
    while (d0 > 15) {
        d0 = (d0 + 1) >> 1;
        l++;
    }
    if (l > BASETABLE_SLOTS) return false;
    *b = l ? d0 : 0;
    *levels = l;
    return true;
}

void basetable_invert_level(Heap* heap, const BigFloat* power, BigFloat* out, uint32_t k,
                            int32_t status_level) {
    uint64_t p = uint64_t(power->exponent) + power->mantissa.length + 4;
    if (status_level > 0) status_push_text(L"  ", 'G', 0);
    bigfloat_reciprocal(heap, power, out, p, k, status_level);
    if (status_level > 0) status_pop();
}

namespace {

// Words of P_i, and its top word position (exponent + length), wherever the
// level is held.
uint64_t level_length(const BaseConversionTable* t, uint32_t i) {
    return i < t->ram_levels ? t->powers[i].mantissa.length : t->swap_powers[i].length;
}

uint64_t level_top(const BaseConversionTable* t, uint32_t i) {
    return i < t->ram_levels ? uint64_t(t->powers[i].exponent) + t->powers[i].mantissa.length
                             : uint64_t(t->swap_powers[i].exponent) + t->swap_powers[i].length;
}

void pop_segments(int n) {
    while (n-- > 0)
        status_pop();
}

// R_i under "Inverting...", the figure of P_i's digits and a "  " segment of
// the reciprocal's own.
void invert_with_status(Heap* heap, BaseConversionTable* t, uint32_t i, BasetableLevelFn invert,
                        uint32_t k, int32_t status_level) {
    if (status_level > 0) {
        status_push_text(L"Inverting...  ", 'W', 0);
        status_push_number(int64_t(digits_of_words(level_top(t, i))), 'Y', 1);
        status_push_text(L"  ", 'G', 0);
    }
    invert(heap, t, i, k, status_level);
    if (status_level > 0) pop_segments(3);
}

// A RAM level's reciprocal by the full Newton reciprocal.
void invert_ram(Heap* heap, BaseConversionTable* t, uint32_t i, uint32_t k, int32_t status_level) {
    const BigFloat* power = &t->powers[i];
    uint64_t p = uint64_t(power->exponent) + power->mantissa.length + 4;
    bigfloat_reciprocal(heap, power, &t->reciprocals[i], p, k, status_level);
}

// R_i from R_{i-1}: P_i = P_{i-1}^2, so R_{i-1}^2 is already 1/P_i to about
// the words of R_{i-1}, half of R_i's, and one Newton step from it gives R_i
// at the cost of the level's last step and a square of half its length (the
// reciprocal's own recursion down to one word is skipped).
//
// Bound, by induction on i. With N_i = exponent + length of P_i (its words),
// p_i = N_i + 4 and d = floor(p_i / 2) + 1, let e_i = |1 - R_i P_i| and assume
// e_{i-1} <= B^-(N_{i-1} + 1) (level 0, a full Newton reciprocal to
// N_0 + 4 words, has e_0 near B^-(N_0 + 3)). The start y is R_{i-1}^2 kept
// to d + 3 words, so |1 - y P_i| <= 2 e_{i-1} + e_{i-1}^2 + B^-(d+1)
// <= 3 B^-(N_i/2 + 1) as N_{i-1} >= N_i / 2. The step squares that error:
// e_i <= 9 B^-(N_i + 2) + the step's own rounding (the same as the last step
// of a full reciprocal, near B^-(p_i - 1)), below B^-(N_i + 1) again. The
// divide-and-modulus reads q = trunc(R X) for X < P^2, off by less than
// X e / P < P e <= B^-1 from X / P: well inside its corrections.
void invert_from_below(Heap* heap, BaseConversionTable* t, uint32_t i, uint32_t k, int32_t) {
    const BigFloat* power = &t->powers[i];
    uint64_t p = uint64_t(power->exponent) + power->mantissa.length + 4;
    BigFloat y{};
    bigfloat_square(heap, &t->reciprocals[i - 1], &y, p / 2 + 1, k);
    bigfloat_reciprocal_step(heap, power, &y, &t->reciprocals[i], p, k, true);
}

// P_i = P_{i-1}^2 in the pool, exact, its low zero words in its exponent and
// its block slid down; the Basic Swap table parks P_{i-1} once it is squared.
template <bool PARK>
void square_in_pool(Heap* heap, BaseConversionTable* t, uint32_t i, uint32_t k, int32_t) {
    BigFloat* prev = &t->powers[i - 1];
    BigFloat* cur = &t->powers[i];
    bigfloat_square(heap, prev, cur, EXACT_PRECISION, k);
    if (PARK) bigfloat_move_to_swap(prev);
    strip_low_zero_words(heap, cur);
    heap_block_slide_down(&cur->mantissa.words);
}

// The Basic Swap table keeps only the power being squared and the newest
// level in RAM: each reciprocal is parked as soon as it is made.
void settle_parked(BaseConversionTable* t, uint32_t i) {
    heap_block_slide_down(&t->reciprocals[i].mantissa.words);
    bigfloat_move_to_swap(&t->reciprocals[i]);
}

// In RAM every power is kept, so all squares come first and the
// reciprocals, each from the one below with all threads, after.
const BasetableLevelOps IN_RAM = {square_in_pool<false>, nullptr, nullptr};
const BasetableLevelOps PARKED = {square_in_pool<true>, invert_ram, settle_parked};

}  // namespace

void basetable_make_level(Heap* heap, BaseConversionTable* t, uint32_t i,
                          const BasetableLevelOps* ops, uint32_t k, int32_t status_level) {
    if (status_level > 0) {
        status_push_text(L"Squaring...   ", 'W', 0);
        status_push_number(int64_t(digits_of_words(level_length(t, i - 1))), 'Y', 1);
    }
    ops->square(heap, t, i, k, status_level);
    if (status_level > 0) pop_segments(2);
    if (ops->invert) invert_with_status(heap, t, i, ops->invert, k, status_level);
    if (ops->settle) ops->settle(t, i);
}

// Levels [0, levels) in the pool; the Basic Swap form (park) leaves only the
// top power in RAM, which the builder parks last.
static void compute(Heap* heap, uint64_t b, uint32_t levels, BaseConversionTable* t, uint32_t k,
                    int32_t status_level, bool park) {
    t->base_words = b;
    t->ram_levels = levels;
    if (levels == 0) return;
    baseconv_power_checked(heap, b, &t->powers[0], EXACT_PRECISION, k, 0);
    heap_block_slide_down(&t->powers[0].mantissa.words);
    basetable_invert_level(heap, &t->powers[0], &t->reciprocals[0], k, 0);
    heap_block_slide_down(&t->reciprocals[0].mantissa.words);
    if (park) bigfloat_move_to_swap(&t->reciprocals[0]);
    const BasetableLevelOps* ops = park ? &PARKED : &IN_RAM;
    for (uint32_t i = 1; i < levels; i++)
        basetable_make_level(heap, t, i, ops, k, status_level);
    if (park) return;
    for (uint32_t i = 1; i < levels; i++) {
        invert_with_status(heap, t, i, invert_from_below, k, status_level);
        heap_block_slide_down(&t->reciprocals[i].mantissa.words);
    }
}

void basetable_compute_ram(Heap* heap, uint64_t b, uint32_t levels, BaseConversionTable* t,
                           uint32_t k, int32_t status_level) {
    compute(heap, b, levels, t, k, status_level, false);
}

void basetable_compute_swap(Heap* heap, uint64_t b, uint32_t levels, BaseConversionTable* t,
                            uint32_t k, int32_t status_level) {
    compute(heap, b, levels, t, k, status_level, true);
    if (levels) bigfloat_move_to_swap(&t->powers[levels - 1]);
}

void basetable_build_levels(Heap* heap, uint64_t n, BaseConversionTable* t, uint32_t k,
                            int32_t status_level, BasetableComputeFn compute_levels) {
    if (status_level > 0) {
        console_print(L"Constructing Base Conversion Table:\n");
        timer_phase_start();
    }
    uint64_t b;
    uint32_t levels;
    if (!basetable_levels(n, &b, &levels))
        fatal_error(L"Base Conversion: the number is too large for the conversion table.");
    compute_levels(heap, b, levels, t, k, status_level);
    if (status_level > 0) timer_phase_print();
}

void basetable_build(Heap* heap, const BigFloat* x, BaseConversionTable* t, uint32_t k,
                     int32_t status_level, bool swap) {
    basetable_build_levels(heap, x->mantissa.length, t, k, status_level,
                           swap ? basetable_compute_swap : basetable_compute_ram);
}

void basetable_build_ram(Heap* heap, const BigFloat* x, BaseConversionTable* t, uint32_t k,
                         int32_t status_level) {
    basetable_build(heap, x, t, k, status_level, false);
}

void basetable_release_ram(BaseConversionTable* t) {
    for (uint32_t i = t->ram_levels; i-- > 0;) {
        mantissa_release(&t->reciprocals[i].mantissa);
        mantissa_release(&t->powers[i].mantissa);
    }
    t->ram_levels = 0;
}

uint64_t basetable_memory_needed(uint64_t n, uint32_t k) {
    uint64_t e = uint64_t(double(n) * DEC_WORDS_PER_WORD);
    uint64_t b = 0;
    uint32_t levels = 0;
    uint64_t d0 = e + 2;
    while (d0 > 15) {
        d0 = (d0 + 1) >> 1;
        levels++;
    }
    if (levels) b = d0;
    uint64_t bytes = 4 * n + 4 * (e + uint64_t(1.7 * double(b << levels)));
    if (levels > 0) {
        uint64_t u = uint64_t(WORDS_PER_DEC_WORD * double(b << (levels - 1)));
        // From 16 times the Hybrid NTT switch the product estimate runs high.
        uint64_t u2 = u < BASETABLE_ESTIMATE_SWITCH ? u : uint64_t(0.85 * double(u));
        bytes += 16 * u + mulsize_multiply_memory_mt(u2, k, 2, 2);
    }
    return bytes;
}
