// Inverse pass: the pass file holds the 2^a x 2^(k-a) matrix with everything
// of the inverse transform done but the a levels down the columns. Blocks of
// Bc whole columns stream through two transform halves; per block: the a
// inverse levels (twiddle offset g 128n / 2^k for column g), then element
// (r, g) = coefficient r G + g scaled by 2^-k, checked and added at product
// word (r G + g) P. Each row keeps one accumulator of the n - P words its
// last element sends past its last P-word slot; the output half of a block
// holds R runs of Bc P finished words, written while the next block is
// transformed. At the end accumulator r - 1 is added at the start of row r.
#include <cstring>

#include "multiply/swap/swapmul_plan.h"

void swapmul_write_rows(const SwapPointer* product, uint64_t run0_byte, uint64_t end_byte,
                        uint64_t start_byte, const uint32_t* source, uint64_t run_bytes,
                        uint64_t run_stride, uint64_t rows, void* staging, uint64_t staging_bytes) {
    const uint64_t run = run_bytes / 4, L = end_byte / 4, cut = start_byte / 4;
    for (uint64_t r = 0; r < rows; r++, source += run) {
        uint64_t x = (run0_byte + r * run_stride) / 4;
        if (x + run <= cut) continue;
        if (x >= L) break;
        uint64_t from = x > cut ? x : cut;
        uint64_t to = x + run < L ? x + run : L;
        raidfile_write(product->file, product->offset + 4 * (from - cut), source + (from - x),
                       4 * (to - from), staging, staging_bytes);
    }
}

int swapmul_inverse_pass(const SwapPointer* product, uint64_t L, uint64_t cut, uint64_t P,
                         const SwapPointer* input, uint64_t n, uint32_t k, uint64_t W, uint32_t a,
                         uint32_t* raw, uint32_t* work, uint32_t* carry, uint32_t* scratch,
                         void* staging, uint64_t staging_bytes, uint32_t f) {
    const SwapMulColumns c = swapmul_columns(n, k, a, W);
    const uint64_t R = c.rows, G = c.columns, B = c.half, Bc = c.width, s = c.twiddle_step;
    const uint64_t e = n + 1;
    const RecombineContext context = {*product, L, cut, P, k, n};
    std::memset(carry, 0, 4 * R * e);
    uint32_t* T[2] = {work, work + B * e};
    uint32_t* O[2] = {raw, raw + B * P};

    auto read = [&](uint64_t j) {
        const SwapMulChunks rows = {input->file, input->offset + 4 * e * j * Bc,
                                    T[j % 2],    4 * e * swapmul_columns_in(&c, j),
                                    4 * e * G,   R,
                                    staging,     staging_bytes};
        swapmul_chunks_read(&rows);
    };
    auto write = [&](uint64_t j) {
        swapmul_write_rows(product, 4 * j * Bc * P, 4 * L, 4 * cut, O[j % 2],
                           4 * swapmul_columns_in(&c, j) * P, 4 * G * P, R, staging, staging_bytes);
    };
    auto compute = [&](uint64_t j) {
        const uint64_t g0 = j * Bc, b = swapmul_columns_in(&c, j);
        uint32_t *t = T[j % 2], *o = O[j % 2];
        hntt_inverse_block_mt(t, n, e, b * e, a, s * g0, s, b, scratch, f);
        int failed = 0;
        for (uint64_t r = 0; r < R; r++)
            for (uint64_t i = 0; i < b; i++)
                failed |=
                    swapmul_recombine_element(&context, o + (r * b + i) * P, t + (r * b + i) * e,
                                              carry + r * e, r * G + g0 + i, scratch);
        return failed;
    };
    if (swapmul_stream_blocks(c.last, read, write, compute)) return 1;
    swapmul_add_row_carries(&context, carry, a, T[0], B * e, staging, staging_bytes);
    return 0;
}
