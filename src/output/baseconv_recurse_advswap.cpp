// Recursive conversion of an Advanced Swap integer into base-10^9 words held
// in a striped swap file. While a piece is large and its level is one the
// table holds only in swap, it is split x = q*P_i + r on swap numbers, one
// number at a time; a short piece, or one at a RAM level of the table, is
// read into the pool, converted by the RAM recursion and written to its place.
//
//   swap levels:  divmod on SwapFloats, products out of core, no threads
//   RAM path:     baseconv_recurse with 2 cut levels, all threads
#include <cstring>

#include "settings/settings.h"
#include "multiply/swap/swapmul.h"
#include "output/baseconv_split.h"
#include "output/output_internal.h"
#include "swapnum/swapnum.h"

namespace {

// Pieces below this many words go to RAM whatever their level.
constexpr uint64_t RAM_PIECE_WORDS = 64;
// First comparison window; it doubles each round.
constexpr uint64_t COMPARE_FIRST_WORDS = 1024;
constexpr uint32_t TEN9 = 1000000000u;

uint32_t thread_levels_of(uint32_t k) {
    return k == 0 ? 0 : (k == 1 ? 2 : k + 2);
}

int64_t top_of(const SwapFloat* x) {
    return x->exponent + int64_t(x->length);
}

void ram_path(Heap* heap, SwapFloat* x, SwapPointer out, uint64_t D, BaseConversionTable* t,
              uint32_t level, uint32_t T, int32_t status) {
    if (status > 0) status_push_text(L":", 'G', 0);
    for (uint32_t j = 0; j < t->ram_levels && level < t->ram_levels; j++) {
        mantissa_make_resident(heap, &t->powers[j].mantissa, 1);
        mantissa_make_resident(heap, &t->reciprocals[j].mantissa, 1);
    }
    uint32_t* W = (uint32_t*)heap_alloc(heap, D * 4, 0);
    uint64_t e = uint64_t(x->exponent);
    uint64_t n = e + x->length;
    Mantissa y;
    y.words = heap_alloc_words(heap, n);
    y.length = n;
    y.capacity = n;
    y.swap_store = nullptr;
    y.swap_offset = 0;
    if (n) {
        std::memset(y.words, 0, size_t(e) * 4);
        raidfile_read(x->pointer.file, x->pointer.offset, y.words + e, x->length * 4, run_io_buffer,
                      run_io_buffer_bytes);
    }
    swapnum_release_advswap(x);
    // A short piece can come here from a level the table holds only in swap.
    // The RAM splits may use only the RAM levels, and their quotient estimate
    // holds only below the square of the power they divide by, which a piece
    // of a swap level can exceed: such a piece (under 64 words) is converted
    // directly.
    if (level >= t->ram_levels)
        baseconv_recurse_serial(heap, &y, W, D, t, -1);
    else
        baseconv_recurse(heap, &y, W, D, t, int32_t(level), 2, T, status);
    raidfile_write_ptr(out, W, D * 4, run_io_buffer, run_io_buffer_bytes);
    heap_free(W);
    if (status > 0) status_pop();
}

} // namespace

int32_t swapnum_compare_advswap(Heap* heap, const SwapFloat* a, const SwapFloat* b) {
    if (a->length == 0) return b->length ? -1 : 0;
    if (b->length == 0) return 1;
    int64_t ta = top_of(a), tb = top_of(b);
    if (ta != tb) return ta > tb ? 1 : -1;
    int64_t c = ta;
    uint64_t j = a->length > b->length ? a->length : b->length;
    uint64_t F = heap_free_bytes(heap);
    if (F < 72) fatal_allocation_failure();
    uint64_t B = F - 72 < 8 * j ? F - 72 : 8 * j;
    if (B < 8) fatal_allocation_failure();
    uint64_t h = B / 8;
    uint32_t* block = (uint32_t*)heap_alloc(heap, h * 8, 0);
    uint32_t* wa = block;
    uint32_t* wb = block + h;
    uint64_t s = COMPARE_FIRST_WORDS;
    if (s > j) s = j;
    if (s > h) s = h;
    int32_t result = 0;
    while (j > 0) {
        if (s > j) s = j;
        swapnum_read_words_advswap(a, c - int64_t(s), s, wa);
        swapnum_read_words_advswap(b, c - int64_t(s), s, wb);
        for (uint64_t i = s; i-- > 0;) {
            if (wa[i] != wb[i]) {
                result = wa[i] > wb[i] ? 1 : -1;
                break;
            }
        }
        if (result) break;
        c -= int64_t(s);
        j -= s;
        s = 2 * s < h ? 2 * s : h;
    }
    heap_free(block);
    return result;
}

void swapnum_integer_part_advswap(SwapFloat* v) {
    if (v->exponent >= 0) return;
    int64_t e = v->exponent;
    if (e + int64_t(v->length) > 0) {
        v->pointer.offset += 4 * uint64_t(-e);
        v->length = uint64_t(e + int64_t(v->length));
        v->exponent = 0;
    } else {
        swapnum_release_advswap(v);
    }
}

// The remainder x and quotient q of a split on swap numbers, against P; the
// swap number 1 is made at the first correction and serves them all.
struct SwapDivmodStep {
    Heap* heap;
    SwapFloat* x;
    SwapFloat* q;
    SwapFloat* P;
    uint64_t w;
    SwapFloat one;
    bool have_one;
};

static const SwapFloat* one_of(SwapDivmodStep& s) {
    if (!s.have_one) swapnum_set_one_advswap(&s.one);
    s.have_one = true;
    return &s.one;
}

