// One split of the recursive conversion's top levels, in every memory mode:
// x = q*P_i + r, r into the low m = b*2^i output words and q into the words
// above, each converted one level lower, one number at a time. The status
// line reads "-  " and the digits of x while it is divided, then "1" for the
// low part and "0" for the high part.
//
// The mode is a record (RamSplit, SwapSplit, AdvswapSplit) with overloads of
//   split_choose(mode, heap, x, level) -> i     the highest level not above x
//   split_divide(mode, heap, x, q, i, m, n, status)
//   split_mark(mode, heap, x)                   a ":" before the halves
//   split_child(mode, marked)                   the record of the halves
//   split_recurse(mode, heap, x, out, n, level, status)
//   split_high(mode, out, m)                    where the high part's words go
// Not part of the module's interface.
#pragma once

#include "output/output_internal.h"

// The Ram Only and Basic Swap top levels: a fixed count of cut levels, no
// marker, the output words in the pool, the halves converted by the mode's
// recursion (baseconv_recurse, baseconv_recurse_swap). Tag tells the two
// apart.
using CutRecurseFn = void (*)(Heap* heap, Mantissa* x, uint32_t* out, uint64_t n,
                              const BaseConversionTable* table, int32_t level, uint32_t cut_levels,
                              uint32_t thread_levels, int32_t status);

template <class Tag> struct CutSplit {
    const BaseConversionTable* table;
    uint32_t cut_levels;
    uint32_t thread_levels;
    CutRecurseFn recurse;
};

template <class Tag> bool split_mark(const CutSplit<Tag>&, Heap*, const Mantissa*) {
    return false;
}

template <class Tag> CutSplit<Tag> split_child(const CutSplit<Tag>& s, bool) {
    return {s.table, s.cut_levels - 1, s.thread_levels, s.recurse};
}

template <class Tag>
void split_recurse(const CutSplit<Tag>& s, Heap* heap, Mantissa* x, uint32_t* out, uint64_t n,
                   int32_t level, int32_t status) {
    s.recurse(heap, x, out, n, s.table, level, s.cut_levels, s.thread_levels, status);
}

template <class Tag> uint32_t* split_high(const CutSplit<Tag>&, uint32_t* out, uint64_t m) {
    return out + m;
}

template <class Mode, class Number, class Out>
void baseconv_split(const Mode& mode, Heap* heap, Number* x, Out out, uint64_t n, int32_t level,
                    int32_t status) {
    int32_t i = split_choose(mode, heap, x, level);
    uint64_t m = mode.table->base_words << i;
    if (m > n) m = n;
    if (status > 0) {
        status_push_text(L"-  ", 'Y', 0);
        status_push_number(int64_t(double(x->length) * DIGITS_PER_WORD) + 1, 'Y', 1);
    }
    Number q;
    split_divide(mode, heap, x, &q, i, m, n, status);
    if (status > 0) {
        status_pop();
        status_pop();
    }
    bool marked = split_mark(mode, heap, x);
    if (status > 0) {
        if (marked) status_push_text(L":", 'G', 0);
        status_push_text(L"1", 'G', 0);
    }
    Mode child = split_child(mode, marked);
    split_recurse(child, heap, x, out, m, i - 1, status);
    if (status > 0) {
        status_pop();
        status_push_text(L"0", 'G', 0);
    }
    split_recurse(child, heap, &q, split_high(mode, out, m), n - m, i - 1, status);
    if (status > 0) {
        status_pop();
        if (marked) status_pop();
    }
}
