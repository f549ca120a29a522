// Word chains of the ring element kernels (see fnt_chain.h).
//
// The dual chain is the inner loop of every transform: in the x64 builds it
// runs eight words a step as two add-with-carry and subtract-with-borrow
// chains over 64-bit limbs, each chain's flag parked in a register between
// the steps (a chain of four flag operations, then the other chain), which
// keeps both chains at about one operation per limb; tessary-ia32 runs one
// word a step with two signed 64-bit accumulators.
#include "multiply/hntt/fnt_chain.h"

#include <algorithm>
#include <cstring>
#include <emmintrin.h>
#if !defined(TQ_TARGET_IA32)
#include <x86intrin.h>
#endif

#include "multiply/hntt/fnt_internal.h"

void fnt_normalize(uint32_t* x, uint64_t n, int64_t c) {
    // V + c 2^N = V - c.
    int64_t acc = -c;
    for (uint64_t i = 0; acc != 0 && i < n; i++) {
        acc += x[i];
        x[i] = (uint32_t)acc;
        acc >>= 32;
    }
    // Now V' + acc 2^N with acc in {-1, 0, 1}.
    uint32_t top = 0;
    if (acc == 1) { // V' - 1
        uint64_t i = 0;
        while (i < n && x[i] == 0)
            x[i++] = 0xFFFFFFFFu;
        if (i == n) { // V' = 0: the value -1 = 2^N
            memset(x, 0, 4 * n);
            top = 1;
        } else {
            x[i]--;
        }
    } else if (acc == -1) { // V' + 1
        uint64_t i = 0;
        while (i < n && x[i] == 0xFFFFFFFFu)
            x[i++] = 0;
        if (i == n)
            top = 1; // carried out: 2^N, low words already 0
        else
            x[i]++;
    }
    x[n] = top;
}

// Adds v at word pos of o[0, n), the carry running up until it dies; returns
// what passes word n - 1.
static inline int64_t ripple(uint32_t* o, uint64_t n, uint64_t pos, int64_t v) {
    for (uint64_t i = pos; v != 0 && i < n; i++) {
        v += o[i];
        o[i] = (uint32_t)v;
        v >>= 32;
    }
    return v;
}

void fnt_adjust_apply(uint32_t* o, uint64_t n, const FntAdjust* j) {
    int64_t top = j->top;
    for (uint32_t i = 0; i < j->count; i++)
        top += ripple(o, n, j->pos[i], j->val[i]);
    fnt_normalize(o, n, top);
}

// The address sanitizer keeps the frame pointer and leaves the step loop
// one register short: that build takes the portable word loop.
#if defined(TQ_TARGET_IA32) || defined(__SANITIZE_ADDRESS__)
#define TQ_DUAL_PORTABLE 1
#endif

#if !defined(TQ_DUAL_PORTABLE)
// Eight words a step. The inputs are read at an index that runs up from -32
// blocks to 0 (its add feeds the loop branch); the outputs advance as plain
// pointers, whose stores keep the simple addressing that every store port
// takes. r8-r11 take X + Y, r12-r15 X - Y; each chain's flag is parked in
// its own register between the steps (one register for both would tie the
// two chains into one). Every input word of a step is loaded before any
// output word of it is stored, so S and D may be X or Y.
// The complemented sum (Flip) costs four xors a step; the plain one none.
// clang-format off
#define TQ_DUAL_LOAD(o, r, c)                                                                      \
    "movq " #o "(%[x],%[i]), %%" #r "\n\t"                                                         \
    "movq %%" #r ", %%" #c "\n\t"
#define TQ_DUAL_STORE(o, r, c)                                                                     \
    "movq %%" #r ", " #o "(%[s])\n\t"                                                              \
    "movq %%" #c ", " #o "(%[d])\n\t"