static bool divmod_negative(SwapDivmodStep& s) {
    return s.x->sign == 0 && s.x->length != 0;
}

static bool divmod_not_below(SwapDivmodStep& s) {
    return swapnum_compare_advswap(s.heap, s.x, s.P) >= 0;
}

// An estimate of 0 (R x just below 1 while x >= P) is a zero swap number,
// which the swap addition refuses as its first operand: it becomes 1 itself.
static void divmod_step_up(SwapDivmodStep& s) {
    if (s.q->length == 0) {
        swapnum_release_advswap(s.q);
        swapnum_set_one_advswap(s.q);
    } else {
        swapnum_add_advswap(s.heap, s.q, one_of(s), s.w);
    }
    swapnum_sub_advswap(s.heap, s.x, s.P, s.w);
}

static void divmod_step_down(SwapDivmodStep& s) {
    swapnum_sub_advswap(s.heap, s.q, one_of(s), s.w);
    swapnum_add_advswap(s.heap, s.x, s.P, s.w);
}

void baseconv_divmod_advswap(Heap* heap, SwapFloat* x, SwapFloat* q, uint32_t i,
                             BaseConversionTable* t, uint32_t k, int32_t status) {
    SwapFloat* P = &t->swap_powers[i];
    SwapFloat* R = &t->swap_reciprocals[i];
    uint64_t w = uint64_t(P->exponent) + P->length + 5;
    swapmul_multiply_advswap(heap, R, x, q, w, k, status);
    if (q->exponent < 0) swapnum_integer_part_advswap(q);
    SwapFloat V;
    swapmul_multiply_advswap(heap, P, q, &V, 2 * w, k, status);
    swapnum_sub_advswap(heap, x, &V, 2 * w);
    swapnum_release_advswap(&V);
    SwapDivmodStep step{heap, x, q, P, w, {}, false};
    baseconv_divmod_correct(step);
    if (step.have_one) swapnum_release_advswap(&step.one);
    if (x->exponent < 0)
        fatal_assertion(L"Impossible Functional Result: ", L"Divide and Modulus",
                        L"Result is not an integer.");
}

// The swap levels: every piece is split on swap numbers, one at a time, the
// table's RAM levels parked first. The level search stops at the lowest swap
// level without comparing; a piece below that power (m >= D) is not divided
// and goes whole to the next level.
struct AdvswapSplit {
    BaseConversionTable* table;
    uint32_t marker;
    uint32_t thread_levels;
};

static int32_t split_choose(const AdvswapSplit& s, Heap* heap, SwapFloat* x, int32_t level) {
    BaseConversionTable* t = s.table;
    basetable_move_to_swap(t);
    uint32_t i = uint32_t(level);
    while (i > t->ram_levels && swapnum_compare_advswap(heap, x, &t->swap_powers[i]) < 0)
        i--;
    return int32_t(i);
}

static void split_divide(const AdvswapSplit& s, Heap* heap, SwapFloat* x, SwapFloat* q, int32_t i,
                         uint64_t m, uint64_t D, int32_t status) {
    *q = SwapFloat{1, 0, 0, 0, {nullptr, 0}};
    uint32_t k = run_thread_exponent < s.thread_levels ? run_thread_exponent : s.thread_levels;
    if (m < D) baseconv_divmod_advswap(heap, x, q, uint32_t(i), s.table, k, status);
}

// ":" marks, once on each path, the first split whose half-size product fits
// the pool.
static bool split_mark(const AdvswapSplit& s, Heap* heap, const SwapFloat* x) {
    return s.marker != 0 &&
           mulsize_hntt_bytes(x->length / 2, s.thread_levels) < heap_free_bytes(heap);
}

static AdvswapSplit split_child(const AdvswapSplit& s, bool marked) {
    return {s.table, marked ? 0 : s.marker, s.thread_levels};
}

static void split_recurse(const AdvswapSplit& s, Heap* heap, SwapFloat* x, SwapPointer out,
                          uint64_t D, int32_t level, int32_t status) {
    baseconv_recurse_advswap(heap, x, &out, D, s.table, uint32_t(level), s.marker, s.thread_levels,
                             status);
}

static SwapPointer split_high(const AdvswapSplit&, SwapPointer out, uint64_t m) {
    out.offset += 4 * m;
    return out;
}

void baseconv_recurse_advswap(Heap* heap, SwapFloat* x, SwapPointer* out, uint64_t D,
                              BaseConversionTable* t, uint32_t level, uint32_t marker, uint32_t T,
                              int32_t status) {
    if (D == 0) {
        swapnum_release_advswap(x);
        return;
    }
    if (x->length < RAM_PIECE_WORDS || level < t->ram_levels) {
        ram_path(heap, x, *out, D, t, level, T, status);
        return;
    }
    baseconv_split(AdvswapSplit{t, marker, T}, heap, x, *out, D, int32_t(level), status);
}

void baseconv_convert_advswap(Heap* heap, SwapFloat* x, const SwapPointer* out, uint64_t D,
                              BaseConversionTable* t, uint32_t k, int32_t status) {
    if (status > 0) status_push_text(L"Converting...  ", 'W', 0);
    SwapPointer at = *out;
    uint32_t top = t->level_count ? t->level_count - 1 : 0;
    if (t->level_count == 0)
        ram_path(heap, x, at, D, t, 0, thread_levels_of(k), status);
    else
        baseconv_recurse_advswap(heap, x, &at, D, t, top, 1, thread_levels_of(k), status);
    if (status > 0) status_pop();
}
