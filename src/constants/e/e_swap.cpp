// The e series in the two swap modes, one recursion over the records of
// e_modes.h: the range halved with its pieces in swap, each finished left
// half waiting there while its sibling is summed (Basic Swap moves it to
// swap; Advanced Swap numbers live in swap files), the leaves summed exactly
// in RAM by e_split_top and handed over, Q's low zero words (its factors 2)
// dropped, and every merge exact with its operands in swap.
//
//   Basic Swap      halved E_SWAP_HALVINGS times (ram_depth)
//   Advanced Swap   halved on swap numbers until one Hybrid NTT product of a
//                   piece fits the pool (the upper level, hntt_depth), each
//                   piece then E_SWAP_HALVINGS times more (the lower level)
//
// Ranges below E_SPLIT_MT_TERMS are not split. The status line shows the path
// as "0" and "1", ":" at the leaves of a level that marks them, and the merge.
#include "constants/e/e_modes.h"

namespace {

// The leaf of the lower level: [first, last) summed in RAM and handed to the
// mode's numbers, the numerators first.
template <class M>
void leaf(const ESeries* s, Heap* heap, uint64_t first, uint64_t last, typename M::Number* T,
          typename M::Number* Q, const SeriesPlanStep* step, int32_t levels, int32_t status) {
    BigInt Ti[2], Qi;
    e_split_top(s, heap, first, last, Ti, &Qi, step, 0, levels, status);
    for (uint32_t j = 0; j < s->count; j++)
        M::from_bigint(&Ti[j], &T[j]);
    M::from_bigint(&Qi, Q);
    // The factors 2 of (first+1)..last stay out of every later product.
    M::trim_low_zeros(heap, Q);
}

// The upper level (upper: halved to step->hntt_depth, the leaves handed to
// the lower level under a ":" mark when step->hntt_overflow) or the lower
// level (halved to step->ram_depth, ":" when step->swap_merge).
template <class M>
void split(const ESeries* s, Heap* heap, uint64_t first, uint64_t last, typename M::Number* T,
           typename M::Number* Q, const SeriesPlanStep* step, uint32_t depth, int32_t levels,
           int32_t status, bool upper) {
    const uint32_t leaf_depth = upper ? step->hntt_depth : step->ram_depth;
    if (depth == leaf_depth || last - first < E_SPLIT_MT_TERMS) {
        const bool mark = status > 0 && (upper ? step->hntt_overflow : step->swap_merge);
        if (mark) status_push_text(L":", 'G', 0);
        if (upper)
            split<M>(s, heap, first, last, T, Q, step, 0, levels, status, false);
        else
            leaf<M>(s, heap, first, last, T, Q, step, levels, status);
        if (mark) status_pop();
        return;
    }
    const uint64_t m = e_split_point(first, last);
    typename M::Number Tl[2], Tr[2], Ql, Qr;
    if (status > 0) status_push_text(L"0", 'G', 0);
    split<M>(s, heap, first, m, Tl, &Ql, step, depth + 1, levels, status, upper);
    for (uint32_t j = 0; j < s->count; j++)
        M::to_swap(&Tl[j]);
    M::to_swap(&Ql);
    if (status > 0) {
        status_pop();
        status_push_text(L"1", 'G', 0);
    }
    split<M>(s, heap, m, last, Tr, &Qr, step, depth + 1, levels, status, upper);
    if (status > 0) status_pop();
    M::merge(heap, s->count, T, Q, Tl, &Ql, Tr, &Qr, e_subtract_mask(s, m - first),
             (uint32_t)levels, status);
}

// The whole series [1, n). Basic Swap has no upper level: its depth is 0 and
// its leaf is unmarked, so the lower level starts at once.
template <class M>
void series(const ESeries* s, Heap* heap, typename M::Number* T, typename M::Number* Q, uint64_t pp,
            uint32_t k, bool show, int32_t status) {
    const uint32_t L = M::upper_depth(heap, pp, k);
    const uint64_t n = e_series_begin(pp, show);
    SeriesPlanStep step = {};
    step.precision = pp;
    step.first = 1;
    step.last = n;
    step.split_depth = 1;
    step.ram_depth = E_SWAP_HALVINGS;
    step.hntt_depth = L;
    step.swap_merge = 1;
    step.hntt_overflow = M::MODE == MODE_ADVANCED_SWAP;
    split<M>(s, heap, 1, n, T, Q, &step, 0, k > 0 ? (int32_t)k + 1 : 0, status, true);
}

} // namespace

void e_series_swap(const ESeries* s, Heap* heap, BigFloat* T, BigFloat* Q, uint64_t pp, uint32_t k,
                   bool show, int32_t status) {
    series<ESwap>(s, heap, T, Q, pp, k, show, status);
}

void e_series_advswap(const ESeries* s, Heap* heap, SwapFloat* T, SwapFloat* Q, uint64_t pp,
                      uint32_t k, bool show, int32_t status) {
    series<EAdvswap>(s, heap, T, Q, pp, k, show, status);
}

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

// Named entries of the recursions (the Basic Swap one is the lower level) and
// the merges.

