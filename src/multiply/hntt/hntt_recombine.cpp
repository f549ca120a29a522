// Inverse transform fused with the recombination of the product. The 2^k
// pointwise results are transformed back (natural order, times 2^k) and
// coefficient a = Y_a 2^-k is added at word a p of the product:
//
//   phase 1   the first k - c levels: 2^c sub-blocks of R = 2^(k-c)
//             consecutive elements (unit transforms);
//   phase 2   R rows j of 2^c elements j + m R (offset j E_k), whose last c
//             levels end in the element finish: scale by 2^-k, check words
//             n - 1 and n are zero, add the tail T_(a-1) (p + 2 words) left in
//             the slot of coefficient a - 1, store p product words and leave
//             the own tail in the own slot;
//   fix-up    rows that start a range (on their own thread) had no preceding
//             tails; those are added at their word offsets afterwards.
//
// A coefficient above 2^(32(n-1)) cannot come from a correct product: the
// call then returns non-zero and the product is redone.
#include <cstring>

#include "multiply/hntt/fnt_chain.h"
#include "multiply/hntt/fnt_internal.h"
#include "multiply/hntt/hntt_tuning.h"

uint32_t fnt_element_finish(const HnttRecombineContext* cx, uint32_t* E, uint64_t a, uint64_t v,
                            uint32_t* B) {
    uint64_t n = cx->n, p = cx->p, P = cx->end, D = cx->start;
    uint64_t X = a * p;
    uint64_t tail = n - p;
    if (X >= P) return 0;
    if (X + p + n < D) return 0;
    if (X + n < D) {
        memset(E, 0, 4 * tail);
        return 0;
    }
    fnt_mul_pow2(E, n, 2 * (uint64_t)cx->k, B);
    if (B[n - 1] != 0 || B[n] != 0) return 1;
    const uint32_t* W = v ? E - v : nullptr;
    uint32_t* out = cx->out;
    if (X < D) {
        if (W) {
            uint64_t c = 0;
            for (uint64_t i = 0; i < tail; i++) {
                c += (uint64_t)B[i] + W[i];
                B[i] = (uint32_t)c;
                c >>= 32;
            }
            for (uint64_t i = tail; c && i < n; i++) {
                c += B[i];
                B[i] = (uint32_t)c;
                c >>= 32;
            }
        }
        for (uint64_t i = 0; i < p; i++)
            if (X + i >= D && X + i < P) out[X + i - D] = B[i];
        memcpy(E, B + p, 4 * tail);
        return 0;
    }
    uint32_t* o = out + (X - D);
    uint64_t c = 0;
    if (X + p > P) {
        uint64_t len = P - X;
        for (uint64_t i = 0; i < len; i++) {
            c += (uint64_t)B[i] + (W && i < tail ? W[i] : 0);
            o[i] = (uint32_t)c;
            c >>= 32;
        }
        return 0;
    }
    if (W) {
        uint32_t cw = fnt_add_words(B, W, o, p, 0);
        // Tail words of the slot: B[p ..] + W[p ..] (W has tail = p + 2 words),
        // then B's words above with the carry rippled in.
        cw = fnt_add_words(B + p, W + p, E, tail - p, cw);
        memcpy(E + (tail - p), B + tail, 4 * (n - tail));
        for (uint64_t i = tail - p; cw && i < n - p; i++)
            cw = ++E[i] == 0;
    } else {
        memcpy(o, B, 4 * p);
        memcpy(E, B + p, 4 * tail);
    }
    return 0;
}

uint32_t hntt_recombine_block(const HnttRecombineContext* cx, uint64_t j, uint64_t R, uint32_t flag,
                              uint32_t* row, uint64_t n, uint64_t rs, uint32_t c, uint64_t t,
                              uint32_t* scratch) {
    if (c == 2) return fnt_inverse_radix4_finish(cx, j, R, flag, row, n, rs, t, scratch);
    if (c == 3) return fnt_inverse_radix8_finish(cx, j, R, flag, row, n, rs, t, scratch);
    if (c == 4 && n % 8 == 0)
        return fnt_inverse_radix16_finish(cx, j, R, flag, row, n, rs, t, scratch);
    uint32_t r = 0;
    if (c == 4) {
        for (uint64_t q = 0; q < 4; q++)
            fnt_inverse_radix4(row + 4 * q * rs, n, rs, 4 * t, scratch);
        for (uint64_t i = 0; i < 4; i++)
            r |= fnt_inverse_radix4_finish(cx, j + i * R, 4 * R, flag, row + i * rs, n, 4 * rs,
                                           t + i * 8 * n, scratch);
        return r;
    }
    if (c == 5) {
        for (uint64_t q = 0; q < 8; q++)
            fnt_inverse_radix4(row + 4 * q * rs, n, rs, 8 * t, scratch);
        for (uint64_t i = 0; i < 4; i++)
            r |= fnt_inverse_radix8_finish(cx, j + i * R, 4 * R, flag, row + i * rs, n, 4 * rs,
                                           t + i * 4 * n, scratch);
        return r;
    }
    uint32_t v = n % 8 == 0 ? 4 : 3;
    uint64_t g = 1ull << (c - v);
    uint64_t Ec = hntt_root_step(n, c);
    for (uint64_t q = 0; q < (1ull << v); q++)
        fnt_inverse_kernel(row + q * g * rs, n, rs, c - v, t << v, scratch);
    for (uint64_t i = 0; i < g; i++) {
        if (v == 4)
            r |= fnt_inverse_radix16_finish(cx, j + i * R, g * R, flag, row + i * rs, n, g * rs,
                                            t + i * Ec, scratch);
        else
            r |= fnt_inverse_radix8_finish(cx, j + i * R, g * R, flag, row + i * rs, n, g * rs,
                                           t + i * Ec, scratch);
    }
    return r;
}