// One step loop; SUM_FIX runs on the four sum limbs before they are stored.
#define TQ_DUAL_LOOP(SUM_FIX)                                                                      \
    asm volatile("1:\n\t"                                                                          \
                 TQ_DUAL_LOAD(0, r8, r12) TQ_DUAL_LOAD(8, r9, r13)                                 \
                 TQ_DUAL_LOAD(16, r10, r14) TQ_DUAL_LOAD(24, r11, r15)                             \
                 "btl $0, %k[c]\n\t"                                                               \
                 "adcq (%[y],%[i]), %%r8\n\t"                                                      \
                 "adcq 8(%[y],%[i]), %%r9\n\t"                                                     \
                 "adcq 16(%[y],%[i]), %%r10\n\t"                                                   \
                 "adcq 24(%[y],%[i]), %%r11\n\t"                                                   \
                 "setc %b[c]\n\t"                                                                  \
                 "btl $0, %k[w]\n\t"                                                               \
                 "sbbq (%[y],%[i]), %%r12\n\t"                                                     \
                 "sbbq 8(%[y],%[i]), %%r13\n\t"                                                    \
                 "sbbq 16(%[y],%[i]), %%r14\n\t"                                                   \
                 "sbbq 24(%[y],%[i]), %%r15\n\t"                                                   \
                 "setc %b[w]\n\t"                                                                  \
                 SUM_FIX                                                                           \
                 TQ_DUAL_STORE(0, r8, r12) TQ_DUAL_STORE(8, r9, r13)                               \
                 TQ_DUAL_STORE(16, r10, r14) TQ_DUAL_STORE(24, r11, r15)                           \
                 "leaq 32(%[s]), %[s]\n\t"                                                         \
                 "leaq 32(%[d]), %[d]\n\t"                                                         \
                 "addq $32, %[i]\n\t"                                                              \
                 "jnz 1b\n\t"                                                                      \
                 : [i] "+r"(i), [c] "+q"(c), [w] "+q"(w), [s] "+r"(S), [d] "+r"(D)                 \
                 : [x] "r"(xe), [y] "r"(ye), [m] "m"(ones)                                         \
                 : "r8", "r9", "r10", "r11", "r12", "r13", "r14", "r15", "cc", "memory")
// clang-format on

template <bool Flip>
static inline void dual_blocks(const uint32_t* X, const uint32_t* Y, uint32_t* S, uint32_t* D,
                               uint64_t blocks, uint64_t& c, uint64_t& w) {
    int64_t i = -32 * (int64_t)blocks;
    const char* xe = (const char*)X + 32 * blocks;
    const char* ye = (const char*)Y + 32 * blocks;
    const uint64_t ones = ~0ull;
    if (Flip)
        TQ_DUAL_LOOP("xorq %[m], %%r8\n\t"
                     "xorq %[m], %%r9\n\t"
                     "xorq %[m], %%r10\n\t"
                     "xorq %[m], %%r11\n\t");
    else
        TQ_DUAL_LOOP("");
}
#undef TQ_DUAL_LOOP
#undef TQ_DUAL_LOAD
#undef TQ_DUAL_STORE
#endif

uint32_t fnt_dual(const uint32_t* X, const uint32_t* Y, uint32_t* S, uint32_t* D, uint64_t len,
                  bool neg_sum) {
#if defined(TQ_DUAL_PORTABLE)
    int64_t cs = 0, cd = 0;
    const uint32_t flip = neg_sum ? 0xFFFFFFFFu : 0;
    for (uint64_t i = 0; i < len; i++) {
        int64_t x = X[i], y = Y[i];
        cs += x + y;
        cd += x - y;
        S[i] = (uint32_t)cs ^ flip;
        D[i] = (uint32_t)cd;
        cs >>= 32;
        cd >>= 32;
    }
    return (uint32_t)(cs & 1) | (uint32_t)(cd & 1) << 1;
#else
    uint64_t c = 0, w = 0;
    uint64_t blocks = len / 8;
    if (blocks) {
        if (neg_sum)
            dual_blocks<true>(X, Y, S, D, blocks, c, w);
        else
            dual_blocks<false>(X, Y, S, D, blocks, c, w);
        X += 8 * blocks, Y += 8 * blocks, S += 8 * blocks, D += 8 * blocks;
    }
    unsigned char cc = (unsigned char)(c & 1), ww = (unsigned char)(w & 1);
    const uint32_t flip = neg_sum ? 0xFFFFFFFFu : 0;
    for (uint64_t i = 0; i < len % 8; i++) {
        unsigned int x = X[i], y = Y[i], s, d;
        cc = _addcarry_u32(cc, x, y, &s);
        ww = _subborrow_u32(ww, x, y, &d);
        S[i] = s ^ flip;
        D[i] = d;
    }
    return (uint32_t)cc | (uint32_t)ww << 1;
#endif
}

