// The driver of a series in every memory mode: the plan's steps summed from
// the last to the first, each merged in front of the running sum of the
// terms after it, with the progress display of the status line; and the
// recursion of the swap modes, which halves a step too large for the pool
// down to pieces summed in RAM, each finished half waiting in swap.
//
// The driver and the recursion are one body each, a template over the
// record of the mode; a record holds what its mode does differently:
//
//   record              a step meets the running sum          halves of a step
//   SeriesRam           in the pool, blocks moved down it     -
//   SeriesBasicSwap     in swap from the first step that      BigFloats, the left one
//                       halves or merges there                moved to swap
//   SeriesAdvancedSwap  in the pool until a step does not     SwapFloats with their
//                       fit, in swap files from then on       low zero words trimmed
#include "bignum/bignum.h"
#include "constants/series/series.h"
#include "constants/series/series_params.h"
#include "runtime/runtime.h"
#include "swapnum/swapnum.h"

namespace {

// Ranges below this size are one leaf whatever the step's depths.
constexpr uint64_t SWAP_SPLIT_MIN_TERMS = 1000;

// The sum of the terms after the step in hand. It starts in the pool (T, Q:
// the caller's records; in Advanced Swap the driver's own). Basic Swap parks
// it in swap from the first step that halves or merges there (in_swap);
// Advanced Swap moves it once into the caller's swap numbers (T_swap's
// length 0 until then). Neither brings it back.
struct RunningSum {
    BigFloat* T;
    BigFloat* Q;
    bool in_swap;
    SwapFloat* T_swap;
    SwapFloat* Q_swap;
};

// T, Q, P of [a, b) as new numbers of the mode: halved down to the step's
// depth, ranges of SWAP_SPLIT_MIN_TERMS or more only; the upper recursion
// (to hntt_depth) hands its leaves to the lower one under a ":" mark, the
// lower one (to ram_depth) sums its leaves in RAM. The halves meet in the
// mode's merge, those of an exact step uncut where the mode keeps the words
// of Ram Only.
template <class M>
void split_in_swap(const SeriesDescriptor* s, Heap* heap, uint64_t a, uint64_t b,
                   typename M::Number* T, typename M::Number* Q, typename M::Number* P, uint64_t c,
                   const SeriesPlanStep* step, uint32_t depth, int32_t levels, int32_t d,
                   bool upper) {
    if (depth == (upper ? step->hntt_depth : step->ram_depth) || b - a < SWAP_SPLIT_MIN_TERMS) {
        if (upper) {
            if (d > 0) status_push_text(L":", 'G', 0);
            split_in_swap<M>(s, heap, a, b, T, Q, P, c, step, 0, levels, d, false);
            if (d > 0) status_pop();
            return;
        }
        const bool mark = d > 0 && step->swap_merge;
        if (mark) status_push_text(L":", 'G', 0);
        M::leaf(s, heap, a, b, T, Q, P, c, step, levels, d);
        if (mark) status_pop();
        return;
    }
    const uint64_t m = s->split_point(s, a, b);
    typename M::Number Tl, Ql, Pl, Tr, Qr, Pr;
    if (d > 0) status_push_text(L"0", 'G', 0);
    split_in_swap<M>(s, heap, a, m, &Tl, &Ql, &Pl, c, step, depth + 1, levels, d, upper);
    M::half_done(s, &Ql, &Pl, upper);
    M::wait(&Tl, &Ql, &Pl);
    if (d > 0) {
        status_pop();
        status_push_text(L"1", 'G', 0);
    }
    split_in_swap<M>(s, heap, m, b, &Tr, &Qr, &Pr, c, step, depth + 1, levels, d, upper);
    M::half_done(s, &Qr, &Pr, upper);
    int marks = 0;
    if (d > 0) {
        status_pop();
        marks = M::push_merge_mark(&Tl, &Tr);
    }
    const bool uncut = M::EXACT_HALVES_UNCUT && step->float_level == 0;
    M::merge(heap, T, Q, P, &Tl, &Ql, &Pl, &Tr, &Qr, &Pr,
             uncut ? SERIES_NO_CUT : series_precision_at(s, c, a),
             uncut ? SERIES_NO_CUT : series_precision_at(s, c, m), levels, d);
    if (d > 0) series_status_pop(marks);
}

// Every step summed and merged in the pool.
struct SeriesRam {
    static constexpr int32_t PLAN_MODE = 1;
    static constexpr bool BARE_TERM_COUNT = true;

