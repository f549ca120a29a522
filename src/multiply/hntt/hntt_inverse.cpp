// Inverse Hybrid NTT and recombination. The inverse undoes the forward
// butterflies level by level in reverse order,
//   (u, v) -> (u + v sqrt2^(-e), u - v sqrt2^(-e)),
// which maps (A + B, (A - B) sqrt2^e) back to (2A, 2B): bit-reversed order in,
// natural order out, every element multiplied by 2^levels.
//
// Recombination: the transform of 2^k elements splits into 2^c sub-blocks of
// R = 2^(k-c) consecutive elements (the last k - c forward levels, undone
// first) and R rows j of elements j + mR (the first c forward levels, row j
// with exponent j 4N/2^k). Undoing a row leaves coefficients j + mR final, and
// each is finished at once: scaled by 2^-k, checked, its low p words stored
// and its tail (words p .. n-1) left in its slot for coefficient + 1, which in
// row j + 1 adds it. A row that starts a range has no preceding tails; the
// fix-up pass adds them afterwards at their word offsets.
#include <cstring>

#include "multiply/hntt/fnt_internal.h"
#include "multiply/hntt/hntt_tuning.h"

void fnt_inverse_kernel(uint32_t* x, uint64_t n, uint64_t s, uint32_t L, uint64_t a,
                        uint32_t* scratch) {
    uint64_t mod = 128 * n;
    uint64_t wL = hntt_root_step(n, L);
    a %= mod;
    for (uint32_t t = L; t >= 1; t--) {
        uint64_t h = 1ull << (L - t);
        uint64_t step = (wL << (t - 1)) % mod;
        for (uint64_t b = 0; b < (1ull << L); b += 2 * h) {
            uint64_t e = (a << (t - 1)) % mod;
            for (uint64_t r = 0; r < h; r++) {
                fnt_inverse_butterfly(x + (b + r) * s, x + (b + r + h) * s, n, e, scratch);
                e += step;
                if (e >= mod) e -= mod;
            }
        }
    }
}

static void inverse_block(uint32_t* x, uint64_t n, uint64_t s, uint32_t L, uint64_t a,
                          uint32_t* scratch) {
    if (L <= 8) {
        fnt_inverse_kernel(x, n, s, L, a, scratch);
        return;
    }
    uint64_t mod = 128 * n;
    uint32_t B = hntt_block_levels(L, n);
    uint64_t G = 1ull << (L - B);
    uint64_t sub = (a << B) % mod;
    for (uint64_t i = 0; i < (1ull << B); i++) inverse_block(x + i * s * G, n, s, L - B, sub, scratch);
    uint64_t w = hntt_root_step(n, L);
    for (uint64_t j = 0; j < G; j++) {
        uint64_t e = (a + (j % mod) * w) % mod;
        if (B <= 8) fnt_inverse_kernel(x + j * s, n, s * G, B, e, scratch);
        else inverse_block(x + j * s, n, s * G, B, e, scratch);
    }
}

struct InverseBlock {
    uint32_t* x;
    uint64_t n;
    uint64_t s;
    uint32_t L;   // levels of each sub-block or group
    uint64_t a;   // sub-block exponent, or first group exponent
    uint64_t w;   // group exponent step
    uint64_t G;   // group count = sub-block length
};

static uint32_t inverse_sub_blocks(void* context, uint64_t lo, uint64_t hi, void* scratch) {
    const InverseBlock* b = (const InverseBlock*)context;
    for (uint64_t i = lo; i < hi; i++)
        inverse_block(b->x + i * b->s * b->G, b->n, b->s, b->L, b->a, (uint32_t*)scratch);
    return 0;
}