uint32_t hntt_recombine_first_block(const HnttRecombineContext* cx, uint64_t base, uint64_t a,
                                    uint32_t link, uint32_t* block, uint64_t n, uint64_t S,
                                    uint32_t L, uint32_t* scratch) {
    (void)base;
    (void)link;
    if (L == 2) {
        static const uint8_t order[4] = {0, 2, 1, 3};
        fnt_inverse_kernel_unit(block, n, S, 2, scratch);
        uint32_t r = 0;
        for (uint32_t i = 0; i < 4; i++)
            r |= fnt_element_finish(cx, block + order[i] * S, order[i] * a, 0, scratch);
        return r;
    }
    if (L == 3) return fnt_inverse_radix8_unit_finish(cx, a, block, n, S, scratch);
    if (L == 4 && n % 8 == 0) return fnt_inverse_radix16_unit_finish(cx, a, block, n, S, scratch);
    uint32_t r4 = n % 8 == 0 ? 4 : 3;
    uint64_t g = 1ull << (L - r4);
    uint64_t E = hntt_root_step(n, L);
    for (uint64_t q = 0; q < (1ull << r4); q++)
        fnt_inverse_kernel_unit(block + q * g * S, n, S, L - r4, scratch);
    uint32_t r = 0;
    for (uint64_t i = 0; i < g; i++) {
        if (r4 == 4)
            r |= fnt_inverse_radix16_finish(cx, i * a, a * g, 0, block + i * S, n, g * S, i * E,
                                            scratch);
        else
            r |= fnt_inverse_radix8_finish(cx, i * a, a * g, 0, block + i * S, n, g * S, i * E,
                                           scratch);
    }
    return r;
}

// Whether a range of rows, each 2^c elements through c levels and the
// finish, splits over two threads. The split recursion and the count of
// range starts after it both ask this.
static bool recombine_splits(uint64_t rows, uint64_t n, uint32_t c) {
    return rows > 1 && rows * (n << c) * (c + 2) >= HNTT_RECOMBINE_THREAD_WORK;
}

uint32_t hntt_recombine_thread(void* p) {
    HnttRecombineThreadArgs* a = (HnttRecombineThreadArgs*)p;
    uint64_t n = a->n, rows = a->end - a->first;
    uint32_t T = a->thread_levels;
    if (T > 0 && recombine_splits(rows, n, a->c)) {
        uint64_t mid = (a->first + a->end) / 2;
        HnttRecombineThreadArgs x = *a, y = *a;
        x.end = mid;
        y.first = mid;
        x.thread_levels = y.thread_levels = T - 1;
        y.scratch = a->scratch + ((2 * n + 2) << (T - 1));
        hntt_fork2(hntt_recombine_thread, &x, &y);
        a->result = x.result | y.result;
        return 0;
    }
    uint64_t R = 1ull << (a->k - a->c);
    uint64_t Ek = hntt_root_step(n, a->k);
    uint32_t r = 0;
    for (uint64_t j = a->first; j < a->end; j++)
        r |= hntt_recombine_block(a->context, j, R, j == a->first ? 0 : 1, a->data + j * a->s, n,
                                  a->s * R, a->c, j * Ek, a->scratch);
    a->result = r;
    return 0;
}

uint32_t hntt_recombine_levels(uint32_t k, uint64_t n, uint32_t T) {
    if (k < 5) return k;
    if (T > k) T = k;
    uint32_t h = k / 2;
    uint32_t b = hntt_block_levels(k, n);
    if (h <= 2 || h < T + 2) return 2;
    uint32_t c = b < h - T ? b : h - T;
    return c < 2 ? 2 : c;
}

