// Forward pass groups: L levels of the decimation-in-frequency transform over
// 2^L elements at stride s, in place, with two scratch elements z0, z1.
// Position r ends holding theta^f X_f, f = bitrev_L(r), theta = sqrt2^a,
// X_f = sum_j x_j w^(jf), w = sqrt2^(128n / 2^L).
//
// The levels go in radix-4, -8 and -16 steps. Inside a step the fixed roots
// are whole-word moves (w4 = 2^(N/2): n/2 words, w8: n/4, w16: n/8, the last
// needing n a multiple of 8), and the step's twiddles meet each output once,
// in its last level:
//
//   pair (2r, 2r+1) of the last level holds frequencies f, f + 2^(v-1):
//     r = 0    sum plain, difference shifted a 2^(v-2) bits
//     f even   both shifted, a f / 2 and a (f + 2^(v-1)) / 2 bits
//     f odd    sqrt2^(a f) and sqrt2^(a (f + 2^(v-1)))
//
// In the step tables below every right-hand side reads the values from
// before its step; a step overwrites only values no later step reads.
#include "multiply/hntt/fnt_internal.h"

#define X(j) (x + (uint64_t)(j)*s)

void fnt_forward_radix4(uint32_t* x, uint64_t n, uint64_t s, uint64_t a, uint32_t* scratch) {
    uint32_t *z0 = scratch, *z1 = scratch + n + 1;
    fnt_add_sub_out(X(0), X(2), n, z0);                              // x0 + x2, x0 - x2
    fnt_forward_butterfly_words_out(X(1), X(3), n, n / 2, X(2), z1); // x1 + x3, (x1 - x3) w4
    fnt_forward_butterfly(X(0), X(2), n, a, X(1));                   // f 0, 2
    fnt_forward_butterfly_twiddled(z0, z1, n, a, 3 * a, X(2), X(3)); // f 1, 3
}

void fnt_forward_radix8(uint32_t* x, uint64_t n, uint64_t s, uint64_t a, uint32_t* scratch) {
    uint32_t *z0 = scratch, *z1 = scratch + n + 1;
    fnt_forward_butterfly_words(X(2), X(6), n, n / 2, z0);
    fnt_add_sub_out(X(0), X(4), n, X(6));
    fnt_add_sub_out(X(0), X(2), n, z1);
    fnt_forward_butterfly_words(X(3), X(7), n, 3 * n / 4, X(4));
    fnt_forward_butterfly_words(X(1), X(5), n, n / 4, X(7));
    fnt_forward_butterfly_words_out(X(1), X(3), n, n / 2, X(2), X(5));
    fnt_forward_butterfly(X(0), X(2), n, 2 * a, X(1));                    // f 0, 4
    fnt_forward_butterfly_pair_shifts(z1, X(5), n, a, 3 * a, X(2), X(3)); // f 2, 6
    fnt_add_sub(X(6), z0, n);
    fnt_forward_butterfly_words(X(7), X(4), n, n / 2, z1);
    fnt_forward_butterfly_twiddled(X(6), X(7), n, a, 5 * a, X(4), X(5)); // f 1, 5
    fnt_forward_butterfly_twiddled(z0, z1, n, 3 * a, 7 * a, X(6), X(7)); // f 3, 7
}

