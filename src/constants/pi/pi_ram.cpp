// Pi in Ram Only and Basic Swap mode: the series summed step by step along
// the memory plan of the mode, then
//
//   X = a Q,   R = 1 / (b Q + T),   Pi = R X / sqrt(r)
//
// with (a, b, r) = (4270934400, 13591409, 10005) for Chudnovsky and
// (9801, 1103, 8) for Ramanujan. Everything runs at p + 2 words.
#include "constants/pi/pi_internal.h"
#include "swapnum/swapnum.h"

namespace {

// Fills an empty record with a one-word number, so that a constant can be the first operand of an
// in-place product. Nothing held by x is released, so it must own no storage on entry. The
// mantissa gets room for 3 words but counts one as used.
void one_word(Heap* heap, BigFloat* x, uint32_t value) {
    x->sign = 1;
    x->exponent = 0;
    x->mantissa.words = heap_alloc_words(heap, 3);
    x->mantissa.words[0] = value;
    x->mantissa.length = 1;
    x->mantissa.capacity = 3;
    x->mantissa.swap_store = nullptr;
    x->mantissa.swap_offset = 0;
}

} // namespace

// Pushes two status segments, text and number, so a caller has to pop twice to clear them.
void pi_push_multiplying(uint64_t pw) {
    status_push_text(L"Multiplying...  ", 'W', 0);
    status_push_number(series_status_digits(pw), 'Y', 1);
}

// Ends one timed phase and starts the next. It relies on a phase already being open, which
// compute() starts at its top; the last phase is closed by compute() itself.
void pi_next_phase(const wchar_t* title) {
    timer_phase_print();
    console_print(title);
    console_print(L"\n");
    timer_phase_start();
}

// Basic Swap keeps every large number in swap between the products that use
// it and takes the Basic Swap reciprocal and inverse square root; Ram Only
// compacts the pool instead.
static void compute(const PiSeries* s, Heap* heap, BigFloat* out, uint64_t p, uint32_t k,
                    int32_t status_level, bool swap) {
    uint64_t pw = p + 2;
    bool show = status_level >= 1;
    if (show) timer_phase_start();
    int64_t t0 = timer_now();
    // Does nothing in Ram Only mode, so the calls below mark where a number lies idle and can
    // leave the pool in Basic Swap.
    auto to_swap = [swap](BigFloat* x) {
        if (swap) bigfloat_move_to_swap(x);
    };

    BigFloat T, Q, X;
    // One level more than the products get, except that k = 0 stays 0: k = 3 gives 4.
    int32_t levels = k > 0 ? (int32_t)k + 1 : 0;
    if (swap)
        series_sum_swap(&s->series, heap, &T, &Q, pw, levels, status_level);
    else
        series_sum_ram(&s->series, heap, &T, &Q, pw, levels, status_level);
    // T is not needed until the sum with b Q, so it stays out of the pool while the two products
    // with Q run.
    to_swap(&T);
    if (show) {
        status_clear_line();
        console_print(L"Finalizing...");
    }
    // The constant is the in-place operand, which leaves Q unchanged for the second product. With
    // term 0 alone (Q = 1, T = 0) Chudnovsky gives 4270934400 / 13591409 = 314.2378, and divided
    // by sqrt(10005) = 100.0250 that is 3.14159.
    one_word(heap, &X, s->q_factor);
    bigfloat_multiply_in_place(heap, &X, &Q, pw, 0);
    to_swap(&X);
    // out serves as the accumulator from here on: b Q, then b Q + T, its reciprocal, and finally
    // Pi. As with X, whatever it held before is overwritten unreleased.
    one_word(heap, out, s->t_factor);
    bigfloat_multiply_in_place(heap, out, &Q, pw, 0);
    // Both products with Q are done, so its storage goes back before the sum needs room.
    bigfloat_release(&Q);
    // T carries its own sign, so an alternating series needs no separate subtraction here.
    bigfloat_add_in_place(heap, out, &T, pw);
    bigfloat_release(&T);
    to_swap(out);

    if (show) status_push_text(L"Iterating: ", 'W', 0);
    if (swap) {
        // The division a Q / (b Q + T) is done as a reciprocal and a product. X sits in swap
        // meanwhile, and the reciprocal joins it there, so both operands of the next product start
        // from swap.
        swapnum_reciprocal_swap(heap, out, pw, (int32_t)k, status_level);
        bigfloat_move_to_swap(out);
    } else {
        bigfloat_reciprocal_in_place(heap, out, pw, k, status_level);
        // X and out are the two numbers still alive. Packing them together gathers the free room
        // for the full-size product that follows.
        bigfloat_compact2(&X, out);
    }
    if (show) {
        status_pop();
        pi_push_multiplying(pw);
    }
    // From here out holds Pi * sqrt(r), about 314.24 for Chudnovsky and 8.886 for Ramanujan.
    // Unlike the one-word products above, both factors are full size, so k is passed on.
    bigfloat_multiply_in_place(heap, out, &X, pw, k);
    // The record is used again for the inverse square root, so the old number has to be released
    // first.
    bigfloat_release(&X);
    if (swap)
        bigfloat_move_to_swap(out);
    else
        bigfloat_compact1(out);

    if (show) {
        // Two pops match the two segments of pi_push_multiplying; the "Iterating: " segment pushed
        // below is a single one and is popped once.
        status_pop();
        status_pop();
        pi_next_phase(L"InvSqrt...");
        status_push_text(L"Iterating: ", 'W', 0);
    }
    // The inverse square root does not depend on the series. Computing it this late means that out
    // is the one other large number kept during the iteration.
    if (swap)
        bigfloat_invsqrt_u32(heap, s->radicand, &X, pw, k, status_level);
    else
        bigfloat_invsqrt_u32_core(heap, s->radicand, &X, pw, k, status_level);
    if (show) {
        status_pop();
        pi_next_phase(L"Final Multiply...");
        pi_push_multiplying(pw);
    }
    // In Basic Swap both factors of the last product start from swap, since out was moved there
    // after the first product.
    to_swap(&X);
    bigfloat_multiply_in_place(heap, out, &X, pw, k);
    bigfloat_release(&X);
    if (show) {
        status_pop();
        status_pop();
        // There is no next phase to open, so the time is printed directly instead of through
        // pi_next_phase. The labeled time counts from t0, taken before the series, and thus covers
        // the whole computation.
        timer_phase_print();
        timer_print_labeled(L"Pi", t0);
    }
}