// Adds the tail of coefficient a - 1 at word a p of the product, the carry
// stopping at the end of the output.
static void add_tail(const HnttRecombineContext* cx, const uint32_t* data, uint64_t a) {
    uint64_t n = cx->n, p = cx->p, P = cx->end, D = cx->start;
    uint64_t X = a * p;
    if (X >= P || X + (n - p) <= D) return;
    uint64_t len = n - p < P - X ? n - p : P - X;
    const uint32_t* tail = data + (a - 1) * cx->link;
    uint64_t first = X >= D ? 0 : D - X;
    uint32_t* o = cx->out + (X + first - D);
    uint32_t* end = cx->out + (P - D);
    uint64_t c = 0;
    for (uint64_t i = first; i < len; i++, o++) {
        c += (uint64_t)*o + tail[i];
        *o = (uint32_t)c;
        c >>= 32;
    }
    for (; c && o < end; o++) {
        c += *o;
        *o = (uint32_t)c;
        c >>= 32;
    }
}

uint32_t hntt_inverse_recombine_small(uint32_t* out, uint64_t P, uint64_t D, uint64_t p,
                                      uint32_t* data, uint64_t n, uint64_t s, uint32_t k,
                                      uint32_t* scratch) {
    hntt_check_address_limit(s, k);
    HnttRecombineContext cx = {out, P, D, p, k, n, s};
    uint32_t r = 0;
    if (k == 4 && n % 8 != 0) {
        for (uint64_t q = 0; q < 8; q++)
            fnt_inverse_kernel_unit(data + 2 * q * s, n, s, 1, scratch);
        r |= fnt_inverse_radix8_unit_finish(&cx, 2, data, n, 2 * s, scratch);
        r |= fnt_inverse_radix8_finish(&cx, 1, 2, 1, data + s, n, 2 * s, 8 * n, scratch);
        for (uint64_t u = 1; u < 8; u++) {
            if (2 * u * p >= P) break;
            add_tail(&cx, data, 2 * u);
        }
        return r;
    }
    if (k == 3)
        fnt_inverse_radix8_unit(data, n, s, scratch);
    else if (k == 4)
        fnt_inverse_radix16_unit(data, n, s, scratch);
    else
        fnt_inverse_kernel_unit(data, n, s, k, scratch);
    for (uint64_t a = 0; a < (1ull << k); a++)
        r |= fnt_element_finish(&cx, data + a * s, a, a ? s : 0, scratch);
    return r;
}

uint32_t hntt_inverse_recombine(uint32_t* out, uint64_t P, uint64_t D, uint64_t p, uint32_t* data,
                                uint64_t n, uint64_t s, uint32_t k, uint32_t* scratch, uint32_t T) {
    if (k < 5) return hntt_inverse_recombine_small(out, P, D, p, data, n, s, k, scratch);
    if (T > k) T = k;
    uint32_t c = hntt_recombine_levels(k, n, T);
    uint64_t R = 1ull << (k - c);
    HnttInverseThreadArgs phase1 = {data, n, s, k - c, scratch, 1ull << c, T < k - c ? T : k - c};
    hntt_inverse_thread(&phase1);
    HnttRecombineContext cx = {out, P, D, p, k, n, s};
    uint64_t Ek = hntt_root_step(n, k);
    uint32_t result = 0;
    if (T == 0 || !recombine_splits(R, n, c)) {
        if (T == 0)
            result |= hntt_recombine_first_block(&cx, 0, R, 0, data, n, s * R, c, scratch);
        else
            result |= hntt_recombine_block(&cx, 0, R, 0, data, n, s * R, c, 0, scratch);
        for (uint64_t j = 1; j < R; j++)
            result |=
                hntt_recombine_block(&cx, j, R, 1, data + j * s, n, s * R, c, j * Ek, scratch);
    } else {
        HnttRecombineThreadArgs lo = {&cx, data, n, s, k, c, scratch, 0, R / 2, T - 1, 0};
        HnttRecombineThreadArgs hi = {
            &cx, data, n, s, k, c, scratch + ((2 * n + 2) << (T - 1)), R / 2, R, T - 1, 0};
        hntt_fork2(hntt_recombine_thread, &lo, &hi);
        result = lo.result | hi.result;
    }
    // The rows were split g times into ranges of R / 2^g rows.
    uint32_t g = 0;
    for (uint64_t r = R; g < T && recombine_splits(r, n, c); r /= 2)
        g++;
    uint64_t span = R >> g;
    for (uint64_t u = 1; u < (1ull << (c + g)); u++) {
        if (u * span * p >= P) break;
        add_tail(&cx, data, u * span);
    }
    return result;
}
