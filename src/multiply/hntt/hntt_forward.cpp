// Forward Hybrid NTT: radix-2 decimation in frequency of length 2^k with
// root w = sqrt2^(4N/2^k), natural order in, bit-reversed order out.
//
//   level t (span h = 2^(L-t)), pair (b + r, b + r + h), 0 <= r < h:
//     x[b+r]   <- A + B
//     x[b+r+h] <- (A - B) sqrt2^((a + r w_L) 2^(t-1))
//
// a is the group's twiddle exponent: output f of a group is multiplied by
// sqrt2^(a f). A block too large for the cache is cut four-step fashion: a row
// pass of B levels over 2^(L-B) groups of elements 2^(L-B) apart (group j
// carries exponent a + j w_L), then the 2^B contiguous sub-blocks of L - B
// levels, all with exponent a 2^B. The transform begins with a first pass that
// reads the operand pieces column by column and runs the first levels while
// the column is in cache.
#include <cstring>

#include "multiply/hntt/fnt_internal.h"
#include "multiply/hntt/hntt_tuning.h"

uint32_t hntt_block_levels(uint32_t L, uint64_t n) {
    uint32_t i = 3;
    while (i <= L / 2 && 4 * (n + 1) * (1ull << i) + 8 * n + 8 < HNTT_BLOCK_BYTES) i++;
    return i - 1 >= 3 ? i - 1 : 2;
}

void fnt_forward_kernel(uint32_t* x, uint64_t n, uint64_t s, uint32_t L, uint64_t a,
                        uint32_t* scratch) {
    uint64_t mod = 128 * n;  // order of sqrt2
    uint64_t wL = hntt_root_step(n, L);
    a %= mod;
    for (uint32_t t = 1; t <= L; t++) {
        uint64_t h = 1ull << (L - t);
        for (uint64_t b = 0; b < (1ull << L); b += 2 * h) {
            uint64_t e = (a << (t - 1)) % mod;
            uint64_t step = (wL << (t - 1)) % mod;
            for (uint64_t r = 0; r < h; r++) {
                fnt_forward_butterfly(x + (b + r) * s, x + (b + r + h) * s, n, e, scratch);
                e += step;
                if (e >= mod) e -= mod;
            }
        }
    }
}

static void forward_block(uint32_t* x, uint64_t n, uint64_t s, uint32_t L, uint64_t a,
                          uint32_t* scratch);

// Groups j in [lo, hi) of a row pass: group j at x + j s, elements gs apart,
// exponent a + j w.
static void forward_rows(uint32_t* x, uint64_t n, uint64_t s, uint64_t gs, uint32_t B, uint64_t a,
                         uint64_t w, uint64_t lo, uint64_t hi, uint32_t* scratch) {
    uint64_t mod = 128 * n;
    for (uint64_t j = lo; j < hi; j++) {
        uint64_t e = (a + (j % mod) * w) % mod;
        if (B <= 8) fnt_forward_kernel(x + j * s, n, gs, B, e, scratch);
        else forward_block(x + j * s, n, gs, B, e, scratch);
    }
}

static void forward_block(uint32_t* x, uint64_t n, uint64_t s, uint32_t L, uint64_t a,
                          uint32_t* scratch) {
    if (L <= 8) {
        fnt_forward_kernel(x, n, s, L, a, scratch);
        return;
    }
    uint32_t B = hntt_block_levels(L, n);
    uint64_t G = 1ull << (L - B);
    forward_rows(x, n, s, s * G, B, a, hntt_root_step(n, L), 0, G, scratch);
    uint64_t sub = (a << B) % (128 * n);
    for (uint64_t i = 0; i < (1ull << B); i++) forward_block(x + i * s * G, n, s, L - B, sub, scratch);
}

// Piece e of the operand, zero-extended to an element.
static void load_piece(const uint32_t* operand, uint64_t length, uint64_t p, uint64_t e,
                       uint32_t* element, uint64_t n) {
    uint64_t start = e * p;
    uint64_t count = 0;
    if (start < length) {
        count = length - start < p ? length - start : p;
        memcpy(element, operand + start, 4 * count);
    }
    memset(element + count, 0, 4 * (n + 1 - count));
}

