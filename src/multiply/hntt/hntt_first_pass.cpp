// Forward first pass: the operand is read once, piece by piece, straight into
// the column whose first L levels then run while it is in cache. Column j of
// c = 2^(k-L) columns holds pieces j + c r in its slots r < 2^L; its levels
// are the L-level pass group with exponent tw = j s (s = 128n / 2^k), so slot
// r ends holding theta^f Y_f, f = bitrev_L(r).
//
// Each radix step loads its pieces into its slots just before its butterflies
// read them; nothing but the operand and the column is touched.
#include "multiply/hntt/fnt_internal.h"
#include "multiply/hntt/hntt_tuning.h"

// Slots r < count of a (sub-)column: piece j + c r into out + r cs.
static void load_column(const HnttOperand* op, uint64_t j, uint64_t c, uint32_t* out, uint64_t cs,
                        uint32_t count) {
    for (uint32_t r = 0; r < count; r++)
        fnt_load_piece(op, out + r * cs, j + c * r);
}

// True when the pieces of slots half .. 2 half - 1 (j + c half on) lie past
// the operand, as the upper half of every column does in a balanced product.
static bool upper_half_zero(const HnttOperand* op, uint64_t j, uint64_t c, uint64_t half) {
    return (j + c * half) * op->p >= op->length;
}

// A radix-2h step (h = 4 or 8) whose inputs h .. 2h - 1 are zero: its first
// level leaves the sums x_r in place and the differences x_r, so slot r + h
// takes x_r w^r theta (w the step's root, theta = sqrt2^tw, the odd
// frequencies' factor) and both halves finish as radix-h steps with the even
// powers theta^2: h copies with a twiddle in place of the first level's h
// butterflies and the zero pieces never loaded.
static void first_upper_zero(const HnttOperand* op, uint64_t j, uint64_t c, uint32_t* out,
                             uint64_t n, uint64_t cs, uint64_t tw, uint32_t* scratch, uint32_t h) {
    load_column(op, j, c, out, cs, h);
    const uint64_t full = 128 * n, w = full / (2 * h); // sqrt2^full = 1
    for (uint32_t r = 0; r < h; r++) {
        uint64_t E = tw + w * r; // below full / 2
        fnt_mul_pow2(out + r * cs, n, E ? full - E : 0, out + (r + h) * cs);
    }
    for (uint32_t half = 0; half < 2; half++) {
        uint32_t* x = out + half * h * cs;
        if (h == 8)
            fnt_forward_radix8(x, n, cs, 2 * tw, scratch);
        else
            fnt_forward_radix4(x, n, cs, 2 * tw, scratch);
    }
}

void fnt_forward_first_radix4(const HnttOperand* op, uint64_t j, uint64_t c, uint32_t* out,
                              uint64_t n, uint64_t cs, uint64_t tw, uint32_t* scratch) {
    load_column(op, j, c, out, cs, 4);
    fnt_forward_radix4(out, n, cs, tw, scratch);
}

void fnt_forward_first_radix8(const HnttOperand* op, uint64_t j, uint64_t c, uint32_t* out,
                              uint64_t n, uint64_t cs, uint64_t tw, uint32_t* scratch) {
    if (upper_half_zero(op, j, c, 4)) return first_upper_zero(op, j, c, out, n, cs, tw, scratch, 4);
    load_column(op, j, c, out, cs, 8);
    fnt_forward_radix8(out, n, cs, tw, scratch);
}

void fnt_forward_first_radix16(const HnttOperand* op, uint64_t j, uint64_t c, uint32_t* out,
                               uint64_t n, uint64_t cs, uint64_t tw, uint32_t* scratch) {
    if (upper_half_zero(op, j, c, 8)) return first_upper_zero(op, j, c, out, n, cs, tw, scratch, 8);
    load_column(op, j, c, out, cs, 16);
    fnt_forward_radix16(out, n, cs, tw, scratch);
}

void fnt_forward_first_radix8_unit(const HnttOperand* op, uint32_t* out, uint64_t n,
                                   uint64_t stride, uint32_t* scratch) {
    load_column(op, 0, 1, out, stride, 8);
    fnt_forward_radix8_unit(out, n, stride, scratch);
}

void fnt_forward_first_radix16_unit(const HnttOperand* op, uint32_t* out, uint64_t n,
                                    uint64_t stride, uint32_t* scratch) {
    load_column(op, 0, 1, out, stride, 16);
    fnt_forward_radix16_unit(out, n, stride, scratch);
}

