// Zeta(3) in the three memory modes: the series summed along the memory plan
// of the mode, then
//
//   Zeta(3) = (T + c0 Q) / (D Q)
//
// with (c0, D) = (77, 64) for Formula 1 and (12463, 10368) for Formula 2.
#include "bignum/bignum.h"
#include "constants/zeta3/zeta3_internal.h"
#include "runtime/runtime.h"
#include "settings/settings_params.h"

namespace {

const wchar_t* const LABEL = L"Zeta(3) - Apery's Constant";

// Refused before anything is computed: the term generators are exact only
// below ZETA3_TERM_MAX, and the series of p words has c p + 1 terms.
void require_terms(const SeriesDescriptor* s, uint64_t p) {
    long double terms = (long double)(p + 2) * s->terms_per_word + 1;
    if (terms >= (long double)ZETA3_TERM_MAX)
        fatal_error(L"Zeta(3): this digit count needs more terms than the series supports.");
}

} // namespace

// Every digit count the front end offers stays below the generators' limit:
// Formula 1 at 10^12 digits (1.04 * 10^11 words) needs 3.3 * 10^11 terms.
static_assert((long double)DIGIT_LIMIT_SLOW * 0.104 * 3.2 < (long double)ZETA3_TERM_MAX,
              "Zeta(3) term generators overflow at the largest digit count");

// Named entries: (c0, D) = (77, 64) for Formula 1, (12463, 10368) for
// Formula 2, in each memory mode.

void zeta3_az1_compute_ram(Heap* heap, BigFloat* out, uint64_t p, uint32_t k,
                           int32_t status_level) {
    require_terms(&ZETA3_AZ1, p);
    series_quotient_ram(&ZETA3_AZ1, heap, out, p, k, status_level, 77, 64, LABEL);
}

void zeta3_az2_compute_ram(Heap* heap, BigFloat* out, uint64_t p, uint32_t k,
                           int32_t status_level) {
    require_terms(&ZETA3_AZ2, p);
    series_quotient_ram(&ZETA3_AZ2, heap, out, p, k, status_level, 12463, 10368, LABEL);
}

void zeta3_az1_compute_swap(Heap* heap, BigFloat* out, uint64_t p, uint32_t k,
                            int32_t status_level) {
    require_terms(&ZETA3_AZ1, p);
    series_quotient_swap(&ZETA3_AZ1, heap, out, p, k, status_level, 77, 64, LABEL);
}

void zeta3_az2_compute_swap(Heap* heap, BigFloat* out, uint64_t p, uint32_t k,
                            int32_t status_level) {
    require_terms(&ZETA3_AZ2, p);
    series_quotient_swap(&ZETA3_AZ2, heap, out, p, k, status_level, 12463, 10368, LABEL);
}

void zeta3_az1_compute_advswap(Heap* heap, SwapFloat* out, uint64_t p, uint32_t k,
                               int32_t status_level) {
    require_terms(&ZETA3_AZ1, p);
    series_quotient_advswap(&ZETA3_AZ1, heap, out, p, k, status_level, 77, 64, LABEL);
}

void zeta3_az2_compute_advswap(Heap* heap, SwapFloat* out, uint64_t p, uint32_t k,
                               int32_t status_level) {
    require_terms(&ZETA3_AZ2, p);
    series_quotient_advswap(&ZETA3_AZ2, heap, out, p, k, status_level, 12463, 10368, LABEL);
}

void zeta3_az1_series_swap(Heap* heap, BigFloat* T, BigFloat* Q, uint64_t pw, int32_t levels,
                           int32_t status_level) {
    series_sum_swap(&ZETA3_AZ1, heap, T, Q, pw, levels, status_level);
}
void zeta3_az2_series_swap(Heap* heap, BigFloat* T, BigFloat* Q, uint64_t pw, int32_t levels,
                           int32_t status_level) {
    series_sum_swap(&ZETA3_AZ2, heap, T, Q, pw, levels, status_level);
}
void zeta3_az1_series_advswap(Heap* heap, SwapFloat* T, SwapFloat* Q, uint64_t pw, int32_t levels,
                              int32_t status_level) {
    series_sum_advswap(&ZETA3_AZ1, heap, T, Q, pw, levels, status_level);
}
void zeta3_az2_series_advswap(Heap* heap, SwapFloat* T, SwapFloat* Q, uint64_t pw, int32_t levels,
                              int32_t status_level) {
    series_sum_advswap(&ZETA3_AZ2, heap, T, Q, pw, levels, status_level);
}
