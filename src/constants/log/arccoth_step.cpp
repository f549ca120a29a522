// One plan step of the ArcCoth series: its range summed by the exact engine
// (BigInts, turned into BigFloats without copying) or by the truncating one,
// then merged as the left part in front of the running sums of every term
// after it:
//
//   T_acc = T Q_acc + P T_acc     Q_acc = Q Q_acc
//
// with T Q_acc and Q Q_acc cut to prec(first) words and P T_acc to prec(last).
#include "constants/log/log_internal.h"

namespace {

void step_ram(Heap* heap, uint32_t n2, double w, BigFloat* T_acc, BigFloat* Q_acc,
              const SeriesPlanStep* step, uint64_t p, uint32_t e, int32_t status, bool exact) {
    if (step->last <= step->first) return; // an empty step adds nothing
    uint64_t pL = series_position_precision(p, w, step->first);
    uint64_t pR = series_position_precision(p, w, step->last);
    BigFloat Ts, Qs, Ps;
    if (exact) {
        BigInt Ti, Qi, Pi;
        arccoth_bsr_rec(heap, n2, w, step->first, step->last, &Ti, &Qi, &Pi, step, 0, e, status);
        bigint_to_bigfloat(&Ti, &Ts);
        bigint_to_bigfloat(&Qi, &Qs);
        bigint_to_bigfloat(&Pi, &Ps);
    } else {
        arccoth_bsr_ram(heap, n2, w, step->first, step->last, &Ts, &Qs, &Ps, p, step, 0, e, status);
    }
    bigfloat_compact3(&Ts, &Qs, &Ps);
    if (status > 0) {
        status_push_text(L"  ", 'Y', 0);
        status_push_number(series_status_digits(Ts.mantissa.length), 'Y', 1);
    }
    BigFloat Tn, Qn, none = bigfloat_empty();
    series_merge_float_ram(heap, &Tn, &Qn, nullptr, &Ts, &Qs, &Ps, T_acc, Q_acc, &none, pL, pR,
                           (int32_t)e);
    *T_acc = Tn;
    *Q_acc = Qn;
    bigfloat_compact2(T_acc, Q_acc);
    if (status > 0) {
        status_pop();
        status_pop();
    }
}

} // namespace

void arccoth_bsr_split_ram(Heap* heap, uint32_t n2, double w, BigFloat* T_acc, BigFloat* Q_acc,
                           const SeriesPlanStep* step, uint64_t p, uint32_t e, int32_t status) {
    step_ram(heap, n2, w, T_acc, Q_acc, step, p, e, status, true);
}

void arccoth_series_eval_ram(Heap* heap, uint32_t n2, double w, BigFloat* T_acc, BigFloat* Q_acc,
                             const SeriesPlanStep* step, uint64_t p, uint32_t e, int32_t status) {
    step_ram(heap, n2, w, T_acc, Q_acc, step, p, e, status, false);
}
