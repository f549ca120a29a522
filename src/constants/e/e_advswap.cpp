// Advanced Swap e: the series split in two recursion levels whose numbers
// live in swap files, the upper one as deep as it takes for one Hybrid NTT
// product of the pieces to fit the pool, the lower one E_SWAP_HALVINGS more;
// the leaves are summed exactly in RAM and stored. Every merge is exact and
// out of core; then one reciprocal and one product at pp = p + 2 words:
//
//   exp(1):   e = 2 + T (1/Q)      exp(-1):   e = (1/T) Q
#include "constants/e/e_internal.h"
#include "multiply/swap/swapmul.h"
#include "settings/settings.h"
#include "swap/swap.h"
#include "swapnum/swapnum.h"

namespace {

// The leaf of the lower level: [first, last) summed in RAM and stored, the
// numerators first; the stores start above the low zero words the RAM merges
// moved into the shifts.
void leaf_to_swap(const ESeries* s, Heap* heap, uint64_t first, uint64_t last, SwapFloat* T,
                  SwapFloat* Q, const SeriesPlanStep* step, int32_t levels, int32_t status) {
    BigInt Ti[2], Qi;
    // With split_depth 1, as e_series_advswap sets it, e_split_top halves the leaf once more
    // before threads take over. The numerators land in the first count entries of Ti, over the
    // common Qi.
    e_split_top(s, heap, first, last, Ti, &Qi, step, 0, levels, status);
    for (uint32_t j = 0; j < s->count; j++)
        swapnum_store_from_ram_advswap(&T[j], &Ti[j], 1);
    swapnum_store_from_ram_advswap(Q, &Qi, 1);
    // A leaf's Q is the product first+1 to last, so its even factors build up whole zero words at
    // the low end, which later merges would otherwise carry along.
    swapnum_trim_low_zeros_advswap(Q);
}

} // namespace

// One body serves both levels. With upper set it halves down to hntt_depth, then calls itself on
// the same range with upper clear and depth back at 0, halves down to ram_depth and hands each
// piece to leaf_to_swap. For hntt_depth 1 and ram_depth 2 a long series gives 2 * 4 = 8 leaves,
// joined by three layers of merges.
void e_split_advswap(const ESeries* s, Heap* heap, uint64_t first, uint64_t last, SwapFloat* T,
                     SwapFloat* Q, const SeriesPlanStep* step, uint32_t depth, int32_t levels,
                     int32_t status, bool upper) {
    const uint32_t leaf_depth = upper ? step->hntt_depth : step->ram_depth;
    // The depth test is an equality, so a depth that starts beyond leaf_depth stops only through
    // the term limit. A range under E_SPLIT_MT_TERMS drops through both levels at once, since the
    // lower call meets the same limit at depth 0.
    if (depth == leaf_depth || last - first < E_SPLIT_MT_TERMS) {
        // The marks nest: with hntt_depth 1, the second lower quarter of the first upper half has
        // pushed 0 : 0 1 : in that order before e_split_top adds its own.
        const bool mark = status > 0 && (upper ? step->hntt_overflow : step->swap_merge);
        if (mark) status_push_text(L":", 'G', 0);
        if (upper)
            e_split_advswap(s, heap, first, last, T, Q, step, 0, levels, status, false);
        else
            leaf_to_swap(s, heap, first, last, T, Q, step, levels, status);
        if (mark) status_pop();
        return;
    }
    const uint64_t m = e_split_point(first, last);
    SwapFloat Tl[2], Tr[2], Ql, Qr;
    if (status > 0) status_push_text(L"0", 'G', 0);
    e_split_advswap(s, heap, first, m, Tl, &Ql, step, depth + 1, levels, status, upper);
    if (status > 0) {
        status_pop();
        status_push_text(L"1", 'G', 0);
    }
    e_split_advswap(s, heap, m, last, Tr, &Qr, step, depth + 1, levels, status, upper);
    if (status > 0) {
        status_pop();
        status_push_text(L"-", 'Y', 0);
    }
    // The left range's term count settles the sign. For E_EXPM1, 500 left terms give mask 0 and
    // T_l Q_r + T_r, while 501 give mask 1 and T_l Q_r - T_r.
    series_merge_tq_advswap(heap, s->count, T, Q, Tl, &Ql, Tr, &Qr, e_subtract_mask(s, m - first),
                            (uint32_t)levels, status);
    if (status > 0) status_pop();
}

