// Pointwise passes: the region (2^k elements, rows of 2^e) streams through
// the work buffer in blocks of 2^b elements (whole rows, one contiguous range
// each). Per block: the last e forward levels of each row, the element
// products (squares), the first e inverse levels; the result goes back over
// the first operand's block. Slots of the work buffer, S bytes each:
//
//   product   0: B even blocks   1: B odd   2: A even   3: A odd
//   square    0: even blocks     1: odd
//
// Block j is computed while j + 1 is read and j - 1 written by one thread.
#include "multiply/swap/swapmul_plan.h"

namespace {

struct PointwiseTransferArgs {
    SwapPointer location;
    uint32_t* buffer;
    uint64_t bytes;
    void* staging;
    uint64_t staging_bytes;
};

struct PointwiseReadPairArgs {
    SwapPointer a;
    SwapPointer b;
    uint32_t* a_destination;
    uint32_t* b_destination;
    uint64_t bytes;
    void* staging;
    uint64_t staging_bytes;
};

struct PointwiseWriteReadPairArgs {
    SwapPointer write;
    SwapPointer a;
    SwapPointer b;
    uint32_t* a_slot;
    uint32_t* b_slot;
    uint64_t bytes;
    void* staging;
    uint64_t staging_bytes;
};

struct PointwiseWriteReadArgs {
    SwapPointer write;
    SwapPointer read;
    uint32_t* slot;
    uint64_t bytes;
    void* staging;
    uint64_t staging_bytes;
};

void read_at(SwapPointer at, uint32_t* to, uint64_t bytes, void* staging, uint64_t sb) {
    raidfile_read(at.file, at.offset, to, bytes, staging, sb);
}

void write_at(SwapPointer at, const uint32_t* from, uint64_t bytes, void* staging, uint64_t sb) {
    raidfile_write(at.file, at.offset, from, bytes, staging, sb);
}

uint32_t swapmul_pointwise_write_thread(void* args) {
    const PointwiseTransferArgs* a = (const PointwiseTransferArgs*)args;
    write_at(a->location, a->buffer, a->bytes, a->staging, a->staging_bytes);
    return 0;
}

uint32_t swapmul_pointwise_square_read_thread(void* args) {
    const PointwiseTransferArgs* a = (const PointwiseTransferArgs*)args;
    read_at(a->location, a->buffer, a->bytes, a->staging, a->staging_bytes);
    return 0;
}

uint32_t swapmul_pointwise_multiply_read_thread(void* args) {
    const PointwiseReadPairArgs* a = (const PointwiseReadPairArgs*)args;
    read_at(a->a, a->a_destination, a->bytes, a->staging, a->staging_bytes);
    read_at(a->b, a->b_destination, a->bytes, a->staging, a->staging_bytes);
    return 0;
}

uint32_t swapmul_pointwise_multiply_write_read_thread(void* args) {
    const PointwiseWriteReadPairArgs* a = (const PointwiseWriteReadPairArgs*)args;
    write_at(a->write, a->a_slot, a->bytes, a->staging, a->staging_bytes);
    read_at(a->a, a->a_slot, a->bytes, a->staging, a->staging_bytes);
    read_at(a->b, a->b_slot, a->bytes, a->staging, a->staging_bytes);
    return 0;
}

uint32_t swapmul_pointwise_square_write_read_thread(void* args) {
    const PointwiseWriteReadArgs* a = (const PointwiseWriteReadArgs*)args;
    write_at(a->write, a->slot, a->bytes, a->staging, a->staging_bytes);
    read_at(a->read, a->slot, a->bytes, a->staging, a->staging_bytes);
    return 0;
}

SwapPointer block_at(SwapPointer base, uint64_t j, uint64_t S) {
    return SwapPointer{base.file, base.offset + j * S};
}

// One transform pass over the c rows of a slot; a row of one element is
// already transformed.
void rows_forward(uint32_t* x, uint64_t n, uint32_t e, uint32_t* scratch, uint64_t c, uint32_t t) {
    if (e > 0) hntt_forward_transform(x, n, n + 1, e, scratch, c, t);
}

void rows_inverse(uint32_t* x, uint64_t n, uint32_t e, uint32_t* scratch, uint64_t c, uint32_t t) {
    if (e > 0) hntt_inverse_transform(x, n, n + 1, e, scratch, c, t);
}

struct BlockMath {
    uint64_t n;
    uint32_t e, b;
    uint64_t rows;
    uint32_t* scratch;
    void* element_scratch;
    const FntProductPlan* plan;
    uint32_t t;
};

void multiply_block(const BlockMath* m, uint32_t* x, uint32_t* y) {
    rows_forward(x, m->n, m->e, m->scratch, m->rows, m->t);
    rows_forward(y, m->n, m->e, m->scratch, m->rows, m->t);
    fnt_pointwise_multiply_mt(x, y, m->n, m->n + 1, m->b, m->element_scratch, m->plan, m->t);
    if (hntt_fault_hook) hntt_fault_hook(x, m->n, m->b);
    rows_inverse(x, m->n, m->e, m->scratch, m->rows, m->t);
}

void square_block(const BlockMath* m, uint32_t* x) {
    rows_forward(x, m->n, m->e, m->scratch, m->rows, m->t);
    fnt_pointwise_square_mt(x, m->n, m->n + 1, m->b, m->element_scratch, m->plan, m->t);
    if (hntt_fault_hook) hntt_fault_hook(x, m->n, m->b);
    rows_inverse(x, m->n, m->e, m->scratch, m->rows, m->t);
}

uint32_t min_u32(uint32_t a, uint32_t b) {
    return a < b ? a : b;
}

} // namespace

