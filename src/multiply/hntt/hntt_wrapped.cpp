// Products modulo B^M - 1 (B = 2^32, M = p 2^k). The transform of 2^k points
// is a cyclic convolution: operands of up to M words each, cut into 2^k
// pieces of p words, give coefficients c_i = sum over j + l = i (mod 2^k) of
// a_j b_l, and since B^(p 2^k) = B^M = 1 modulo B^M - 1,
//
//   A B = sum_i c_i B^(i p)   (mod B^M - 1).
//
// Each c_i is a sum of 2^k products of two p-word pieces, below 2^(64p + k),
// the bound of a full product's coefficients (n = 2p + 2 words hold it with
// word n - 1 zero), so the same check proves a wrong product. A caller that
// knows its result lies in a range of fewer than B^M values reads it from
// these M words, with half the transform length a full product would take.
#include <cstring>

#include "multiply/hntt/fnt_internal.h"

uint64_t hntt_wrapped_words(uint64_t bound) {
    uint32_t k, m;
    if (hntt_params_multiply(bound, &k, &m) != 0 || k == 0) return 0;
    return hntt_piece_words(k, m) << k;
}

int64_t hntt_multiply_wrapped(Heap* heap, const uint32_t* a, uint64_t lenA, const uint32_t* b,
                              uint64_t lenB, uint32_t* out, uint64_t M,
                              const FftTwiddleTables* twiddles, uint32_t t) {
    uint32_t k, m;
    if (hntt_params_multiply(M, &k, &m) != 0 || (hntt_piece_words(k, m) << k) != M || lenA > M ||
        lenB > M)
        fatal_error(L"Maximum supported multiplication size has been exceeded.");
    HnttShape sh;
    hntt_shape(&sh, k, m, t, twiddles, false);
    HnttPair pair;
    hntt_transform_pair(heap, &sh, k, a, lenA, b, lenB, &pair);
    heap_free(pair.S);
    heap_free(pair.Y);
    hntt_inverse_in_place(pair.X, sh.n, sh.n + 1, k, pair.F, sh.W);
    uint32_t r = hntt_recombine_cyclic_in_place_checked(pair.X, sh.n, sh.n + 1, k, sh.p, pair.F);
    if (r == 0) std::memcpy(out, pair.X, 4 * M);
    heap_free(pair.X);
    return r ? HNTT_PRODUCT_FAILED : 0;
}