// Counts the halvings until one product fits. For pp = 1000000 the sizes run 500050, 250030,
// 125020; if only the last fits free_bytes, L is 2. When the first size fits, L is 0 and the upper
// level passes straight to the lower one.
uint32_t e_upper_depth_advswap(uint64_t pp, uint32_t k, uint64_t free_bytes) {
    uint64_t x = (pp + 100) / 2;
    uint32_t L = 0;
    while (mulsize_hntt_bytes(x, k) > free_bytes) {
        // x falls to 10 words, where a halving no longer changes it.
        if ((x + 10) / 2 == x) series_fatal_insufficient_memory();
        L++;
        x = (x + 10) / 2;
    }
    return L;
}

void e_series_advswap(const ESeries* s, Heap* heap, SwapFloat* T, SwapFloat* Q, uint64_t pp,
                      uint32_t k, bool show, int32_t status) {
    // The depth is settled before anything is taken from the pool.
    const uint32_t L = e_upper_depth_advswap(pp, k, heap_free_bytes(heap));
    // With show set this leaves the summing text on the status stack; compute_advswap pops it
    // after the series returns.
    const uint64_t n = e_series_begin(pp, show);
    SeriesPlanStep step = {};
    step.precision = pp;
    step.first = 1;
    step.last = n;
    step.split_depth = 1;
    step.ram_depth = E_SWAP_HALVINGS;
    step.hntt_depth = L;
    step.swap_merge = 1;
    step.hntt_overflow = 1;
    // For k = 0 the thread levels are 0, which keeps e_split_mt from starting threads. For k = 3
    // they are 4, so e_split_mt cuts a long range into up to 2^4 = 16 pieces running side by side.
    e_split_advswap(s, heap, 1, n, T, Q, &step, 0, k > 0 ? (int32_t)k + 1 : 0, status, true);
}

void e_put_integer_word_advswap(SwapFloat* x) {
    // An exponent of -length puts the top word just below the point, so the appended word has
    // weight B^0. The file also needs room: an offset of 8 bytes and a length of 5 put the new
    // word at index 7, which takes a capacity of at least 8.
    if (x->exponent + int64_t(x->length) != 0 || x->pointer.offset / 4 + x->length >= x->capacity)
        fatal_assertion(L"Critical Algorithmic Failure: ", L"e", L"Fraction out of range");
    const uint32_t two = 2;
    raidfile_write(x->pointer.file, x->pointer.offset + 4 * x->length, &two, 4, run_io_buffer,
                   run_io_buffer_bytes);
    x->length++;
}

// Replaces d by f / d on the same record: first d becomes its own reciprocal, then that is
// multiplied by f. f is left for the caller to release.
void e_quotient_advswap(Heap* heap, SwapFloat* d, const SwapFloat* f, uint64_t pp, uint32_t k,
                        int32_t status, bool show) {
    if (show) status_push_text(L"Iterating: ", 'W', 0);
    swapnum_reciprocal_advswap(heap, d, pp, (int32_t)k, status);
    if (show) {
        status_pop();
        e_push_multiplying(pp);
    }
    swapnum_mul_inplace_advswap(heap, d, f, pp, (int32_t)k, status);
    if (show) series_status_pop(2);
}

namespace {

void compute_advswap(const ESeries* s, Heap* heap, SwapFloat* out, uint64_t p, uint32_t k,
                     int32_t status) {
    const uint64_t pp = p + 2;
    const bool show = status > 0;
    int64_t t0 = timer_now();
    // A single T record is enough only for a series with count 1; E_VERIFY would write its second
    // numerator past it.
    SwapFloat T, Q;
    e_series_advswap(s, heap, &T, &Q, pp, k, show, status);
    if (show) status_pop();
    // exp(1): 1/Q times T, exp(-1): 1/T times Q.
    const bool exp1 = s == &E_EXP1;
    SwapFloat* d = exp1 ? &Q : &T;
    SwapFloat* f = exp1 ? &T : &Q;
    e_quotient_advswap(heap, d, f, pp, k, status, show);
    swapnum_release_advswap(f);
    // The exp(1) sum starts at 1/2!, so 1/0! + 1/1! = 2 is still to be added. For exp(-1) those
    // two terms cancel, and Q/T is already e.
    if (exp1) e_put_integer_word_advswap(d);
    *out = *d;
    if (show) {
        timer_phase_print();
        timer_print_labeled(L"e", t0);
    }
}

} // namespace

void e_exp1_compute_advswap(Heap* heap, SwapFloat* out, uint64_t p, uint32_t k,
                            int32_t status_level) {
    compute_advswap(&E_EXP1, heap, out, p, k, status_level);
}