void swapmul_pointwise_multiply_pass(SwapPointer a, SwapPointer b, uint64_t n, uint32_t k,
                                     uint32_t D, uint32_t e, uint32_t* work, uint32_t* scratch,
                                     void* element_scratch, const FntProductPlan* plan,
                                     void* staging, uint64_t staging_bytes, uint32_t t) {
    const uint32_t bl = min_u32(k, D) - 2;
    if (min_u32(k, D) < 2 || e > bl)
        fatal_assertion(L"Critical Algorithmic Failure: ", L"", L"Pointwise block too small.");
    const uint64_t N = 1ull << (k - bl), S = 4 * (n + 1) << bl;
    const uint64_t words = S / 4;
    uint32_t* slot[4] = {work, work + words, work + 2 * words, work + 3 * words};
    const BlockMath m = {n, e, bl, 1ull << (bl - e), scratch, element_scratch, plan, t};
    ThreadSlot th;

    read_at(a, slot[2], S, staging, staging_bytes);
    read_at(b, slot[0], S, staging, staging_bytes);
    PointwiseReadPairArgs pair = {block_at(a, 1, S), block_at(b, 1, S), slot[3], slot[1], S,
                                  staging,           staging_bytes};
    thread_start(&th, swapmul_pointwise_multiply_read_thread, &pair);
    multiply_block(&m, slot[2], slot[0]);
    thread_join(&th);
    for (uint64_t j = 2; j < N; j += 2) {
        PointwiseWriteReadPairArgs even = {block_at(a, j - 2, S),
                                           block_at(a, j, S),
                                           block_at(b, j, S),
                                           slot[2],
                                           slot[0],
                                           S,
                                           staging,
                                           staging_bytes};
        thread_start(&th, swapmul_pointwise_multiply_write_read_thread, &even);
        multiply_block(&m, slot[3], slot[1]);
        thread_join(&th);
        PointwiseWriteReadPairArgs odd = {block_at(a, j - 1, S),
                                          block_at(a, j + 1, S),
                                          block_at(b, j + 1, S),
                                          slot[3],
                                          slot[1],
                                          S,
                                          staging,
                                          staging_bytes};
        thread_start(&th, swapmul_pointwise_multiply_write_read_thread, &odd);
        multiply_block(&m, slot[2], slot[0]);
        thread_join(&th);
    }
    PointwiseTransferArgs last = {block_at(a, N - 2, S), slot[2], S, staging, staging_bytes};
    thread_start(&th, swapmul_pointwise_write_thread, &last);
    multiply_block(&m, slot[3], slot[1]);
    thread_join(&th);
    write_at(block_at(a, N - 1, S), slot[3], S, staging, staging_bytes);
}

void swapmul_pointwise_square_pass(SwapPointer a, uint64_t n, uint32_t k, uint32_t D, uint32_t e,
                                   uint32_t* work, uint32_t* scratch, void* element_scratch,
                                   const FntProductPlan* plan, void* staging,
                                   uint64_t staging_bytes, uint32_t t) {
    const uint32_t bl = min_u32(k, D) - 1;
    if (min_u32(k, D) < 1 || e > bl)
        fatal_assertion(L"Critical Algorithmic Failure: ", L"", L"Pointwise block too small.");
    const uint64_t N = 1ull << (k - bl), S = 4 * (n + 1) << bl;
    uint32_t* slot[2] = {work, work + S / 4};
    const BlockMath m = {n, e, bl, 1ull << (bl - e), scratch, element_scratch, plan, t};
    ThreadSlot th;

    read_at(a, slot[0], S, staging, staging_bytes);
    PointwiseTransferArgs next = {block_at(a, 1, S), slot[1], S, staging, staging_bytes};
    thread_start(&th, swapmul_pointwise_square_read_thread, &next);
    square_block(&m, slot[0]);
    thread_join(&th);
    for (uint64_t j = 2; j < N; j += 2) {
        PointwiseWriteReadArgs even = {
            block_at(a, j - 2, S), block_at(a, j, S), slot[0], S, staging, staging_bytes};
        thread_start(&th, swapmul_pointwise_square_write_read_thread, &even);
        square_block(&m, slot[1]);
        thread_join(&th);
        PointwiseWriteReadArgs odd = {
            block_at(a, j - 1, S), block_at(a, j + 1, S), slot[1], S, staging, staging_bytes};
        thread_start(&th, swapmul_pointwise_square_write_read_thread, &odd);
        square_block(&m, slot[0]);
        thread_join(&th);
    }
    PointwiseTransferArgs last = {block_at(a, N - 2, S), slot[0], S, staging, staging_bytes};
    thread_start(&th, swapmul_pointwise_write_thread, &last);
    square_block(&m, slot[1]);
    thread_join(&th);
    write_at(block_at(a, N - 1, S), slot[1], S, staging, staging_bytes);
}
