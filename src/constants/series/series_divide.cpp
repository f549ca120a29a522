// The final division of a series, a / b to p words, by a reciprocal at half
// the precision and one correction (Karp and Markstein's division):
//
//   y  = 1/b_h              h = p/2 + 2 words, from b's top h + 3 words
//   q0 = a_h y              h words, a_h = a's top h + 3 words
//   r  = a - b q0           |r| < |a| B^(2-h): the top h words cancel
//   q  = q0 + y r           y r only needs h + 3 words
//
// With y = (1 + e)/b and q0 = (a/b)(1 + e'), q = (a/b)(1 - e e') up to the
// roundings of b q0 and y r at p + 4 and h + 3 words: |e e'| < B^(4-2h) <=
// B^-p. Against 1/b at p words and a full product, this saves the top
// Newton step's two products for two half-size ones.
#include "bignum/bignum.h"
#include "constants/series/series.h"

namespace {

// x's top n words (all of x when shorter) as a view on x's block.
BigFloat top_words(const BigFloat* x, uint64_t n) {
    BigFloat v = *x;
    if (v.mantissa.length > n) {
        uint64_t drop = v.mantissa.length - n;
        v.mantissa.words += drop;
        v.mantissa.length = n;
        v.mantissa.capacity -= drop;
        v.exponent += (int64_t)drop;
    }
    return v;
}

} // namespace

void series_divide_ram(Heap* heap, const BigFloat* a, BigFloat* b, BigFloat* out, uint64_t p,
                       uint32_t threads, int32_t status, bool release_b) {
    const uint64_t h = p / 2 + 2;
    BigFloat y, q0, bq, r, c;
    const BigFloat bh = top_words(b, h + 3), ah = top_words(a, h + 3);
    bigfloat_reciprocal(heap, &bh, &y, h, threads, status);
    bigfloat_multiply(heap, &ah, &y, &q0, h, threads);
    bigfloat_multiply(heap, b, &q0, &bq, p + 1, threads);
    if (release_b) bigfloat_release(b);
    if (bq.mantissa.length) bq.sign ^= 1;
    bigfloat_add(heap, a, &bq, &r, p + 1);
    bigfloat_release(&bq);
    bigfloat_multiply(heap, &y, &r, &c, h, threads);
    bigfloat_release(&r);
    bigfloat_release(&y);
    bigfloat_add(heap, &q0, &c, out, p);
    bigfloat_release(&c);
    bigfloat_release(&q0);
}