struct ForwardPlan {
    HnttForwardArgs a;
    uint32_t L;  // first-pass levels
};

// Columns [lo, hi): column j holds pieces j + c r, r < 2^L.
static uint32_t first_pass_columns(void* context, uint64_t lo, uint64_t hi, void* scratch) {
    const ForwardPlan* f = (const ForwardPlan*)context;
    const HnttForwardArgs& a = f->a;
    uint64_t c = 1ull << (a.k - f->L);
    uint64_t s = hntt_root_step(a.n, a.k);
    for (uint64_t j = lo; j < hi; j++) {
        uint32_t* column = a.buffer + j * a.stride;
        for (uint64_t r = 0; r < (1ull << f->L); r++)
            load_piece(a.operand, a.length, a.p, j + c * r, column + r * c * a.stride, a.n);
        fnt_forward_kernel(column, a.n, a.stride * c, f->L, j * s, (uint32_t*)scratch);
    }
    return 0;
}

// Rows [lo, hi): row r is the 2^(k-L) consecutive elements from r 2^(k-L).
static uint32_t row_blocks(void* context, uint64_t lo, uint64_t hi, void* scratch) {
    const ForwardPlan* f = (const ForwardPlan*)context;
    const HnttForwardArgs& a = f->a;
    uint32_t R = a.k - f->L;
    for (uint64_t r = lo; r < hi; r++)
        forward_block(a.buffer + (r << R) * a.stride, a.n, a.stride, R, 0, (uint32_t*)scratch);
    return 0;
}

void hntt_forward_mt(const uint32_t* operand, uint64_t length, uint64_t p, uint32_t* buffer,
                     uint64_t n, uint64_t stride, uint32_t k, uint32_t* scratch, uint32_t T) {
    if (T > k) T = k;
    if (k <= 4) T = 0;
    hntt_check_address_limit(stride, k);
    ForwardPlan f = {{operand, length, p, buffer, n, stride, k, scratch, T}, 0};
    if (k <= 4) {
        f.L = k;
        first_pass_columns(&f, 0, 1, scratch);
        return;
    }
    f.L = hntt_block_levels(k, n);
    uint64_t slice = 4 * (2 * n + 2);
    uint64_t c = 1ull << (k - f.L);
    hntt_range_run(first_pass_columns, &f, 0, c, scratch, slice, T, n,
                   HNTT_FIRST_PASS_THREAD_WORDS);
    uint32_t R = k - f.L;
    uint32_t w = R < T ? R : T;
    if (R <= 4) w = 0;
    hntt_range_run(row_blocks, &f, 0, 1ull << f.L, scratch, slice, w, R * n << R,
                   HNTT_THREAD_WORK);
}

void hntt_forward(const uint32_t* operand, uint64_t length, uint64_t p, uint32_t* buffer,
                  uint64_t n, uint64_t stride, uint32_t k, uint32_t* scratch) {
    hntt_forward_mt(operand, length, p, buffer, n, stride, k, scratch, 0);
}

uint32_t hntt_forward_mt_thread(void* args) {
    HnttForwardArgs* a = (HnttForwardArgs*)args;
    hntt_forward_mt(a->operand, a->length, a->p, a->buffer, a->n, a->stride, a->k, a->scratch,
                    a->thread_levels);
    return 0;
}

void hntt_check_address_limit(uint64_t stride, uint32_t c) {
    uintptr_t s = (uintptr_t)stride;
    if (c >= 8 * sizeof(uintptr_t) || s != stride || ((s << c) >> c) != s) fatal_limit_exceeded();
}

void fatal_limit_exceeded() {
    console_print(L"\n\n");
    console_print(L"FATAL ERROR: Limit Exceeded");
    console_print(L"\n\n");
    console_print(L"Architectural Limit Exceeded: ");
    console_print(L"Hybrid Number-Theoretic Transform");
    console_print(L"\n\n");
    console_print(
        L"The transform parameters is over the limit that can be represented\nunder the current "
        L"address space.");
    console_print(L"\n");
    fatal_pause_exit(1);
}