void fnt_forward_first_pass(const HnttOperand* op, uint64_t j, uint64_t c, uint32_t* out,
                            uint64_t n, uint64_t cs, uint32_t L, uint64_t tw, uint32_t* scratch) {
    if (L == 2) return fnt_forward_first_radix4(op, j, c, out, n, cs, tw, scratch);
    if (L == 3) return fnt_forward_first_radix8(op, j, c, out, n, cs, tw, scratch);
    if (L == 4 && n % 8 == 0) return fnt_forward_first_radix16(op, j, c, out, n, cs, tw, scratch);
    if (L == 4) {
        for (uint64_t i = 0; i < 4; i++)
            fnt_forward_first_radix4(op, j + i * c, 4 * c, out + i * cs, n, 4 * cs, tw + i * 8 * n,
                                     scratch);
        for (uint64_t g = 0; g < 4; g++)
            fnt_forward_radix4(out + 4 * g * cs, n, cs, 4 * tw, scratch);
        return;
    }
    if (L == 5) {
        for (uint64_t i = 0; i < 4; i++)
            fnt_forward_first_radix8(op, j + i * c, 4 * c, out + i * cs, n, 4 * cs, tw + i * 4 * n,
                                     scratch);
        for (uint64_t g = 0; g < 8; g++)
            fnt_forward_radix4(out + 4 * g * cs, n, cs, 8 * tw, scratch);
        return;
    }
    uint32_t u = n % 8 == 0 ? 4 : 3;
    uint64_t g = 1ull << (L - u);
    uint64_t sL = hntt_root_step(n, L);
    for (uint64_t i = 0; i < g; i++) {
        if (u == 4)
            fnt_forward_first_radix16(op, j + i * c, c * g, out + i * cs, n, cs * g, tw + i * sL,
                                      scratch);
        else
            fnt_forward_first_radix8(op, j + i * c, c * g, out + i * cs, n, cs * g, tw + i * sL,
                                     scratch);
    }
    for (uint64_t q = 0; q < (1ull << u); q++)
        fnt_forward_kernel(out + q * g * cs, n, cs, L - u, tw << u, scratch);
}

void fnt_forward_first_pass_unit(const HnttOperand* op, uint32_t* out, uint64_t n, uint64_t stride,
                                 uint32_t k, uint32_t* scratch) {
    if (k == 1 || k == 2) {
        load_column(op, 0, 1, out, stride, 1u << k);
        fnt_forward_kernel_unit(out, n, stride, k, scratch);
        return;
    }
    if (k == 3) return fnt_forward_first_radix8_unit(op, out, n, stride, scratch);
    if (n % 8 == 0) return fnt_forward_first_radix16_unit(op, out, n, stride, scratch);
    for (uint64_t i = 0; i < 2; i++)
        fnt_forward_first_radix8(op, i, 2, out + i * stride, n, 2 * stride, i * 8 * n, scratch);
    for (uint64_t q = 0; q < 8; q++)
        fnt_forward_kernel_unit(out + 2 * q * stride, n, stride, 1, scratch);
}

uint32_t hntt_first_pass_thread(void* p) {
    const HnttFirstPassArgs* f = (const HnttFirstPassArgs*)p;
    uint64_t cols = f->hi - f->lo, n = f->n;
    uint32_t T = f->thread_levels;
    // A column is 2^L elements taken through L levels after its read.
    if (T > 0 && cols >= 2 && cols * (n << f->L) * (f->L + 2) >= HNTT_THREAD_WORK) {
        uint64_t mid = (f->lo + f->hi) / 2;
        HnttFirstPassArgs first = *f, second = *f;
        first.hi = mid;
        second.lo = mid;
        first.thread_levels = second.thread_levels = T - 1;
        second.scratch = f->scratch + ((2 * n + 2) << (T - 1));
        hntt_fork2(hntt_first_pass_thread, &first, &second);
        return 0;
    }
    uint64_t c = 1ull << (f->k - f->L);
    uint64_t s = hntt_root_step(n, f->k);
    for (uint64_t j = f->lo; j < f->hi; j++)
        fnt_forward_first_pass(f->operand, j, c, f->buffer + j * f->stride, n, f->stride * c, f->L,
                               j * s, f->scratch);
    return 0;
}