uint32_t fnt_add_words(const uint32_t* a, const uint32_t* b, uint32_t* o, uint64_t len,
                       uint32_t c) {
#if defined(TQ_TARGET_IA32)
    uint64_t s = c;
    for (uint64_t i = 0; i < len; i++) {
        s += (uint64_t)a[i] + b[i];
        o[i] = (uint32_t)s;
        s >>= 32;
    }
    return (uint32_t)s;
#else
    unsigned char cf = (unsigned char)c;
    uint64_t i = 0;
    for (; i + 2 <= len; i += 2) { // two words a step as one 64-bit limb
        unsigned long long x, y, s;
        memcpy(&x, a + i, 8);
        memcpy(&y, b + i, 8);
        cf = _addcarry_u64(cf, x, y, &s);
        memcpy(o + i, &s, 8);
    }
    if (i < len) {
        unsigned int s;
        cf = _addcarry_u32(cf, a[i], b[i], &s);
        o[i] = s;
    }
    return cf;
#endif
}

// Records the run [lo, lo + len) of an output placed at word p, given the
// dual chain's flags: a plain sum run leaves its carry at p + len, a
// difference run its borrow, a complemented sum run (-V = ~V + 1 - 2^len)
// +1 at p and -(1 + carry) at p + len.
static inline void note_sum(FntAdjust* j, uint64_t n, uint64_t p, uint64_t len, uint32_t flags,
                            bool neg) {
    int64_t carry = flags & 1;
    if (neg) {
        fnt_adjust_add(j, n, p, 1);
        fnt_adjust_add(j, n, p + len, -1 - carry);
    } else {
        fnt_adjust_add(j, n, p + len, carry);
    }
}

static inline void note_diff(FntAdjust* j, uint64_t n, uint64_t p, uint64_t len, uint32_t flags) {
    fnt_adjust_add(j, n, p + len, -(int64_t)(flags >> 1));
}

void fnt_combine_words(const uint32_t* a, uint64_t qa, int32_t ea, const uint32_t* b, uint64_t qb,
                       int32_t eb, uint64_t n, uint32_t* c, uint32_t* d) {
    FntAdjust jc, jd;
    fnt_adjust_init(&jc);
    fnt_adjust_init(&jd);
    // The top words land where their operand wraps (x_n 2^N 2^(-32q) = x_n 2^(32(n-q))).
    int64_t an = a[n], bn = b[n];
    fnt_adjust_add(&jc, n, n - qa, ea * an);
    fnt_adjust_add(&jd, n, n - qa, ea * an);
    fnt_adjust_add(&jc, n, n - qb, eb * bn);
    fnt_adjust_add(&jd, n, n - qb, -eb * bn);
    uint64_t wa = n - qa, wb = n - qb;
    uint64_t cuts[3] = {std::min(wa, wb), std::max(wa, wb), n};
    uint64_t lo = 0;
    for (uint64_t hi : cuts) {
        if (hi <= lo) continue;
        uint64_t len = hi - lo;
        bool a_up = lo < wa, b_up = lo < wb;
        const uint32_t* X = a_up ? a + qa + lo : a + (lo - wa);
        const uint32_t* Y = b_up ? b + qb + lo : b + (lo - wb);
        int32_t sa = a_up ? ea : -ea, sb = b_up ? eb : -eb;
        uint32_t f;
        // c = sa X + sb Y, d = sa X - sb Y.
        if (sa > 0 && sb > 0) {
            f = fnt_dual(X, Y, c + lo, d + lo, len, false);
            note_sum(&jc, n, lo, len, f, false);
            note_diff(&jd, n, lo, len, f);
        } else if (sa > 0) {
            f = fnt_dual(X, Y, d + lo, c + lo, len, false);
            note_sum(&jd, n, lo, len, f, false);
            note_diff(&jc, n, lo, len, f);
        } else if (sb > 0) { // c = Y - X, d = -(X + Y)
            f = fnt_dual(Y, X, d + lo, c + lo, len, true);
            note_sum(&jd, n, lo, len, f, true);
            note_diff(&jc, n, lo, len, f);
        } else { // c = -(X + Y), d = Y - X
            f = fnt_dual(Y, X, c + lo, d + lo, len, true);
            note_sum(&jc, n, lo, len, f, true);
            note_diff(&jd, n, lo, len, f);
        }
        lo = hi;
    }
    fnt_adjust_apply(c, n, &jc);
    fnt_adjust_apply(d, n, &jd);
}

