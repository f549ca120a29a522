// Zeta(3) in the three memory modes: one body sums the series of a formula
// along the memory plan of the mode and finishes
//
//   Zeta(3) = (T + c0 Q) / (D Q)
//
// with (c0, D) = (77, 64) for Formula 1 and (12463, 10368) for Formula 2;
// the mode is the quotient finish of the series template (and with it the
// number type of the result) the body is given.
#include "bignum/bignum.h"
#include "constants/zeta3/zeta3_internal.h"
#include "runtime/runtime.h"
#include "settings/settings_params.h"

namespace {

const wchar_t* const LABEL = L"Zeta(3) - Apery's Constant";

struct Formula {
    const SeriesDescriptor* series;
    uint32_t c0, divisor;
};

const Formula FORMULA_1 = {&ZETA3_AZ1, 77, 64};
const Formula FORMULA_2 = {&ZETA3_AZ2, 12463, 10368};

// series_quotient_ram, _swap (BigFloat) or _advswap (SwapFloat).
template <class Number>
using Quotient = void (*)(const SeriesDescriptor*, Heap*, Number*, uint64_t, uint32_t, int32_t,
                          uint32_t, uint32_t, const wchar_t*);

// Refused before anything is computed: the term generators are exact only
// below ZETA3_TERM_MAX, and the series of p words has c p + 1 terms.
template <class Number>
void compute(const Formula& f, Quotient<Number> quotient, Heap* heap, Number* out, uint64_t p,
             uint32_t k, int32_t status_level) {
    long double terms = (long double)(p + 2) * f.series->terms_per_word + 1;
    if (terms >= (long double)ZETA3_TERM_MAX)
        fatal_error(L"Zeta(3): this digit count needs more terms than the series supports.");
    quotient(f.series, heap, out, p, k, status_level, f.c0, f.divisor, LABEL);
}

} // namespace

// Every digit count the front end offers stays below the generators' limit:
// Formula 1 at 10^12 digits (1.04 * 10^11 words) needs 3.3 * 10^11 terms.
static_assert((long double)DIGIT_LIMIT_SLOW * 0.104 * 3.2 < (long double)ZETA3_TERM_MAX,
              "Zeta(3) term generators overflow at the largest digit count");

// Named entries: each formula in each memory mode.

void zeta3_az1_compute_ram(Heap* heap, BigFloat* out, uint64_t p, uint32_t k, int32_t status) {
    compute(FORMULA_1, series_quotient_ram, heap, out, p, k, status);
}
void zeta3_az2_compute_ram(Heap* heap, BigFloat* out, uint64_t p, uint32_t k, int32_t status) {
    compute(FORMULA_2, series_quotient_ram, heap, out, p, k, status);
}
void zeta3_az1_compute_swap(Heap* heap, BigFloat* out, uint64_t p, uint32_t k, int32_t status) {
    compute(FORMULA_1, series_quotient_swap, heap, out, p, k, status);
}
void zeta3_az2_compute_swap(Heap* heap, BigFloat* out, uint64_t p, uint32_t k, int32_t status) {
    compute(FORMULA_2, series_quotient_swap, heap, out, p, k, status);
}
void zeta3_az1_compute_advswap(Heap* heap, SwapFloat* out, uint64_t p, uint32_t k, int32_t status) {
    compute(FORMULA_1, series_quotient_advswap, heap, out, p, k, status);
}
void zeta3_az2_compute_advswap(Heap* heap, SwapFloat* out, uint64_t p, uint32_t k, int32_t status) {
    compute(FORMULA_2, series_quotient_advswap, heap, out, p, k, status);
}
