// Decimal conversion of a Basic Swap result: the Ram Only steps with the
// binary integer, the table levels and the pieces of the top three splits
// waiting in swap between the steps that use them. Pieces below 64 words, and
// every piece once the three swap levels are used up, go to the Ram Only
// recursion with the table levels they can reach read back first.
#include "settings/settings.h"
#include "output/baseconv_split.h"
#include "output/output_internal.h"

namespace {

// The swap levels split pieces of at least this many words.
constexpr uint64_t SWAP_SPLIT_MIN_WORDS = 64;
constexpr uint32_t SWAP_CUT_LEVELS = 3;

bool is_zero(const Mantissa* x) {
    return x->length == 0 || x->length == MANTISSA_RELEASED;
}

uint32_t thread_levels_of(uint32_t k) {
    return k == 0 ? 0 : (k == 1 ? 2 : k + 2);
}

int64_t top_of(const BigFloat* x) {
    return x->exponent + int64_t(x->mantissa.length);
}

// The highest level from `level` down whose power is not above x. Only a
// power whose top word position equals x's is read into RAM to decide.
int32_t choose_level(Heap* heap, Mantissa* x, const BaseConversionTable* t, int32_t level) {
    for (; level > 0; level--) {
        BigFloat* P = const_cast<BigFloat*>(&t->powers[level]);
        int64_t tx = int64_t(x->length), tp = top_of(P);
        if (tx != tp) {
            if (tx > tp) return level;
            continue;
        }
        mantissa_make_resident(heap, x, 1);
        mantissa_make_resident(heap, &P->mantissa, 1);
        int64_t bottom = P->exponent < 0 ? P->exponent : 0;
        int cmp = 0;
        for (int64_t pos = tx - 1; pos >= bottom && cmp == 0; pos--) {
            uint32_t wx = pos >= 0 && pos < tx ? x->words[pos] : 0;
            int64_t ip = pos - P->exponent;
            uint32_t wp = ip >= 0 && ip < int64_t(P->mantissa.length) ? P->mantissa.words[ip] : 0;
            if (wx != wp) cmp = wx < wp ? -1 : 1;
        }
        if (cmp >= 0) return level;
    }
    return 0;
}

void move_to_swap(BigFloat* x) {
    bigfloat_move_to_swap(x);
}

} // namespace

void basetable_move_to_swap(BaseConversionTable* t) {
    for (uint32_t i = 0; i < t->ram_levels; i++) {
        move_to_swap(&t->powers[i]);
        move_to_swap(&t->reciprocals[i]);
    }
}

// The swap levels: the table, x and the quotient wait in swap between the
// steps that use them.
using SwapSplit = CutSplit<struct SwapLevels>;

static int32_t split_choose(const SwapSplit& s, Heap* heap, Mantissa* x, int32_t level) {
    BaseConversionTable* t = const_cast<BaseConversionTable*>(s.table);
    basetable_move_to_swap(t);
    return choose_level(heap, x, t, level);
}

static void split_divide(const SwapSplit& s, Heap* heap, Mantissa* x, Mantissa* q, int32_t i,
                         uint64_t, uint64_t, int32_t) {
    BaseConversionTable* t = const_cast<BaseConversionTable*>(s.table);
    mantissa_move_to_swap(nullptr, x, run_swap_disks);
    uint32_t k = run_thread_exponent < s.thread_levels ? run_thread_exponent : s.thread_levels;
    baseconv_divmod_swap(heap, x, q, uint32_t(i), t, k);
    move_to_swap(&t->powers[i]);
    move_to_swap(&t->reciprocals[i]);
    mantissa_move_to_swap(nullptr, q, run_swap_disks);
}

void baseconv_recurse_swap(Heap* heap, Mantissa* x, uint32_t* out, uint64_t n,
                           const BaseConversionTable* table, int32_t level, uint32_t cut_levels,
                           uint32_t thread_levels, int32_t status) {
    BaseConversionTable* t = const_cast<BaseConversionTable*>(table);
    if (cut_levels > 0 && level >= 0 && !is_zero(x) && x->length >= SWAP_SPLIT_MIN_WORDS && n > 0) {
        SwapSplit split{table, cut_levels, thread_levels, baseconv_recurse_swap};
        baseconv_split(split, heap, x, out, n, level, status);
        return;
    }
    if (status > 0) status_push_text(L":", 'G', 0);
    // Every level the RAM recursion can divide by (a power not longer than
    // the piece) is read back here, on this thread: the threaded levels below
    // only read the table.
    uint64_t len = is_zero(x) ? 0 : x->length;
    for (uint32_t j = 0; j < t->ram_levels && top_of(&t->powers[j]) <= int64_t(len); j++) {
        mantissa_make_resident(heap, &t->powers[j].mantissa, 1);
        mantissa_make_resident(heap, &t->reciprocals[j].mantissa, 1);
    }
    mantissa_make_resident(heap, x, 0);
    baseconv_recurse(heap, x, out, n, t, level, 1, thread_levels, status);
    if (status > 0) status_pop();
}

void baseconv_convert_swap(Heap* heap, Mantissa* N, uint32_t* out, uint64_t n,
                           const BaseConversionTable* table, uint32_t k, int32_t status) {
    if (status > 0) status_push_text(L"Converting...  ", 'W', 0);
    baseconv_recurse_swap(heap, N, out, n, table, int32_t(table->ram_levels) - 1, SWAP_CUT_LEVELS,
                          thread_levels_of(k), status);
    if (status > 0) status_pop();
}

void basetable_build_swap(Heap* heap, const BigFloat* x, BaseConversionTable* t, uint32_t k,
                          int32_t status_level) {
    basetable_build(heap, x, t, k, status_level, true);
}