void fnt_forward_words(const uint32_t* a, const uint32_t* b, uint64_t n, uint64_t w1, int32_t es,
                       uint64_t w2, int32_t ed, uint32_t* sum, uint32_t* diff) {
    FntAdjust js, jd;
    fnt_adjust_init(&js);
    fnt_adjust_init(&jd);
    // Input word n (weight 2^N = -1) lands at word w of its output, negated.
    int64_t an = a[n], bn = b[n];
    fnt_adjust_add(&js, n, w1, -es * (an + bn));
    fnt_adjust_add(&jd, n, w2, -ed * (an - bn));
    uint64_t ws = n - w1, wd = n - w2; // input words from which each output wraps
    uint64_t cuts[3] = {std::min(ws, wd), std::max(ws, wd), n};
    uint64_t lo = 0;
    for (uint64_t hi : cuts) {
        if (hi <= lo) continue;
        uint64_t len = hi - lo;
        bool s_up = lo < ws, d_up = lo < wd;
        uint64_t ps = s_up ? lo + w1 : lo - ws, pd = d_up ? lo + w2 : lo - wd;
        bool s_neg = (s_up ? es : -es) < 0, d_neg = (d_up ? ed : -ed) < 0;
        // A negated difference is b - a: the chains take the operands swapped.
        const uint32_t* X = d_neg ? b + lo : a + lo;
        const uint32_t* Y = d_neg ? a + lo : b + lo;
        uint32_t f = fnt_dual(X, Y, sum + ps, diff + pd, len, s_neg);
        note_sum(&js, n, ps, len, f, s_neg);
        note_diff(&jd, n, pd, len, f);
        lo = hi;
    }
    fnt_adjust_apply(sum, n, &js);
    fnt_adjust_apply(diff, n, &jd);
}

