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

// Q = k 2^(2a + 5): the whole words of the power of two are zero words below
// k 2^((2a + 5) mod 32), which the BigInts of the exact levels keep in their
// shifts. (2k - 1)^3 < 2^96 while k < 2^31, else < 2^192.
void term(const SeriesDescriptor* s, Heap* heap, uint64_t k, WordArray* T, WordArray* Q,
          WordArray* P) {
    const uint32_t e = 2 * parameter_a(s) + 5; // odd: the bit shift is never 0
    const uint64_t z = e >> 5;
    wordarray_alloc(heap, Q, z + 5, k);
    wordarray_mul(Q, (uint64_t)1 << (e & 31));
    for (uint64_t i = Q->length; i-- > 0;)
        Q->words[i + z] = Q->words[i];
    for (uint64_t i = 0; i < z; i++)
        Q->words[i] = 0;
    Q->length += z;
    const uint64_t odd = 2 * k - 1;
    wordarray_alloc(heap, P, 8, odd);
    wordarray_mul(P, odd);
    wordarray_mul(P, odd);
    wordarray_copy(heap, T, P, P->length + 2);
}

uint64_t precision_at(const SeriesDescriptor* s, uint64_t c, uint64_t x) {
    return euler_series_c_precision_at(c, parameter_a(s), x);
}

uint64_t split_point(const SeriesDescriptor* s, uint64_t first, uint64_t last) {
    return euler_bsr_split_point(parameter_a(s), first, last);
}

uint64_t plan(const SeriesDescriptor* s, SeriesPlan* plan, uint64_t M, uint64_t p, int32_t L,
              int32_t mode) {
    return euler_series_c_plan(plan, M, p, parameter_a(s), L, mode);
}

} // namespace

void euler_bsr_terms(Heap* heap, uint32_t a, uint64_t k, BigInt* T, BigInt* Q, BigInt* P) {
    SeriesDescriptor s = euler_series_c_descriptor(a);
    WordArray t, q, pw;
    term(&s, heap, k, &t, &q, &pw);
    wordarray_to_bigint(&t, T);
    wordarray_to_bigint(&q, Q);
    wordarray_to_bigint(&pw, P);
}

SeriesDescriptor euler_series_c_descriptor(uint32_t a) {
    SeriesDescriptor s{};
    s.term = term;
    s.split_point = split_point;
    s.leaf_terms = 1; // single terms; exact ranges above merge as BigInts
    s.balanced_terms = EULER_SPLIT_BALANCED_TERMS;
    s.alternating = 0;
    s.strip_float_leaves = 1;
    s.parameter = a;
    s.precision_at = precision_at;
    s.plan = plan;
    s.full_precision_terms = EULER_FULL_PRECISION_TERMS;
    s.title = L"Series C:  ";
    return s;
}
