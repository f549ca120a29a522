// Short ranges of series A and B in one pass over their terms. Joining one
// term (k - 1, k] (C = 1, D = k, T = V = 2^(2ak)) to the right of a range is
//
//   C <- C k + D     D <- D k     T <- T k^2 + 2^(2ak)     V <- V k^3 + 2^(2ak) C
//
// (C on the right the new C), so a range of a few dozen terms costs a few
// passes of small multiplications over its words instead of a merge tree of
// heap numbers. T and V are kept relative to 2^(32 s), s = floor(2a(lo+1)/32):
// their first power 2^(2a(lo + 1)) is then below 2^32.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "constants/euler/euler_internal.h"

namespace {

// dst[0, *n) += src[0, m) * 2^bits; dst has room for the sum.
void add_shifted(uint32_t* dst, uint64_t* n, const uint32_t* src, uint64_t m, uint64_t bits) {
    uint64_t q = bits / 32;
    uint32_t r = (uint32_t)(bits % 32);
    uint64_t top = q + m + 1;
    if (*n < top) {
        std::memset(dst + *n, 0, (size_t)(top - *n) * sizeof(uint32_t));
        *n = top;
    }
    uint64_t carry = 0;
    uint32_t below = 0;
    for (uint64_t i = 0; i <= m; i++) {
        uint32_t w = i < m ? src[i] : 0;
        uint32_t s = r ? (w << r) | (below >> (32 - r)) : w;
        below = w;
        carry += (uint64_t)dst[q + i] + s;
        dst[q + i] = (uint32_t)carry;
        carry >>= 32;
    }
    for (uint64_t i = q + m + 1; carry; i++) {
        if (i == *n) dst[(*n)++] = 0;
        carry += dst[i];
        dst[i] = (uint32_t)carry;
        carry >>= 32;
    }
    while (*n > 0 && dst[*n - 1] == 0)
        --*n;
}

uint64_t mul_u32(uint32_t* w, uint64_t n, uint32_t f) {
    return words_mul_u32(w, n, f);
}

} // namespace

bool euler_ab_leaf_fits(uint64_t hi) {
    return hi <= 0xFFFFFFFFull;
}

// Words of D (the sum of log2 k), then of T (2 D, the powers and a carry) and
// V (3 D and the powers, C below them).
void euler_ab_leaf_capacity(uint64_t lo, uint64_t hi, uint32_t a, uint64_t cap[4]) {
    double bits = 0;
    for (uint64_t k = lo + 1; k <= hi; k++)
        bits += std::log2((double)k);
    uint64_t d = (uint64_t)(bits / 32) + 3;
    uint64_t pw = (2 * (uint64_t)a * (hi - lo) + 31) / 32 + 3;
    cap[0] = d + 2;          // C < D (H_hi - H_lo) < D log2(hi - lo + 1)
    cap[1] = d;              // D
    cap[2] = 2 * d + pw;     // T
    cap[3] = 3 * d + pw + 2; // V
}

void euler_ab_leaf_words(uint64_t lo, uint64_t hi, uint32_t a, uint32_t* const w[4],
                         uint64_t len[4], int64_t* shift) {
    uint32_t *C = w[0], *D = w[1], *T = w[2], *V = w[3];
    uint64_t nc = 0, nd = 1, nt = 0, nv = 0;
    D[0] = 1;
    uint64_t base = 2 * (uint64_t)a * (lo + 1);
    *shift = (int64_t)(base / 32);
    uint64_t bits = base % 32; // the power of term k relative to 2^(32 s)
    for (uint64_t k = lo + 1; k <= hi; k++, bits += 2 * (uint64_t)a) {
        uint32_t f = (uint32_t)k;
        nc = mul_u32(C, nc, f);
        add_shifted(C, &nc, D, nd, 0);
        nd = mul_u32(D, nd, f);
        nt = mul_u32(T, nt, f);
        nt = mul_u32(T, nt, f);
        uint32_t one = 1;
        add_shifted(T, &nt, &one, 1, bits);
        nv = mul_u32(V, nv, f);
        nv = mul_u32(V, nv, f);
        nv = mul_u32(V, nv, f);
        add_shifted(V, &nv, C, nc, bits);
    }
    len[0] = nc;
    len[1] = nd;
    len[2] = nt;
    len[3] = nv;
}

void euler_ab_leaf_range_exact(Heap* heap, uint64_t lo, uint64_t hi, uint32_t a,
                               EulerAbExact* out) {
    uint64_t cap[4];
    euler_ab_leaf_capacity(lo, hi, a, cap);
    BigInt* x[4] = {&out->C, &out->D, &out->T, &out->V};
    uint32_t* w[4];
    for (int i = 0; i < 4; i++) {
        w[i] = heap_alloc_words(heap, cap[i]);
        x[i]->block = x[i]->words = w[i];
        x[i]->capacity = cap[i];
    }
    uint64_t len[4];
    int64_t shift;
    euler_ab_leaf_words(lo, hi, a, w, len, &shift);
    for (int i = 0; i < 4; i++) {
        x[i]->length = len[i];
        x[i]->shift = i < 2 ? 0 : shift;
        bigint_strip_low_zeros(x[i]);
    }
}

// The exact words in a scratch block above the results, then each number's
// top keep[i] + 3 words (its precision, as a merge at the range's top would
// cut it) copied down into its own block.
void euler_ab_leaf_range_float(Heap* heap, uint64_t lo, uint64_t hi, uint32_t a, EulerAbTerms* out,
                               bool want_c, const uint64_t keep[4]) {
    uint64_t cap[4];
    euler_ab_leaf_capacity(lo, hi, a, cap);
    BigFloat* x[4] = {&out->C, &out->D, &out->T, &out->V};
    uint64_t limit[4];
    for (int i = 0; i < 4; i++) {
        *x[i] = bigfloat_empty();
        limit[i] = keep[i] < EULER_NO_CUT ? keep[i] + 3 : EULER_NO_CUT;
        if (i == 0 && !want_c) continue;
        uint64_t room = std::min(cap[i], limit[i]) + 2;
        x[i]->mantissa.words = heap_alloc_words(heap, room);
        x[i]->mantissa.capacity = room;
    }
    uint32_t* scratch = heap_alloc_words(heap, cap[0] + cap[1] + cap[2] + cap[3]);
    uint32_t* w[4] = {scratch, scratch + cap[0], scratch + cap[0] + cap[1],
                      scratch + cap[0] + cap[1] + cap[2]};
    uint64_t len[4];
    int64_t shift;
    euler_ab_leaf_words(lo, hi, a, w, len, &shift);
    for (int i = 0; i < 4; i++) {
        if (i == 0 && !want_c) continue;
        uint64_t cut = len[i] > limit[i] ? len[i] - limit[i] : 0;
        uint64_t lead = 0; // low zero words move into the exponent too
        while (cut + lead < len[i] && w[i][cut + lead] == 0)
            lead++;
        uint64_t n = len[i] - cut - lead;
        x[i]->exponent = (i < 2 ? 0 : shift) + (int64_t)(cut + lead);
        x[i]->mantissa.length = n;
        std::memcpy(x[i]->mantissa.words, w[i] + cut + lead, (size_t)n * sizeof(uint32_t));
    }
    heap_free(scratch);
}