// One output of up to four shifted terms. A term x 2^(-t), t = 32q + r, reads
// at word i (in the ring, x 2^(-t) = floor(x / 2^t) - (x mod 2^t) 2^(N - t)):
//   i < n - q:  +(x[q+i] >> r | x[q+i+1] << (32 - r))  (x[n] the last upper source)
//   i >= n - q: -(x[j] >> r | x[j+1] << (32 - r)), j = i - (n - q)
// and, at word n - q - 1, -(x[0] << (32 - r)) (the r low bits of x wrapped);
// with r = 0 the words move whole and x[n] enters at word n - q.
namespace {

struct Stream {
    const uint32_t* x;
    int64_t mask; // 0 adds the word, -1 subtracts it
    uint32_t r;
};

template <bool R> inline int64_t word_of(const uint32_t* p, uint32_t r) {
    if (!R) return p[0];
    return (uint32_t)((p[0] >> r) | (p[1] << (32 - r)));
}

inline int64_t signed_word(int64_t w, int64_t mask) {
    return (w ^ mask) - mask;
}

#if !defined(TQ_TARGET_IA32)
// The 64 bits of x 2^(-r) from word p on (p[2] the last upper source).
template <bool R> inline uint64_t limb_of(const uint32_t* p, uint32_t r) {
    uint64_t lo;
    memcpy(&lo, p, 8);
    if (!R) return lo;
    return (lo >> r) | ((uint64_t)p[2] << (64 - r));
}

// Two terms shifted alike (both r bits, or both none) with fixed signs, as one
// add-with-carry chain over 64-bit limbs: A + B; A - B = A + ~B + 1 - 2^len;
// -A + B likewise; -(A + B) = ~(A + B) + 1 - 2^len, complemented on the way
// out. Returns the signed carry out of the len words.
// Kept out of line: inlined into the cut loop its carry and shift count
// were spilled every step.
template <bool R, bool NA, bool NB>
__attribute__((noinline)) int64_t run2_chain(const uint32_t* x0, const uint32_t* x1, uint32_t r,
                                             uint32_t* out, uint64_t len) {
    constexpr bool both = NA && NB;
    constexpr uint64_t ma = NA && !NB ? ~0ull : 0, mb = NB && !NA ? ~0ull : 0;
    constexpr uint64_t mo = both ? ~0ull : 0;
    unsigned char cf = (NA != NB) ? 1 : 0;
    uint64_t i = 0;
    for (; i + 2 <= len; i += 2) {
        unsigned long long o;
        cf = _addcarry_u64(cf, limb_of<R>(x0 + i, r) ^ ma, limb_of<R>(x1 + i, r) ^ mb, &o);
        o ^= mo;
        memcpy(out + i, &o, 8);
    }
    if (i < len) {
        unsigned int o;
        cf = _addcarry_u32(cf, (uint32_t)(word_of<R>(x0 + i, r) ^ ma),
                           (uint32_t)(word_of<R>(x1 + i, r) ^ mb), &o);
        out[i] = o ^ (uint32_t)mo;
    }
    if (both) return -1 - (int64_t)cf + ripple(out, len, 0, 1);
    return (int64_t)cf - (NA != NB ? 1 : 0);
}

// out[0, len) := carry + the two streams; the carry out of word len - 1.
template <bool R>
int64_t run2_alike(const Stream& s0, const Stream& s1, uint32_t* out, uint64_t len, int64_t carry) {
    const uint32_t r = s0.r;
    int64_t c;
    if (s0.mask == 0)
        c = s1.mask == 0 ? run2_chain<R, false, false>(s0.x, s1.x, r, out, len)
                         : run2_chain<R, false, true>(s0.x, s1.x, r, out, len);
    else
        c = s1.mask == 0 ? run2_chain<R, true, false>(s0.x, s1.x, r, out, len)
                         : run2_chain<R, true, true>(s0.x, s1.x, r, out, len);
    return c + ripple(out, len, 0, carry);
}

#endif

template <bool R0, bool R1>
int64_t run2(const Stream& s0, const Stream& s1, uint32_t* out, uint64_t len, int64_t carry) {
    for (uint64_t i = 0; i < len; i++) {
        int64_t v = carry + signed_word(word_of<R0>(s0.x + i, s0.r), s0.mask) +
                    signed_word(word_of<R1>(s1.x + i, s1.r), s1.mask);
        out[i] = (uint32_t)v;
        carry = v >> 32;
    }
    return carry;
}

template <bool R0> int64_t run1(const Stream& s0, uint32_t* out, uint64_t len, int64_t carry) {
    for (uint64_t i = 0; i < len; i++) {
        int64_t v = carry + signed_word(word_of<R0>(s0.x + i, s0.r), s0.mask);
        out[i] = (uint32_t)v;
        carry = v >> 32;
    }
    return carry;
}

inline int64_t word_of_any(const uint32_t* p, uint32_t r) {
    return r ? word_of<true>(p, r) : word_of<false>(p, 0);
}

int64_t run_any(const Stream* s, uint32_t count, uint32_t* out, uint64_t len, int64_t carry) {
    if (count == 1)
        return s[0].r ? run1<true>(s[0], out, len, carry) : run1<false>(s[0], out, len, carry);
    if (count == 2) {
#if !defined(TQ_TARGET_IA32)
        if (s[0].r == s[1].r)
            return s[0].r ? run2_alike<true>(s[0], s[1], out, len, carry)
                          : run2_alike<false>(s[0], s[1], out, len, carry);
#endif
        if (s[0].r && s[1].r) return run2<true, true>(s[0], s[1], out, len, carry);
        if (s[0].r) return run2<true, false>(s[0], s[1], out, len, carry);
        if (s[1].r) return run2<false, true>(s[0], s[1], out, len, carry);
        return run2<false, false>(s[0], s[1], out, len, carry);
    }
    for (uint64_t i = 0; i < len; i++) {
        int64_t v = carry;
        for (uint32_t k = 0; k < count; k++) {
            int64_t w = s[k].r ? word_of<true>(s[k].x + i, s[k].r) : word_of<false>(s[k].x + i, 0);
            v += signed_word(w, s[k].mask);
        }
        out[i] = (uint32_t)v;
        carry = v >> 32;
    }
    return carry;
}

} // namespace