void fnt_forward_radix16(uint32_t* x, uint64_t n, uint64_t s, uint64_t a, uint32_t* scratch) {
    uint32_t *z0 = scratch, *z1 = scratch + n + 1;
    // The difference half, positions 8 to 15 (odd frequencies), first.
    fnt_forward_butterfly_words(X(2), X(10), n, n / 4, z1);
    fnt_forward_butterfly_words(X(6), X(14), n, 3 * n / 4, X(10));
    fnt_forward_butterfly_words(z1, X(10), n, n / 2, z0);
    fnt_forward_butterfly_words(X(4), X(12), n, n / 2, X(14));
    fnt_add_sub_out(X(0), X(8), n, X(10));
    fnt_add_sub(X(10), X(14), n);
    fnt_add_sub(X(14), z0, n);
    fnt_add_sub(X(10), z1, n);
    fnt_forward_butterfly_words(X(3), X(11), n, 3 * n / 8, X(8));
    fnt_forward_butterfly_words(X(7), X(15), n, 7 * n / 8, X(11));
    fnt_forward_butterfly_words(X(8), X(11), n, 3 * n / 4, X(12));
    fnt_forward_butterfly_words(X(1), X(9), n, n / 8, X(11));
    fnt_forward_butterfly_words(X(5), X(13), n, 5 * n / 8, X(9));
    fnt_forward_butterfly_words(X(11), X(9), n, n / 4, X(15));
    fnt_forward_butterfly_words(X(15), X(12), n, n / 2, X(9));
    fnt_forward_butterfly_twiddled(X(14), X(15), n, 3 * a, 11 * a, X(12), X(13));
    fnt_forward_butterfly_twiddled(z0, X(9), n, 7 * a, 15 * a, X(14), X(15));
    fnt_forward_butterfly_words(X(11), X(8), n, n / 2, z0);
    fnt_forward_butterfly_twiddled(X(10), X(11), n, a, 9 * a, X(8), X(9));
    fnt_forward_butterfly_twiddled(z1, z0, n, 5 * a, 13 * a, X(10), X(11));
    // The sum half: a radix-8 step whose twiddles are the even powers theta^2f.
    fnt_forward_radix8(x, n, s, 2 * a, scratch);
}

void fnt_forward_radix8_unit(uint32_t* x, uint64_t n, uint64_t s, uint32_t* scratch) {
    uint32_t *z0 = scratch, *z1 = scratch + n + 1;
    fnt_add_sub(X(0), X(4), n);
    fnt_forward_butterfly_words(X(2), X(6), n, n / 2, z0);
    fnt_add_sub(X(0), X(2), n);
    fnt_forward_butterfly_words(X(1), X(5), n, n / 4, z1);
    fnt_forward_butterfly_words(X(3), X(7), n, 3 * n / 4, X(5));
    fnt_forward_butterfly_words(X(1), X(3), n, n / 2, X(7));
    fnt_add_sub(X(0), X(1), n);
    fnt_add_sub_out(X(2), X(7), n, X(3));
    fnt_add_sub_out(X(4), z0, n, X(6));
    fnt_forward_butterfly_words(z1, X(5), n, n / 2, X(7));
    fnt_add_sub_out(X(4), z1, n, X(5));
    fnt_add_sub(X(6), X(7), n);
}

void fnt_forward_radix16_unit(uint32_t* x, uint64_t n, uint64_t s, uint32_t* scratch) {
    uint32_t *z0 = scratch, *z1 = scratch + n + 1;
    fnt_add_sub(X(0), X(8), n);
    fnt_forward_butterfly_words(X(4), X(12), n, n / 2, z0);
    fnt_add_sub_out(X(8), z0, n, X(12));
    fnt_forward_butterfly_words(X(2), X(10), n, n / 4, z0);
    fnt_forward_butterfly_words(X(6), X(14), n, 3 * n / 4, X(10));
    fnt_forward_butterfly_words(z0, X(10), n, n / 2, X(14));
    fnt_add_sub_out(X(8), z0, n, X(10));
    fnt_forward_butterfly_words(X(1), X(9), n, n / 8, z0);
    fnt_forward_butterfly_words(X(5), X(13), n, 5 * n / 8, X(9));
    fnt_forward_butterfly_words(z0, X(9), n, n / 4, X(13));
    fnt_forward_butterfly_words(X(3), X(11), n, 3 * n / 8, X(9));
    fnt_forward_butterfly_words(X(7), X(15), n, 7 * n / 8, X(11));
    fnt_forward_butterfly_words(X(9), X(11), n, 3 * n / 4, z1);
    fnt_forward_butterfly_words(z0, X(9), n, n / 2, X(11));
    fnt_add_sub_out(X(8), z0, n, X(9));
    fnt_add_sub(X(10), X(11), n);
    fnt_forward_butterfly_words(X(13), z1, n, n / 2, X(15));
    fnt_add_sub(X(12), X(14), n);
    fnt_add_sub(X(12), X(13), n);
    fnt_add_sub(X(14), X(15), n);
    fnt_forward_radix8_unit(x, n, s, scratch);
}

