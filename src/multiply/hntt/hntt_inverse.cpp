// Cache-blocked inverse transform and its threads: the mirror of the forward
// blocking. A block of 2^L elements (L > 8) with offset e splits into
//
//   sub-blocks 2^b runs of 2^(L-b) consecutive elements, offset e 2^b;
//   rows       2^(L-b) rows of 2^b elements 2^(L-b) apart, row r with offset
//              e + r E_L (E_L = 128n / 2^L), b = hntt_block_levels;
//
// which is exactly the kernel definition of the whole block, in another
// order. Threads split lists in halves under the same work rule as the
// forward side (HNTT_THREAD_WORK, counted over the whole list).
#include "multiply/hntt/fnt_internal.h"
#include "multiply/hntt/hntt_tuning.h"

// Runs inverse transforms in place over lists of blocks, serially or on a tree of forked threads.
// A block of more than 2^8 elements has its contiguous sub-blocks transformed first, then the
// strided rows that join them, recursing until the kernel can take a piece. Blocks with offset
// zero follow a separate unit path. The threaded functions halve lists of blocks or rows, giving
// each half one thread level less and its own scratch slices, and drop to the serial functions
// once the remaining work is small.
void hntt_inverse_block(uint32_t* x, uint64_t n, uint64_t s, uint32_t L, uint64_t e,
                        uint32_t* scratch) {
    if (L <= 8) {
        fnt_inverse_kernel(x, n, s, L, e, scratch);
        return;
    }
    // With L = 10 and a split of b = 4, 16 sub-blocks of G = 64 neighbouring elements come first,
    // then 64 rows of 16 elements lying 64 apart. Each row takes one element from every sub-block,
    // so the two steps cannot be swapped.
    uint32_t b = hntt_block_levels(L, n);
    uint64_t G = 1ull << (L - b);
    for (uint64_t q = 0; q < (1ull << b); q++)
        hntt_inverse_block(x + q * s * G, n, s, L - b, e << b, scratch);
    hntt_inverse_rows(x, n, s, s * G, b, e, hntt_root_step(n, L), G, scratch);
}

// Here s is the distance between neighbours within a row and row_increment the distance between
// row starts. When a block is split, the increment is the block's own element stride and s is G
// times that, so the rows interleave without sharing an element.
void hntt_inverse_rows(uint32_t* x, uint64_t n, uint64_t row_increment, uint64_t s, uint32_t L,
                       uint64_t e0, uint64_t step, uint64_t rows, uint32_t* scratch) {
    for (uint64_t i = 0; i < rows; i++)
        hntt_inverse_block(x + i * row_increment, n, s, L, e0 + i * step, scratch);
}

// A sub-block of an offset-zero block has offset 0 << b = 0 again, so the 2^b sub-blocks stay on
// this path as one list. Row i has offset i times the root step, so the rows need the general
// function.
void hntt_inverse_unit(uint32_t* x, uint64_t n, uint64_t s, uint32_t L, uint32_t* scratch,
                       uint64_t count) {
    for (uint64_t t = 0; t < count; t++) {
        uint32_t* block = x + t * (s << L);
        if (L <= 8) {
            fnt_inverse_kernel_unit(block, n, s, L, scratch);
            continue;
        }
        uint32_t b = hntt_block_levels(L, n);
        uint64_t G = 1ull << (L - b);
        hntt_inverse_unit(block, n, s, L - b, scratch, 1ull << b);
        hntt_inverse_rows(block, n, s, s * G, b, 0, hntt_root_step(n, L), G, scratch);
    }
}

// Counts word-levels: n 2^L words per block, passed over L times. Two blocks with L = 5 and n = 64
// give 2 * 5 * 2048 = 20480.
static uint64_t list_work(uint64_t count, uint32_t L, uint64_t n) {
    return count * L * (n << L);
}

// A call with T thread levels owns 2^T scratch slices of 2n + 2 words. The first half of a fork
// keeps the lower 2^(T-1) and the second starts here, at slice 4 for T = 3. T must be at least 1
// because of the shift.
static uint32_t* upper_slice(uint32_t* scratch, uint64_t n, uint32_t T) {
    return scratch + ((2 * n + 2) << (T - 1));
}

uint32_t hntt_inverse_thread(void* p) {
    const HnttInverseThreadArgs* u = (const HnttInverseThreadArgs*)p;
    uint64_t n = u->n, s = u->stride, count = u->count;
    uint32_t L = u->levels, T = u->thread_levels;
    if (count == 0) return 0;
    if (T == 0 || L < 5 || list_work(count, L, n) < HNTT_THREAD_WORK) {
        hntt_inverse_unit(u->data, n, s, L, u->scratch, count);
        return 0;
    }
    if (count >= 2) {
        uint64_t h = count / 2;
        HnttInverseThreadArgs first = {u->data, n, s, L, u->scratch, h, T - 1};
        HnttInverseThreadArgs second = {u->data + h * (s << L),        n,         s,    L,
                                        upper_slice(u->scratch, n, T), count - h, T - 1};
        hntt_fork2(hntt_inverse_thread, &first, &second);
        return 0;
    }
    uint32_t b = hntt_block_levels(L, n);
    uint64_t G = 1ull << (L - b);
    // A single block is divided by its structure instead. The sub-blocks and the rows run one
    // after the other, so both get the full T levels and the same scratch.
    HnttInverseThreadArgs sub = {u->data, n, s, L - b, u->scratch, 1ull << b, T};
    hntt_inverse_thread(&sub);
    hntt_inverse_block_mt(u->data, n, s, s * G, b, 0, hntt_root_step(n, L), G, u->scratch, T);
    return 0;
}

