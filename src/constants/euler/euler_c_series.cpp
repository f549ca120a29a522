// The refinement series C as an instance of the series template:
//
//   c_k = c_(k-1) p(k) / q(k),  p(k) = (2k - 1)^3,  q(k) = k 2^(2a + 5),
//
// a P/Q/T series without signs. Its terms, precisions and split points
// depend on a, so its descriptor is made per run; the powers of two of q
// stay in the shifts of its single terms, every merge works at the
// precision p + E_c(x) of its range's first term (nonlinear in x), and its
// own plan cuts the blocks.
#include "constants/euler/euler_internal.h"

namespace {

uint32_t parameter_a(const SeriesDescriptor* s) {
    return (uint32_t)s->parameter;
}

void term(const SeriesDescriptor* s, Heap* heap, uint64_t k, BigInt* T, BigInt* Q, BigInt* P) {
    euler_bsr_terms(heap, parameter_a(s), k, T, Q, P);
}

uint64_t precision_at(const SeriesDescriptor* s, uint64_t c, uint64_t x) {
    return euler_series_c_precision_at(c, parameter_a(s), x);
}

uint64_t split_at(const SeriesDescriptor* s, uint64_t first, uint64_t last) {
    return euler_bsr_split_point(parameter_a(s), first, last);
}

uint64_t plan(const SeriesDescriptor* s, SeriesPlan* plan, uint64_t M, uint64_t p, int32_t L,
              int32_t mode) {
    return euler_series_c_plan(plan, M, p, parameter_a(s), L, mode);
}

} // namespace

// (2k - 1)^3 < 2^96 while k < 2^31, else < 2^192; the WordArray keeps room.
void euler_bsr_terms(Heap* heap, uint32_t a, uint64_t k, BigInt* T, BigInt* Q, BigInt* P) {
    uint64_t odd = 2 * k - 1;
    WordArray t, q, pw;
    wordarray_alloc(heap, &t, 8, odd);
    wordarray_mul(&t, odd);
    wordarray_mul(&t, odd);
    wordarray_copy(heap, &pw, &t, t.length + 2);
    // 2a + 5 is odd, so the bit shift below is never 0.
    uint32_t e = 2 * a + 5;
    wordarray_alloc(heap, &q, 5, k);
    wordarray_mul(&q, (uint64_t)1 << (e & 31));
    wordarray_to_bigint(&t, T);
    wordarray_to_bigint(&pw, P);
    wordarray_to_bigint(&q, Q);
    Q->shift += e >> 5;
}

SeriesDescriptor euler_series_c_descriptor(uint32_t a) {
    SeriesDescriptor s{};
    s.split_point = nullptr; // split_at
    s.leaf_terms = 0;        // single terms from term_int
    s.balanced_terms = EULER_SPLIT_BALANCED_TERMS;
    s.alternating = 0;
    s.strip_float_leaves = 1;
    s.parameter = a;
    s.term_int = term;
    s.precision_at = precision_at;
    s.split_at = split_at;
    s.plan = plan;
    s.full_precision_terms = EULER_FULL_PRECISION_TERMS;
    s.title = L"Series C:  ";
    return s;
}