void e_exp1_bsr_swap(Heap* heap, uint64_t first, uint64_t last, BigFloat* T, BigFloat* Q,
                     const SeriesPlanStep* step, int32_t depth, int32_t levels, int32_t status) {
    split<ESwap>(&E_EXP1, heap, first, last, T, Q, step, (uint32_t)depth, levels, status, false);
}
void e_expm1_bsr_swap(Heap* heap, uint64_t first, uint64_t last, BigFloat* T, BigFloat* Q,
                      const SeriesPlanStep* step, int32_t depth, int32_t levels, int32_t status) {
    split<ESwap>(&E_EXPM1, heap, first, last, T, Q, step, (uint32_t)depth, levels, status, false);
}
void e_verify_bsr_swap(Heap* heap, uint64_t first, uint64_t last, BigFloat* Ta, BigFloat* Tb,
                       BigFloat* Q, const SeriesPlanStep* step, int32_t depth, int32_t levels,
                       int32_t status) {
    BigFloat T[2];
    split<ESwap>(&E_VERIFY, heap, first, last, T, Q, step, (uint32_t)depth, levels, status, false);
    *Ta = T[0];
    *Tb = T[1];
}
void e_exp1_bsr_advswap(Heap* heap, uint64_t first, uint64_t last, SwapFloat* T, SwapFloat* Q,
                        const SeriesPlanStep* step, int32_t depth, int32_t levels, int32_t status) {
    split<EAdvswap>(&E_EXP1, heap, first, last, T, Q, step, (uint32_t)depth, levels, status, true);
}
void e_exp1_bsr_advswap_lower(Heap* heap, uint64_t first, uint64_t last, SwapFloat* T, SwapFloat* Q,
                              const SeriesPlanStep* step, int32_t depth, int32_t levels,
                              int32_t status) {
    split<EAdvswap>(&E_EXP1, heap, first, last, T, Q, step, (uint32_t)depth, levels, status, false);
}
void e_expm1_bsr_advswap(Heap* heap, uint64_t first, uint64_t last, SwapFloat* T, SwapFloat* Q,
                         const SeriesPlanStep* step, int32_t depth, int32_t levels,
                         int32_t status) {
    split<EAdvswap>(&E_EXPM1, heap, first, last, T, Q, step, (uint32_t)depth, levels, status, true);
}
void e_expm1_bsr_advswap_lower(Heap* heap, uint64_t first, uint64_t last, SwapFloat* T,
                               SwapFloat* Q, const SeriesPlanStep* step, int32_t depth,
                               int32_t levels, int32_t status) {
    split<EAdvswap>(&E_EXPM1, heap, first, last, T, Q, step, (uint32_t)depth, levels, status,
                    false);
}
void e_verify_bsr_advswap(Heap* heap, uint64_t first, uint64_t last, SwapFloat* Ta, SwapFloat* Tb,
                          SwapFloat* Q, const SeriesPlanStep* step, int32_t depth, int32_t levels,
                          int32_t status) {
    SwapFloat T[2];
    split<EAdvswap>(&E_VERIFY, heap, first, last, T, Q, step, (uint32_t)depth, levels, status,
                    true);
    *Ta = T[0];
    *Tb = T[1];
}
void e_verify_bsr_advswap_lower(Heap* heap, uint64_t first, uint64_t last, SwapFloat* Ta,
                                SwapFloat* Tb, SwapFloat* Q, const SeriesPlanStep* step,
                                int32_t depth, int32_t levels, int32_t status) {
    SwapFloat T[2];
    split<EAdvswap>(&E_VERIFY, heap, first, last, T, Q, step, (uint32_t)depth, levels, status,
                    false);
    *Ta = T[0];
    *Tb = T[1];
}
void e_exp1_merge_swap(Heap* heap, BigFloat* T, BigFloat* Q, BigFloat* T1, BigFloat* Q1,
                       BigFloat* T2, BigFloat* Q2, uint32_t levels) {
    series_merge_tq_swap(heap, 1, T, Q, T1, Q1, T2, Q2, 0, levels);
}
void e_expm1_merge_swap(Heap* heap, BigFloat* T, BigFloat* Q, BigFloat* T1, BigFloat* Q1,
                        BigFloat* T2, BigFloat* Q2, int32_t subtract, uint32_t levels) {
    series_merge_tq_swap(heap, 1, T, Q, T1, Q1, T2, Q2, subtract ? 1 : 0, levels);
}
void e_verify_merge_swap(Heap* heap, BigFloat* Ta, BigFloat* Tb, BigFloat* Q, BigFloat* Ta_l,
                         BigFloat* Tb_l, BigFloat* Q_l, BigFloat* Ta_r, BigFloat* Tb_r,
                         BigFloat* Q_r, int32_t subtract, uint32_t levels) {
    BigFloat T[2], Tl[2] = {*Ta_l, *Tb_l}, Tr[2] = {*Ta_r, *Tb_r};
    series_merge_tq_swap(heap, 2, T, Q, Tl, Q_l, Tr, Q_r, subtract ? 2 : 0, levels);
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
    series_merge_tq_advswap(heap, 2, T, Q, Tl, Q1, Tr, Q2, odd ? 2 : 0, levels, status);
    *Ta = T[0];
    *Tb = T[1];
}