    static void step(const SeriesDescriptor* s, Heap* heap, RunningSum* r,
                     const SeriesPlanStep* step, uint64_t c, int32_t levels, int32_t d) {
        series_step_ram(s, heap, r->T, r->Q, step, c, levels, d, step->float_level == 0);
    }
    static void finish(Heap*, RunningSum*) {}
};

// BigFloats whose words wait in swap: a step too large for the pool halves
// with each finished left half in swap, and large merges move every operand
// to swap before each product, so the pool holds little more than one
// product's operands and working set.
struct SeriesBasicSwap {
    typedef BigFloat Number;
    static constexpr int32_t PLAN_MODE = 2;
    static constexpr bool BARE_TERM_COUNT = true;
    // The halves of an exact step merge uncut: the step's numbers are the
    // exact integers of the Ram Only step, whatever the size estimates say.
    static constexpr bool EXACT_HALVES_UNCUT = true;

    static void leaf(const SeriesDescriptor* s, Heap* heap, uint64_t a, uint64_t b, BigFloat* T,
                     BigFloat* Q, BigFloat* P, uint64_t c, const SeriesPlanStep* step,
                     int32_t levels, int32_t d) {
        series_split_ram(s, heap, a, b, T, Q, P, c, step, levels, d, step->float_level == 0);
        bigfloat_strip_low_zeros(heap, Q);
        bigfloat_strip_low_zeros(heap, P);
    }
    static void half_done(const SeriesDescriptor*, BigFloat*, BigFloat*, bool) {}
    static void wait(BigFloat* T, BigFloat* Q, BigFloat* P) {
        bigfloat_move_to_swap(T);
        bigfloat_move_to_swap(Q);
        bigfloat_move_to_swap(P);
    }
    static int push_merge_mark(const BigFloat* Tl, const BigFloat* Tr) {
        const uint64_t l1 = Tl->mantissa.length, l2 = Tr->mantissa.length;
        series_status_push_size(L"-  ", l1 > l2 ? l1 : l2);
        return 2;
    }
    static void merge(Heap* heap, BigFloat* T, BigFloat* Q, BigFloat* P, BigFloat* Tl,
                      BigFloat* Ql, BigFloat* Pl, BigFloat* Tr, BigFloat* Qr, BigFloat* Pr,
                      uint64_t pa, uint64_t pm, int32_t levels, int32_t) {
        series_merge_swap(heap, T, Q, P, Tl, Ql, Pl, Tr, Qr, Pr, pa, pm, (uint32_t)levels);
    }

    static void step(const SeriesDescriptor* s, Heap* heap, RunningSum* r,
                     const SeriesPlanStep* plan_step, uint64_t c, int32_t levels, int32_t d) {
        // The running sum leaves the pool to the first step that halves or
        // merges in swap; from then on it waits in swap before every later
        // step and merges there, whatever order the plan gives its steps.
        r->in_swap = r->in_swap || plan_step->ram_depth || plan_step->swap_merge;
        SeriesPlanStep st = *plan_step;
        if (r->in_swap) {
            bigfloat_move_to_swap(r->T);
            bigfloat_move_to_swap(r->Q);
            st.swap_merge = 1;
        }
        const uint64_t pa = series_precision_at(s, c, st.first),
                       pb = series_precision_at(s, c, st.last);
        BigFloat Ts, Qs, Ps, Tn, Qn;
        split_in_swap<SeriesBasicSwap>(s, heap, st.first, st.last, &Ts, &Qs, &Ps, c, &st, 0,
                                       levels, d, false);
        if (d > 0) series_status_push_size(L"  ", Ts.mantissa.length);
        if (st.swap_merge) {
            series_merge_swap(heap, &Tn, &Qn, nullptr, &Ts, &Qs, &Ps, r->T, r->Q, nullptr, pa, pb,
                              (uint32_t)levels);
            bigfloat_move_to_swap(&Tn);
            bigfloat_move_to_swap(&Qn);
        } else {
            BigFloat none = bigfloat_empty();
            series_merge_float_ram(heap, &Tn, &Qn, nullptr, &Ts, &Qs, &Ps, r->T, r->Q, &none, pa,
                                   pb, levels);
            bigfloat_compact2(&Tn, &Qn);
        }
        *r->T = Tn;
        *r->Q = Qn;
        if (d > 0) series_status_pop(2);
    }
    static void finish(Heap*, RunningSum*) {}
};

// Swap numbers in striped files: the running sum stays in the pool while the
// steps fit and moves to swap files at the first that does not; a step too
// large for memory halves on swap numbers, merged out of core, its leaves
// summed in RAM and stored.
struct SeriesAdvancedSwap {
    typedef SwapFloat Number;
    static constexpr int32_t PLAN_MODE = 3;
    // The term count is always shown with "Summing Series:".
    static constexpr bool BARE_TERM_COUNT = false;
    static constexpr bool EXACT_HALVES_UNCUT = false;