// Divides work as hntt_inverse_thread does, but for blocks that all share the offset e, as the
// sub-blocks of one block do (e << b).
uint32_t hntt_inverse_block_thread(void* p) {
    const HnttInverseBlockThreadArgs* g = (const HnttInverseBlockThreadArgs*)p;
    uint64_t n = g->n, s = g->stride, count = g->count;
    uint32_t L = g->levels, T = g->thread_levels;
    if (count == 0) return 0;
    if (T == 0 || L < 5 || list_work(count, L, n) < HNTT_THREAD_WORK) {
        for (uint64_t t = 0; t < count; t++)
            hntt_inverse_block(g->data + t * (s << L), n, s, L, g->e, g->scratch);
        return 0;
    }
    if (count >= 2) {
        uint64_t h = count / 2;
        HnttInverseBlockThreadArgs first = {g->data, n, s, L, g->e, g->scratch, h, T - 1};
        HnttInverseBlockThreadArgs second = {
            g->data + h * (s << L), n, s, L, g->e, upper_slice(g->scratch, n, T), count - h, T - 1};
        hntt_fork2(hntt_inverse_block_thread, &first, &second);
        return 0;
    }
    uint32_t b = hntt_block_levels(L, n);
    uint64_t G = 1ull << (L - b);
    HnttInverseBlockThreadArgs sub = {g->data, n, s, L - b, g->e << b, g->scratch, 1ull << b, T};
    hntt_inverse_block_thread(&sub);
    hntt_inverse_block_mt(g->data, n, s, s * G, b, g->e, hntt_root_step(n, L), G, g->scratch, T);
    return 0;
}

uint32_t hntt_inverse_rows_thread(void* p) {
    const HnttInverseRowsThreadArgs* r = (const HnttInverseRowsThreadArgs*)p;
    hntt_inverse_block_mt(r->data, r->n, r->row_increment, r->stride, r->levels, r->e0, r->step,
                          r->rows, r->scratch, r->thread_levels);
    return 0;
}

void hntt_inverse_block_mt(uint32_t* x, uint64_t n, uint64_t row_increment, uint64_t s, uint32_t L,
                           uint64_t e0, uint64_t step, uint64_t rows, uint32_t* scratch,
                           uint32_t T) {
    if (rows == 0) return;
    // Unlike the list functions, there is no test for a small L here: many short rows can still be
    // shared out between threads.
    if (T == 0 || list_work(rows, L, n) < HNTT_THREAD_WORK) {
        hntt_inverse_rows(x, n, row_increment, s, L, e0, step, rows, scratch);
        return;
    }
    if (rows >= 2) {
        uint64_t m = rows / 2;
        HnttInverseRowsThreadArgs first = {x, n, row_increment, s, L, e0, step, m, scratch, T - 1};
        // The second half starts at row m, so its first offset must advance by m steps too: 5 rows
        // split into rows 0-1 from e0 and rows 2-4 from e0 + 2 step.
        HnttInverseRowsThreadArgs second = {
            x + m * row_increment,      n,    row_increment, s, L, e0 + m * step, step, rows - m,
            upper_slice(scratch, n, T), T - 1};
        hntt_fork2(hntt_inverse_rows_thread, &first, &second);
        return;
    }
    // One row has 2^L elements, so more than L thread levels would have nothing to divide.
    uint32_t t = L < T ? L : T;
    if (t == 0 || L < 5) {
        hntt_inverse_block(x, n, s, L, e0, scratch);
        return;
    }
    uint32_t b = hntt_block_levels(L, n);
    uint64_t G = 1ull << (L - b);
    HnttInverseBlockThreadArgs sub = {x, n, s, L - b, e0 << b, scratch, 1ull << b, t};
    hntt_inverse_block_thread(&sub);
    hntt_inverse_block_mt(x, n, s, s * G, b, e0, hntt_root_step(n, L), G, scratch, t);
}

void hntt_inverse_transform(uint32_t* data, uint64_t n, uint64_t s, uint32_t L, uint32_t* scratch,
                            uint64_t count, uint32_t T) {
    hntt_check_address_limit(s, L);
    // The scratch must hold (2n + 2) 2^T words for the T clamped here, one slice for each possible
    // thread.
    HnttInverseThreadArgs u = {data, n, s, L, scratch, count, T < L ? T : L};
    hntt_inverse_thread(&u);
}
