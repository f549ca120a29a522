// Pointwise passes: the region (2^k elements, rows of 2^e) streams through
// the work buffer in blocks of 2^b elements (whole rows, one contiguous range
// each). Per block: the last e forward levels of each row, the element
// products (squares), the first e inverse levels; the result goes back over
// the first operand's block. Slots of the work buffer, S bytes each:
//
//   product   0: B even blocks   1: B odd   2: A even   3: A odd
//   square    0: even blocks     1: odd
//
// Blocks stream as in every pass (swapmul_stream_blocks).
#include "multiply/swap/swapmul_plan.h"

namespace {

void read_at(SwapPointer at, uint32_t* to, uint64_t bytes, void* staging, uint64_t sb) {
    raidfile_read(at.file, at.offset, to, bytes, staging, sb);
}

void write_at(SwapPointer at, const uint32_t* from, uint64_t bytes, void* staging, uint64_t sb) {
    raidfile_write(at.file, at.offset, from, bytes, staging, sb);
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

// x = x y, or x = x^2 when y is null, on one block.
void block_product(const BlockMath* m, uint32_t* x, uint32_t* y) {
    rows_forward(x, m->n, m->e, m->scratch, m->rows, m->t);
    if (y) {
        rows_forward(y, m->n, m->e, m->scratch, m->rows, m->t);
        fnt_pointwise_multiply_mt(x, y, m->n, m->n + 1, m->b, m->element_scratch, m->plan, m->t);
    } else {
        fnt_pointwise_square_mt(x, m->n, m->n + 1, m->b, m->element_scratch, m->plan, m->t);
    }
    if (hntt_fault_hook) hntt_fault_hook(x, m->n, m->b);
    rows_inverse(x, m->n, m->e, m->scratch, m->rows, m->t);
}

uint32_t min_u32(uint32_t a, uint32_t b) {
    return a < b ? a : b;
}

// The pass of a product, or of a square when b is null: 2^slot_bits slots
// of one block each (four for a product, two for a square) fill the
// 2^min(k, D) elements of the work buffer.
void pointwise_pass(SwapPointer a, const SwapPointer* b, uint64_t n, uint32_t k, uint32_t D,
                    uint32_t e, uint32_t* work, uint32_t* scratch, void* element_scratch,
                    const FntProductPlan* plan, void* staging, uint64_t staging_bytes, uint32_t t) {
    const uint32_t slot_bits = b ? 2 : 1;
    const uint32_t bl = min_u32(k, D) - slot_bits;
    if (min_u32(k, D) < slot_bits || e > bl)
        fatal_assertion(L"Critical Algorithmic Failure: ", L"", L"Pointwise block too small.");
    const uint64_t N = 1ull << (k - bl), S = 4 * (n + 1) << bl;
    const uint64_t words = S / 4;
    const BlockMath m = {n, e, bl, 1ull << (bl - e), scratch, element_scratch, plan, t};
    auto x = [&](uint64_t j) { return work + words * (j % 2 + (b ? 2 : 0)); };
    auto y = [&](uint64_t j) { return work + words * (j % 2); };
    auto read = [&](uint64_t j) {
        read_at(block_at(a, j, S), x(j), S, staging, staging_bytes);
        if (b) read_at(block_at(*b, j, S), y(j), S, staging, staging_bytes);
    };
    auto write = [&](uint64_t j) { write_at(block_at(a, j, S), x(j), S, staging, staging_bytes); };
    auto compute = [&](uint64_t j) {
        block_product(&m, x(j), b ? y(j) : nullptr);
        return 0;
    };
    (void)swapmul_stream_blocks(N - 1, read, write, compute);
}

} // namespace

void swapmul_pointwise_multiply_pass(SwapPointer a, SwapPointer b, uint64_t n, uint32_t k,
                                     uint32_t D, uint32_t e, uint32_t* work, uint32_t* scratch,
                                     void* element_scratch, const FntProductPlan* plan,
                                     void* staging, uint64_t staging_bytes, uint32_t t) {
    pointwise_pass(a, &b, n, k, D, e, work, scratch, element_scratch, plan, staging, staging_bytes,
                   t);
}

void swapmul_pointwise_square_pass(SwapPointer a, uint64_t n, uint32_t k, uint32_t D, uint32_t e,
                                   uint32_t* work, uint32_t* scratch, void* element_scratch,
                                   const FntProductPlan* plan, void* staging,
                                   uint64_t staging_bytes, uint32_t t) {
    pointwise_pass(a, nullptr, n, k, D, e, work, scratch, element_scratch, plan, staging,
                   staging_bytes, t);
}