static uint32_t inverse_groups(void* context, uint64_t lo, uint64_t hi, void* scratch) {
    const InverseBlock* b = (const InverseBlock*)context;
    uint64_t mod = 128 * b->n;
    for (uint64_t j = lo; j < hi; j++) {
        uint64_t e = (b->a + (j % mod) * b->w) % mod;
        if (b->L <= 8) fnt_inverse_kernel(b->x + j * b->s, b->n, b->s * b->G, b->L, e, (uint32_t*)scratch);
        else inverse_block(b->x + j * b->s, b->n, b->s * b->G, b->L, e, (uint32_t*)scratch);
    }
    return 0;
}

// One unit block of 2^L elements over 2^T threads: the sub-blocks split over
// the threads, then the groups of the row pass.
static void inverse_block_mt(uint32_t* x, uint64_t n, uint64_t s, uint32_t L, uint32_t* scratch,
                             uint32_t T) {
    if (T == 0 || L <= 8 || (L * n << L) < HNTT_THREAD_WORK) {
        inverse_block(x, n, s, L, 0, scratch);
        return;
    }
    uint32_t B = hntt_block_levels(L, n);
    uint64_t G = 1ull << (L - B);
    uint64_t slice = 4 * (2 * n + 2);
    InverseBlock sub = {x, n, s, L - B, 0, 0, G};
    hntt_range_run(inverse_sub_blocks, &sub, 0, 1ull << B, scratch, slice, T, (L - B) * n * G,
                   HNTT_THREAD_WORK);
    InverseBlock rows = {x, n, s, B, 0, hntt_root_step(n, L), G};
    hntt_range_run(inverse_groups, &rows, 0, G, scratch, slice, T, (uint64_t)B * n << B,
                   HNTT_THREAD_WORK);
}

struct InverseUnit {
    uint32_t* data;
    uint64_t n;
    uint64_t stride;
    uint32_t L;
    uint32_t T;  // thread levels left for each block of a leaf
};

static uint32_t inverse_unit_blocks(void* context, uint64_t lo, uint64_t hi, void* scratch) {
    const InverseUnit* u = (const InverseUnit*)context;
    for (uint64_t i = lo; i < hi; i++)
        inverse_block_mt(u->data + (i << u->L) * u->stride, u->n, u->stride, u->L, (uint32_t*)scratch,
                         u->T);
    return 0;
}

// count unit blocks over 2^T threads: the blocks split first; the thread
// levels the split leaves over go into each block.
static void inverse_unit_mt(uint32_t* data, uint64_t n, uint64_t stride, uint32_t L,
                            uint32_t* scratch, uint64_t count, uint32_t T) {
    uint32_t split = 0;
    while (split < T && (count >> split) >= 2) split++;
    InverseUnit u = {data, n, stride, L, T - split};
    hntt_range_run(inverse_unit_blocks, &u, 0, count, scratch, 4 * (2 * n + 2) << (T - split),
                   split, (uint64_t)L * n << L, HNTT_THREAD_WORK);
}

void hntt_inverse_transform(uint32_t* data, uint64_t n, uint64_t stride, uint32_t L,
                            uint32_t* scratch, uint64_t count, uint32_t T) {
    hntt_check_address_limit(stride, L);
    if (T > L) T = L;
    if (L <= 4) T = 0;
    inverse_unit_mt(data, n, stride, L, scratch, count, T);
}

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
        for (uint64_t i = 0; i < p; i++) {
            c += (uint64_t)B[i] + W[i];
            o[i] = (uint32_t)c;
            c >>= 32;
        }
        // Tail words of the slot: B[p ..] + W[p ..] (W has tail = p + 2 words).
        for (uint64_t i = p; i < tail; i++) {
            c += (uint64_t)B[i] + W[i];
            E[i - p] = (uint32_t)c;
            c >>= 32;
        }
        for (uint64_t i = tail; i < n; i++) {
            c += B[i];
            E[i - p] = (uint32_t)c;
            c >>= 32;
        }
    } else {
        memcpy(o, B, 4 * p);
        memcpy(E, B + p, 4 * tail);
    }
    return 0;
}

