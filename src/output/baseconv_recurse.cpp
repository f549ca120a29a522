// Recursive divide-and-modulus: an integer N becomes base-10^9 words by
// splitting N = q*P_i + r with the table's powers, r into the low m_i words,
// q into the words above, until pieces are below P_0 (at most 15 words) and
// are converted directly (Horner in radix 10^9).
//
//   top levels (cut levels, 2 or 3): one split at a time, all threads in the
//                                    products, until the threaded form of a
//                                    number fits the pool
//   threaded levels (D):             the two halves on two threads, each in
//                                    its own child Heap
//   deepest levels:                  serial
//
// A call for (x, out, n) writes exactly out[0 .. n-1]: x < 10^(9n) is the
// caller's guarantee, and a low part keeps its leading zero words.
#include <cstring>

#include "settings/settings.h"
#include "output/baseconv_split.h"
#include "output/output_internal.h"

namespace {

// The top and threaded forms split numbers of at least this many words;
// P_0 has at most 15, so the level search stops at level 0 at the latest.
constexpr uint64_t SPLIT_MIN_WORDS = 16;

void write_zeros(uint32_t* out, uint64_t n) { std::memset(out, 0, size_t(n) * 4); }

bool is_zero(const Mantissa* x) { return x->length == 0 || x->length == MANTISSA_RELEASED; }

// x is below P (both integers, P with a word exponent)?
bool below_power(const Mantissa* x, const BigFloat* P) {
    uint64_t lx = x->length;
    int64_t tx = int64_t(lx), tp = P->exponent + int64_t(P->mantissa.length);
    if (tx != tp) return tx < tp;
    int64_t bottom = P->exponent < 0 ? P->exponent : 0;
    for (int64_t pos = tx - 1; pos >= bottom; pos--) {
        uint32_t wx = pos >= 0 && pos < int64_t(lx) ? x->words[pos] : 0;
        int64_t ip = pos - P->exponent;
        uint32_t wp = ip >= 0 && ip < int64_t(P->mantissa.length) ? P->mantissa.words[ip] : 0;
        if (wx != wp) return wx < wp;
    }
    return false;  // equal is not below
}

int32_t choose_level(const Mantissa* x, const BaseConversionTable* t, int32_t level) {
    while (level > 0 && below_power(x, &t->powers[level])) level--;
    return level;
}

uint32_t min_u32(uint32_t a, uint32_t b) {
    return a < b ? a : b;
}

uint32_t thread_levels_of(uint32_t k) {
    return k == 0 ? 0 : (k == 1 ? 2 : k + 2);
}

// Thread exponent of the products of a threaded split with t thread levels
// left. Its piece runs beside 2^(D - t) - 1 others (D = the conversion's
// thread levels), so its products get what is left of the run's 2^k threads:
// k - (D - t), at least 0, and every level runs about 2^k threads. With
// min(k, t) the levels from t = k down ran 2^(D - t + min(k, t)) threads, four
// times the processors for k >= 2, each product forking and joining its own.
uint32_t split_threads_mt(uint32_t t) {
    uint32_t k = run_thread_exponent;
    uint32_t D = thread_levels_of(k);
    uint32_t beside = D > t ? D - t : 0;
    return k > beside ? k - beside : 0;
}

// x (resident) becomes the remainder and q the quotient by P_i, with
// products on 2^threads threads; both blocks are slid down the pool, the
// lower first.
void divide_and_slide(Heap* heap, Mantissa* x, Mantissa* q, int32_t i, const BaseConversionTable* t,
                      uint32_t threads) {
    baseconv_divmod(heap, x, q, uint32_t(i), t, threads);
    heap_block_slide_down(x->words < q->words ? &x->words : &q->words);
    heap_block_slide_down(x->words < q->words ? &q->words : &x->words);
}

void release(Mantissa* x) { mantissa_release(x); }

// The top levels split one number at a time so that the threaded halves below
// them fit the pool; their products gain little from threads, so a number
// goes to the threaded form as soon as the pool holds all of its halves: the
// threaded form of L words with D thread levels takes at most about
// BASECONV_MT_BYTES_PER_WORD * L + (BASECONV_MT_BYTES_PER_HALF << D) bytes
// (measured; a fifth more is asked for).
bool threaded_form_fits(const Heap* heap, uint64_t words, uint32_t thread_levels) {
    if (thread_levels == 0) return false;
    uint64_t need =
        BASECONV_MT_BYTES_PER_WORD * words + (BASECONV_MT_BYTES_PER_HALF << thread_levels);
    return heap_free_bytes(heap) / 6 * 5 >= need;
}

// Horner in radix 10^9 over the words of x, top word first.
void convert_direct(const Mantissa* x, uint32_t* out, uint64_t n) {
    uint64_t len = is_zero(x) ? 0 : x->length;
    while (len > 0 && x->words[len - 1] == 0) len--;
    uint64_t c = 0;
    if (len > 0) {
        uint32_t w = x->words[len - 1];
        out[0] = w % 1000000000u;
        c = 1;
        if (w >= 1000000000u) out[c++] = w / 1000000000u;
        for (uint64_t i = len - 1; i-- > 0;) {
            uint64_t carry = x->words[i];
            for (uint64_t j = 0; j < c; j++) {
                uint64_t v = (uint64_t(out[j]) << 32) + carry;
                out[j] = uint32_t(v % 1000000000u);
                carry = v / 1000000000u;
            }
            if (carry) {
                out[c++] = uint32_t(carry % 1000000000u);
                if (carry >= 1000000000u) out[c++] = uint32_t(carry / 1000000000u);
            }
        }
    }
    if (c < n) write_zeros(out + c, n - c);
}

}  // namespace