// out[0, len) := the words of x shifted right by r bits (x[len] the last upper
// source), complemented when flip; no carries arise. Four words a step in SSE2
// (every build has it): the 64-bit lanes of x from word i, shifted right by
// r, take their top r bits from the lanes two words on; the step reads x[i + 5]
// at most, so it stops while that is within x[len].
static void shifted_copy(const uint32_t* x, uint32_t r, uint32_t* out, uint64_t len, bool flip) {
    const __m128i m = _mm_set1_epi32(flip ? -1 : 0);
    uint64_t i = 0;
    if (r == 0) {
        for (; i + 4 <= len; i += 4) {
            __m128i v = _mm_loadu_si128((const __m128i*)(x + i));
            _mm_storeu_si128((__m128i*)(out + i), _mm_xor_si128(v, m));
        }
    } else {
        const __m128i right = _mm_cvtsi32_si128((int)r), left = _mm_cvtsi32_si128((int)(64 - r));
        for (; i + 5 <= len; i += 4) {
            __m128i lo = _mm_loadu_si128((const __m128i*)(x + i));
            __m128i hi = _mm_loadu_si128((const __m128i*)(x + i + 2));
            __m128i v = _mm_or_si128(_mm_srl_epi64(lo, right), _mm_sll_epi64(hi, left));
            _mm_storeu_si128((__m128i*)(out + i), _mm_xor_si128(v, m));
        }
    }
    const uint32_t f = flip ? 0xFFFFFFFFu : 0;
    for (; i < len; i++)
        out[i] = (uint32_t)word_of_any(x + i, r) ^ f;
}

// A single term: shifted copies of the two runs (the wrapped one negated as a
// complement: -V = ~V + 1 - 2^(32 len)), no carry chain.
static void single_term(const FntTerm& T, uint64_t n, uint32_t* out) {
    FntAdjust j;
    fnt_adjust_init(&j);
    uint64_t q = T.t / 32, wrap = n - q;
    uint32_t r = (uint32_t)(T.t % 32);
    if (r == 0)
        fnt_adjust_add(&j, n, wrap, T.sign * (int64_t)T.x[n]);
    else
        fnt_adjust_add(&j, n, wrap - 1, -T.sign * (int64_t)(uint32_t)(T.x[0] << (32 - r)));
    bool neg_up = T.sign < 0;
    shifted_copy(T.x + q, r, out, wrap, neg_up);
    if (neg_up) {
        fnt_adjust_add(&j, n, 0, 1);
        fnt_adjust_add(&j, n, wrap, -1);
    }
    if (q > 0) {
        shifted_copy(T.x, r, out + wrap, q, !neg_up);
        if (!neg_up) {
            fnt_adjust_add(&j, n, wrap, 1);
            fnt_adjust_add(&j, n, n, -1);
        }
    }
    fnt_adjust_apply(out, n, &j);
}

void fnt_combine_terms(const FntTerm* terms, uint32_t count, uint64_t n, uint32_t* out) {
    if (count == 1 && terms[0].x != out) {
        single_term(terms[0], n, out);
        return;
    }
    FntAdjust j;
    fnt_adjust_init(&j);
    uint64_t cuts[5];
    uint32_t ncuts = 0;
    for (uint32_t k = 0; k < count; k++) {
        const FntTerm& T = terms[k];
        uint64_t q = T.t / 32;
        uint32_t r = (uint32_t)(T.t % 32);
        if (r == 0)
            fnt_adjust_add(&j, n, n - q, T.sign * (int64_t)T.x[n]);
        else
            fnt_adjust_add(&j, n, n - q - 1, -T.sign * (int64_t)(uint32_t)(T.x[0] << (32 - r)));
        if (q > 0) cuts[ncuts++] = n - q;
    }
    cuts[ncuts++] = n;
    for (uint32_t a = 1; a < ncuts; a++) // at most five cuts: insertion order
        for (uint32_t b = a; b > 0 && cuts[b - 1] > cuts[b]; b--)
            std::swap(cuts[b - 1], cuts[b]);
    int64_t carry = 0;
    uint64_t lo = 0;
    for (uint32_t c = 0; c < ncuts; c++) {
        uint64_t hi = cuts[c];
        if (hi <= lo) continue;
        Stream s[4];
        for (uint32_t k = 0; k < count; k++) {
            const FntTerm& T = terms[k];
            uint64_t q = T.t / 32, wrap = n - q;
            bool up = lo < wrap;
            s[k].x = up ? T.x + q + lo : T.x + (lo - wrap);
            s[k].r = (uint32_t)(T.t % 32);
            s[k].mask = (up ? T.sign : -T.sign) > 0 ? 0 : -1;
        }
        carry = run_any(s, count, out + lo, hi - lo, carry);
        lo = hi;
    }
    j.top += carry;
    fnt_adjust_apply(out, n, &j);
}
