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

namespace {

struct RowsWriteArgs {
    SwapPointer product;
    uint64_t run0_byte;
    uint64_t end_byte;
    uint64_t start_byte;
    const uint32_t* source;
    uint64_t run_bytes;
    uint64_t run_stride;
    uint64_t rows;
    void* staging;
    uint64_t staging_bytes;
};

struct RowsWriteReadArgs {
    RowsWriteArgs write;
    RowsReadArgs read; // its staging fields are not used
    void* staging;
    uint64_t staging_bytes;
};

void write_rows(const RowsWriteArgs* w) {
    swapmul_write_rows(&w->product, w->run0_byte, w->end_byte, w->start_byte, w->source,
                       w->run_bytes, w->run_stride, w->rows, w->staging, w->staging_bytes);
}

uint32_t swapmul_inverse_write_thread(void* args) {
    write_rows((const RowsWriteArgs*)args);
    return 0;
}

uint32_t swapmul_inverse_write_read_thread(void* args) {
    const RowsWriteReadArgs* a = (const RowsWriteReadArgs*)args;
    write_rows(&a->write);
    RowsReadArgs r = a->read;
    r.staging = a->staging;
    r.staging_bytes = a->staging_bytes;
    swapmul_read_rows_thread(&r);
    return 0;
}

} // namespace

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
    const uint64_t R = 1ull << a, G = 1ull << (k - a), e = n + 1;
    const uint64_t cap = W < (1ull << k) ? W : (1ull << k);
    const uint64_t B = (cap / 2) >> a << a, Bc = B >> a;
    const uint64_t s = (32 * n) >> (k - 2);
    const RecombineContext context = {*product, L, cut, P, k, n};
    std::memset(carry, 0, 4 * R * e);
    uint32_t* T[2] = {work, work + B * e};
    uint32_t* O[2] = {raw, raw + B * P};

    auto read_args = [&](uint64_t g0, uint64_t b, uint32_t* half) {
        return RowsReadArgs{
            input->file,  input->offset + 4 * e * g0, half, 4 * e * b, 4 * e * G, R, staging,
            staging_bytes};
    };
    auto write_args = [&](uint64_t g0, uint64_t b, const uint32_t* half) {
        return RowsWriteArgs{*product,  4 * g0 * P, 4 * L, 4 * cut, half,
                             4 * b * P, 4 * G * P,  R,     staging, staging_bytes};
    };
    auto process = [&](uint32_t* t, uint32_t* o, uint64_t g0, uint64_t b) {
        hntt_inverse_block_mt(t, n, e, b * e, a, s * g0, s, b, scratch, f);
        int failed = 0;
        for (uint64_t r = 0; r < R; r++)
            for (uint64_t j = 0; j < b; j++)
                failed |=
                    swapmul_recombine_element(&context, o + (r * b + j) * P, t + (r * b + j) * e,
                                              carry + r * e, r * G + g0 + j, scratch);
        return failed;
    };

    RowsReadArgs first = read_args(0, Bc, T[0]);
    swapmul_read_rows_thread(&first);
    ThreadSlot slot;
    RowsReadArgs second = read_args(Bc, Bc, T[1]);
    thread_start(&slot, swapmul_read_rows_thread, &second);
    int failed = process(T[0], O[0], 0, Bc);
    thread_join(&slot);
    if (failed) return 1;

    uint64_t q = 2 * Bc, g0 = Bc;
    int cur = 1, prev_out = 0;
    while (q < G) {
        uint64_t nb = G - q < Bc ? G - q : Bc;
        RowsWriteReadArgs both = {write_args(g0 - Bc, Bc, O[prev_out]),
                                  read_args(q, nb, T[1 - cur]), staging, staging_bytes};
        thread_start(&slot, swapmul_inverse_write_read_thread, &both);
        failed = process(T[cur], O[1 - prev_out], g0, Bc);
        thread_join(&slot);
        q += Bc;
        g0 += Bc;
        if (failed) return 1;
        cur = 1 - cur;
        prev_out = 1 - prev_out;
    }
    const uint64_t b = G - g0 < Bc ? G - g0 : Bc;
    RowsWriteArgs before = write_args(g0 - Bc, Bc, O[prev_out]);
    thread_start(&slot, swapmul_inverse_write_thread, &before);
    failed = process(T[cur], O[1 - prev_out], g0, b);
    thread_join(&slot);
    if (failed) return 1;
    RowsWriteArgs last = write_args(g0, b, O[1 - prev_out]);
    write_rows(&last);
    swapmul_add_row_carries(&context, carry, a, T[0], B * e, staging, staging_bytes);
    return 0;
}
