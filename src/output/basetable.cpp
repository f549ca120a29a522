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

struct InvertJob {
    Heap* heap;
    const BigFloat* power;
    BigFloat* out;
    uint32_t k;
};

uint32_t invert_thread(void* argument) {
    InvertJob* j = (InvertJob*)argument;
    basetable_invert_level(j->heap, j->power, j->out, j->k, 0);
    return 0;
}

// Bytes the reciprocal of a power takes at its last Newton step: the start
// (d words), the product x*y and the result (p + 6 and p + 3 words), and the
// scratch of a product of the power's length.
uint64_t invert_bytes(const BigFloat* power, uint32_t k) {
    uint64_t p = uint64_t(power->exponent) + power->mantissa.length + 4;
    uint64_t d = p / 2 + 1;
    uint64_t longer = power->mantissa.length > d ? power->mantissa.length : d;
    return 4 * (d + 2 * p + 32) + mulsize_multiply_memory(longer, k);
}

void status_inverting(const BigFloat* power) {
    status_push_text(L"Inverting...  ", 'W', 0);
    status_push_number(int64_t(digits_of_words(uint64_t(power->exponent) + power->mantissa.length)),
                       'Y', 1);
}

// One level's reciprocal with its "Inverting..." status.
void invert_one(Heap* heap, const BigFloat* power, BigFloat* out, uint32_t k,
                int32_t status_level) {
    if (status_level > 0) status_inverting(power);
    basetable_invert_level(heap, power, out, k, status_level);
    if (status_level > 0) {
        status_pop();
        status_pop();
    }
}

// Reciprocals of levels [1, levels) of a RAM table whose powers are all made.
// The top one costs about as much as all the others together, and their
// products alone gain little from more threads: when the pool holds both with
// room to spare, the top level is inverted on a thread of its own in one half
// of the pool while this thread inverts the lower levels in the other. Every
// reciprocal is the same number either way; the blocks are slid down the pool
// afterwards in address order.
void invert_levels_ram(Heap* heap, uint32_t levels, BaseConversionTable* t, uint32_t k,
                       int32_t status_level) {
    uint32_t top = levels - 1;
    bool side_by_side = k > 0 && levels >= 3 &&
                        heap_free_bytes(heap) / 2 >=
                            invert_bytes(&t->powers[top], k) / 4 * 5 + (uint64_t(16) << 20);
    if (!side_by_side) {
        for (uint32_t i = 1; i < levels; i++) {
            invert_one(heap, &t->powers[i], &t->reciprocals[i], k, status_level);
            heap_block_slide_down(&t->reciprocals[i].mantissa.words);
        }
        return;
    }
    heap_fork(heap, levels);
    InvertJob job{heap_child(heap, 0), &t->powers[top], &t->reciprocals[top], k};
    ThreadSlot slot;
    thread_start_plain(&slot, invert_thread, &job);
    Heap* mine = heap_child(heap, 1);
    for (uint32_t i = 1; i < top; i++)
        invert_one(mine, &t->powers[i], &t->reciprocals[i], k - 1, status_level);
    if (status_level > 0) status_inverting(&t->powers[top]);
    thread_join(&slot);
    heap_join(heap);
    if (status_level > 0) {
        status_pop();
        status_pop();
    }
    // The adopted blocks lie in the two halves' regions: slide them down in
    // address order so the table ends at the bottom of the pool.
    uint32_t** blocks[BASETABLE_SLOTS];
    uint32_t n = 0;
    for (uint32_t i = 1; i < levels; i++) {
        uint32_t** w = &t->reciprocals[i].mantissa.words;
        uint32_t j = n++;
        for (; j > 0 && uintptr_t(*blocks[j - 1]) > uintptr_t(*w); j--)
            blocks[j] = blocks[j - 1];
        blocks[j] = w;
    }
    for (uint32_t i = 0; i < n; i++)
        heap_block_slide_down(blocks[i]);
}

}  // namespace

// The Basic Swap form inverts each level as soon as it is squared and moves
// every level to swap once the next one no longer needs it: only the power
// being squared and the newest level stay in RAM. In RAM every power is kept,
// so all squares come first and the reciprocals, which only read them, after.
static void compute(Heap* heap, uint64_t b, uint32_t levels, BaseConversionTable* t, uint32_t k,
                    int32_t status_level, bool swap) {
    t->base_words = b;
    t->ram_levels = levels;
    if (levels == 0) return;
    baseconv_power_checked(heap, b, &t->powers[0], EXACT_PRECISION, k, 0);
    heap_block_slide_down(&t->powers[0].mantissa.words);
    basetable_invert_level(heap, &t->powers[0], &t->reciprocals[0], k, 0);
    heap_block_slide_down(&t->reciprocals[0].mantissa.words);
    if (swap) bigfloat_move_to_swap(&t->reciprocals[0]);
    for (uint32_t i = 1; i < levels; i++) {
        BigFloat* prev = &t->powers[i - 1];
        BigFloat* cur = &t->powers[i];
        if (status_level > 0) {
            status_push_text(L"Squaring...   ", 'W', 0);
            status_push_number(int64_t(digits_of_words(prev->mantissa.length)), 'Y', 1);
        }
        bigfloat_square(heap, prev, cur, EXACT_PRECISION, k);
        if (swap) bigfloat_move_to_swap(prev);
        strip_low_zero_words(heap, cur);
        heap_block_slide_down(&cur->mantissa.words);
        if (status_level > 0) {
            status_pop();
            status_pop();
        }
        if (swap) {
            invert_one(heap, cur, &t->reciprocals[i], k, status_level);
            heap_block_slide_down(&t->reciprocals[i].mantissa.words);
            bigfloat_move_to_swap(&t->reciprocals[i]);
        }
    }
    if (!swap) invert_levels_ram(heap, levels, t, k, status_level);
}

void basetable_compute_ram(Heap* heap, uint64_t b, uint32_t levels, BaseConversionTable* t,
                           uint32_t k, int32_t status_level) {
    compute(heap, b, levels, t, k, status_level, false);
}

void basetable_build(Heap* heap, const BigFloat* x, BaseConversionTable* t, uint32_t k,
                     int32_t status_level, bool swap) {
    if (status_level > 0) {
        console_print(L"Constructing Base Conversion Table:\n");
        timer_phase_start();
    }
    uint64_t b;
    uint32_t levels;
    if (!basetable_levels(x->mantissa.length, &b, &levels))
        fatal_error(L"Base Conversion: the number is too large for the conversion table.");
    compute(heap, b, levels, t, k, status_level, swap);
    if (swap && levels) bigfloat_move_to_swap(&t->powers[levels - 1]);
    if (status_level > 0) timer_phase_print();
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
