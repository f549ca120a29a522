// Word chains of the ring element kernels: every butterfly, twiddle and pair
// kernel of the Hybrid NTT is one pass (or, for bit shifts, one pass per
// output) over the n low words, then a short fix-up. Private to the module.
//
// A kernel writes each output as runs of words, one run per stretch in which
// its sign and its sources are fixed, and notes what leaves each run (a carry
// or borrow, the +1 of a complemented run, a top word entering mid-element) as
// a signed adjustment at a word position. The adjustments are rippled in
// afterwards (they stop as soon as the carry dies, one or two words for
// nearly every input); what passes word n - 1 has weight 2^N = -1 and is
// folded by fnt_normalize.
#pragma once

#include <cstdint>

// Signed adjustments of one output, at most eight per kernel.
struct FntAdjust {
    uint64_t pos[8];
    int64_t val[8];
    uint32_t count;
    int64_t top; // value at word n and beyond (weight 2^N each)
};

inline void fnt_adjust_init(FntAdjust* j) {
    j->count = 0;
    j->top = 0;
}

// Adds v at word pos (pos = n or more goes to the top value).
inline void fnt_adjust_add(FntAdjust* j, uint64_t n, uint64_t pos, int64_t v) {
    if (v == 0) return;
    if (pos >= n) {
        j->top += v;
        return;
    }
    j->pos[j->count] = pos;
    j->val[j->count++] = v;
}

// Ripples the adjustments into o[0, n), folds the top value and writes the
// normal form with its top word.
void fnt_adjust_apply(uint32_t* o, uint64_t n, const FntAdjust* j);

// The dual chain over len words (any alignment, any len):
//   S[i] = X[i] + Y[i] (stored complemented when neg_sum),
//   D[i] = X[i] - Y[i],
// each chain starting without carry. Returns the carry out of the sum in
// bit 0 and the borrow out of the difference in bit 1. S and D may each be X
// or Y itself at the same positions, nothing else may overlap.
uint32_t fnt_dual(const uint32_t* X, const uint32_t* Y, uint32_t* S, uint32_t* D, uint64_t len,
                  bool neg_sum);

// One output as a sum of terms sign * x * 2^(-t), 0 <= t < N, over the whole
// element, every term read with its shift on the fly. out may be the x of a
// term with t = 0 (read and written at the same word); the special words of
// the terms (x[0], x[n]) are read before anything is written.
struct FntTerm {
    const uint32_t* x;
    int32_t sign; // +1 or -1
    uint64_t t;   // bits
};
void fnt_combine_terms(const FntTerm* terms, uint32_t count, uint64_t n, uint32_t* out);

// x 2^s as an input shift: sign * x * 2^(-t) with 0 <= t < N, for 0 <= s < 2N
// (2^N = -1, 2^(2N) = 1).
inline void fnt_shift_as_term(uint64_t s, uint64_t N, int32_t* sign, uint64_t* t) {
    if (s == 0) {
        *sign = 1;
        *t = 0;
    } else if (s <= N) {
        *sign = -1;
        *t = N - s;
    } else {
        *sign = 1;
        *t = 2 * N - s;
    }
}

// o[0, len) := a + b + c over len words, c the carry in (0 or 1); returns the
// carry out. o may be a or b itself, nothing else may overlap.
uint32_t fnt_add_words(const uint32_t* a, const uint32_t* b, uint32_t* o, uint64_t len, uint32_t c);

// c := ea a 2^(-32 qa) + eb b 2^(-32 qb), d := ea a 2^(-32 qa) - eb b 2^(-32 qb)
// for qa, qb < n, signs +-1, by dual chains. c may be a when qa = 0, d may be
// b when qb = 0 (in place); c, d distinct from each other.
void fnt_combine_words(const uint32_t* a, uint64_t qa, int32_t ea, const uint32_t* b, uint64_t qb,
                       int32_t eb, uint64_t n, uint32_t* c, uint32_t* d);

// sum := es (a + b) 2^(32 w1), diff := ed (a - b) 2^(32 w2) for w1, w2 < n,
// signs +-1, one pass over the input words. sum may be a when w1 = 0.
void fnt_forward_words(const uint32_t* a, const uint32_t* b, uint64_t n, uint64_t w1, int32_t es,
                       uint64_t w2, int32_t ed, uint32_t* sum, uint32_t* diff);