struct Recombine {
    HnttRecombineContext cx;
    uint32_t* data;
    uint32_t k;
    uint32_t c;
};

// Rows [lo, hi) of the last c levels; the first row starts a chain.
static uint32_t recombine_rows(void* context, uint64_t lo, uint64_t hi, void* scratch_words) {
    const Recombine* rc = (const Recombine*)context;
    uint64_t n = rc->cx.n, s = rc->cx.link;
    uint32_t* scratch = (uint32_t*)scratch_words;
    uint64_t R = 1ull << (rc->k - rc->c);
    uint64_t Ek = hntt_root_step(n, rc->k);
    uint64_t mod = 128 * n;
    uint32_t result = 0;
    for (uint64_t j = lo; j < hi; j++) {
        uint32_t* row = rc->data + j * s;
        fnt_inverse_kernel(row, n, s * R, rc->c, (j % mod) * Ek % mod, scratch);
        for (uint64_t m = 0; m < (1ull << rc->c); m++)
            result |= fnt_element_finish(&rc->cx, row + m * s * R, j + m * R, j == lo ? 0 : s,
                                         scratch);
    }
    return result;
}

// Adds the tail of coefficient a - 1 at word a p of the product, the carry
// stopping at the end of the output.
static void add_tail(const Recombine* rc, uint64_t a) {
    uint64_t n = rc->cx.n, p = rc->cx.p, P = rc->cx.end, D = rc->cx.start;
    uint64_t X = a * p;
    if (X >= P || X + (n - p) <= D) return;
    uint64_t len = n - p < P - X ? n - p : P - X;
    const uint32_t* tail = rc->data + (a - 1) * rc->cx.link;
    uint64_t first = X >= D ? 0 : D - X;
    uint32_t* o = rc->cx.out + (X + first - D);
    uint32_t* end = rc->cx.out + (P - D);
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

uint32_t hntt_recombine_levels(uint32_t k, uint64_t n, uint32_t T) {
    if (k < 5) return k;
    if (T > k) T = k;
    uint32_t h = k / 2;
    uint32_t b = hntt_block_levels(k, n);
    if (h <= 2 || h < T + 2) return 2;
    uint32_t c = b < h - T ? b : h - T;
    return c < 2 ? 2 : c;
}

uint32_t hntt_inverse_recombine(uint32_t* out, uint64_t P, uint64_t D, uint64_t p, uint32_t* data,
                                uint64_t n, uint64_t stride, uint32_t k, uint32_t* scratch,
                                uint32_t T) {
    hntt_check_address_limit(stride, k);
    if (k < 5) T = 0;
    if (T > k) T = k;
    uint32_t c = hntt_recombine_levels(k, n, T);
    uint64_t R = 1ull << (k - c);
    uint64_t slice = 4 * (2 * n + 2);
    if (k > c) {
        uint32_t Tu = T < k - c ? T : k - c;
        if (k - c <= 4 || ((uint64_t)(k - c) * n * R) < HNTT_THREAD_WORK) Tu = 0;
        inverse_unit_mt(data, n, stride, k - c, scratch, 1ull << c, Tu);
    }
    Recombine rc = {{out, P, D, p, k, n, stride}, data, k, c};
    uint32_t result = hntt_range_run(recombine_rows, &rc, 0, R, scratch, slice, T, n,
                                     HNTT_RECOMBINE_THREAD_MIN_WORK);
    // The split above halves the rows g times into ranges of R / 2^g rows.
    uint32_t g = 0;
    for (uint64_t r = R; g < T && r > 1 && n * r >= HNTT_RECOMBINE_THREAD_MIN_WORK; r /= 2) g++;
    uint64_t span = R >> g;
    for (uint64_t u = 1; u < (1ull << (c + g)); u++) {
        if (u * span * p >= P) break;
        add_tail(&rc, u * span);
    }
    return result;
}
