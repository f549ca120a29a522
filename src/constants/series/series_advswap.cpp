// The Advanced Swap forms of the series: the merge of two ranges held as swap
// numbers (every product out of core, the sum streamed), and the driver that
// takes the plan's steps from the end of the series, keeps the running sum
// in RAM while the steps fit and in swap from the first step that does not,
// and halves a step too large for memory in swap, with its leaves summed in
// RAM and stored to swap.
//
//   T = T1 Q2 + P1 T2      Q = Q1 Q2      P = P1 P2 (when asked for)
#include "bignum/bignum.h"
#include "constants/series/series.h"
#include "constants/series/series_params.h"
#include "multiply/swap/swapmul.h"
#include "runtime/runtime.h"
#include "settings/settings.h"
#include "swapnum/swapnum.h"

namespace {

// Ranges below this size are one leaf whatever the step's depths.
constexpr uint64_t ADVSWAP_SPLIT_MIN_TERMS = 1000;

int64_t top_of(const SwapFloat* x) {
    return x->exponent + int64_t(x->length);
}

// x = x * y at precision p, x released and replaced; a zero y releases x.
void multiply_replace(Heap* heap, SwapFloat* x, const SwapFloat* y, uint64_t p, uint32_t t,
                      int32_t status) {
    if (x->length == 0) return;
    if (y->length == 0) {
        swapnum_release_advswap(x);
        return;
    }
    SwapFloat r;
    swapmul_multiply_advswap(heap, x, y, &r, p, t, status);
    swapnum_release_advswap(x);
    *x = r;
}

void zero_record(SwapFloat* x) {
    x->sign = 1;
    x->exponent = 0;
    x->length = 0;
    x->capacity = 0;
    x->pointer.file = nullptr;
    x->pointer.offset = 0;
}

// T, Q, P of a RAM range moved to swap, in the order T, Q, P.
void move_range(Heap* heap, BigFloat* T, BigFloat* Q, BigFloat* P, SwapFloat* Ts, SwapFloat* Qs,
                SwapFloat* Ps) {
    swapnum_move_from_ram_advswap(heap, Ts, T);
    swapnum_move_from_ram_advswap(heap, Qs, Q);
    if (Ps) swapnum_move_from_ram_advswap(heap, Ps, P);
}

// The leaf of a swap recursion: [first, last) summed in RAM and stored.
void leaf_to_swap(const SeriesDescriptor* s, Heap* heap, uint64_t first, uint64_t last,
                  SwapFloat* T, SwapFloat* Q, SwapFloat* P, uint64_t c, const SeriesPlanStep* step,
                  int32_t levels, int32_t d) {
    BigFloat Tf, Qf, Pf;
    if (step->float_level) {
        series_split_float(s, heap, first, last, &Tf, &Qf, &Pf, c, step, 0, levels, d);
    } else {
        BigInt Ti, Qi, Pi;
        series_split_exact(s, heap, first, last, &Ti, &Qi, &Pi, step, 0, (uint32_t)levels, d);
        series_exact_to_float(s, first, &Ti, &Qi, &Pi, &Tf, &Qf, &Pf);
    }
    move_range(heap, &Tf, &Qf, &Pf, T, Q, P);
}

void split_rec(const SeriesDescriptor* s, Heap* heap, uint64_t a, uint64_t b, SwapFloat* T,
               SwapFloat* Q, SwapFloat* P, uint64_t c, const SeriesPlanStep* step, uint32_t depth,
               int32_t levels, int32_t d, bool upper) {
    uint32_t leaf_depth = upper ? step->hntt_depth : step->ram_depth;
    if (depth == leaf_depth || b - a < ADVSWAP_SPLIT_MIN_TERMS) {
        if (upper) {
            if (d > 0) status_push_text(L":", 'G', 0);
            split_rec(s, heap, a, b, T, Q, P, c, step, 0, levels, d, false);
            if (d > 0) status_pop();
            return;
        }
        const bool mark = d > 0 && step->swap_merge;
        if (mark) status_push_text(L":", 'G', 0);
        leaf_to_swap(s, heap, a, b, T, Q, P, c, step, levels, d);
        if (mark) status_pop();
        return;
    }
    const uint64_t m = s->split_point(s, a, b);
    SwapFloat Tl, Ql, Pl, Tr, Qr, Pr;
    if (d > 0) status_push_text(L"0", 'G', 0);
    const bool trim_p = s->advswap_trim_p & (upper ? SERIES_TRIM_P_UPPER : SERIES_TRIM_P_LOWER);
    split_rec(s, heap, a, m, &Tl, &Ql, &Pl, c, step, depth + 1, levels, d, upper);
    swapnum_trim_low_zeros_advswap(&Ql);
    if (trim_p) swapnum_trim_low_zeros_advswap(&Pl);
    if (d > 0) {
        status_pop();
        status_push_text(L"1", 'G', 0);
    }
    split_rec(s, heap, m, b, &Tr, &Qr, &Pr, c, step, depth + 1, levels, d, upper);
    swapnum_trim_low_zeros_advswap(&Qr);
    if (trim_p) swapnum_trim_low_zeros_advswap(&Pr);
    if (d > 0) {
        status_pop();
        status_push_text(L"-", 'Y', 0);
    }
    series_merge_advswap(heap, T, Q, P, &Tl, &Ql, &Pl, &Tr, &Qr, &Pr, series_precision_at(s, c, a),
                         series_precision_at(s, c, m), (uint32_t)levels, d);
    if (d > 0) status_pop();
}

// The running sum moves to swap once, T before Q.
void running_sum_to_swap(Heap* heap, SwapFloat* T, SwapFloat* Q, BigFloat* T_sum, BigFloat* Q_sum) {
    if (T->length != 0) return;
    swapnum_move_from_ram_advswap(heap, T, T_sum);
    swapnum_move_from_ram_advswap(heap, Q, Q_sum);
}

// The step [first, last) (as three new swap numbers) merged in front of the
// running sum in swap, which it replaces.
void merge_in_front(const SeriesDescriptor* s, Heap* heap, SwapFloat* T, SwapFloat* Q,
                    SwapFloat* Ts, SwapFloat* Qs, SwapFloat* Ps, const SeriesPlanStep* step,
                    uint64_t c, int32_t levels, int32_t d) {
    SwapFloat Tn, Qn;
    series_merge_advswap(heap, &Tn, &Qn, nullptr, Ts, Qs, Ps, T, Q, nullptr,
                         series_precision_at(s, c, step->first),
                         series_precision_at(s, c, step->last), (uint32_t)levels, d);
    *T = Tn;
    *Q = Qn;
}

} // namespace