    static void leaf(const SeriesDescriptor* s, Heap* heap, uint64_t a, uint64_t b, SwapFloat* T,
                     SwapFloat* Q, SwapFloat* P, uint64_t c, const SeriesPlanStep* step,
                     int32_t levels, int32_t d) {
        BigFloat Tf, Qf, Pf;
        series_split_ram(s, heap, a, b, &Tf, &Qf, &Pf, c, step, levels, d, step->float_level == 0);
        swapnum_move_from_ram_advswap(heap, T, &Tf);
        swapnum_move_from_ram_advswap(heap, Q, &Qf);
        swapnum_move_from_ram_advswap(heap, P, &Pf);
    }
    // Q's low zero words go after each half, and P's too where the instance
    // asks for it in this recursion.
    static void half_done(const SeriesDescriptor* s, SwapFloat* Q, SwapFloat* P, bool upper) {
        swapnum_trim_low_zeros_advswap(Q);
        if (s->advswap_trim_p & (upper ? SERIES_TRIM_P_UPPER : SERIES_TRIM_P_LOWER))
            swapnum_trim_low_zeros_advswap(P);
    }
    static void wait(SwapFloat*, SwapFloat*, SwapFloat*) {}
    // The merge shows the size itself.
    static int push_merge_mark(const SwapFloat*, const SwapFloat*) {
        status_push_text(L"-", 'Y', 0);
        return 1;
    }
    static void merge(Heap* heap, SwapFloat* T, SwapFloat* Q, SwapFloat* P, SwapFloat* Tl,
                      SwapFloat* Ql, SwapFloat* Pl, SwapFloat* Tr, SwapFloat* Qr, SwapFloat* Pr,
                      uint64_t pa, uint64_t pm, int32_t levels, int32_t d) {
        series_merge_advswap(heap, T, Q, P, Tl, Ql, Pl, Tr, Qr, Pr, pa, pm, (uint32_t)levels, d);
    }