uint32_t baseconv_cut_levels(uint64_t n32, uint32_t k) {
    uint64_t d = uint64_t(double(n32) * DEC_WORDS_PER_WORD) + 2;
    uint32_t h = 0;
    if (d >= 16) {
        while (d >= 16) {
            d = (d + 1) >> 1;
            h++;
        }
    } else {
        d = 0;
    }
    uint64_t s = h >= 1 ? d << (h - 1) : 0;
    uint64_t g = uint64_t(double(s) * WORDS_PER_DEC_WORD);
    uint64_t gp = g + 100;
    gp = gp / 2 + 10;
    gp = gp / 2 + 10;
    if (gp < BASECONV_CUT_WORDS) return 2;
    for (uint32_t i = 0; i < k + 2; i++) gp = gp / 2 + 10;
    return gp < BASECONV_CUT_WORDS ? 3 : 2;
}

void baseconv_recurse_serial(Heap* heap, Mantissa* x, uint32_t* out, uint64_t n,
                             const BaseConversionTable* t, int32_t level) {
    if (n == 0) {
        release(x);
        return;
    }
    if (is_zero(x)) {
        write_zeros(out, n);
        release(x);
        return;
    }
    mantissa_make_resident(heap, x, 1);
    if (level >= 0 && t->ram_levels > 0 && !below_power(x, &t->powers[0])) {
        int32_t i = choose_level(x, t, level);
        uint64_t m = t->base_words << i;
        Mantissa q;
        baseconv_divmod(heap, x, &q, uint32_t(i), t, 0);
        baseconv_recurse_serial(heap, x, out, m < n ? m : n, t, i - 1);
        baseconv_recurse_serial(heap, &q, out + (m < n ? m : n), n > m ? n - m : 0, t, i - 1);
        return;
    }
    convert_direct(x, out, n);
    release(x);
}

uint32_t baseconv_recurse_thread(void* argument) {
    ConversionThreadArgs* a = (ConversionThreadArgs*)argument;
    baseconv_recurse_mt(a->heap, &a->number, a->out, a->count, a->table, a->level,
                        a->thread_levels);
    return 0;
}

void baseconv_recurse_mt(Heap* heap, Mantissa* x, uint32_t* out, uint64_t n,
                         const BaseConversionTable* t, int32_t level, uint32_t thread_levels) {
    if (is_zero(x)) {
        write_zeros(out, n);
        release(x);
        return;
    }
    if (thread_levels == 0 || x->length < SPLIT_MIN_WORDS || level < 0) {
        baseconv_recurse_serial(heap, x, out, n, t, level);
        return;
    }
    if (n == 0) {
        release(x);
        return;
    }
    mantissa_make_resident(heap, x, 1);
    int32_t i = choose_level(x, t, level);
    Mantissa q;
    divide_and_slide(heap, x, &q, i, t, split_threads_mt(thread_levels));
    uint64_t m = t->base_words << i;
    if (m > n) m = n;

    heap_fork(heap, 0);
    Heap* a = heap_child(heap, 0);
    Heap* b = heap_child(heap, 1);
    ConversionThreadArgs low{a, {}, out, m, t, i - 1, thread_levels - 1};
    ConversionThreadArgs high{b, {}, out + m, n - m, t, i - 1, thread_levels - 1};
    mantissa_copy(a, x, &low.number);
    release(x);
    mantissa_copy(b, &q, &high.number);
    release(&q);
    ThreadSlot slot;
    thread_start_plain(&slot, baseconv_recurse_thread, &low);
    baseconv_recurse_thread(&high);
    thread_join(&slot);
    heap_join(heap);
}

// The top levels: one split at a time with all the threads the threaded
// levels below will take in its products.
using RamSplit = CutSplit<struct RamLevels>;

static int32_t split_choose(const RamSplit& s, Heap* heap, Mantissa* x, int32_t level) {
    mantissa_make_resident(heap, x, 1);
    return choose_level(x, s.table, level);
}

static void split_divide(const RamSplit& s, Heap* heap, Mantissa* x, Mantissa* q, int32_t i,
                         uint64_t, uint64_t, int32_t) {
    divide_and_slide(heap, x, q, i, s.table, min_u32(run_thread_exponent, s.thread_levels));
}

void baseconv_recurse(Heap* heap, Mantissa* x, uint32_t* out, uint64_t n,
                      const BaseConversionTable* t, int32_t level, uint32_t cut_levels,
                      uint32_t thread_levels, int32_t status) {
    if (is_zero(x)) {
        write_zeros(out, n);
        release(x);
        return;
    }
    if (x->length < SPLIT_MIN_WORDS || cut_levels == 0 || level < 0 ||
        threaded_form_fits(heap, x->length, thread_levels)) {
        if (status > 0) status_redraw();
        baseconv_recurse_mt(heap, x, out, n, t, level, thread_levels);
        return;
    }
    if (n == 0) {
        release(x);
        return;
    }
    baseconv_split(RamSplit{t, cut_levels, thread_levels, baseconv_recurse}, heap, x, out, n, level,
                   status);
}

void baseconv_convert(Heap* heap, Mantissa* N, uint32_t* out, uint64_t n,
                      const BaseConversionTable* t, uint32_t k, int32_t status) {
    uint32_t c = baseconv_cut_levels(N->length == MANTISSA_RELEASED ? 0 : N->length, k);
    uint32_t D = thread_levels_of(k);
    if (status > 0) status_push_text(L"Converting...  ", 'W', 0);
    if (t->ram_levels == 0)
        baseconv_recurse_serial(heap, N, out, n, t, -1);
    else
        baseconv_recurse(heap, N, out, n, t, int32_t(t->ram_levels) - 1, c, D, status);
    if (status > 0) status_pop();
}