void series_signed_sum_advswap(Heap* heap, SwapFloat* A, SwapFloat* B, SwapFloat* out,
                               uint64_t precision) {
    if (A->length == 0 || B->length == 0) {
        if (A->length != 0 || B->length != 0) fatal_error(L"GFPs: Zero encountered.");
        zero_record(out);
        return;
    }
    if (A->sign == B->sign) {
        swapnum_mag_add_advswap(heap, A, B, out, precision);
        out->sign = A->sign;
    } else if (top_of(A) > top_of(B)) {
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
    if (out->length == 0) out->sign = 1;
    swapnum_release_advswap(A);
    swapnum_release_advswap(B);
}

void series_merge_advswap(Heap* heap, SwapFloat* T, SwapFloat* Q, SwapFloat* P, SwapFloat* T1,
                          SwapFloat* Q1, SwapFloat* P1, SwapFloat* T2, SwapFloat* Q2, SwapFloat* P2,
                          uint64_t precision, uint64_t cross_precision, uint32_t thread_levels,
                          int32_t status) {
    const uint32_t t = thread_levels < run_thread_exponent ? thread_levels : run_thread_exponent;
    if (status >= 1) {
        uint64_t l = T1->length > T2->length ? T1->length : T2->length;
        status_push_text(L"  ", 'T', 0);
        status_push_number(series_status_digits(l), 'Y', 0);
        status_push_text(L" 0M", 'T', 2);
    }
    if (T2->length != 0) multiply_replace(heap, T2, P1, cross_precision, t, status);
    if (!P) swapnum_release_advswap(P1);
    if (status >= 1) {
        status_pop();
        status_push_text(L" 1M", 'T', 1);
    }
    multiply_replace(heap, T1, Q2, precision, t, status);
    if (status >= 1) {
        status_pop();
        status_push_text(L" 2A", 'T', 1);
    }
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
void arccoth_merge_advswap(Heap* heap, SwapFloat* T, SwapFloat* Q, SwapFloat* P, SwapFloat* T1,
                           SwapFloat* Q1, SwapFloat* P1, SwapFloat* T2, SwapFloat* Q2,
                           SwapFloat* P2, uint64_t precision, uint64_t cross_precision,
                           uint32_t thread_levels, int32_t status) {
    series_merge_advswap(heap, T, Q, P, T1, Q1, P1, T2, Q2, P2, precision, cross_precision,
                         thread_levels, status);
}

void series_split_advswap_rec(const SeriesDescriptor* s, Heap* heap, uint64_t a, uint64_t b,
                              SwapFloat* T, SwapFloat* Q, SwapFloat* P, uint64_t c,
                              const SeriesPlanStep* step, uint32_t depth, int32_t levels,
                              int32_t d) {
    split_rec(s, heap, a, b, T, Q, P, c, step, depth, levels, d, true);
}

void series_split_advswap_to_ram(const SeriesDescriptor* s, Heap* heap, uint64_t a, uint64_t b,
                                 SwapFloat* T, SwapFloat* Q, SwapFloat* P, uint64_t c,
                                 const SeriesPlanStep* step, uint32_t depth, int32_t levels,
                                 int32_t d) {
    split_rec(s, heap, a, b, T, Q, P, c, step, depth, levels, d, false);
}

void series_split_advswap(const SeriesDescriptor* s, Heap* heap, SwapFloat* T, SwapFloat* Q,
                          const SeriesPlanStep* step, uint64_t c, int32_t levels, int32_t d) {
    SwapFloat Ts, Qs, Ps;
    if (step->hntt_depth > 0 || step->hntt_overflow)
        series_split_advswap_rec(s, heap, step->first, step->last, &Ts, &Qs, &Ps, c, step, 0,
                                 levels, d);
    else
        series_split_advswap_to_ram(s, heap, step->first, step->last, &Ts, &Qs, &Ps, c, step, 0,
                                    levels, d);
    merge_in_front(s, heap, T, Q, &Ts, &Qs, &Ps, step, c, levels, d);
}

void series_sum_to_swap(const SeriesDescriptor* s, Heap* heap, SwapFloat* T, SwapFloat* Q,
                        BigFloat* T_sum, BigFloat* Q_sum, const SeriesPlanStep* step, uint64_t c,
                        int32_t levels, int32_t d) {
    if (d > 0) status_push_text(L":", 'G', 0);
    // Summed as the step says (exact or at the float level), so a step that
    // meets the running sum already in swap gets the words it gets in RAM.
    SwapFloat Ts, Qs, Ps;
    leaf_to_swap(s, heap, step->first, step->last, &Ts, &Qs, &Ps, c, step, levels, d);
    if (d > 0) status_pop();
    running_sum_to_swap(heap, T, Q, T_sum, Q_sum);
    merge_in_front(s, heap, T, Q, &Ts, &Qs, &Ps, step, c, levels, d);
}

void series_sum_advswap(const SeriesDescriptor* s, Heap* heap, SwapFloat* T, SwapFloat* Q,
                        uint64_t p, int32_t levels, int32_t status_level) {
    int32_t d = status_level >= 2 ? status_level : 0;
    SeriesPlan plan;
    uint64_t N = series_plan_build(s, &plan, heap_free_bytes(heap), p, levels, 3);
    if (status_level >= 1) {
        console_print(L"Summing Series:  ");
        console_print_grouped(N, 0);
        console_print(L" terms\n");
    }
    BigFloat T_sum, Q_sum;
    if (N < SERIES_SEQUENTIAL_TERMS) {
        series_split_float_seq(s, heap, 0, N, &T_sum, &Q_sum, nullptr, p);
        swapnum_move_from_ram_advswap(heap, T, &T_sum);
        swapnum_move_from_ram_advswap(heap, Q, &Q_sum);
        series_plan_release(&plan);
        return;
    }
    SeriesPlanStep* step = &plan.steps[--plan.count];
    if (status_level >= 1) {
        status_push_text(L"Summing...  ", 'W', 0);
        status_push_percent(0, N);
    }
    // Status level 0 leaves the console alone.
    if (d >= 1)
        series_status_push_steps_left(plan.count);
    else if (status_level >= 1)
        status_redraw_now();
    zero_record(T);
    zero_record(Q);
    series_split_float(s, heap, step->first, step->last, &T_sum, &Q_sum, nullptr, p, step, 0,
                       levels, d);
    if (d >= 1) series_status_pop(3);
    if (status_level >= 1) series_status_pop(1);
    while (plan.count) {
        step = &plan.steps[--plan.count];
        if (status_level >= 1) status_push_percent(N - step->last, N);
        if (d >= 1)
            series_status_push_steps_left(plan.count);
        else if (status_level >= 1)
            status_redraw();
        if (step->hntt_depth > 0 || step->ram_depth > 0) {
            running_sum_to_swap(heap, T, Q, &T_sum, &Q_sum);
            series_split_advswap(s, heap, T, Q, step, p, levels, d);
        } else if (step->swap_merge || T->length != 0) {
            // A step after the running sum went to swap merges in swap too:
            // the sum never comes back to RAM.
            series_sum_to_swap(s, heap, T, Q, &T_sum, &Q_sum, step, p, levels, d);
        } else {
            series_step_ram(s, heap, &T_sum, &Q_sum, step, p, levels, d, step->float_level == 0);
        }
        if (d >= 1) series_status_pop(3);
        if (status_level >= 1) series_status_pop(1);
    }
    running_sum_to_swap(heap, T, Q, &T_sum, &Q_sum);
    if (status_level >= 1) series_status_pop(1);
    series_plan_release(&plan);
}