void e_expm1_compute_advswap(Heap* heap, SwapFloat* out, uint64_t p, uint32_t k,
                             int32_t status_level) {
    compute_advswap(&E_EXPM1, heap, out, p, k, status_level);
}

// Named entries of the two recursion levels and the merges.

void e_exp1_bsr_advswap(Heap* heap, uint64_t first, uint64_t last, SwapFloat* T, SwapFloat* Q,
                        const SeriesPlanStep* step, int32_t depth, int32_t levels, int32_t status) {
    e_split_advswap(&E_EXP1, heap, first, last, T, Q, step, (uint32_t)depth, levels, status, true);
}
void e_exp1_bsr_advswap_lower(Heap* heap, uint64_t first, uint64_t last, SwapFloat* T,
                              SwapFloat* Q, const SeriesPlanStep* step, int32_t depth,
                              int32_t levels, int32_t status) {
    e_split_advswap(&E_EXP1, heap, first, last, T, Q, step, (uint32_t)depth, levels, status, false);
}
void e_expm1_bsr_advswap(Heap* heap, uint64_t first, uint64_t last, SwapFloat* T, SwapFloat* Q,
                         const SeriesPlanStep* step, int32_t depth, int32_t levels,
                         int32_t status) {
    e_split_advswap(&E_EXPM1, heap, first, last, T, Q, step, (uint32_t)depth, levels, status, true);
}
void e_expm1_bsr_advswap_lower(Heap* heap, uint64_t first, uint64_t last, SwapFloat* T,
                               SwapFloat* Q, const SeriesPlanStep* step, int32_t depth,
                               int32_t levels, int32_t status) {
    e_split_advswap(&E_EXPM1, heap, first, last, T, Q, step, (uint32_t)depth, levels, status,
                    false);
}
void e_verify_bsr_advswap(Heap* heap, uint64_t first, uint64_t last, SwapFloat* Ta, SwapFloat* Tb,
                          SwapFloat* Q, const SeriesPlanStep* step, int32_t depth, int32_t levels,
                          int32_t status) {
    SwapFloat T[2];
    e_split_advswap(&E_VERIFY, heap, first, last, T, Q, step, (uint32_t)depth, levels, status,
                    true);
    *Ta = T[0];
    *Tb = T[1];
}
void e_verify_bsr_advswap_lower(Heap* heap, uint64_t first, uint64_t last, SwapFloat* Ta,
                                SwapFloat* Tb, SwapFloat* Q, const SeriesPlanStep* step,
                                int32_t depth, int32_t levels, int32_t status) {
    SwapFloat T[2];
    e_split_advswap(&E_VERIFY, heap, first, last, T, Q, step, (uint32_t)depth, levels, status,
                    false);
    *Ta = T[0];
    *Tb = T[1];
}
void e_exp1_merge_advswap(Heap* heap, SwapFloat* T, SwapFloat* Q, SwapFloat* T1, SwapFloat* Q1,
                          SwapFloat* T2, SwapFloat* Q2, uint32_t levels, int32_t status) {
    series_merge_tq_advswap(heap, 1, T, Q, T1, Q1, T2, Q2, 0, levels, status);
}
void e_expm1_merge_advswap(Heap* heap, SwapFloat* T, SwapFloat* Q, SwapFloat* T1, SwapFloat* Q1,
                           SwapFloat* T2, SwapFloat* Q2, int32_t odd, uint32_t levels,
                           int32_t status) {
    series_merge_tq_advswap(heap, 1, T, Q, T1, Q1, T2, Q2, odd ? 1 : 0, levels, status);
}
void e_verify_merge_advswap(Heap* heap, SwapFloat* Ta, SwapFloat* Tb, SwapFloat* Q, SwapFloat* Ta1,
                            SwapFloat* Tb1, SwapFloat* Q1, SwapFloat* Ta2, SwapFloat* Tb2,
                            SwapFloat* Q2, int32_t odd, uint32_t levels, int32_t status) {
    SwapFloat T[2], Tl[2] = {*Ta1, *Tb1}, Tr[2] = {*Ta2, *Tb2};
    // This argument is a mask, not a term count: bit 1 selects Tb, the alternating numerator, and
    // Ta is added whatever odd says.
    series_merge_tq_advswap(heap, 2, T, Q, Tl, Q1, Tr, Q2, odd ? 2 : 0, levels, status);
    *Ta = T[0];
    *Tb = T[1];
}