void fnt_forward_radix8_stage(uint32_t* x, uint64_t n, uint64_t s, uint32_t L, uint32_t* scratch) {
    uint64_t g = 1ull << (L - 3);
    uint64_t w = hntt_root_step(n, L);
    for (uint64_t j = 0; j < g; j++)
        fnt_forward_radix8(X(j), n, s * g, j * w, scratch);
}

void fnt_forward_kernel(uint32_t* x, uint64_t n, uint64_t s, uint32_t L, uint64_t a,
                        uint32_t* scratch) {
    if (L == 2) return fnt_forward_radix4(x, n, s, a, scratch);
    if (L == 3) return fnt_forward_radix8(x, n, s, a, scratch);
    if (L == 4 && n % 8 == 0) return fnt_forward_radix16(x, n, s, a, scratch);
    if (L == 4) {
        for (uint64_t j = 0; j < 4; j++)
            fnt_forward_radix4(X(j), n, 4 * s, a + j * 8 * n, scratch);
        for (uint64_t i = 0; i < 4; i++)
            fnt_forward_radix4(X(4 * i), n, s, 4 * a, scratch);
        return;
    }
    if (L == 5) {
        for (uint64_t j = 0; j < 4; j++)
            fnt_forward_radix8(X(j), n, 4 * s, a + j * 4 * n, scratch);
        for (uint64_t i = 0; i < 8; i++)
            fnt_forward_radix4(X(4 * i), n, s, 8 * a, scratch);
        return;
    }
    uint32_t v = n % 8 == 0 ? 4 : 3;
    uint64_t g = 1ull << (L - v);
    uint64_t w = hntt_root_step(n, L);
    for (uint64_t j = 0; j < g; j++) {
        if (v == 4)
            fnt_forward_radix16(X(j), n, s * g, a + j * w, scratch);
        else
            fnt_forward_radix8(X(j), n, s * g, a + j * w, scratch);
    }
    for (uint64_t i = 0; i < (1ull << v); i++)
        fnt_forward_kernel(X(i * g), n, s, L - v, a << v, scratch);
}

void fnt_forward_kernel_unit(uint32_t* x, uint64_t n, uint64_t s, uint32_t L, uint32_t* scratch) {
    if (L == 1) return fnt_add_sub(X(0), X(1), n);
    if (L == 2) {
        uint32_t* z0 = scratch;
        fnt_add_sub(X(0), X(2), n);
        fnt_forward_butterfly_words(X(1), X(3), n, n / 2, z0);
        fnt_add_sub(X(0), X(1), n);
        fnt_add_sub_out(X(2), z0, n, X(3));
        return;
    }
    if (L == 3) return fnt_forward_radix8_unit(x, n, s, scratch);
    if (L == 4 && n % 8 == 0) return fnt_forward_radix16_unit(x, n, s, scratch);
    if (n % 8 != 0) {
        fnt_forward_radix8_stage(x, n, s, L, scratch);
        uint64_t g = 1ull << (L - 3);
        for (uint64_t i = 0; i < 8; i++)
            fnt_forward_kernel_unit(X(i * g), n, s, L - 3, scratch);
        return;
    }
    uint64_t g = 1ull << (L - 4);
    uint64_t w = hntt_root_step(n, L);
    for (uint64_t j = 0; j < g; j++)
        fnt_forward_radix16(X(j), n, s * g, j * w, scratch);
    for (uint64_t i = 0; i < 16; i++)
        fnt_forward_kernel_unit(X(i * g), n, s, L - 4, scratch);
}

#undef X