    // The running sum moves to swap once, T before Q.
    static void to_swap(Heap* heap, RunningSum* r) {
        if (r->T_swap->length != 0) return;
        swapnum_move_from_ram_advswap(heap, r->T_swap, r->T);
        swapnum_move_from_ram_advswap(heap, r->Q_swap, r->Q);
    }
    static void step(const SeriesDescriptor* s, Heap* heap, RunningSum* r,
                     const SeriesPlanStep* step, uint64_t c, int32_t levels, int32_t d) {
        SwapFloat Ts, Qs, Ps;
        if (step->hntt_depth > 0 || step->ram_depth > 0) {
            // Halved in swap, the running sum out of the pool first.
            to_swap(heap, r);
            split_in_swap<SeriesAdvancedSwap>(s, heap, step->first, step->last, &Ts, &Qs, &Ps, c,
                                              step, 0, levels, d,
                                              step->hntt_depth > 0 || step->hntt_overflow);
        } else if (step->swap_merge || r->T_swap->length != 0) {
            // Summed in RAM as the step says (exact or at the float level),
            // so a step that meets the running sum already in swap gets the
            // words it gets in RAM, then stored; a step after the running sum
            // went to swap merges in swap too.
            if (d > 0) status_push_text(L":", 'G', 0);
            leaf(s, heap, step->first, step->last, &Ts, &Qs, &Ps, c, step, levels, d);
            if (d > 0) status_pop();
            to_swap(heap, r);
        } else {
            series_step_ram(s, heap, r->T, r->Q, step, c, levels, d, step->float_level == 0);
            return;
        }
        SwapFloat Tn, Qn;
        series_merge_advswap(heap, &Tn, &Qn, nullptr, &Ts, &Qs, &Ps, r->T_swap, r->Q_swap, nullptr,
                             series_precision_at(s, c, step->first),
                             series_precision_at(s, c, step->last), (uint32_t)levels, d);
        *r->T_swap = Tn;
        *r->Q_swap = Qn;
    }
    static void finish(Heap* heap, RunningSum* r) { to_swap(heap, r); }
};

// The plan's last step, the tail of the series, is summed first at the float
// level in RAM in every mode; the others go to the mode's step.
template <class M>
void sum(const SeriesDescriptor* s, Heap* heap, RunningSum* r, uint64_t pw, int32_t levels,
         int32_t status_level) {
    // The recursions show their markers only from status level 2.
    const int32_t d = status_level >= 2 ? status_level : 0;
    const uint64_t free_bytes = heap_free_bytes(heap);
    SeriesPlan plan;
    const uint64_t N = s->plan ? s->plan(s, &plan, free_bytes, pw, levels, M::PLAN_MODE)
                               : series_plan_build(s, &plan, free_bytes, pw, levels, M::PLAN_MODE);
    if (status_level >= 1) {
        if (s->title)
            console_print(s->title);
        else if (!(M::BARE_TERM_COUNT && s->bare_term_count))
            console_print(L"Summing Series:  ");
        console_print_grouped(N, 0);
        console_print(L" terms\n");
    }
    if (N < SERIES_SEQUENTIAL_TERMS) {
        series_split_float_seq(s, heap, 0, N, r->T, r->Q, nullptr, pw);
        M::finish(heap, r);
        series_plan_release(&plan);
        return;
    }

    SeriesPlanStep* step = &plan.steps[--plan.count];
    if (status_level >= 1) {
        status_push_text(L"Summing...  ", 'W', 0);
        status_push_percent(0, N);
    }
    // Status level 0 leaves the console alone (the Stress Test's testers).
    if (d >= 1)
        series_status_push_steps_left(plan.count);
    else if (status_level >= 1)
        status_redraw_now();
    series_split_float(s, heap, step->first, step->last, r->T, r->Q, nullptr, pw, step, 0, levels,
                       d);
    if (d >= 1) series_status_pop(3);
    if (status_level >= 1) series_status_pop(1);

    while (plan.count) {
        step = &plan.steps[--plan.count];
        if (status_level >= 1) status_push_percent(N - step->last, N);
        if (d >= 1)
            series_status_push_steps_left(plan.count);
        else if (status_level >= 1)
            status_redraw();
        M::step(s, heap, r, step, pw, levels, d);
        if (d >= 1) series_status_pop(3);
        if (status_level >= 1) series_status_pop(1);
    }
    M::finish(heap, r);
    if (status_level >= 1) series_status_pop(1);
    series_plan_release(&plan);
}

} // namespace

void series_sum_ram(const SeriesDescriptor* s, Heap* heap, BigFloat* T, BigFloat* Q, uint64_t pw,
                    int32_t levels, int32_t status_level) {
    RunningSum r = {T, Q, false, nullptr, nullptr};
    sum<SeriesRam>(s, heap, &r, pw, levels, status_level);
}

void series_sum_swap(const SeriesDescriptor* s, Heap* heap, BigFloat* T, BigFloat* Q, uint64_t pw,
                     int32_t levels, int32_t status_level) {
    RunningSum r = {T, Q, false, nullptr, nullptr};
    sum<SeriesBasicSwap>(s, heap, &r, pw, levels, status_level);
}

void series_sum_advswap(const SeriesDescriptor* s, Heap* heap, SwapFloat* T, SwapFloat* Q,
                        uint64_t p, int32_t levels, int32_t status_level) {
    BigFloat T_sum, Q_sum;
    *T = swapfloat_zero();
    *Q = swapfloat_zero();
    RunningSum r = {&T_sum, &Q_sum, false, T, Q};
    sum<SeriesAdvancedSwap>(s, heap, &r, p, levels, status_level);
}

void series_split_swap(const SeriesDescriptor* s, Heap* heap, uint64_t first, uint64_t last,
                       BigFloat* T, BigFloat* Q, BigFloat* P, uint64_t c,
                       const SeriesPlanStep* step, uint32_t depth, int32_t levels, int32_t flag) {
    split_in_swap<SeriesBasicSwap>(s, heap, first, last, T, Q, P, c, step, depth, levels, flag,
                                   false);
}
