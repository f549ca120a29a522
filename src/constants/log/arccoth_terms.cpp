// Term blocks: T, Q, P of a short range [first, last) of the ArcCoth series
// without the product routines, by multiplying three word arrays in place by
// one or two words per term:
//
//   two terms a = 2 first + 3, b = 2 first + 5:
//     P = a b     T = n^2 b + a     Q = n^4 P
//   each further term f = 2j + 1, m = n^2 f:
//     T = T m + P (the old P)     Q = Q m     P = P f
//
// m is formed once per term when n^2 (2 last + 1) fits the generator's word
// size (one word for the 32-bit generator, two for the 64-bit one); otherwise
// T and Q are multiplied by n^2 and by f in turn. The test uses the block's
// largest factor, so a block uses one method for all its terms.
//
// Capacities leave a word per term for each factor of P (two for 64-bit
// factors) and two (three) per term for T and Q, so nothing overflows.
#include "constants/log/log_internal.h"

namespace {

// w[0, n) *= f for a 64-bit f = lo + hi B, in place in one pass from the low
// word up: word i of the product is lo w[i] + hi w[i - 1] + c, each part split
// into its two halves so no sum leaves 64 bits (c < 2^34). Writes at most
// w[n + 1]; returns the length without zero top words.
uint64_t words_mul_u64_block(uint32_t* w, uint64_t n, uint64_t f) {
    uint32_t lo = (uint32_t)f, hi = (uint32_t)(f >> 32);
    if (hi == 0) return words_mul_u32(w, n, lo);
    const uint64_t mask = 0xFFFFFFFFull;
    uint64_t c = 0, prev = 0;
    for (uint64_t i = 0; i < n + 2; i++) {
        uint64_t x = i < n ? w[i] : 0;
        uint64_t s = lo * x + (c & mask);
        uint64_t h = hi * prev;
        uint64_t u = (s & mask) + (h & mask);
        w[i] = (uint32_t)u;
        c = (s >> 32) + (h >> 32) + (u >> 32) + (c >> 32);
        prev = x;
    }
    uint64_t len = n + 2;
    while (len > 0 && w[len - 1] == 0)
        len--;
    return len;
}

void set_value(WordArray* x, uint64_t value) {
    x->words[0] = (uint32_t)value;
    x->words[1] = (uint32_t)(value >> 32);
    x->length = x->words[1] ? 2 : x->words[0] ? 1 : 0;
}

// x += y, both from word 0, x longer or as long (T + P: T holds P times more).
void add_words(WordArray* x, const WordArray* y) {
    uint64_t carry = 0;
    uint64_t i = 0;
    for (; i < y->length; i++) {
        uint64_t t = (uint64_t)x->words[i] + y->words[i] + carry;
        x->words[i] = (uint32_t)t;
        carry = t >> 32;
    }
    for (; carry && i < x->length; i++) {
        uint64_t t = (uint64_t)x->words[i] + carry;
        x->words[i] = (uint32_t)t;
        carry = t >> 32;
    }
    if (carry) x->words[x->length++] = (uint32_t)carry;
}

// The one body of both generators; wide selects the 64-bit factors.
void arccoth_terms(Heap* heap, uint32_t n2, uint64_t first, uint64_t last, WordArray* T,
                   WordArray* Q, WordArray* P, bool wide) {
    uint64_t L = last > first ? last - first : 0;
    P->capacity = wide ? 2 * L + 1 : L + 1;
    T->capacity = wide ? 3 * L + 1 : 2 * (L + 1);
    Q->capacity = T->capacity;
    // At least two words each, so set_value never writes past a block.
    for (WordArray* x : {P, T, Q}) {
        if (x->capacity < 2) x->capacity = 2;
        x->words = heap_alloc_words(heap, x->capacity);
    }
    if (L == 0) { // the empty range: every word that is read was written
        set_value(T, 0);
        set_value(Q, 1);
        set_value(P, 1);
        return;
    }
    uint64_t a = 2 * first + 3;
    if (L == 1) {
        set_value(T, 1);
        set_value(P, a);
        set_value(Q, a);
        Q->length = words_mul_u64_block(Q->words, Q->length, n2);
        return;
    }
    uint64_t b = a + 2;
    // Largest factor n^2 (2 last + 1) within one word (narrow) or two (wide).
    uint64_t top = 2 * last + 1;
    bool single = wide ? top <= ~(uint64_t)0 / n2 : (uint64_t)n2 * top <= 0xFFFFFFFFull;

    set_value(P, a);
    P->length = words_mul_u64_block(P->words, P->length, b);
    set_value(T, n2);
    T->length = words_mul_u64_block(T->words, T->length, b);
    WordArray A = {0, nullptr, 0};
    uint32_t a_words[2];
    A.words = a_words;
    set_value(&A, a);
    add_words(T, &A);
    for (uint64_t i = 0; i < P->length; i++)
        Q->words[i] = P->words[i];
    Q->length = P->length;
    Q->length = words_mul_u64_block(Q->words, Q->length, (uint64_t)n2 * n2);

    for (uint64_t j = first + 3; j <= last; j++) {
        uint64_t f = 2 * j + 1;
        if (single) {
            uint64_t m = (uint64_t)n2 * f;
            T->length = words_mul_u64_block(T->words, T->length, m);
            Q->length = words_mul_u64_block(Q->words, Q->length, m);
        } else {
            T->length = words_mul_u64_block(T->words, T->length, n2);
            T->length = words_mul_u64_block(T->words, T->length, f);
            Q->length = words_mul_u64_block(Q->words, Q->length, n2);
            Q->length = words_mul_u64_block(Q->words, Q->length, f);
        }
        add_words(T, P);
        P->length = words_mul_u64_block(P->words, P->length, f);
    }
}

} // namespace

void arccoth_terms_a(Heap* heap, uint32_t n2, uint32_t first, uint32_t last, WordArray* T,
                     WordArray* Q, WordArray* P) {
    arccoth_terms(heap, n2, first, last, T, Q, P, false);
}

void arccoth_terms_b(Heap* heap, uint32_t n2, uint64_t first, uint64_t last, WordArray* T,
                     WordArray* Q, WordArray* P) {
    arccoth_terms(heap, n2, first, last, T, Q, P, true);
}

void arccoth_bsr_leaf(Heap* heap, uint32_t n2, uint64_t first, uint64_t last, WordArray* T,
                      WordArray* Q, WordArray* P) {
    if (last <= ARCCOTH_TERMS_NARROW_MAX)
        arccoth_terms_a(heap, n2, (uint32_t)first, (uint32_t)last, T, Q, P);
    else
        arccoth_terms_b(heap, n2, first, last, T, Q, P);
}