void pi_compute_ram(const PiSeries* s, Heap* heap, BigFloat* out, uint64_t p, uint32_t k,
                    int32_t status_level) {
    compute(s, heap, out, p, k, status_level, false);
}

void pi_compute_swap(const PiSeries* s, Heap* heap, BigFloat* out, uint64_t p, uint32_t k,
                     int32_t status_level) {
    compute(s, heap, out, p, k, status_level, true);
}

// Named entries of the two series.

void pi_chudnovsky_ram(Heap* heap, BigFloat* out, uint64_t p, uint32_t k, int32_t status_level) {
    pi_compute_ram(&PI_CHUDNOVSKY, heap, out, p, k, status_level);
}
void pi_ramanujan_ram(Heap* heap, BigFloat* out, uint64_t p, uint32_t k, int32_t status_level) {
    pi_compute_ram(&PI_RAMANUJAN, heap, out, p, k, status_level);
}
void pi_chudnovsky_swap(Heap* heap, BigFloat* out, uint64_t p, uint32_t k, int32_t status_level) {
    pi_compute_swap(&PI_CHUDNOVSKY, heap, out, p, k, status_level);
}
void pi_ramanujan_swap(Heap* heap, BigFloat* out, uint64_t p, uint32_t k, int32_t status_level) {
    pi_compute_swap(&PI_RAMANUJAN, heap, out, p, k, status_level);
}
// Takes the working precision as given. The two extra words are added in compute(), so a direct
// caller has to include its own.
void pi_chudnovsky_series_ram(Heap* heap, BigFloat* T, BigFloat* Q, uint64_t pw, int32_t levels,
                              int32_t status_level) {
    series_sum_ram(&PI_CHUDNOVSKY.series, heap, T, Q, pw, levels, status_level);
}
void pi_ramanujan_series_ram(Heap* heap, BigFloat* T, BigFloat* Q, uint64_t pw, int32_t levels,
                             int32_t status_level) {
    series_sum_ram(&PI_RAMANUJAN.series, heap, T, Q, pw, levels, status_level);
}
uint64_t pi_chudnovsky_plan(SeriesPlan* plan, uint64_t M, uint64_t p, int32_t L, int32_t type) {
    return series_plan_build(&PI_CHUDNOVSKY.series, plan, M, p, L, type);
}
uint64_t pi_ramanujan_plan(SeriesPlan* plan, uint64_t M, uint64_t p, int32_t L, int32_t type) {
    return series_plan_build(&PI_RAMANUJAN.series, plan, M, p, L, type);
}
// No precision is passed: the results are exact integers, whose size follows from the term range
// alone.
void pi_chudnovsky_split(Heap* heap, uint64_t first, uint64_t last, BigInt* T, BigInt* Q, BigInt* P,
                         const SeriesPlanStep* step, int32_t depth, uint32_t levels, int32_t flag) {
    series_split_exact(&PI_CHUDNOVSKY.series, heap, first, last, T, Q, P, step, depth, levels,
                       flag);
}
void pi_ramanujan_split(Heap* heap, uint64_t first, uint64_t last, BigInt* T, BigInt* Q, BigInt* P,
                        const SeriesPlanStep* step, int32_t depth, uint32_t levels, int32_t flag) {
    series_split_exact(&PI_RAMANUJAN.series, heap, first, last, T, Q, P, step, depth, levels, flag);
}
void pi_chudnovsky_split_float(Heap* heap, uint64_t first, uint64_t last, BigFloat* T, BigFloat* Q,
                               BigFloat* P, uint64_t c, const SeriesPlanStep* step, int32_t depth,
                               int32_t levels, int32_t flag) {
    series_split_float(&PI_CHUDNOVSKY.series, heap, first, last, T, Q, P, c, step, depth, levels,
                       flag);
}
void pi_ramanujan_split_float(Heap* heap, uint64_t first, uint64_t last, BigFloat* T, BigFloat* Q,
                              BigFloat* P, uint64_t c, const SeriesPlanStep* step, int32_t depth,
                              int32_t levels, int32_t flag) {
    series_split_float(&PI_RAMANUJAN.series, heap, first, last, T, Q, P, c, step, depth, levels,
                       flag);
}
// Takes no step, depth or levels, unlike the split above, since nothing is planned or threaded
// here.
void pi_chudnovsky_split_float_seq(Heap* heap, uint64_t first, uint64_t last, BigFloat* T,
                                   BigFloat* Q, BigFloat* P, uint64_t c) {
    series_split_float_seq(&PI_CHUDNOVSKY.series, heap, first, last, T, Q, P, c);
}
void pi_ramanujan_split_float_seq(Heap* heap, uint64_t first, uint64_t last, BigFloat* T,
                                  BigFloat* Q, BigFloat* P, uint64_t c) {
    series_split_float_seq(&PI_RAMANUJAN.series, heap, first, last, T, Q, P, c);
}
// T_sum and Q_sum are both input and output. As the step goes in front of what they hold, steps
// have to be passed from the last range to the first.
void pi_chudnovsky_series_step_float(Heap* heap, BigFloat* T_sum, BigFloat* Q_sum,
                                     const SeriesPlanStep* step, uint64_t c, int32_t levels,
                                     int32_t flag) {
    // The final argument selects how the step is summed: 0 at the float level, 1 exactly. The two
    // wrappers of a series differ in nothing else.
    series_step_ram(&PI_CHUDNOVSKY.series, heap, T_sum, Q_sum, step, c, levels, flag, 0);
}
void pi_chudnovsky_series_step_exact(Heap* heap, BigFloat* T_sum, BigFloat* Q_sum,
                                     const SeriesPlanStep* step, uint64_t c, int32_t levels,
                                     int32_t flag) {
    series_step_ram(&PI_CHUDNOVSKY.series, heap, T_sum, Q_sum, step, c, levels, flag, 1);
}
void pi_ramanujan_series_step_float(Heap* heap, BigFloat* T_sum, BigFloat* Q_sum,
                                    const SeriesPlanStep* step, uint64_t c, int32_t levels,
                                    int32_t flag) {
    series_step_ram(&PI_RAMANUJAN.series, heap, T_sum, Q_sum, step, c, levels, flag, 0);
}
void pi_ramanujan_series_step_exact(Heap* heap, BigFloat* T_sum, BigFloat* Q_sum,
                                    const SeriesPlanStep* step, uint64_t c, int32_t levels,
                                    int32_t flag) {
    series_step_ram(&PI_RAMANUJAN.series, heap, T_sum, Q_sum, step, c, levels, flag, 1);
}
