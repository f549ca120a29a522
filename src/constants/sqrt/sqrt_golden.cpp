// Sqrt(n) and the Golden Ratio in Ram Only and Basic Swap mode.
//
//   Sqrt(n)      = n * (1/sqrt(n))                  integer part 1 .. 65,535
//   Golden Ratio = 5 * (1/sqrt(20)) + 1/2           5/sqrt(20) = 1.1180339887...
//
// The 1/2 is added by setting the top bit of the first word after the point,
// which is 0 for 1.118... (0x1E3779B9 becomes 0x9E3779B9), so no carry occurs.
#include "constants/sqrt/sqrt.h"

#include "bignum/bignum.h"
#include "settings/settings.h"
#include "output/output.h"
#include "runtime/runtime.h"

namespace {

// Working precision: ten guard words beyond the settings' precision.
constexpr uint64_t GUARD_WORDS = 10;

// Basic Swap differs only in the inverse square root, whose last Newton step
// keeps its numbers in swap between products.
void run(Heap* heap, uint32_t m, uint32_t c, bool golden, BigFloat* out, uint64_t precision,
         uint32_t k, int32_t status_level, const wchar_t* label, bool swap) {
    uint64_t p = precision + GUARD_WORDS;
    int64_t t0 = timer_now();
    console_print(L"InvSqrt...\n");
    timer_phase_start();
    status_push_text(L"Iterating: ", 'W', 0);
    if (swap)
        bigfloat_invsqrt_u32(heap, m, out, p, k, status_level);
    else
        bigfloat_invsqrt_u32_core(heap, m, out, p, k, status_level);
    bigfloat_mul_u32_in_place(heap, out, c, p);
    if (golden) {
        Mantissa* w = &out->mantissa;
        // top word = integer part 1, word length-2 = first word after the point
        if (w->length < 2 || out->exponent + int64_t(w->length) != 1 || w->words[w->length - 1] != 1)
            fatal_assertion(L"Impossible Functional Result: ", L"Golden Ratio",
                            L"Unexpected integer part.");
        w->words[w->length - 2] += 0x80000000u;
    }
    // The segment is popped at every status level: a line left holding it
    // would overflow after a few runs without status (the Stress Test).
    status_pop();
    if (status_level >= 1) {
        timer_phase_print();
        timer_print_labeled(label, t0);
    }
}

void write_result(ComputeSettings* s, BigFloat* r, uint64_t hex_integer, uint64_t dec_integer,
                  bool swap) {
    int32_t status = int32_t(s->status_level);
    // At the bottom of the pool the result leaves the free space in one piece
    // for the digit writers' buffers.
    heap_block_slide_down(&r->mantissa.words);
    console_print(L"\n");
    digits_write_hex(s, r, hex_integer, 0, status);
    console_print(L"\n");
    if (swap) bigfloat_move_to_swap(r);
    BaseConversionTable table;
    basetable_build(s->heap, r, &table, s->thread_exponent, status, swap);
    digits_write_dec(s, r, dec_integer, &table, 0, status);
    basetable_release_ram(&table);
}

}  // namespace

uint64_t sqrtn_integer_digits(uint32_t top, uint32_t base) {
    if (top == 0) return 0;
    uint64_t c = 1, limit = base;
    while (top >= limit) {
        c++;
        limit *= base;
    }
    return c;
}

void sqrtn_ram(Heap* heap, uint32_t n, BigFloat* out, uint64_t precision_words, uint32_t k,
               int32_t status_level) {
    run(heap, n, n, false, out, precision_words, k, status_level, L"Square Root", false);
}

void golden_ram(Heap* heap, BigFloat* out, uint64_t precision_words, uint32_t k,
                int32_t status_level) {
    run(heap, 20, 5, true, out, precision_words, k, status_level, L"Golden Ratio", false);
}

void sqrtn_swap(Heap* heap, uint32_t n, BigFloat* out, uint64_t precision_words, uint32_t k,
                int32_t status_level) {
    run(heap, n, n, false, out, precision_words, k, status_level, L"Square Root", true);
}

void golden_swap(Heap* heap, BigFloat* out, uint64_t precision_words, uint32_t k,
                 int32_t status_level) {
    run(heap, 20, 5, true, out, precision_words, k, status_level, L"Golden Ratio", true);
}

static void sqrtn_entry(ComputeSettings* s, bool swap) {
    BigFloat r;
    (swap ? sqrtn_swap : sqrtn_ram)(s->heap, s->parameter, &r, s->precision_words,
                                    s->thread_exponent, int32_t(s->status_level));
    uint32_t top = r.mantissa.length ? r.mantissa.words[r.mantissa.length - 1] : 0;
    write_result(s, &r, sqrtn_integer_digits(top, 16), sqrtn_integer_digits(top, 10), swap);
}

static void golden_entry(ComputeSettings* s, bool swap) {
    BigFloat r;
    (swap ? golden_swap : golden_ram)(s->heap, &r, s->precision_words, s->thread_exponent,
                                      int32_t(s->status_level));
    write_result(s, &r, 1, 1, swap);
}

void sqrtn_swap_entry(ComputeSettings* s) { sqrtn_entry(s, true); }
void golden_swap_entry(ComputeSettings* s) { golden_entry(s, true); }

void sqrtn_ram_entry(ComputeSettings* s) { sqrtn_entry(s, false); }
void golden_ram_entry(ComputeSettings* s) { golden_entry(s, false); }

static void dispatch(ComputeSettings* s, void (*ram_entry)(ComputeSettings*),
                     void (*swap_entry)(ComputeSettings*), void (*advswap_entry)(ComputeSettings*)) {
    if (s->algorithm != 0) return;
    switch (s->mode) {
        case MODE_RAM: ram_entry(s); return;
        case MODE_BASIC_SWAP: swap_entry(s); return;
        case MODE_ADVANCED_SWAP: advswap_entry(s); return;
        default: return;
    }
}

void sqrtn_dispatch(ComputeSettings* s) { dispatch(s, sqrtn_ram_entry, sqrtn_swap_entry, sqrtn_advswap_entry); }

void golden_dispatch(ComputeSettings* s) { dispatch(s, golden_ram_entry, golden_swap_entry, golden_advswap_entry); }
