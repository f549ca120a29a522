// The term count of a precision, the size-balanced split point and the
// direct level: short ranges formed by single-word multiplier passes.
//
// Sizes come from Stirling: S(x) = (x + 1.5)(ln(x + 1) - 1) + 1.41893... is
// ln((x + 1)!), so W(x) = S(x) / (32 ln 2) estimates the words of (x + 1)!.
#include "constants/e/e_internal.h"

namespace {

double words_of_factorial(uint64_t x) {
    return series_stirling((double)x) * SERIES_WORDS_PER_LN;
}

// The least m in (lo, hi] with W(m) >= target; W(hi) >= target.
uint64_t first_reaching(double target, uint64_t lo, uint64_t hi) {
    while (hi - lo > 1) {
        uint64_t mid = lo + (hi - lo) / 2;
        if (target > words_of_factorial(mid))
            lo = mid;
        else
            hi = mid;
    }
    return hi;
}

// y[0, w] = y[0, w) i + c, the carry word always written.
void mul_add_word(uint32_t* y, uint64_t w, uint64_t i, uint64_t c) {
    for (uint64_t x = 0; x < w; x++) {
        uint64_t v = (uint64_t)y[x] * i + c;
        y[x] = (uint32_t)v;
        c = v >> 32;
    }
    y[w] = (uint32_t)c;
}

} // namespace

uint64_t e_term_count(uint64_t words) {
    const double w = (double)words;
    if (words_of_factorial(1) >= w) return 1;
    uint64_t hi = 1;
    while (words_of_factorial(hi) < w)
        hi *= 2;
    return first_reaching(w, 0, hi);
}

// Q(a, m) and Q(m, b) have the sizes W(m) - W(a) and W(b) - W(m): they
// balance where W(m) is the mean of the ends' sizes.
uint64_t e_split_point(uint64_t first, uint64_t last) {
    double target = 0.5 * (series_stirling((double)first) + series_stirling((double)last)) *
                    SERIES_WORDS_PER_LN;
    return first_reaching(target, first, last);
}

// x = floor((pp + 100) / 2) + 10 estimates the words of each half of the
// whole series. Below twice the Hybrid NTT switch point one marked split is
// enough; above it, a second marked level (with its compaction) pays only
// when the threaded level's k + 1 halvings would bring the ranges below it.
uint32_t e_split_depth(uint64_t pp, uint32_t k) {
    uint64_t x = (pp + 100) / 2 + 10;
    if (x < SERIES_MERGE_LARGE_WORDS) return 1;
    for (uint32_t i = 0; i <= k; i++)
        x = x / 2 + 10;
    return x < SERIES_MERGE_LARGE_WORDS ? 2 : 1;
}

// Terms a+1 .. b, 2 <= b - a <= E_DIRECT_TERMS, b <= E_DIRECT_LAST_MAX:
//
//   Q = (a+1)(a+2),  T = a+3 (exp(1)) or a+1 (alternating)     [a, a+2)
//   then for i = a+3 .. b:  Q = i Q,  T = i T + 1  or  i T -+ 1
//
// One pass per term over w words with 64-bit products; every number has
// b - a words of room, one per term. The alternating T adds 1 on the odd
// steps (i - a odd) and subtracts it on the even ones, borrowing upwards.
void e_range_direct(const ESeries* s, Heap* heap, uint32_t a, uint32_t b, WordArray* t,
                    WordArray* q) {
    const uint32_t n = s->count;
    const uint64_t room = b - a;
    uint32_t* Q = heap_alloc_words(heap, room);
    uint32_t* T[2] = {};
    uint64_t q2 = (uint64_t)(a + 1) * (a + 2);
    Q[0] = (uint32_t)q2;
    Q[1] = (uint32_t)(q2 >> 32);
    for (uint32_t j = 0; j < n; j++) {
        T[j] = heap_alloc_words(heap, room);
        T[j][0] = ((s->alternating >> j) & 1) ? a + 1 : a + 3;
        T[j][1] = 0;
    }
    uint64_t w = Q[1] ? 2 : 1;
    for (uint64_t i = (uint64_t)a + 3; i <= b; i++) {
        const bool add_one = ((i - a) & 1) != 0;
        mul_add_word(Q, w, i, 0);
        for (uint32_t j = 0; j < n; j++) {
            bool sub = ((s->alternating >> j) & 1) && !add_one;
            mul_add_word(T[j], w, i, sub ? 0 : 1);
            // i T >= i > 1, so the borrow stops inside the number.
            for (uint64_t x = 0; sub; x++)
                sub = T[j][x]-- == 0;
        }
        if (Q[w]) w++;
    }
    q->words = Q;
    q->capacity = room;
    q->length = w;
    for (uint32_t j = 0; j < n; j++) {
        uint64_t len = w;
        while (len > 0 && T[j][len - 1] == 0)
            len--;
        t[j].words = T[j];
        t[j].capacity = room;
        t[j].length = len;
    }
}
